// Loading a factory preset: its values are the base tables, the group's drum kit, its drum
// pattern and its own controls, merged in that order; what goes to the native side is the plain
// value of every host key among them. The page changes nothing itself: the knobs come back as
// host parameter changes and the pattern with the next engine view.
import { PRESET_BASE, DRUM_BASE, DRUM_KITS, PRESETS, DRUM_PATTERNS } from "./presetTable.js";
import { defOf } from "../controls/defs.js";
import { toPlain } from "../model/plainValue.js";

// The menu's groups in the order they first appear in the list, each with its presets' indices.
export function presetGroups() {
  const groups = [];
  PRESETS.forEach((preset, i) => {
    let group = groups.find((g) => g.g === preset.g);
    if (!group) {
      group = { g: preset.g, presets: [] };
      groups.push(group);
    }
    group.presets.push({ i, name: preset.name });
  });
  return groups;
}

// Preset i's values in page form, keyed in merge order.
export function presetValues(i) {
  const preset = PRESETS[i];
  if (!preset) return null;
  return {
    ...PRESET_BASE,
    ...DRUM_BASE,
    ...(DRUM_KITS[preset.g] || {}),
    beatPattern: DRUM_PATTERNS[preset.name] || "four",
    ...preset.p,
  };
}

// The "action" payload of a fresh pattern from values (page form): the percussion voice stays
// off, and so does the Acid 2 line unless its voice is shown; p holds the plain value of every
// host key among the values, in their order. Presets and the dice both start here.
export function freshPatternAction(values, { seed, acid2Shown, isHostKey, beatClear }) {
  const v = { ...values, percOn: false };
  if (!acid2Shown) v.acid2On = false;
  const p = {};
  for (const key of Object.keys(v)) {
    if (isHostKey(key)) p[key] = toPlain(defOf(key), v[key]);
  }
  return { op: "preset", seed, p, beatClear };
}

// Loading preset i: a fresh pattern from its seed, the drum edits cleared.
export function presetAction(i, { acid2Shown, isHostKey }) {
  const values = presetValues(i);
  if (values === null) return null;
  return freshPatternAction(values, { seed: PRESETS[i].seed, acid2Shown, isHostKey, beatClear: true });
}
