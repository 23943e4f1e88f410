// The control table's host rows against the parameters the built processor declares: the same
// ids, each of the matching kind with the same bounds, option count and default.
import test from "node:test";
import assert from "node:assert/strict";
import { TABLE } from "./support/controlTable.mjs";
import { hostParams } from "./support/hostParams.mjs";
import { DEFS, CONTROL_KEYS, defOf } from "../../web/src/controls/defs.js";
import { encodingOf, optionIndex } from "../../web/src/model/plainValue.js";

const PARAMS = hostParams();
const skip = PARAMS === null ? "no talvek-host (set TALVEK_HOST or TALVEK_BUILD_DIR)" : false;

const PAGE_ONLY = ["acidCh", "dubCh", "bassCh", "acid2Ch", "percCh", "padCh", "midiOut", "midiIn", "sync", "clockOut"];

test("159 host parameters, each a control; the ten others are the page's own", { skip }, () => {
  assert.equal(PARAMS.length, 159);
  for (const p of PARAMS) assert.ok(defOf(p.id), `${p.id} has no control`);
  const ids = new Set(PARAMS.map((p) => p.id));
  assert.equal(ids.size, 159);
  assert.deepEqual(CONTROL_KEYS.filter((k) => !ids.has(k)).sort(), [...PAGE_ONLY].sort());
  assert.deepEqual(TABLE.filter((r) => r.host).map((r) => r.k).sort(), [...ids].sort());
});

// What each host kind's control must be, and the default as the host holds it.
const RULES = {
  switch: (entry) => ({ kind: entry.t === "switch", min: 0, max: 1, def: entry.d ? 1 : 0 }),
  choice: (entry) => ({
    kind: encodingOf(entry) === "choice", min: 0, max: entry.values.length - 1, def: optionIndex(entry, entry.d),
    steps: String(entry.values.length),
  }),
  float: (entry) => ({ kind: entry.t === "range" && entry.step !== 1, min: entry.min, max: entry.max, def: entry.d }),
  int: (entry) => ({ kind: entry.t === "range" && entry.step === 1, min: entry.min, max: entry.max, def: entry.d }),
};

test("each host parameter's kind, bounds, option count and default are its control's", { skip }, () => {
  for (const p of PARAMS) {
    const entry = DEFS[p.id];
    const rule = RULES[p.kind];
    assert.ok(rule, `${p.id}: unknown kind ${p.kind}`);
    const want = rule(entry);
    assert.ok(want.kind, `${p.id}: host ${p.kind}, page ${entry.t} step ${entry.step}`);
    assert.equal(p.min, want.min, `${p.id} min`);
    assert.equal(p.max, want.max, `${p.id} max`);
    assert.equal(p.def, want.def, `${p.id} default`);
    if (want.steps !== undefined) {
      assert.equal(p.steps, want.steps, `${p.id} steps`);
      assert.equal(p.labels.length, entry.values.length, `${p.id} labels`);
    }
  }
});
