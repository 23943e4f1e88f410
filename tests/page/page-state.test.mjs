// The host loaded a state (a preset, a project, an undo): the page takes the store, the model and
// the engine view from it, checks what it stores, and says so.
import test from "node:test";
import assert from "node:assert/strict";
import { startPage } from "./support/fakePage.mjs";
import { tableInit } from "./support/hostInit.mjs";
import { bridgeInit, NO_HOST } from "./support/bridgeInit.mjs";
import { DEFAULTS } from "../../web/src/controls/defs.js";

const started = (opts, hooks) => {
  const s = startPage(tableInit(opts), hooks);
  s.clock.runFor(1000);
  s.bridge.clear();
  return s;
};
const statusShown = (calls) => calls.filter(([name, text]) => name === "status" && text !== null).map(([, text]) => text);

test("stored values from outside are taken only when valid for their control", () => {
  const stored = { acidCh: 99, dubCh: "3", clockOut: "yes", foo: 1, bassCh: 4, density: "0.2", midiOut: "IAC" };
  for (const [how, init, push] of [
    ["at start", { store: { "talv.params": JSON.stringify(stored) } }, null],
    ["on state", {}, tableInit({ store: { "talv.params": JSON.stringify(stored) } })],
  ]) {
    const { page, bridge } = started(init);
    if (push) bridge.push("state", push);
    assert.deepEqual([page.P.acidCh, page.P.dubCh, page.P.clockOut], [DEFAULTS.acidCh, DEFAULTS.dubCh, DEFAULTS.clockOut], how);
    assert.equal(page.P.bassCh, 4, how);
    assert.equal(page.P.midiOut, "IAC", how);
    assert.equal(page.P.density, DEFAULTS.density, how);
    assert.equal(Object.prototype.hasOwnProperty.call(page.P, "foo"), false, how);
  }
});

test("stored text that does not parse is an empty store of values", () => {
  const { page } = started({ store: { "talv.params": "{acidCh: 3" } });
  assert.deepEqual(page.P, { ...DEFAULTS, seed: page.P.seed, lock: page.P.lock });
});

test("a state: the store replaced, the model rebuilt, sync internal, perc off, size and status", () => {
  const { page, bridge, clock, calls } = started({ store: { "talv.view": "mini" } });
  page.set("acidCh", 9);
  page.set("sync", "midi");
  bridge.clear();
  calls.length = 0;
  bridge.push("state", tableInit({ params: { percOn: 1, density: 0.25 }, store: { "talv.view": "midi", "talv.acid2": "1" } }));
  assert.equal(page.store.getItem("talv.view"), "midi");
  assert.equal(page.P.acidCh, DEFAULTS.acidCh, "an empty stored model resets the page-only controls");
  assert.equal(page.P.sync, "internal");
  assert.equal(page.P.density, 0.25);
  assert.equal(page.P.percOn, false);
  assert.deepEqual(
    bridge.sent.map((e) => [e.name, e.payload.key || e.payload.id]),
    [["window", undefined], ["store", "talv.perc"], ["store", "talv.params"], ["param", "percOn"]],
    "nothing of the state is sent back but the perc; the view is not stored again",
  );
  assert.deepEqual(bridge.named("param")[0].payload, { id: "percOn", value: 0 });
  assert.ok(calls.some(([name, on]) => name === "acid2" && on === true));
  assert.deepEqual(statusShown(calls), ["Project state loaded."]);
  clock.runFor(260);
  assert.deepEqual(bridge.named("window").map((e) => [e.t, e.payload]), [[1000, { op: "size", view: "midi" }]], "at once: taller than mini");
});

test("the text of a successful project event is the status of the state after it, once", () => {
  const { bridge, calls } = started();
  bridge.push("project", { text: "Opened x.talvek.", ok: true });
  bridge.push("state", tableInit());
  bridge.push("project", { text: "Could not read y.", ok: false });
  bridge.push("state", tableInit());
  bridge.push("slotfile", { text: "Slot 2 saved.", ok: true });
  assert.deepEqual(statusShown(calls), [
    "Opened x.talvek.", "Opened x.talvek.", "Could not read y.", "Project state loaded.", "Slot 2 saved.",
  ]);
});

test("a state after a project load inside a host keeps working with no MIDI setup", { skip: bridgeInit() === null ? NO_HOST : false }, () => {
  const init = bridgeInit();
  const { page, bridge } = started({ store: { "talv.params": JSON.stringify({ acidCh: 11 }) } });
  init.store["talv.params"] = JSON.stringify({ acidCh: 13, dubCh: 14 });
  bridge.push("state", init);
  assert.deepEqual([page.P.acidCh, page.P.dubCh], [13, 14]);
  assert.equal(page.S.EN.seed, init.engine.seed);
  assert.equal(page.P.seed, init.engine.seed);
});
