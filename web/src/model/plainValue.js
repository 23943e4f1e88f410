// Page values and the plain values the native side holds. The page keeps a choice as its option
// value ("pulse", 0.25) and a switch as a boolean; the host parameter holds the option's index and
// 0 or 1. Knobs and counted values are the number itself both ways.
import { round4 } from "./numbers.js";

// How an entry's value travels: "switch", "choice" (a fixed option list), "number" (a knob or a
// counted value) or "port" (a port name, page-only).
export function encodingOf(entry) {
  if (entry.t === "switch") return "switch";
  if (entry.t === "range") return "number";
  return entry.dyn ? "port" : "choice";
}

// Option values compare by type: the number 2 is an option of "every", the text "2" is not.
export function optionIndex(entry, value) {
  return entry.values.findIndex((v) => v === value);
}

// The plain value of a page value; a choice value outside the list goes as the first option.
export function toPlain(entry, value) {
  switch (encodingOf(entry)) {
    case "switch":
      return value === true ? 1 : 0;
    case "choice":
      return Math.max(0, optionIndex(entry, value));
    default:
      return value;
  }
}

// The page value of a plain value. A choice takes the nearest index (an index outside the list
// gives the default); a number is cut to four decimals, so 0.3499999940395355 reads 0.35.
// Something that is no number gives the default.
export function fromPlain(entry, x) {
  const kind = encodingOf(entry);
  if (kind === "port") return x;
  if (typeof x !== "number" || !Number.isFinite(x)) return entry.d;
  switch (kind) {
    case "switch":
      return x >= 0.5;
    case "choice": {
      const i = Math.floor(x + 0.5);
      return i >= 0 && i < entry.values.length ? entry.values[i] : entry.d;
    }
    default:
      return round4(x);
  }
}
