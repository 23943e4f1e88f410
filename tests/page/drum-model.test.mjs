// The drum machine without a page: the copy taken of the engine view's "beat", what each step
// and lane gesture sends, the page's own edits to its copy, how a cell looks, and that every
// field the cells show reaches the signature that decides a repaint.
import test from "node:test";
import assert from "node:assert/strict";
import {
  beatCopy, stepAction, laneRelease, applyLocal, stepLook, laneLook, beatSignature, drumViewTargets,
  LANES, LANE_PAGES, DENSITY_KEYS, LEVEL_KEYS,
} from "../../web/src/drums/beatModel.js";
import { defOf } from "../../web/src/controls/defs.js";
import { view } from "./harness/native.mjs";

// A lane state with a few steps set: kick 0 hit (100), kick 1 a ghost (45) edited to 2, hat 2
// edited off, cond and ratchet on kick 3, lane lengths 16 but the rim 12.
function small() {
  const b = beatCopy({});
  b.grid[0][0] = 100;
  b.grid[0][1] = 45;
  b.edits[0][1] = 2;
  b.edits[1][2] = 0;
  b.cond[3] = 7;
  b.rat[3] = 4;
  b.len[3] = 12;
  return b;
}

test("a missing field reads as its resting value, a present one as given", () => {
  const empty = beatCopy(undefined);
  assert.deepEqual(
    [empty.grid[7][15], empty.edits[0][0], empty.len, empty.cond[127], empty.rat[0], empty.pos[0], empty.mute, empty.hold, empty.drift],
    [0, -1, Array(8).fill(16), 0, 1, -1, 0, 0, 0],
  );
  const partial = beatCopy({ grid: [[50]], len: [4], mute: 5, rat: "no" });
  assert.deepEqual([partial.grid[0][0], partial.grid[0][1], partial.grid[1][0], partial.len[0], partial.len[1], partial.mute, partial.rat[0]],
    [50, 0, 0, 4, 16, 5, 1]);
  // The real dump, edits and all.
  const dumped = view("plugin", "actions").beat;
  const b = beatCopy(dumped);
  assert.deepEqual([b.grid, b.edits, b.len, b.cond, b.rat], [dumped.grid, dumped.edits, dumped.len, dumped.cond, dumped.rat]);
});

test("each step gesture sends its action", () => {
  // [what, tool, t, s, modifiers, expected]
  const cases = [
    ["hit on an edited step clears the edit", "hit", 0, 1, {}, { op: "beatEdit", t: 0, s: 1, v: -1 }],
    ["hit on an edited-off step clears it", "hit", 1, 2, {}, { op: "beatEdit", t: 1, s: 2, v: -1 }],
    ["hit on a sounding step silences it", "hit", 0, 0, {}, { op: "beatEdit", t: 0, s: 0, v: 0 }],
    ["hit on a silent step hits it", "hit", 0, 5, {}, { op: "beatEdit", t: 0, s: 5, v: 1 }],
    ["shift-hit makes a ghost", "hit", 0, 0, { shift: true }, { op: "beatEdit", t: 0, s: 0, v: 2 }],
    ["shift-hit on a ghost clears it", "hit", 0, 1, { shift: true }, { op: "beatEdit", t: 0, s: 1, v: -1 }],
    ["shift-hit on an edit other than a ghost makes one", "hit", 1, 2, { shift: true }, { op: "beatEdit", t: 1, s: 2, v: 2 }],
    ["cond counts up from always", "cond", 2, 0, {}, { op: "beatCond", t: 2, s: 0, c: 1 }],
    ["cond goes from !fill to always", "cond", 0, 3, {}, { op: "beatCond", t: 0, s: 3, c: 0 }],
    ["shift-cond goes from always to !fill", "cond", 2, 0, { shift: true }, { op: "beatCond", t: 2, s: 0, c: 7 }],
    ["shift-cond counts down", "cond", 0, 3, { shift: true }, { op: "beatCond", t: 0, s: 3, c: 6 }],
    ["roll goes from 1 to 2", "roll", 5, 9, {}, { op: "beatRatchet", t: 5, s: 9, r: 2 }],
    ["roll goes from 4 round to 1", "roll", 0, 3, {}, { op: "beatRatchet", t: 0, s: 3, r: 1 }],
    ["shift-roll goes from 1 back to 4", "roll", 5, 9, { shift: true }, { op: "beatRatchet", t: 5, s: 9, r: 4 }],
    ["shift-roll goes from 4 to 3", "roll", 0, 3, { shift: true }, { op: "beatRatchet", t: 0, s: 3, r: 3 }],
    ["alt sets the length, whatever the tool", "cond", 4, 6, { alt: true }, { op: "beatLen", t: 4, n: 7 }],
    ["a step of the lane in length mode sets the length", "hit", 3, 15, { lengthLane: 3 }, { op: "beatLen", t: 3, n: 16 }],
    ["the first step gives length 1", "roll", 3, 0, { lengthLane: 3 }, { op: "beatLen", t: 3, n: 1 }],
    ["another lane's length mode leaves this lane's steps alone", "hit", 0, 5, { lengthLane: 3 }, { op: "beatEdit", t: 0, s: 5, v: 1 }],
  ];
  for (const [what, tool, t, s, mods, expected] of cases) assert.deepEqual(stepAction(small(), tool, t, s, mods), expected, what);
});

test("a lane name released within 300 ms also flips the mute; a longer hold only holds", () => {
  const b = small();
  b.mute = 0b100;
  const cases = [
    [0, 100, [{ op: "beatMute", t: 0, on: true }, { op: "beatHold", t: 0, down: false }]],
    [2, 100, [{ op: "beatMute", t: 2, on: false }, { op: "beatHold", t: 2, down: false }]],
    [0, 300, [{ op: "beatMute", t: 0, on: true }, { op: "beatHold", t: 0, down: false }]],
    [0, 301, [{ op: "beatHold", t: 0, down: false }]],
    [0, 1000, [{ op: "beatHold", t: 0, down: false }]],
  ];
  for (const [t, held, expected] of cases) assert.deepEqual(laneRelease(b, t, 5000, 5000 + held), expected, `lane ${t} held ${held} ms`);
});

test("the page's own edits reach its copy at once, the step edits wait for the engine", () => {
  // [action, read, expected]
  const cases = [
    [{ op: "beatLen", t: 3, n: 5 }, (b) => b.len[3], 5],
    [{ op: "beatCond", t: 1, s: 4, c: 3 }, (b) => b.cond[20], 3],
    [{ op: "beatRatchet", t: 7, s: 15, r: 2 }, (b) => b.rat[127], 2],
    [{ op: "beatMute", t: 6, on: true }, (b) => b.mute, 1 << 6],
    [{ op: "beatHold", t: 0, down: true }, (b) => b.hold, 1],
    [{ op: "beatDrift", t: 2, on: true }, (b) => b.drift, 4],
    [{ op: "beatEdit", t: 0, s: 5, v: 1 }, (b) => [b.edits[0][5], b.grid[0][5]], [-1, 0]],
  ];
  for (const [action, read, expected] of cases) assert.deepEqual(read(applyLocal(small(), action)), expected, action.op);
  const b = small();
  b.mute = 0b11;
  applyLocal(b, { op: "beatMute", t: 0, on: false });
  applyLocal(b, { op: "beatHold", t: 1, down: false });
  assert.deepEqual([b.mute, b.hold], [0b10, 0]);
});

test("how a step and a lane look", () => {
  const b = small();
  b.grid[2][4] = 99;
  b.grid[2][5] = 98;
  b.pos[3] = 13;
  b.hold = 1 << 4;
  b.drift = 1 << 3;
  const look = (t, s) => stepLook(b, t, s);
  assert.deepEqual(look(0, 0), { lit: true, ghost: false, edited: false, cond: "", rat: 1, playing: false, beyond: false, beat: true });
  assert.deepEqual(look(0, 1), { lit: false, ghost: true, edited: true, cond: "", rat: 1, playing: false, beyond: false, beat: false });
  assert.deepEqual(look(0, 3), { lit: false, ghost: false, edited: false, cond: "!fill", rat: 4, playing: false, beyond: false, beat: false });
  assert.deepEqual([look(2, 4).lit, look(2, 5).lit, look(2, 5).ghost], [true, false, true]);
  assert.deepEqual([look(3, 11).beyond, look(3, 12).beyond, look(3, 13).playing, look(3, 12).playing], [false, true, true, false]);
  const labels = [0, 1, 2, 3, 4, 5, 6, 7].map((c) => {
    b.cond[16] = c;
    return look(1, 0).cond;
  });
  assert.deepEqual(labels, ["", "1:2", "2:2", "1:4", "4:4", "50%", "fill", "!fill"]);
  assert.deepEqual([laneLook(b, 0), laneLook(b, 3), laneLook(b, 4)], [
    { muted: false, drifting: false, len: 16 }, { muted: false, drifting: true, len: 12 }, { muted: true, drifting: false, len: 16 },
  ]);
});

test("every field the cells show changes the signature; an equal copy keeps it", () => {
  const extra = { lengthLane: -1, pattern: "four", densities: DENSITY_KEYS.map(() => 0) };
  const base = beatSignature(small(), extra);
  assert.equal(beatSignature(small(), { ...extra, densities: [...extra.densities] }), base);
  const changes = [
    ["grid", (b) => { b.grid[7][15] = 1; }],
    ["edits", (b) => { b.edits[6][0] = 1; }],
    ["len", (b) => { b.len[7] = 15; }],
    ["cond", (b) => { b.cond[127] = 1; }],
    ["rat", (b) => { b.rat[64] = 2; }],
    ["pos", (b) => { b.pos[0] = 0; }],
    ["mute", (b) => { b.mute = 1; }],
    ["hold", (b) => { b.hold = 128; }],
    ["drift", (b) => { b.drift = 2; }],
  ];
  for (const [what, change] of changes) {
    const b = small();
    change(b);
    assert.notEqual(beatSignature(b, extra), base, what);
  }
  assert.notEqual(beatSignature(small(), { ...extra, lengthLane: 0 }), base, "length mode");
  assert.notEqual(beatSignature(small(), { ...extra, pattern: "dub" }), base, "pattern");
  assert.notEqual(beatSignature(small(), { ...extra, densities: [0, 0, 0, 0, 0, 0, 0, 0.5] }), base, "density");
});

test("the lanes, their pages and their knobs' keys", () => {
  assert.deepEqual(LANES, ["Kick", "Hat", "Open", "Rim", "Snare", "Tom", "Ride", "Shaker"]);
  assert.deepEqual([...LANE_PAGES.drums, ...LANE_PAGES.perc], [0, 1, 2, 3, 4, 5, 6, 7]);
  for (const key of [...DENSITY_KEYS, ...LEVEL_KEYS.slice(1)]) assert.ok(defOf(key), key);
  assert.equal(LEVEL_KEYS[0], null, "the kick follows the beat's level");
});

test("the drum view's learn targets are its controls'", () => {
  assert.deepEqual(drumViewTargets().slice(0, 4), ["k:beatPattern", "k:beatKickDens", "k:beatHatDens", "k:beatHat"]);
  assert.equal(drumViewTargets().length, 1 + 8 + 7);
});
