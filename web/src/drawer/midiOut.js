// The app's MIDI out section: the main port, notes to the ports, each voice's port and channel,
// the slide controller, sync and offset, and what each MIDI input may drive. The port and input
// rows are rebuilt only when their lists change, and their values put right every second.
import { CHANNEL_KEYS } from "../model/engineView.js";
import {
  mainPortOptions, voicePortOptions, channelOptions, slideCcOptions, slideCcOf, inputRows, portRowsKey, inputRowsKey,
  VOICE_ROWS, INPUT_BITS,
} from "./midiOutRows.js";
import { fillSelect } from "./rows.js";
import { el } from "../layout/dom.js";

export const RESYNC_MS = 1000;
export const SENT_MS = 500;

// page: the page model; rows: the drawer's row builders; set(key, value): a control change;
// acid2(): the Acid 2 voice is shown. Gives { el, ports(), inputs(), refresh() }.
export function makeMidiOut(page, rows, set, acid2) {
  const EN = () => page.S.EN || {};
  const action = (op, keys) => page.action(op, keys);
  const out = rows.section("MIDI out", "setMidiOut");

  const main = el("select", "dropdown");
  main.id = "mainPort";
  main.addEventListener("change", () => action("clockPort", { name: main.value }));
  out.append(rows.plainRow("Main port", main));

  const notes = rows.switchRow("portNotes");
  const notesLabel = notes.querySelector(".slabel");
  out.append(notes);

  const voices = el("div", "voiceRows");
  out.append(voices);
  let voiceSelects = [];

  const slide = el("select", "dropdown");
  slide.id = "slideCc";
  fillSelect(slide, slideCcOptions(), -1);
  slide.addEventListener("change", () => action("slideCc", { cc: Number(slide.value) }));
  out.append(rows.plainRow("Slide CC", slide));
  out.append(rows.controlRow("clockMode", "Sync", "seg"));
  out.append(rows.controlRow("clockOffset", "Offset"));

  const inSection = rows.section("MIDI in", "setMidiIn");
  const inputs = el("div", "inputRows");
  inSection.append(inputs);
  let inputButtons = [];

  let portsKey = null;
  let inputsKey = null;

  function buildPorts() {
    voiceSelects = [];
    const built = VOICE_ROWS.slice(0, acid2() ? 4 : 3).map((label, v) => {
      const port = el("select", "dropdown voicePort");
      port.addEventListener("change", () => action("voicePort", { v, name: port.value }));
      const ch = el("select", "dropdown voiceChan");
      const key = CHANNEL_KEYS[v];
      ch.dataset.target = "k:" + key;
      ch.dataset.key = key;
      fillSelect(ch, channelOptions(), page.P[key]);
      ch.addEventListener("change", () => {
        const n = Number(ch.value);
        set(key, n);
        action("voiceChan", { v, ch: n });
      });
      voiceSelects.push({ v, port, ch, key });
      const row = rows.plainRow(label, port, ch);
      row.dataset.voice = String(v);
      return row;
    });
    voices.replaceChildren(...built);
  }

  function buildInputs() {
    inputButtons = [];
    const list = inputRows(EN());
    if (list.length === 0) {
      inputs.replaceChildren(el("p", "note", "No MIDI inputs"));
      return;
    }
    inputs.replaceChildren(...list.map(({ name }) => {
      const seg = el("div", "seg");
      for (const { l, bit } of INPUT_BITS) {
        const b = el("button", "segBtn", l);
        b.type = "button";
        b.addEventListener("click", () => {
          const now = inputRows(EN()).find((r) => r.name === name);
          action("midiInFilter", { name, mask: (now ? now.mask : 7) ^ bit });
        });
        seg.append(b);
        inputButtons.push({ name, bit, b });
      }
      const row = el("div", "setRow inputRow");
      row.dataset.input = name;
      row.append(el("span", "slabel", name), seg);
      return row;
    }));
  }

  // Values only: which port is chosen, the channels, the slide controller, the lit filters.
  function sync() {
    const e = EN();
    const m = mainPortOptions(e);
    fillSelect(main, m.opts, m.value);
    for (const { v, port, ch, key } of voiceSelects) {
      const p = voicePortOptions(e, v);
      fillSelect(port, p.opts, p.value);
      ch.value = String(page.P[key]);
    }
    slide.value = String(slideCcOf(e));
    const masks = new Map(inputRows(e).map((r) => [r.name, r.mask]));
    for (const { name, bit, b } of inputButtons) b.classList.toggle("on", ((masks.get(name) ?? 7) & bit) !== 0);
  }

  function sent() {
    const n = typeof EN().portSent === "number" ? EN().portSent : 0;
    notesLabel.textContent = "Notes to port \u00b7 " + n + " sent";
  }

  const refresh = () => {
    const on = page.P.portNotes === true;
    voices.hidden = !on;
    sent();
  };

  // The rows as the engine view now lists its ports and inputs: built again only when a list moved.
  function ports() {
    const key = portRowsKey(EN(), acid2());
    if (key !== portsKey) {
      portsKey = key;
      buildPorts();
    }
    sync();
  }
  function inputsChanged() {
    const key = inputRowsKey(EN());
    if (key !== inputsKey) {
      inputsKey = key;
      buildInputs();
    }
    sync();
  }

  ports();
  inputsChanged();
  refresh();
  window.setInterval(sync, RESYNC_MS);
  window.setInterval(sent, SENT_MS);
  return { el: [out, inSection], ports, inputs: inputsChanged, refresh };
}
