// The stored control values ("talv.params") come from outside: a project file or a host's saved
// state may hold anything. Each entry is taken only when it is a value its control can hold, so
// no text reaches a knob's drawing and no channel 99 reaches a MIDI status byte.
import { defOf, EXTRA_DEFAULTS } from "../controls/defs.js";
import { encodingOf, optionIndex } from "./plainValue.js";
import { clamp, finiteOr } from "./numbers.js";

const finite = (v) => finiteOr(v, null) !== null;

// The page's values beside the controls, with what each must be.
const EXTRAS = { bpm: finite, seed: finite, lock: (v) => typeof v === "boolean" };

// value, when the control can hold it (a number clamped into the knob's range), else the default.
function validValue(entry, value) {
  switch (encodingOf(entry)) {
    case "number":
      return finite(value) ? clamp(value, entry.min, entry.max) : entry.d;
    case "switch":
      return typeof value === "boolean" ? value : entry.d;
    case "choice":
      return optionIndex(entry, value) >= 0 ? value : entry.d;
    default: // a port name: any text (the ports present change)
      return typeof value === "string" ? value : entry.d;
  }
}

// Of an object read from "talv.params": every control key and "bpm", "seed", "lock" with a valid
// value or its default; other keys are dropped. Anything but a plain object gives {}.
export function validParams(stored) {
  const out = {};
  if (stored === null || typeof stored !== "object" || Array.isArray(stored)) return out;
  for (const key of Object.keys(stored)) {
    const value = stored[key];
    const entry = defOf(key);
    if (entry) out[key] = validValue(entry, value);
    else if (Object.prototype.hasOwnProperty.call(EXTRAS, key)) out[key] = EXTRAS[key](value) ? value : EXTRA_DEFAULTS[key];
  }
  return out;
}
