// An engine view arriving: what the page keeps of it and which parts it redraws, with only the
// keys a plug-in's view has as well as the standalone app's.
import test from "node:test";
import assert from "node:assert/strict";
import { createEngineState, takeEngine, validShape, DEFAULT_SHAPE } from "../../web/src/model/engineView.js";
import { DEFAULTS } from "../../web/src/controls/defs.js";
import { bridgeInit, NO_HOST } from "./support/bridgeInit.mjs";

const PLUGIN = bridgeInit();
const STANDALONE = PLUGIN === null ? null : bridgeInit(["--standalone"]);
const skip = PLUGIN === null ? NO_HOST : false;
const copy = (v) => JSON.parse(JSON.stringify(v));

// Takes the views in turn; returns the hooks called by the last one, with their arguments.
function take(views, { P = { ...DEFAULTS }, standalone = false, S = createEngineState() } = {}) {
  let calls = [];
  const hooks = new Proxy({}, { get: (_, name) => (...args) => calls.push(args.length ? [name, ...args] : name) });
  for (const e of views) {
    calls = [];
    takeEngine(S, P, e, hooks, standalone);
  }
  return { calls, S, P };
}

const BASE = {
  seed: 5, lock: false, dist: 0, pending: "", undo: 0, bpm: 126, playing: false, armed: false, step: -1, dubStep: -1,
  slots: [false, false], active: -1, pendingSlot: -1, chain: [], chainPos: -1, morph: 0, lfo: [0, 0], mut: [0, 0, 0],
  swayDensity: 0.5, swayColor: 0.5,
};
const moved = (more) => [BASE, { ...BASE, ...more }];

// [what, views, options, hooks the last view calls].
const CASES = [
  ["the first view draws every part", [BASE], {}, ["lfoDots", "slots", "play", "header"]],
  ["the same view again draws nothing", [BASE, BASE], {}, []],
  ["sway dots with sway on", [BASE], { P: { ...DEFAULTS, sway: 0.5 } }, ["swayDots", "lfoDots", "slots", "play", "header"]],
  ["the sway moving", moved({ swayColor: 0.6 }), { P: { ...DEFAULTS, sway: 0.5 } }, ["swayDots"]],
  ["the sway moving with sway off", moved({ swayColor: 0.6 }), {}, []],
  ["the LFO offsets", moved({ lfo: [0.1, 0] }), {}, ["lfoDots"]],
  ["a changed step flashes and ripples", moved({ mut: [0, 1, 1] }), {}, [["flash", [1, 2]], "ripple"]],
  ["no ripple for a change that was pending", [{ ...BASE, pending: "Regen" }, { ...BASE, pending: "", mut: [1, 0, 0] }], {}, [["flash", [0]], "header"]],
  ["the slot strip", moved({ morph: 0.5 }), {}, ["slots"]],
  ["the chain position", moved({ chainPos: 1 }), {}, ["slots"]],
  ["play and armed", moved({ armed: true }), {}, ["play"]],
  ["the header's values", moved({ dist: 3 }), {}, ["header"]],
  ["the step alone redraws nothing", moved({ step: 4, dubStep: 2 }), {}, []],
  ["standalone: the port row and a new port notice", moved({ clockOpen: "IAC", portNotice: "IAC opened.", portNoticeN: 2 }), { standalone: true },
    ["portRow", ["status", "IAC opened."]]],
  ["an empty notice shows nothing", moved({ portNotice: "", portNoticeN: 2 }), { standalone: true }, []],
  ["standalone: the MIDI inputs", moved({ midiIns: ["a"] }), { standalone: true }, ["midiInputs"]],
  ["inside a host the standalone keys are not read", moved({ clockOpen: "IAC", portNotice: "x", portNoticeN: 2, midiIns: ["a"] }), {}, []],
  ["an update on offer, announced once", [BASE, { ...BASE, update: { v: "0.3.0", url: "u" } }], {},
    [["update", { v: "0.3.0", url: "u" }], ["status", "TALVEK 0.3.0 is available."]]],
  ["none on offer takes the dot away", [{ ...BASE, update: { v: "0.3.0" } }, { ...BASE, update: null }], {}, [["update", null]]],
];

test("each view redraws what changed since the one before", () => {
  for (const [what, views, opts, hooks] of CASES) assert.deepEqual(take(views, opts).calls, hooks, what);
});

test("the same update again is not announced again", () => {
  const S = createEngineState();
  const u = { v: "0.3.0", url: "u" };
  take([{ ...BASE, update: u }], { S });
  assert.deepEqual(take([{ ...BASE, update: u, dist: 1 }], { S }).calls, ["header"]);
  take([{ ...BASE, update: null }], { S });
  assert.deepEqual(take([{ ...BASE, update: u }], { S }).calls, [["update", u]], "shown again, not announced");
});

test("what the page keeps: transport, slots, chain, roots, seed and lock", () => {
  const { S, P } = take([{ ...BASE, seed: 77, lock: true, playing: true, step: 3, pending: "Home", slots: [true], active: 2, chain: [1, 3], chainPos: 0, rootSeq: [0, 5, "x"], rootSeqPos: 1 }]);
  assert.deepEqual([P.seed, P.lock, S.playing, S.step, S.pending, S.activeSlot, S.chain, S.chainPos], [77, true, true, 3, "Home", 2, [1, 3], 0]);
  assert.deepEqual(S.slotFlags, [true, false, false, false, false, false, false, false]);
  assert.deepEqual([S.rootList, S.rootPos], [[0, 5, -1, -1, -1, -1, -1, -1], 1]);
  assert.equal(take([{ ...BASE, rootSeq: [] }]).S.rootPos, -1);
});

test("drawn shapes are checked; the one being drawn is left alone", () => {
  assert.deepEqual(DEFAULT_SHAPE.slice(0, 5), [0, 0.383, 0.707, 0.924, 1]);
  const pts = [2, -3, "a", null, ...Array(12).fill(0.5)];
  assert.deepEqual(validShape({ pts, steps: true }).pts.slice(0, 5), [1, -1, 0, 0, 0.5]);
  assert.equal(validShape({ pts, steps: 1 }).steps, false);
  for (const bad of [{ pts: pts.slice(1) }, { pts: "x" }, null, 3]) assert.deepEqual(validShape(bad).pts, [...DEFAULT_SHAPE]);

  const S = createEngineState();
  S.drawing = 0;
  const mine = S.shapes[0];
  take([{ ...BASE, lfoDraw: [{ pts: Array(16).fill(0.25) }, { pts: Array(16).fill(0.75), steps: true }] }], { S });
  assert.equal(S.shapes[0], mine);
  assert.deepEqual(S.shapes[1], { pts: Array(16).fill(0.75), steps: true });
});

test("the voice channels: from the MIDI setup when there is one, else kept", () => {
  const P = { ...DEFAULTS, acidCh: 11, dubCh: 12, bassCh: 13, acid2Ch: 14 };
  take([{ ...BASE, midiSetup: { chans: [3, 0, "4", 17] } }], { P, standalone: true });
  assert.deepEqual([P.acidCh, P.dubCh, P.bassCh, P.acid2Ch], [3, 12, 13, 14]);
  for (const setup of [undefined, null, {}, { chans: null }, { chans: 5 }]) {
    const Q = { ...P };
    take([{ ...BASE, midiSetup: setup }], { P: Q });
    assert.deepEqual([Q.acidCh, Q.dubCh, Q.bassCh, Q.acid2Ch], [3, 12, 13, 14], JSON.stringify(setup));
  }
});

test("the editor's own views, plug-in and standalone, are taken without a fault", { skip }, () => {
  for (const [init, standalone] of [[PLUGIN, false], [STANDALONE, true]]) {
    const e = copy(init.engine);
    const P = { ...DEFAULTS, acidCh: 9 };
    const { calls } = take([e, { ...copy(e), mut: e.mut.map((m) => m + 1) }], { P, standalone });
    assert.deepEqual(calls, [["flash", e.mut.map((_, i) => i)], "ripple"]);
    assert.equal(P.acidCh, standalone ? e.midiSetup.chans[0] : 9);
  }
});
