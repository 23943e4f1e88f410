// What moves a knob besides the hand: the slow sway of the two generator macros and the two
// LFOs. The knob shows the source beside its label ("~", "L1", "L2") and its help line ends by
// naming it. p is the control model.
import { whole } from "../model/numbers.js";

// The sway's reach at full Sway, as a part of each macro's range.
export const SWAY_AMPLITUDE = { density: 0.18, color: 0.25 };

// The LFO destination that reaches a knob; both sends share the delay send.
const LFO_DEST_OF = {
  cutoff: "cutoff", reso: "reso", decay: "decay", envmod: "envmod", dubCutoff: "dubCutoff",
  acidSend: "send", dubSend: "send", fb: "fb", drive: "drive", acid2Cutoff: "acid2Cutoff", tone: "tone",
};

export function lfoDestOf(key) {
  return Object.prototype.hasOwnProperty.call(LFO_DEST_OF, key) ? LFO_DEST_OF[key] : null;
}

function swaying(key, p) {
  return Object.prototype.hasOwnProperty.call(SWAY_AMPLITUDE, key) && p.sway > 0;
}

// The LFOs (1, 2) that move the knob: a depth other than 0 and its destination.
export function movingLfos(key, p) {
  const dest = lfoDestOf(key);
  if (dest === null) return [];
  return [1, 2].filter((n) => p[`lfo${n}Depth`] !== 0 && p[`lfo${n}Dest`] === dest);
}

export function sourceLabel(key, p) {
  if (swaying(key, p)) return "~";
  return movingLfos(key, p).map((n) => "L" + n).join(" ");
}

// The end of the knob's help line: " Swaying with Sway (±9 %)." or
// " Moved by LFO 1 +20 % and LFO 2 −10 %." (half the depth, as a part of the knob's range);
// "" when nothing moves it.
export function modulationHelp(key, p) {
  if (swaying(key, p)) return " Swaying with Sway (\u00b1" + whole(100 * SWAY_AMPLITUDE[key] * p.sway) + " %).";
  const terms = movingLfos(key, p).map((n) => {
    const depth = p[`lfo${n}Depth`];
    return "LFO " + n + " " + (depth > 0 ? "+" : "\u2212") + whole(50 * Math.abs(depth)) + " %";
  });
  return terms.length ? " Moved by " + terms.join(" and ") + "." : "";
}
