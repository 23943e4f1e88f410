// What the app's MIDI out rows offer, from the engine view: the main port's list, each voice's
// port list, the slide controller and the filters of the MIDI inputs. Pure lists of {v, l}, so
// the rows are rebuilt only when one of these lists changes.
const CHECK = " \u2713";
const ABSENT = " (not connected)";
export const NO_PORT = "-";
export const AUTO_PORT = "auto";
export const VOICE_ROWS = Object.freeze(["Acid", "Chords", "Sub", "Acid 2"]);
// The kinds of message an input may pass, as bits of its mask.
export const INPUT_BITS = Object.freeze([{ l: "Notes", bit: 1 }, { l: "CC", bit: 2 }, { l: "Clock", bit: 4 }]);
export const ALL_PASS = 7;

const strings = (v) => (Array.isArray(v) ? v.filter((x) => typeof x === "string") : []);
const text = (v) => (typeof v === "string" ? v : "");

// The main port: Auto (with the port it opened), every port (the open one checked), and the
// chosen port when it is gone. The value of Auto is the empty string, as "clockPort" sends it.
export function mainPortOptions(EN) {
  const e = EN || {};
  const ports = strings(e.clockPorts);
  const chosen = text(e.clockPort);
  const open = text(e.clockOpen);
  const auto = chosen === "" || chosen === AUTO_PORT;
  const opts = [{ v: "", l: "Auto" + (auto && open !== "" ? " \u00b7 " + open + CHECK : "") }];
  for (const port of ports) opts.push({ v: port, l: port + (port === open ? CHECK : "") });
  if (!auto && !ports.includes(chosen)) opts.push({ v: chosen, l: chosen + ABSENT });
  return { opts, value: auto ? "" : chosen };
}

// A voice's port: Main (the empty string), Off ("-"), every port, and the chosen one when gone.
export function voicePortOptions(EN, v) {
  const e = EN || {};
  const ports = strings(e.clockPorts);
  const chosen = text(strings(e.voicePorts)[v]);
  const opts = [{ v: "", l: "Main" }, { v: NO_PORT, l: "Off" }, ...ports.map((p) => ({ v: p, l: p }))];
  if (chosen !== "" && chosen !== NO_PORT && !ports.includes(chosen)) opts.push({ v: chosen, l: chosen + ABSENT });
  return { opts, value: chosen };
}

export const channelOptions = () => Array.from({ length: 16 }, (_, i) => ({ v: i + 1, l: "ch " + (i + 1) }));

// The slide controller: Off (-1) or a number 0..127; 65 is the portamento switch of most synths.
export function slideCcOptions() {
  const opts = [{ v: -1, l: "Off" }];
  for (let cc = 0; cc < 128; cc++) opts.push({ v: cc, l: "CC " + cc + (cc === 65 ? " (porta)" : "") });
  return opts;
}

export function slideCcOf(EN) {
  const cc = EN && EN.midiSetup && typeof EN.midiSetup.slideCc === "number" ? EN.midiSetup.slideCc : -1;
  return cc >= 0 && cc <= 127 ? Math.trunc(cc) : -1;
}

// Each MIDI input with its mask (everything passes when it has none stored).
export function inputRows(EN) {
  const e = EN || {};
  const masks = e.midiSetup && e.midiSetup.inputs && typeof e.midiSetup.inputs === "object" ? e.midiSetup.inputs : {};
  return strings(e.midiIns).map((name) => ({
    name,
    mask: Object.prototype.hasOwnProperty.call(masks, name) && typeof masks[name] === "number" ? masks[name] : ALL_PASS,
  }));
}

// What the rows are built from: a new text means a rebuild, the same text only a repaint.
export function portRowsKey(EN, acid2) {
  const e = EN || {};
  return JSON.stringify([strings(e.clockPorts), text(e.clockPort), text(e.clockOpen), strings(e.voicePorts), acid2 === true]);
}
export function inputRowsKey(EN) {
  return JSON.stringify(inputRows(EN));
}
