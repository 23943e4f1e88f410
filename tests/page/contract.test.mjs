// What the page takes from the native side is there: the init data's keys in the editor's order,
// the view keys the page reads in both modes' dumps, and the fixtures are what they claim to be.
import { test } from "node:test";
import assert from "node:assert/strict";
import { INIT_KEYS, hasBridgeInit, initData, view } from "./harness/native.mjs";
import { STANDALONE_ONLY_VIEW_KEYS, VIEW_KEYS_READ, missingViewKeys } from "./harness/view-keys.mjs";

test("the init data has its keys in order, in every mode", (t) => {
  const names = ["plugin", "standalone", "plugin-state", "standalone-project"];
  if (!names.some((n) => hasBridgeInit(n))) {
    t.skip("this talvek-host has no bridge command");
    return;
  }
  for (const name of names) {
    const data = initData(name);
    assert.deepEqual(Object.keys(data), INIT_KEYS, name);
    assert.equal(data.standalone, name.startsWith("standalone"), name);
    assert.equal(data.library, data.standalone, name);
    const dump = view(data.standalone ? "standalone" : "plugin");
    assert.deepEqual(Object.keys(data.engine), Object.keys(dump), `${name}: the init data's engine view is the dump's`);
  }
  assert.equal(initData("standalone-project").engine.seed, 13606, "the default project's own seed");
});

test("the standalone dump is the plug-in dump and then the standalone-only keys", () => {
  for (const kind of ["fresh", "actions", "script"]) {
    const standalone = Object.keys(view("standalone", kind));
    assert.deepEqual(standalone, [...Object.keys(view("plugin", kind)), ...STANDALONE_ONLY_VIEW_KEYS], kind);
  }
});

test("every view key the page reads is in the dumps", () => {
  for (const kind of ["fresh", "actions", "script"])
    assert.deepEqual(missingViewKeys(VIEW_KEYS_READ, view("standalone", kind), view("plugin", kind)), [], kind);
  // The check itself: a key taken out of a copy of a dump is found missing.
  const plugin = structuredClone(view("plugin"));
  delete plugin.seed;
  assert.deepEqual(missingViewKeys(["seed", "extRun"], view("standalone"), plugin), ["plugin: seed"]);
});

test("the view fixtures show what made them", () => {
  for (const mode of ["plugin", "standalone"]) {
    const fresh = view(mode, "fresh");
    assert.equal(fresh.undo, 0, mode);
    assert.equal(fresh.playing, false, mode);

    const acted = view(mode, "actions");
    assert.deepEqual(acted.slots.map(Boolean).slice(0, 3), [true, false, true], mode);
    assert.deepEqual(acted.chain, [0, 2], mode);
    assert.equal(acted.undo, 2, `${mode}: three regens and one step back`);
    assert.deepEqual(acted.rootSeq, [0, 5, -1, 7, 3, -1, -1, 10], mode);
    assert.equal(acted.lfoDraw[0].steps, true, mode);
    assert.equal(acted.lfoDraw[0].pts[4], 1, mode);
    assert.notDeepEqual(acted.beat, fresh.beat, `${mode}: the drum edits`);

    const running = view(mode, "script");
    assert.equal(running.playing, true, mode);
    assert.equal(running.pending, "Regen", mode);
  }
});
