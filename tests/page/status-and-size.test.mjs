// Timed page texts and sizes: a status message's four seconds, and when the window is asked for
// a view's height.
import test from "node:test";
import assert from "node:assert/strict";
import { fakeClock, startPage } from "./support/fakePage.mjs";
import { tableInit } from "./support/hostInit.mjs";
import { createStatus, STATUS_MS } from "../../web/src/model/status.js";
import { createViewSizer } from "../../web/src/model/viewSize.js";

test("a status message lasts four seconds; a second one replaces it and starts them again", () => {
  const clock = fakeClock();
  const shown = [];
  const { status } = createStatus((text) => shown.push([clock.now, text]), clock);
  status("Saved.");
  clock.runFor(3000);
  status("Opened.");
  clock.runFor(STATUS_MS - 1);
  assert.deepEqual(shown, [[0, "Saved."], [3000, "Opened."]]);
  clock.runFor(1);
  assert.deepEqual(shown.at(-1), [7000, null], "back to what lies under it");
  clock.runFor(10000);
  assert.equal(shown.length, 3);
});

// [views in turn with the time of each, window sizes sent with their times].
const SIZES = [
  [[[0, "full"]], [[260, "full"]]],
  [[[0, "mini"], [1000, "full"]], [[260, "mini"], [1000, "full"]]],
  [[[0, "full"], [1000, "midi"]], [[260, "full"], [1260, "midi"]]],
  [[[0, "midi"], [1000, "mini"]], [[260, "midi"], [1260, "mini"]]],
  [[[0, "full"], [1000, "full"]], [[260, "full"], [1260, "full"]]],
  [[[0, "full"], [1000, "nope"]], [[260, "full"], [1260, "full"]]],
  // A shrink still waiting when the view grows again is dropped: the window ends at the newest.
  [[[0, "full"], [1000, "mini"], [1100, "full"]], [[260, "full"], [1100, "full"]]],
  [[[0, "full"], [1000, "midi"], [1100, "mini"]], [[260, "full"], [1360, "mini"]]],
];

test("a taller view asks for its size at once, a shorter or equal one 260 ms later", () => {
  for (const [views, sizes] of SIZES) {
    const clock = fakeClock();
    const sent = [];
    const sizeFor = createViewSizer((name, payload) => sent.push([clock.now, name, payload]), clock);
    for (const [t, view] of views) {
      clock.runFor(t - clock.now);
      sizeFor(view);
    }
    clock.runFor(5000);
    assert.deepEqual(sent, sizes.map(([t, view]) => [t, "window", { op: "size", view }]), JSON.stringify(views));
  }
});

test("a view the user picks is stored; the looks go to the layout's hook", () => {
  const { page, bridge, clock, calls } = startPage(tableInit());
  clock.runFor(1000);
  bridge.clear();
  page.setView("mini", true);
  clock.runFor(260);
  assert.deepEqual(bridge.sent.map((e) => [e.t, e.name, e.payload]), [
    [1000, "store", { key: "talv.view", value: "mini" }],
    [1260, "window", { op: "size", view: "mini" }],
  ]);
  assert.deepEqual(calls.filter(([n]) => n === "view").map(([, v]) => v), ["full", "mini"]);
});

test("levels, the maximised look and the MIDI map reach the page and send nothing", () => {
  const { page, bridge, clock, calls } = startPage(tableInit());
  clock.runFor(1000);
  bridge.clear();
  bridge.push("levels", { lo: 0.25, hi: "x" });
  assert.deepEqual(page.S.levels, { lo: 0.25, hi: 0 });
  bridge.push("window", { maximized: true });
  bridge.push("map", { map: { "k:density": 12 }, learned: "CC 12" });
  assert.deepEqual(page.S.map, { "k:density": 12 });
  const seen = [];
  page.on("record", (p) => seen.push(p));
  bridge.push("record", { sec: 5 });
  assert.deepEqual(seen, [{ sec: 5 }]);
  assert.deepEqual(calls.filter(([n]) => n === "maximized" || n === "map"), [["maximized", true], ["map", { map: { "k:density": 12 }, learned: "CC 12" }]]);
  assert.deepEqual(bridge.sent, []);
});

test("the header refreshes every 500 ms", () => {
  const { clock, calls } = startPage(tableInit());
  const count = () => calls.filter(([n]) => n === "header").length;
  const before = count();
  clock.runFor(2000);
  assert.equal(count() - before, 4);
});
