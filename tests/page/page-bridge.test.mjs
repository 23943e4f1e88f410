// The page against the editor's side of the bridge (talvek-host bridge): the page's sends go to
// it as input lines, and what it sends back is pushed into the page. A change made on either
// side reaches the other and does not come back.
import test from "node:test";
import assert from "node:assert/strict";
import { startPage } from "./support/fakePage.mjs";
import { bridgeInit, bridgeRun, NO_HOST } from "./support/bridgeInit.mjs";
import { createKnobDrag } from "../../web/src/controls/knobDrag.js";
import { DEFS } from "../../web/src/controls/defs.js";

const skip = bridgeInit() === null ? NO_HOST : false;
const ARGS = ["--seed", "7"];
const asInput = (sent) => sent.map((e) => ({ event: e.name, payload: e.payload }));

test("a change on the native side moves the page's model and sends no param back", { skip }, () => {
  const preset = { op: "preset", seed: 5, p: { reso: 0.2, every: 2, acidOn: 0, dly: 6 }, beatClear: false };
  const run = bridgeRun(ARGS, [{ event: "action", payload: preset }, { ticks: 10 }]);
  const params = run.events.filter((l) => l.event === "param").map((l) => l.payload.id);
  assert.deepEqual(params.sort(), ["acidOn", "dly", "every", "reso"]);

  const { page, bridge, clock } = startPage(run.init);
  clock.runFor(1000);
  bridge.clear();
  for (const l of run.events) bridge.push(l.event, l.payload);
  clock.runFor(100);
  assert.deepEqual([page.P.reso, page.P.every, page.P.acidOn, page.P.dly], [0.2, 4, false, "1 bar"]);
  assert.deepEqual(bridge.named("param"), []);
  assert.ok(bridge.sent.every((e) => e.name === "store" && e.payload.key === "talv.params"));
});

test("host automation reaches the model, once a tick, and nothing goes back", { skip }, () => {
  const steps = [0.2, 0.45, 0.8];
  const lines = steps.flatMap((v) => [{ automate: { id: "cutoff", value: v } }, { automate: { id: "every", value: 3 } }, { ticks: 1 }]);
  const run = bridgeRun(ARGS, lines);
  const { page, bridge, clock } = startPage(run.init);
  clock.runFor(1000);
  bridge.clear();
  const seen = [];
  for (const l of run.events) {
    bridge.push(l.event, l.payload);
    if (l.event === "param" && l.payload.id === "cutoff") seen.push(page.P.cutoff);
  }
  assert.deepEqual(seen, steps, "each value as the host set it, cut to four decimals");
  assert.equal(page.P.every, 8);
  assert.deepEqual(bridge.named("param"), []);
  assert.equal(bridge.sent.length, steps.length + 1, "one store of the model per change");
});

test("a knob drag reaches the native parameter in one gesture and nothing comes back", { skip }, () => {
  const { page, bridge, clock } = startPage(bridgeInit(ARGS));
  clock.runFor(300);
  const knob = createKnobDrag({ entry: DEFS.density, big: true, model: page, gestures: page.gestures });
  knob.press({ x: 0, y: 0 });
  for (let y = -10; y >= -60; y -= 10) knob.move({ x: 0, y });
  knob.release();
  const sent = bridge.sent.filter((e) => e.name === "gesture" || e.name === "param");
  assert.deepEqual(sent.map((e) => e.name), ["gesture", "param", "param", "param", "param", "param", "param", "gesture"]);
  assert.equal(page.P.density, 0.9);

  const run = bridgeRun(ARGS, [...asInput(bridge.sent), { ticks: 10 }]);
  assert.deepEqual(run.events.filter((l) => l.event === "param"), [], "the page's own change is not echoed");
  const views = run.events.filter((l) => l.event === "engine");
  assert.ok(Math.abs(views.at(-1).payload.swayDensity - 0.9) < 1e-6, "the engine runs on the dragged value");

  bridge.clear();
  for (const l of run.events) bridge.push(l.event, l.payload);
  assert.deepEqual(bridge.sent, []);
});

test("the tempo goes as an action and reaches the engine (once audio runs), and no param either way", { skip }, () => {
  const { page, bridge, clock } = startPage(bridgeInit(ARGS));
  clock.runFor(300);
  page.set("bpm", 133);
  assert.deepEqual(bridge.named("action").map((e) => e.payload), [{ op: "bpm", value: 133 }]);
  const run = bridgeRun(ARGS, [...asInput(bridge.sent), { render: 0.3 }]);
  assert.equal(run.events.filter((l) => l.event === "engine").at(-1).payload.bpm, 133);
  assert.deepEqual(run.events.filter((l) => l.event === "param"), []);
});
