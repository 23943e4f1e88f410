// The page's control definitions against the control table, row by row and in its order.
import test from "node:test";
import assert from "node:assert/strict";
import { TABLE } from "./support/controlTable.mjs";
import { DEFS, CONTROL_KEYS, DEFAULTS, defOf } from "../../web/src/controls/defs.js";
import { pointerText } from "../../web/src/controls/help.js";

// An entry in the fixture's terms: the fields the table gives, both help variants.
function asRow(entry) {
  const row = { k: entry.k, t: entry.t };
  for (const field of ["min", "max", "step", "opts", "label", "dyn"]) if (entry[field] !== undefined) row[field] = entry[field];
  row.default = entry.d;
  row.h = entry.h;
  row.hCoarse = pointerText(entry.h, true);
  return row;
}

function inFixtureOrder(row) {
  const { shown, host, ...rest } = row;
  return rest;
}

test("the controls come in the table's order, 169 of them", () => {
  assert.equal(CONTROL_KEYS.length, 169);
  assert.deepEqual(CONTROL_KEYS, TABLE.map((r) => r.k));
  assert.deepEqual(Object.keys(DEFS), CONTROL_KEYS);
});

test("every entry holds the table's kind, range or options, label, default and both help texts", () => {
  for (const row of TABLE) {
    const expected = inFixtureOrder(row);
    const actual = asRow(DEFS[row.k]);
    assert.deepEqual(Object.keys(actual).sort(), Object.keys(expected).sort(), `${row.k}: fields`);
    assert.deepEqual(actual, expected, `${row.k}`);
  }
});

test("values lists the option values of a choice in order, and false, true for a switch", () => {
  for (const row of TABLE) {
    const entry = DEFS[row.k];
    if (row.t === "switch") assert.deepEqual(entry.values, [false, true], row.k);
    else if (row.opts) assert.deepEqual(entry.values, row.opts.map((o) => o.v), row.k);
    else assert.equal(entry.values, undefined, row.k);
  }
});

test("defaults: every control's default, then the tempo, the seed and the lock", () => {
  assert.deepEqual(Object.keys(DEFAULTS), [...CONTROL_KEYS, "bpm", "seed", "lock"]);
  for (const row of TABLE) assert.equal(DEFAULTS[row.k], row.default, row.k);
  assert.equal(DEFAULTS.bpm, 126);
  assert.equal(DEFAULTS.seed, 0);
  assert.equal(DEFAULTS.lock, false);
});

test("a default is one of its control's values, or inside its range", () => {
  for (const entry of Object.values(DEFS)) {
    if (entry.values) assert.ok(entry.values.includes(entry.d), entry.k);
    else if (entry.t === "range") assert.ok(entry.min <= entry.d && entry.d <= entry.max, entry.k);
  }
});

test("a key from outside finds an entry only when it is a control", () => {
  const cases = [
    ["density", true],
    ["constructor", false],
    ["__proto__", false],
    ["toString", false],
    ["bpm", false],
    ["Density", false],
    [7, false],
  ];
  for (const [key, found] of cases) assert.equal(defOf(key) !== undefined, found, String(key));
});

test("the table is frozen", () => {
  assert.ok(Object.isFrozen(DEFS) && Object.isFrozen(DEFS.density) && Object.isFrozen(DEFAULTS));
});
