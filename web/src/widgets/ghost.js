// The value a knob's sound actually has while something moves it, shown as a ghost dot on the
// arc: the sway's value for the two generator macros, else the knob with its LFO offset, the
// Filter pad and the energy macro laid over it. The knob itself stays where the hand left it.
import { LFO_DESTS } from "../controls/defs.js";
import { lfoDestOf, movingLfos, SWAY_AMPLITUDE } from "../controls/modulation.js";
import { clamp, finiteOr } from "../model/numbers.js";

// The Filter pad opens these filters while held.
const FILTER_PAD_KEYS = new Set(["cutoff", "dubCutoff", "acid2Cutoff"]);
const FILTER_PAD_LIFT = 0.35;

// Energy up builds (each key by its weight), energy down dissolves (by another).
const BUILD = { cutoff: 0.3, dubCutoff: 0.3, acid2Cutoff: 0.3, envmod: 0.25, reso: 0.12, acidSend: 0.25, dubSend: 0.25 };
const DISSOLVE = {
  padLevel: 0.3, cutoff: -0.3, acid2Cutoff: -0.3, dubCutoff: -0.15, envmod: -0.3, reso: -0.1, acidLevel: -0.4,
  dubDecay: 0.45, acidSend: 0.3, dubSend: 0.3, verb: 0.45, fb: 0.15, ens: 0.4,
};

const weight = (table, key) => (Object.prototype.hasOwnProperty.call(table, key) ? table[key] : 0);

export function energyOffset(key, energy) {
  if (energy > 0) return energy * weight(BUILD, key);
  if (energy < 0) return -energy * weight(DISSOLVE, key);
  return 0;
}

// The engine view's offset of the LFO destination reaching key (0 when none or not told).
export function lfoOffset(key, EN) {
  const dest = lfoDestOf(key);
  const list = EN && Array.isArray(EN.lfo) ? EN.lfo : [];
  const i = LFO_DESTS.findIndex((o) => o.v === dest);
  return dest === null || i < 0 ? 0 : finiteOr(list[i], 0);
}

// filterHeld: the Filter perform pad is held.
export function effectiveValue(key, P, EN, filterHeld = false) {
  let v = P[key] + lfoOffset(key, EN);
  if (filterHeld && FILTER_PAD_KEYS.has(key)) v += FILTER_PAD_LIFT;
  return clamp(v + energyOffset(key, P.energy), 0, 1);
}

const SWAY_VIEW_KEY = { density: "swayDensity", color: "swayColor" };

// The ghost dot of a knob, or null when nothing moves it: { value, radius, ring, sway }. ring:
// only LFO 2 moves it; sway: drawn in the drift colour.
export function ghostDot(key, P, EN, { big = false, filterHeld = false } = {}) {
  const radius = big ? 3.5 : 2;
  if (Object.prototype.hasOwnProperty.call(SWAY_AMPLITUDE, key)) {
    const v = P.sway > 0 && EN ? EN[SWAY_VIEW_KEY[key]] : undefined;
    return typeof v === "number" && Number.isFinite(v) ? { value: v, radius, ring: false, sway: true } : null;
  }
  // The held Filter pad moves the three filters as an LFO would, so it shows the dot too.
  const lifted = filterHeld && FILTER_PAD_KEYS.has(key);
  if (lfoDestOf(key) === null || (lfoOffset(key, EN) === 0 && !lifted)) return null;
  const lfos = movingLfos(key, P);
  const ring = lfos.length === 1 && lfos[0] === 2;
  return { value: effectiveValue(key, P, EN, filterHeld), radius: ring ? radius + 0.4 : radius, ring, sway: false };
}
