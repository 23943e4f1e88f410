// The knob model: every control's value in page form (P), and what the native side is known to
// hold for each host parameter (hostSent). All changes go through set(), which stores the whole
// model and sends one "param" per host parameter whose plain value moved; values from the host
// are recorded before they are taken, so none is ever sent back.
import { DEFAULTS, defOf } from "../controls/defs.js";
import { toPlain, fromPlain } from "./plainValue.js";
import { validParams } from "./validParams.js";

export const PARAMS_KEY = "talv.params";

// Changing these moves the modulation marks on the knobs they reach.
const MODULATION_KEYS = new Set(["lfo1Depth", "lfo1Dest", "lfo2Depth", "lfo2Dest", "sway"]);

// The stored model text as an object of valid entries; text that does not parse is empty.
export function storedParams(text) {
  if (typeof text !== "string") return {};
  try {
    return validParams(JSON.parse(text));
  } catch {
    return {};
  }
}

// emit: the bridge's sending function; store: the UI store; warn: where unknown ids are told;
// onModulation: asked to refresh the modulation marks.
export function createKnobModel({ emit, store, warn = () => {}, onModulation = () => {} }) {
  const P = { ...DEFAULTS };
  // In the order the host listed its parameters, which is the order changes go out in.
  const hostSent = new Map();

  function syncHost() {
    for (const [key, held] of hostSent) {
      const x = toPlain(defOf(key), P[key]);
      if (x !== held) {
        hostSent.set(key, x);
        emit("param", { id: key, value: x });
      }
    }
  }

  function save() {
    store.setItem(PARAMS_KEY, JSON.stringify(P));
    syncHost();
  }

  function set(key, value) {
    P[key] = value;
    save();
    if (key === "bpm") emit("action", { op: "bpm", value });
    if (MODULATION_KEYS.has(key)) onModulation();
  }

  function takeHostParams(params) {
    if (params === null || typeof params !== "object") return;
    for (const id of Object.keys(params)) {
      const entry = defOf(id);
      if (!entry) {
        warn(`unknown parameter id "${id}"`);
        continue;
      }
      const v = fromPlain(entry, params[id]);
      P[id] = v;
      hostSent.set(id, toPlain(entry, v));
    }
  }

  // A change the host made (automation, a learned controller): recorded as held first, so the
  // store write that follows sends nothing back. Returns whether the control moved.
  function takeHostParam(id, value) {
    const entry = defOf(id);
    if (!entry || !hostSent.has(id)) {
      warn(`unknown parameter id "${id}"`);
      return false;
    }
    const v = fromPlain(entry, value);
    hostSent.set(id, toPlain(entry, v));
    if (v === P[id]) return false;
    set(id, v);
    return true;
  }

  // P from the defaults and the stored model text (at start and when the host loads a state).
  function load(text) {
    for (const key of Object.keys(P)) delete P[key];
    Object.assign(P, DEFAULTS, storedParams(text));
  }

  return {
    P,
    hostSent,
    set,
    save,
    syncHost,
    takeHostParams,
    takeHostParam,
    load,
    isHostKey: (key) => hostSent.has(key),
  };
}
