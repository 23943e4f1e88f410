// The key and its root sequence as the header shows them, without the DOM: the key button's
// text, title and dot, and the sequence's entries (-1 empty, else a pitch class).
import { defOf } from "../controls/defs.js";
import { optionLabel } from "../controls/valueFormats.js";

export const ROOT_SEQ_LENGTH = 8;
export const EMPTY_ROOT = -1;
export const EMPTY_LABEL = "\u2013";

// The scales as the key button names them, in the scale control's order.
const SHORT_SCALES = ["minor", "dorian", "phrygian", "dorian #4", "harm min", "phryg dom", "min pent"];

// The keyboard: the black keys (null a gap, between D# and F#) over the white ones.
export const BLACK_KEYS = Object.freeze([1, 3, null, 6, 8, 10]);
export const WHITE_KEYS = Object.freeze([0, 2, 4, 5, 7, 9, 11]);

export const noteName = (pc) => optionLabel(defOf("root"), pc);
export const entryLabel = (v) => (v === EMPTY_ROOT ? EMPTY_LABEL : noteName(v));

export function shortScale(scale) {
  const i = defOf("scale").opts.findIndex((o) => o.v === scale);
  return i >= 0 ? SHORT_SCALES[i] : String(scale);
}

// The entries that hold a root.
export const filledRoots = (list) => list.filter((v) => v !== EMPTY_ROOT).length;

// Whether the key moves by itself: the sequence is on and holds a root.
export const sequenceActive = (P, list) => P.rootSeqOn === true && filledRoots(list) > 0;

export const keyText = (P) => noteName(P.root) + " " + shortScale(P.scale);

export function keyTitle(P, list) {
  const full = noteName(P.root) + " " + optionLabel(defOf("scale"), P.scale);
  return sequenceActive(P, list) ? full + " \u00b7 root sequence of " + filledRoots(list) : full;
}

// The list as the native side takes it: eight entries, one changed.
export function withEntry(list, k, v) {
  return Array.from({ length: ROOT_SEQ_LENGTH }, (_, i) => (i === k ? v : list[i] === undefined ? EMPTY_ROOT : list[i]));
}
