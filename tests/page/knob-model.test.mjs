// The knob model's send side and value encoding: what one change sends, in order, and that
// values go out and come back through the model unchanged.
import test from "node:test";
import assert from "node:assert/strict";
import { startPage } from "./support/fakePage.mjs";
import { tableInit, HOST_KEYS } from "./support/hostInit.mjs";
import { DEFS, CONTROL_KEYS } from "../../web/src/controls/defs.js";
import { encodingOf } from "../../web/src/model/plainValue.js";

const started = (opts) => {
  const s = startPage(tableInit(opts));
  s.clock.runFor(1000);
  s.bridge.clear();
  return s;
};
const names = (bridge) => bridge.sent.map((e) => e.name + (e.payload.key ? " " + e.payload.key : ""));

// [key, value set, events sent, plain value sent].
const CHANGES = [
  ["density", 0.5, ["store talv.params", "param"], 0.5],
  ["every", 4, ["store talv.params", "param"], 2],
  ["every", "4", ["store talv.params", "param"], 0], // by type: the text is no option
  ["acidOn", false, ["store talv.params", "param"], 0],
  ["dly", "1 bar", ["store talv.params", "param"], 6],
  ["midiOut", "IAC Bus 1", ["store talv.params"], undefined], // page-only
  ["acidCh", 3, ["store talv.params"], undefined],
  ["bpm", 131, ["store talv.params", "action"], undefined],
  ["density", 0.65, ["store talv.params"], undefined], // the value the host holds already
];

test("one change: the whole model stored, then one param for a host key whose plain value moved", () => {
  for (const [key, value, sent, plain] of CHANGES) {
    const { page, bridge } = started();
    page.set(key, value);
    assert.deepEqual(names(bridge), sent, `${key} = ${JSON.stringify(value)}`);
    const stored = JSON.parse(bridge.sent[0].payload.value);
    assert.equal(stored[key], value, `${key} stored`);
    assert.deepEqual(Object.keys(stored), Object.keys(page.P), "the whole model, in its order");
    const param = bridge.named("param");
    if (plain !== undefined) assert.deepEqual(param[0].payload, { id: key, value: plain });
    if (key === "bpm") assert.deepEqual(bridge.named("action")[0].payload, { op: "bpm", value: 131 });
  }
});

test("params go out in the host's order, each once, and a second save sends none", () => {
  const { page, bridge } = started();
  Object.assign(page.P, { reso: 0.2, algo: "walk", density: 0.1 });
  page.save();
  page.save();
  assert.deepEqual(bridge.named("param").map((e) => e.payload.id), HOST_KEYS.filter((k) => ["reso", "algo", "density"].includes(k)));
});

// [key, plain value from the host, page value].
const INCOMING = [
  ["density", 0.3499999940395355, 0.35],
  ["every", 2, 4],
  ["every", 1.6, 4],
  ["every", 9, 2], // beyond the list: the default
  ["every", -1, 2],
  ["acidOn", 0.49, false],
  ["acidOn", 0.5, true],
  ["steps", 12, 12],
  ["energy", -0.2, -0.2],
  ["dly", 6, "1 bar"],
];

test("a host change moves the model and sends no param back; only the model is stored", () => {
  for (const [key, plain, value] of INCOMING) {
    const { page, bridge } = started({ params: key === "acidOn" ? { acidOn: plain < 0.5 ? 1 : 0 } : {} });
    const before = page.P[key];
    bridge.push("param", { id: key, value: plain });
    assert.equal(page.P[key], value, `${key} ${plain}`);
    assert.deepEqual(bridge.named("param"), [], `${key}: no echo`);
    assert.deepEqual(names(bridge), value === before ? [] : ["store talv.params"], key);
    page.save();
    assert.deepEqual(bridge.named("param"), [], `${key}: still none after another save`);
  }
});

test("a host change repaints once on the next frame, however many arrive", () => {
  const { page, bridge, clock, calls } = started();
  let repaints = 0;
  page.addRefresher(() => repaints++);
  for (let i = 1; i <= 20; i++) bridge.push("param", { id: HOST_KEYS[i], value: 0 });
  assert.equal(repaints, 0);
  clock.runFor(16);
  assert.equal(repaints, 1);
  assert.ok(calls.some(([name]) => name === "header"), "the header after the refreshers");
});

test("ids that name no host parameter are skipped with a warning", () => {
  const { page, bridge, warnings } = started();
  const P = { ...page.P };
  for (const id of ["nope", "acidCh", "__proto__", "constructor"]) bridge.push("param", { id, value: 1 });
  assert.deepEqual(page.P, P);
  assert.deepEqual(bridge.sent, []);
  assert.equal(warnings.length, 4);
});

// A page value for each host key other than its default, by kind.
function otherValue(entry) {
  switch (encodingOf(entry)) {
    case "switch":
      return !entry.d;
    case "choice":
      return entry.values.find((v) => v !== entry.d);
    default:
      return entry.d === entry.max ? entry.min : entry.max;
  }
}

test("every host key's value goes out as a plain value that comes back as the same page value", () => {
  const out = started();
  for (const key of HOST_KEYS) out.page.set(key, otherValue(DEFS[key]));
  const plains = Object.fromEntries(out.bridge.named("param").map((e) => [e.payload.id, e.payload.value]));
  assert.deepEqual(Object.keys(plains), HOST_KEYS);

  const back = started();
  for (const key of HOST_KEYS) back.bridge.push("param", { id: key, value: Math.fround(plains[key]) });
  for (const key of HOST_KEYS) assert.equal(back.page.P[key], out.page.P[key], key);
  assert.deepEqual(back.bridge.named("param"), []);
  assert.equal(CONTROL_KEYS.length - HOST_KEYS.length, 10);
});

test("the modulation marks follow the LFOs' depths and destinations and the sway, nothing else", () => {
  for (const [key, value, marks] of [["lfo1Depth", 0.5, 1], ["lfo2Dest", "fb", 1], ["sway", 0.2, 1], ["lfo1Rate", 4, 0], ["cutoff", 0.5, 0]]) {
    const { page, calls } = started();
    calls.length = 0;
    page.set(key, value);
    assert.equal(calls.filter(([n]) => n === "modulation").length, marks, key);
  }
});

// [name, typed seed text, current seed, payload or null].
const ACTIONS = [
  ["play", "", 0, { op: "play" }],
  ["sethome", "", 0, { op: "sethome" }],
  ["regenDub", "", 0, { op: "regenDub" }],
  ["seed", "zz", 0, { op: "seed", seed: 1295 }],
  ["seed", "1Z141Z3", 0, { op: "seed", seed: 4294967295 }],
  ["seed", "1Z141Z4", 0, null],
  ["seed", "ZZ", 1295, null],
  ["seed", "", 0, null],
  ["stop", "", 0, null],
];

test("named actions go as their operation; the seed only when it names another seed", () => {
  for (const [name, text, seed, payload] of ACTIONS) {
    const { page, bridge } = started();
    page.P.seed = seed;
    assert.equal(page.runAction(name, text), payload !== null, name);
    assert.deepEqual(bridge.named("action").map((e) => e.payload), payload ? [payload] : [], `${name} ${text}`);
  }
});
