// The page's start on the editor's own initialisation data: what it sends and when, and what it
// takes from the host, inside a host and in the standalone app.
import test from "node:test";
import assert from "node:assert/strict";
import { startPage } from "./support/fakePage.mjs";
import { bridgeInit, NO_HOST } from "./support/bridgeInit.mjs";
import { NATIVE_EVENTS } from "../../web/src/events.js";
import { DEFAULTS } from "../../web/src/controls/defs.js";

const PLUGIN = bridgeInit();
const STANDALONE = PLUGIN === null ? null : bridgeInit(["--standalone"]);
const skip = PLUGIN === null ? NO_HOST : false;
const trace = (bridge) => bridge.sent.map((e) => [e.t, e.name, e.payload]);
const copy = (v) => JSON.parse(JSON.stringify(v));

test("inside a host: the perc store write, then the window size 260 ms later, and nothing else", { skip }, () => {
  const { bridge, clock, warnings } = startPage(copy(PLUGIN));
  clock.runFor(2000);
  assert.deepEqual(trace(bridge), [
    [0, "store", { key: "talv.perc", value: "0" }],
    [260, "window", { op: "size", view: "full" }],
  ]);
  assert.deepEqual(warnings, []);
});

test("in the standalone app the same, and the voice channels come from the MIDI setup", { skip }, () => {
  const init = copy(STANDALONE);
  init.engine.midiSetup.chans = [7, 8, 9, 10];
  const { page, bridge, clock } = startPage(init);
  clock.runFor(2000);
  assert.deepEqual(trace(bridge).map(([t, name]) => [t, name]), [[0, "store"], [260, "window"]]);
  assert.deepEqual([page.P.acidCh, page.P.dubCh, page.P.bassCh, page.P.acid2Ch], [7, 8, 9, 10]);
});

test("every native event is listened to before the first send", { skip }, () => {
  const { bridge } = startPage(copy(PLUGIN));
  const firstSend = bridge.log.findIndex((l) => l.send);
  const listened = bridge.log.slice(0, firstSend).map((l) => l.listen);
  assert.deepEqual([...listened].sort(), [...NATIVE_EVENTS].sort());
});

test("the model: defaults, then the stored model, then the host's values; sync is internal", { skip }, () => {
  const init = copy(PLUGIN);
  init.store["talv.params"] = JSON.stringify({ acidCh: 12, sync: "midi", density: 0.9, reso: 0.1, foo: 1 });
  init.params.density = 0.3499999940395355;
  const { page, bridge, clock } = startPage(init);
  clock.runFor(1000);
  assert.equal(page.P.density, 0.35, "the host's value over the stored one, cut to four decimals");
  assert.equal(page.P.reso, 0.7, "the host's value over the stored one");
  assert.equal(page.P.acidCh, 12, "a page-only control keeps its stored value; no MIDI setup inside a host");
  assert.equal(page.P.sync, "internal");
  assert.equal(page.P.seed, init.engine.seed);
  assert.equal("foo" in page.P, false);
  assert.deepEqual(bridge.named("param"), []);
  assert.ok(page.isHostKey("density") && !page.isHostKey("acidCh"));
});

test("a percussion voice left on is switched off at start: the model stored, percOn sent as 0", { skip }, () => {
  const init = copy(PLUGIN);
  init.params.percOn = 1;
  const { page, bridge } = startPage(init);
  assert.equal(page.P.percOn, false);
  assert.deepEqual(bridge.sent.map((e) => e.name), ["store", "store", "param"]);
  assert.deepEqual(bridge.sent[0].payload, { key: "talv.perc", value: "0" });
  assert.equal(bridge.sent[1].payload.key, "talv.params");
  assert.equal(JSON.parse(bridge.sent[1].payload.value).percOn, false);
  assert.deepEqual(bridge.sent[2].payload, { id: "percOn", value: 0 });
});

test("the stored view sizes the window 260 ms after start; an unknown one is Studio", { skip }, () => {
  for (const [stored, view] of [["midi", "midi"], ["mini", "mini"], ["full", "full"], ["tall", "full"]]) {
    const init = copy(PLUGIN);
    init.store["talv.view"] = stored;
    const { bridge, clock } = startPage(init);
    clock.runFor(259);
    assert.deepEqual(bridge.named("window"), [], stored);
    clock.runFor(1);
    assert.deepEqual(bridge.named("window").map((e) => e.payload), [{ op: "size", view }], stored);
  }
});

test("without the host's data the page starts on the defaults and sends its own writes only", () => {
  const { page, bridge, clock } = startPage(undefined);
  clock.runFor(1000);
  assert.deepEqual({ ...page.P, sync: DEFAULTS.sync }, { ...DEFAULTS });
  assert.deepEqual(bridge.sent.map((e) => e.name), ["store", "window"]);
});
