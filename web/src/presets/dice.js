// The dice: a random pattern on the current sound. The generator and rhythm controls are drawn
// from weighted lists (a repeated entry weighs more) and the pattern knobs from ranges; root,
// scale, sound, space and drift stay as they are, and the drum edits are kept.
import { defOf } from "../controls/defs.js";
import { freshPatternAction } from "./presetLoad.js";

export const DICE_LISTS = Object.freeze({
  algo: ["pulse", "pulse", "walk", "arp", "call", "motif", "motif"],
  feel: ["straight", "straight", "offbeat", "332", "gallop", "rolling", "broken"],
  dubFeel: ["classic", "classic", "bar", "push", "sparse"],
  steps: [16, 16, 16, 32, 12, 24],
  cell: [3, 5, 7, 3, 5],
  chord: defOf("chord").values,
  dubSpread: [0, 0, 1, 1, 2],
  dubSteps: [0, 0, 0, 12, 16, 24],
  dubRate: ["1/16", "1/16", "1/16", "1/8"],
  acidOffset: [0, 0, 0, 2, 3],
  dubOffset: [0, 0, 2, 4],
});

// Inclusive ranges, drawn uniformly and kept to two decimals.
export const DICE_RANGES = Object.freeze({
  density: [0.35, 0.85],
  color: [0.1, 0.7],
  accent: [0.15, 0.5],
  slide: [0.1, 0.45],
  range: [0.1, 0.6],
  gate: [0.35, 0.8],
  dubDensity: [0.2, 0.7],
  bassDensity: [0.2, 0.6],
});

// Seeds the native side takes as they are: 0 .. 2^31 - 1.
export const DICE_SEEDS = 2 ** 31;

const hundredths = (x) => Math.round(x * 100) / 100;

// The draws, in a fixed order, from random() (uniform in [0, 1)).
export function diceDraws(random) {
  const draws = {};
  for (const [key, list] of Object.entries(DICE_LISTS)) draws[key] = list[Math.min(list.length - 1, Math.floor(random() * list.length))];
  for (const [key, [lo, hi]] of Object.entries(DICE_RANGES)) draws[key] = hundredths(lo + random() * (hi - lo));
  return draws;
}

// The "action" payload of one roll over the current model P: every host parameter goes, the
// current values with the draws laid over them.
export function diceAction(P, { random, acid2Shown, isHostKey }) {
  const values = { ...P, ...diceDraws(random) };
  const seed = Math.min(DICE_SEEDS - 1, Math.floor(random() * DICE_SEEDS));
  return freshPatternAction(values, { seed, acid2Shown, isHostKey, beatClear: false });
}
