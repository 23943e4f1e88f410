// The factory presets and the dice, without a page: the page's tables against the preset
// fixture (tests/page/fixtures/presets.json, made by tools/extract-presets.mjs), the merge, the
// payload each preset sends with the native parameter list, the default project's preset file,
// and many seeded dice rolls.
import test from "node:test";
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import { join } from "node:path";
import { params } from "./harness/native.mjs";
import { sourceDir } from "./harness/paths.mjs";
import { DEFAULTS, defOf } from "../../web/src/controls/defs.js";
import { PRESET_BASE, DRUM_BASE, DRUM_KITS, PRESETS, DRUM_PATTERNS } from "../../web/src/presets/presetTable.js";
import { presetGroups, presetValues, presetAction } from "../../web/src/presets/presetLoad.js";
import { DICE_LISTS, DICE_RANGES, diceDraws, diceAction } from "../../web/src/presets/dice.js";
import { seededRandom } from "./support/seededRandom.mjs";

const FIXTURE = JSON.parse(readFileSync(new URL("./fixtures/presets.json", import.meta.url), "utf8"));
const HOST = params();
const HOST_IDS = HOST.map((r) => r.id);
const isHostKey = (key) => HOST_IDS.includes(key);
const hostRow = (id) => HOST.find((r) => r.id === id);

// The fixture's merge, written out here on its own: base, drum base, kit, pattern, the preset.
function fixtureMerged(i) {
  const row = FIXTURE.presets[i];
  return { ...FIXTURE.base, ...FIXTURE.drumBase, ...FIXTURE.kits[row.g], beatPattern: row.beatPattern, ...row.p };
}

// deepEqual and the same key order: the native side takes a preset's values in their order.
function sameInOrder(actual, expected, message) {
  assert.deepEqual(Object.keys(actual), Object.keys(expected), message + ": keys in order");
  assert.deepEqual(actual, expected, message);
}

test("the page's preset tables are the fixture's, key by key in order", () => {
  sameInOrder(PRESET_BASE, FIXTURE.base, "preset base");
  sameInOrder(DRUM_BASE, FIXTURE.drumBase, "drum base");
  assert.deepEqual(Object.keys(DRUM_KITS), Object.keys(FIXTURE.kits));
  for (const g of Object.keys(FIXTURE.kits)) sameInOrder(DRUM_KITS[g], FIXTURE.kits[g], `kit ${g}`);
  assert.equal(PRESETS.length, 35);
  FIXTURE.presets.forEach((row, i) => {
    const preset = PRESETS[i];
    assert.deepEqual([preset.g, preset.name, preset.seed], [row.g, row.name, row.seed], `preset ${i}`);
    sameInOrder(preset.p, row.p, `preset ${i} ${row.name}`);
    assert.equal(DRUM_PATTERNS[row.name] || "four", row.beatPattern, `preset ${i} drum pattern`);
    sameInOrder(presetValues(i), fixtureMerged(i), `merged preset ${i}`);
  });
});

test("every value a preset sets is a value its control can hold", () => {
  const tables = [["base", FIXTURE.base], ["drum base", FIXTURE.drumBase],
    ...Object.entries(FIXTURE.kits), ...FIXTURE.presets.map((r) => [r.name, r.p])];
  for (const [where, values] of tables) {
    for (const [key, v] of Object.entries(values)) {
      const entry = defOf(key);
      assert.ok(entry, `${where}: ${key} is a control`);
      if (entry.t === "range") assert.ok(typeof v === "number" && v >= entry.min && v <= entry.max, `${where}: ${key} ${v}`);
      else assert.ok(entry.values.includes(v), `${where}: ${key} ${JSON.stringify(v)} is one of ${JSON.stringify(entry.values)}`);
    }
  }
});

test("the menu's groups come in order of first appearance and hold all 35 presets", () => {
  const groups = presetGroups();
  assert.deepEqual(groups.map((g) => g.g), ["Dub techno", "Hypnotic", "Acid", "Psy dub"]);
  assert.deepEqual(groups.flatMap((g) => g.presets.map((p) => p.i)).sort((a, b) => a - b), [...Array(35).keys()]);
  assert.deepEqual(groups[1].presets.map((p) => p.name), ["Loop Trance", "Tunnel", "Monolith", "Pressure", "Three Over Four", "Five Spiral", "Seven Wheel"]);
});

test("the default project's preset file is merged preset 29, First Orbit", () => {
  const file = JSON.parse(readFileSync(join(sourceDir, "tools", "firstproject", "first-orbit.json"), "utf8"));
  const row = FIXTURE.presets[29];
  assert.deepEqual([file.preset, file.group, file.seed], [row.name, row.g, row.seed]);
  sameInOrder(file.values, fixtureMerged(29), "First Orbit");
});

test("each preset sends its seed and the plain value of every host key it merged, in merge order", () => {
  FIXTURE.presets.forEach((row, i) => {
    for (const acid2Shown of [false, true]) {
      const a = presetAction(i, { acid2Shown, isHostKey });
      assert.deepEqual(Object.keys(a), ["op", "seed", "p", "beatClear"]);
      assert.equal(a.op, "preset");
      assert.equal(a.seed, row.seed);
      assert.equal(a.beatClear, true);
      const merged = fixtureMerged(i);
      assert.deepEqual(Object.keys(a.p), Object.keys(merged).filter(isHostKey), `${row.name}: only host keys`);
      for (const [id, x] of Object.entries(a.p)) {
        const r = hostRow(id);
        assert.ok(Number.isFinite(x) && x >= r.min && x <= r.max, `${row.name}: ${id} = ${x} within ${r.min}..${r.max}`);
        if (r.kind === "choice" || r.kind === "switch" || r.kind === "int") assert.ok(Number.isInteger(x), `${row.name}: ${id} whole`);
      }
      assert.equal(a.p.percOn, 0, `${row.name}: the percussion voice stays off`);
      assert.equal(a.p.acid2On, acid2Shown && merged.acid2On === true ? 1 : 0, `${row.name}: acid2On, voice shown ${acid2Shown}`);
    }
  });
});

// Plain values worked out by hand from the native option lists (talvek-host params).
const PLAIN_CASES = [
  ["Deep Chord", false, { algo: 0, root: 5, scale: 0, lfo1Dest: 4, lfo1Rate: 4, every: 2, dly: 1, beatPattern: 4, acidOn: 0, dubLevel: 0.65 }],
  ["Fog Bank", false, { algo: 1, scale: 1, chord: 1, dly: 3, lfo1Shape: 1, lfo2Shape: 3, lfo2Dest: 5, beatPattern: 2, beatFillEvery: 3 }],
  ["Twin Lines", false, { acid2On: 0, acid2Oct: 3, acidOct: 1, beatPattern: 0, dubOn: 0, bassOn: 0, beatHat: 0.5 }],
  ["Twin Lines", true, { acid2On: 1, acid2Level: 0.4 }],
  ["Mirror Bend", false, { acid2On: 0, bassStyle: 3, bassWave: 1, bassMode: 1, dly: 4, lfo2Dest: 6 }],
  ["Mirror Bend", true, { acid2On: 1 }],
  ["Spiral", false, { scale: 3, steps: 14, lfo1Dest: 3, lfo2Dest: 7, beatPattern: 5 }],
  ["Trance Fog", false, { dly: 6, dubRate: 1, dubFeel: 1, bassStyle: 1, bassWave: 1 }],
  ["Seven Wheel", false, { feel: 1, steps: 32, cell: 7, dubFeel: 2, beatPattern: 3 }],
  ["Low Orbit", false, { scale: 4, bassStyle: 5, bassLevel: 1, beatPattern: 6, beatHat: 0.9, acidOn: 0 }],
  ["Rubber Tape", false, { tape: 0.7, pumpAcid: 1, pump: 0.5, acidOct: -1 }],
];

test("preset values go as the native side's plain values", () => {
  for (const [name, acid2Shown, expected] of PLAIN_CASES) {
    const i = PRESETS.findIndex((p) => p.name === name);
    const { p } = presetAction(i, { acid2Shown, isHostKey });
    for (const [id, x] of Object.entries(expected)) assert.equal(p[id], x, `${name}: ${id}`);
  }
  assert.equal(presetAction(35, { acid2Shown: false, isHostKey }), null, "no preset 35");
});


// What each list draw goes as, by hand from the native option lists; a repeated entry weighs more.
const DICE_PLAIN = {
  algo: [0, 0, 1, 2, 3, 4, 4],
  feel: [0, 0, 1, 2, 3, 4, 5],
  dubFeel: [0, 0, 1, 2, 3],
  steps: [16, 16, 16, 32, 12, 24],
  cell: [3, 5, 7, 3, 5],
  chord: [0, 1, 2, 3],
  dubSpread: [0, 0, 1, 1, 2],
  dubSteps: [0, 0, 0, 12, 16, 24],
  dubRate: [0, 0, 0, 1],
  acidOffset: [0, 0, 0, 2, 3],
  dubOffset: [0, 0, 2, 4],
};
const RANGES = {
  density: [0.35, 0.85], color: [0.1, 0.7], accent: [0.15, 0.5], slide: [0.1, 0.45],
  range: [0.1, 0.6], gate: [0.35, 0.8], dubDensity: [0.2, 0.7], bassDensity: [0.2, 0.6],
};

test("the dice's lists and ranges are the ones listed", () => {
  assert.deepEqual(Object.keys(DICE_LISTS), Object.keys(DICE_PLAIN));
  assert.deepEqual(DICE_RANGES, RANGES);
});

test("over many seeded rolls: values only from their lists and ranges, every host key, a 31-bit seed", () => {
  const ROLLS = 4000;
  const random = seededRandom(12345);
  // The current model: a sound and a key of its own, which the dice leave alone.
  const P = { ...DEFAULTS, root: 3, scale: "Dorian", cutoff: 0.61, dly: "3/8", drift: 0.8, acid2On: true, percOn: true };
  const counts = Object.fromEntries(Object.keys(DICE_PLAIN).map((k) => [k, new Map()]));
  const seeds = new Set();
  for (let n = 0; n < ROLLS; ++n) {
    const a = diceAction(P, { random, acid2Shown: false, isHostKey });
    assert.deepEqual(Object.keys(a), ["op", "seed", "p", "beatClear"]);
    assert.equal(a.op, "preset");
    assert.equal(a.beatClear, false);
    assert.ok(Number.isInteger(a.seed) && a.seed >= 0 && a.seed <= 2 ** 31 - 1, `seed ${a.seed}`);
    seeds.add(a.seed);
    assert.deepEqual(Object.keys(a.p).sort(), [...HOST_IDS].sort(), "all 159 host keys");
    for (const [key, allowed] of Object.entries(DICE_PLAIN)) {
      assert.ok(allowed.includes(a.p[key]), `${key} = ${a.p[key]}`);
      counts[key].set(a.p[key], (counts[key].get(a.p[key]) || 0) + 1);
    }
    for (const [key, [lo, hi]] of Object.entries(RANGES)) {
      const x = a.p[key];
      assert.ok(x >= lo && x <= hi, `${key} = ${x} within ${lo}..${hi}`);
      assert.equal(Math.round(x * 100) / 100, x, `${key} = ${x} in hundredths`);
    }
    assert.deepEqual([a.p.root, a.p.scale, a.p.cutoff, a.p.dly, a.p.drift], [3, 1, 0.61, 3, 0.8], "the sound and key stay");
    assert.equal(a.p.percOn, 0);
    assert.equal(a.p.acid2On, 0, "the Acid 2 line is off while its voice is hidden");
  }
  assert.ok(seeds.size > ROLLS * 0.99, "seeds differ from roll to roll");
  // Each value comes about as often as its weight in the list says (within 4 standard deviations).
  for (const [key, allowed] of Object.entries(DICE_PLAIN)) {
    for (const value of new Set(allowed)) {
      const p = allowed.filter((v) => v === value).length / allowed.length;
      const seen = counts[key].get(value) || 0;
      const sd = Math.sqrt(ROLLS * p * (1 - p));
      assert.ok(Math.abs(seen - ROLLS * p) < 4 * sd + 1, `${key} ${value}: ${seen} of ${ROLLS}, expected about ${Math.round(ROLLS * p)}`);
    }
  }
});

test("the ranges' ends and the seed's ends are reached, never passed", () => {
  const ends = (x) => () => x;
  const low = diceDraws(ends(0));
  const high = diceDraws(ends(1 - 2 ** -53));
  for (const [key, [lo, hi]] of Object.entries(RANGES)) {
    assert.equal(low[key], lo, key);
    assert.equal(high[key], hi, key);
  }
  assert.equal(low.algo, "pulse");
  assert.equal(high.algo, "motif");
  assert.equal(diceAction(DEFAULTS, { random: ends(0), acid2Shown: false, isHostKey }).seed, 0);
  assert.equal(diceAction(DEFAULTS, { random: ends(1 - 2 ** -53), acid2Shown: false, isHostKey }).seed, 2 ** 31 - 1);
  const shown = diceAction({ ...DEFAULTS, acid2On: true }, { random: ends(0.5), acid2Shown: true, isHostKey });
  assert.equal(shown.p.acid2On, 1, "with the voice shown the line keeps its switch");
});
