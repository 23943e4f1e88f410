// The drawings' rules without a browser: the page's pattern read from real engine views, the
// scale arithmetic, where a press cycles a step's condition, the acid's pitch range, the LFO
// shapes and the drawing surface, the drift pips, the orb's geometry and spring, and the loop
// that keeps going when a drawing throws.
import test from "node:test";
import assert from "node:assert/strict";
import { spawnSync } from "node:child_process";
import { mkdtempSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { hostPath } from "./harness/paths.mjs";
import { DEFAULTS } from "../../web/src/controls/defs.js";
import { hostPattern, homePattern, scaleRow, acidNote, chordNotes, subNote, noteLabel } from "../../web/src/sequence/pattern.js";
import { degToSemi, rootShift } from "../../web/src/midifile/notes.js";
import { conditionTarget, pitchRange, noteWidth, rowsOf, isPoly } from "../../web/src/sequence/geometry.js";
import { createFrameLoop } from "../../web/src/sequence/frameLoop.js";
import { lfoValue, pointsOf, pointIndex, pointValue, setPoints } from "../../web/src/lfo/shapes.js";
import { lfoPhase, lfoAllowed } from "../../web/src/lfo/lfoPanel.js";
import { driftPips } from "../../web/src/orb/driftPips.js";
import { orbGeometry, farPoint, gravityRadius, springStep, orbitPoint } from "../../web/src/orb/orbGeometry.js";
import { DEFAULT_SHAPE } from "../../web/src/model/engineView.js";
import { evolveShapes } from "../../web/src/orb/evolveKnobs.js";

const dir = mkdtempSync(join(tmpdir(), "talvek-seq-"));
// The engine view of a seed with some knobs, from the headless host, as the editor sends it.
function engineView(seed, knobs) {
  const script = join(dir, `view-${seed}-${Object.values(knobs).join("-")}.json`);
  writeFileSync(script, JSON.stringify({ seed, knobs, events: [{ at: 0.1, view: true }] }));
  const r = spawnSync(hostPath, ["view", "--script", script], { encoding: "utf8", maxBuffer: 1 << 26 });
  assert.equal(r.status, 0, r.stderr);
  return JSON.parse(r.stdout.split("\n")[0]);
}

test("the page's pattern holds the engine view's lists at the loop lengths, for real views", () => {
  const cases = [
    // seed, knobs (as the host takes them), the page's P
    [5, { steps: 12 }, { steps: 12 }],
    [5, { steps: 32 }, { steps: 32 }],
    [9, { steps: 12, dubSteps: 16 }, { steps: 12, dubSteps: 16 }],
    [9, { steps: 16, dubSteps: 12 }, { steps: 16, dubSteps: 12 }],
    [4, { steps: 32, range: 1 }, { steps: 32, range: 1 }], // reaches below the root: negative degrees
  ];
  for (const [seed, knobs, more] of cases) {
    const EN = engineView(seed, knobs);
    const P = { ...DEFAULTS, ...more };
    const pat = hostPattern(EN, P);
    const label = JSON.stringify(knobs);
    assert.equal(pat.n, knobs.steps, label);
    assert.equal(pat.dn, knobs.dubSteps || knobs.steps, label);
    assert.deepEqual(pat.acid.map((s) => [+s.on, s.deg, s.oct, +s.acc, +s.sl]), EN.pat.acid, label);
    assert.deepEqual(pat.acid2.map((s) => [+s.on, s.deg, s.oct, +s.acc, +s.sl]), EN.pat.acid2, label);
    assert.deepEqual(pat.dub.map((s) => [+s.on, s.deg, s.oct]), EN.pat.dub, label);
    assert.deepEqual(pat.bass.map((s) => [+s.on, s.deg, s.len, s.oct]), EN.pat.bass, label);
    assert.deepEqual(pat.perc.map((s) => [s.hat, s.rim, s.acc]), EN.pat.perc, label);
    const home = homePattern(EN, P);
    assert.deepEqual(home.acid.map((s) => [+s.on, s.deg, s.oct, +s.acc, +s.sl]), EN.homePat.acid, label);
    assert.deepEqual(home.dub.map((s) => [+s.on, s.deg]), EN.homePat.dub, label);
    assert.equal(isPoly(pat, P), pat.dn !== pat.n, label);
  }
  const low = hostPattern(engineView(4, { steps: 32, range: 1 }), { ...DEFAULTS, steps: 32 });
  assert.ok(low.acid.some((s) => s.deg < 0), "a negative degree is there to read");
});

test("missing steps are silent, a missing sub step is one step long, and the chords follow the acid's length", () => {
  const pat = hostPattern({ pat: { acid: [[1, 2, 0, 1, 0]], bass: [] } }, { ...DEFAULTS, steps: 3, dubSteps: 0, scale: "Nope" });
  assert.deepEqual([pat.n, pat.dn], [3, 3]);
  assert.deepEqual(pat.acid.map((s) => s.on), [true, false, false]);
  assert.deepEqual(pat.bass[2], { on: false, deg: 0, len: 1, oct: 0 });
  assert.deepEqual(pat.S, scaleRow("Minor"));
  assert.equal(hostPattern({ pat: {} }, { ...DEFAULTS, dubSteps: 40 }).dn, 32);
});

test("scale degrees as the drawing places them: the row, octaves above and below (degrees below 0 too), the chord root's move and the note numbers", () => {
  const minor = scaleRow("Minor");
  const pent = scaleRow("Minor pent.");
  const cases = [
    [minor, 0, 0, 0], [minor, 4, 7, -5], [minor, 6, 10, -2], [minor, 7, 12, 0], [minor, 3, 5, 5],
    [minor, -1, -2, -2], [minor, -3, -5, -5], [minor, -7, -12, 0], [minor, -8, -14, -2],
    [pent, 5, 12, 0], [pent, -1, -2, -2], [scaleRow("Dorian #4"), 3, 6, 6], [scaleRow("Phrygian dom."), 2, 4, 4],
  ];
  for (const [S, deg, semi, shift] of cases) {
    assert.equal(degToSemi(S, deg), semi, `degToSemi ${deg} of ${S}`);
    assert.equal(rootShift(S, deg), shift, `shift ${deg} of ${S}`);
  }
  const P = { ...DEFAULTS, root: 11, acidOct: 1, dubOct: 2, chord: "sus" };
  assert.equal(acidNote({ deg: -3, oct: 1 }, P, minor), 36 + 11 + 12 - 5 + 12);
  assert.deepEqual(chordNotes({ deg: 6, oct: 2 }, P, minor), [0, 7, 10, 17].map((c) => 48 + 11 + 48 - 2 + c));
  assert.equal(subNote({ deg: 4, oct: 1 }, P, minor), 24 + 11 - 5 + 12);
  assert.deepEqual([noteLabel(45), noteLabel(60), noteLabel(36 + 10)], ["A2", "C4", "A#2"]);
});

test("a press cycles the condition of the step under it, in its own row's columns, never on a margin", () => {
  const w = 1088, h = 150;
  const chordRow = rowsOf(h).chord;
  const same = { n: 16, dn: 16 };
  const poly = { n: 12, dn: 16 };
  const cases = [
    // pattern, x, y, target
    [same, 44, 30, { i: 0, dub: false }],
    [same, 44 + (1032 / 16) * 5 + 1, 30, { i: 5, dub: false }],
    [same, 1075, 30, { i: 15, dub: false }],
    [same, 44 + (1032 / 16) * 5 + 1, chordRow, { i: 5, dub: true }],
    [same, 100, chordRow - 9, { i: 0, dub: false }], // on the line: still the acid
    [same, 100, chordRow - 8, { i: 0, dub: true }],
    [poly, 44 + (1032 / 12) * 11 + 1, 30, { i: 11, dub: false }],
    [poly, 44 + (1032 / 12) * 11 + 1, chordRow, { i: 14, dub: true }],
    [same, 43, 30, null], // the left margin
    [same, 1077, 30, null], // the right one
  ];
  for (const [pat, x, y, target] of cases) assert.deepEqual(conditionTarget(x, y, w, h, pat), target, `${pat.n}/${pat.dn} at ${x}, ${y}`);
});

test("the acid's pitch range: every note, an octave at least, one degree of room; home and Acid 2 count", () => {
  const S = scaleRow("Minor");
  const step = (deg, oct = 0) => ({ on: true, deg, oct, acc: false, sl: false });
  const rest = { on: false, deg: 0, oct: 0, acc: false, sl: false };
  const pat = (acid, acid2 = acid.map(() => rest)) => ({ n: acid.length, S, acid, acid2 });
  const cases = [
    [pat([rest, rest]), null, false, { lo: 0, hi: 7 }],
    [pat([step(0), step(2)]), null, false, { lo: -3, hi: 6 }],
    [pat([step(0), step(3, 2)]), null, false, { lo: -1, hi: 18 }],
    [pat([step(0), rest], [rest, step(0, 2)]), null, true, { lo: -1, hi: 15 }],
    [pat([step(0), rest], [rest, step(0, 2)]), null, false, { lo: -4, hi: 5 }],
    [pat([step(0), step(0)]), { acid: [step(-3, -1), rest] }, false, { lo: -11, hi: 1 }],
  ];
  for (const [p, home, acid2, range] of cases) assert.deepEqual(pitchRange(p, home, acid2), range, JSON.stringify(range));
});

test("a note's width: the gate's share, at least its height; a slide reaches on or fills the column", () => {
  const s = (on, sl) => ({ on, deg: 0, oct: 0, acc: false, sl });
  const pat = { n: 3, acid: [s(true, true), s(true, false), s(true, true)] };
  const rest = { n: 2, acid: [s(true, true), s(false, false)] };
  assert.equal(noteWidth(pat, 0, 43, 0.5, 5), 0.6 * 40);
  assert.equal(noteWidth(pat, 1, 43, 0.5, 5), 20);
  assert.equal(noteWidth(pat, 1, 8, 0.1, 7), 7);
  assert.equal(noteWidth(pat, 2, 43, 0.5, 5), 0.6 * 40); // into the first step again
  assert.equal(noteWidth(rest, 0, 43, 0.5, 5), 43);
});

test("LFO shapes over one cycle, and drawn shapes smooth or stepped", () => {
  const drawn = { pts: [1, -1, ...Array(14).fill(0)], steps: false };
  const stepped = { ...drawn, steps: true };
  const sh = (k, n) => ((x) => x - Math.floor(x))(Math.sin(k * 12.9898 + n * 78.233) * 43758.5453) * 2 - 1;
  const cases = [
    ["sine", 0, [0, 1, 0, -1]],
    ["tri", 0, [0, 1, 0, -1]],
    ["ramp", 0, [-1, -0.5, 0, 0.5]],
    ["sh", 0, [0, 1, 2, 3].map((k) => sh(k, 0))],
    ["sh", 1, [0, 1, 2, 3].map((k) => sh(k, 1))],
    ["draw", 0, [1, 0, 0, 0], drawn],
  ];
  const near = (a, b) => Math.abs(a - b) < 1e-9;
  for (const [shape, n, values, d] of cases) {
    const got = [0, 0.25, 0.5, 0.75].map((phi) => lfoValue(shape, phi, n, d));
    assert.ok(got.every((v, i) => near(v, values[i])), `${shape} ${n}: ${got}`);
  }
  assert.notEqual(lfoValue("sh", 0.1, 0), lfoValue("sh", 0.1, 1));
  // Between two points: the half-cosine from 1 to -1, held when stepped; the last joins the first.
  assert.ok(near(lfoValue("draw", 0.5 / 16, 0, drawn), 0));
  assert.ok(near(lfoValue("draw", 0.25 / 16, 0, drawn), 1 - 2 * (1 - Math.cos(Math.PI / 4)) * 0.5));
  assert.equal(lfoValue("draw", 0.9 / 16, 0, stepped), 1);
  assert.ok(near(lfoValue("draw", 15.5 / 16, 0, drawn), 0.5));
  assert.equal(lfoValue("draw", 0.3, 0, { pts: [] }), 0);
  assert.equal(lfoValue("junk", 0.25, 0), 1);
});

test("drawing: a shape's 16 points, the point under the hand, its value and the points between", () => {
  assert.deepEqual(pointsOf("sine", 0), DEFAULT_SHAPE.map((v) => Math.round(v * 100) / 100));
  assert.deepEqual(pointsOf("ramp", 0).slice(0, 3), [-1, -0.87, -0.75]);
  assert.deepEqual([pointIndex(0, 160), pointIndex(9.99, 160), pointIndex(10, 160), pointIndex(160, 160), pointIndex(-3, 160)], [0, 0, 1, 15, 0]);
  assert.deepEqual([pointValue(0, 60), pointValue(30, 60), pointValue(60, 60), pointValue(-10, 60), pointValue(20, 60)], [1, 0, -1, 1, 0.33]);
  const pts = Array(16).fill(0);
  assert.equal(setPoints(pts, null, 0, 2, 1), true);
  assert.equal(setPoints(pts, 2, 1, 12, -1), true);
  assert.deepEqual(pts, [0, 0, 1, 0.8, 0.6, 0.4, 0.2, 0, -0.2, -0.4, -0.6, -0.8, -1, 0, 0, 0]);
  assert.equal(setPoints(pts, 12, -1, 12, -1), false);
  setPoints(pts, 12, -1, 9, 0.5); // backwards
  assert.deepEqual(pts.slice(9, 13), [0.5, 0, -0.5, -1]);
});

test("the LFO's phase runs on between views by at most one step, and the panel's views", () => {
  // 16 steps at 120 bpm: a loop is 2 s.
  assert.equal(lfoPhase(0.5, 1, 0, 120, 16), 0.5);
  assert.equal(lfoPhase(0.5, 2, 500, 120, 16), (0.5 + 0.0625) / 2);
  assert.equal(lfoPhase(0.5, 1, 62.5, 120, 16), 0.5 + 0.03125);
  assert.deepEqual(["full", "midi", "mini"].map((v) => lfoAllowed(v, { ccOut: false })), [true, false, false]);
  assert.equal(lfoAllowed("midi", { ccOut: true }), true);
});

test("drift pips: the loops since the last drift, none while idle", () => {
  const P = { drift: 0.3, lock: false };
  const cases = [
    [2, 0.5, P, { count: 2, lit: 2 }],
    [2, 1.5, P, { count: 2, lit: 1 }],
    [4, 2.2, P, { count: 4, lit: 4 }],
    [4, 3, P, { count: 4, lit: 1 }],
    [1, 7, P, { count: 1, lit: 1 }],
    [2, -1, P, { count: 2, lit: null }],
    [2, 0.5, { drift: 0, lock: false }, { count: 2, lit: null }],
    [2, 0.5, { drift: 0.3, lock: true }, { count: 2, lit: null }],
  ];
  for (const [every, lfoLoops, p, pips] of cases) assert.deepEqual(driftPips(every, { lfoLoops }, p), pips, `${every} ${lfoLoops}`);
});

test("the orb: its circles, the far point by distance, where gravity holds, the spring and the orbit", () => {
  const g = orbGeometry(164);
  assert.deepEqual([g.u, g.c, g.ring, g.far], [1, 82, 77, 62]);
  assert.ok(Math.abs(g.home - 32.8) < 1e-12 && Math.abs(g.planet - 0.62 * 32.8) < 1e-12);
  assert.equal(farPoint(g, 0), g.home);
  assert.ok(Math.abs(farPoint(g, 9) - (g.home + (g.far - g.home) * (1 - Math.exp(-1)))) < 1e-12);
  assert.ok(g.far - farPoint(g, 200) < 1e-6);
  assert.equal(gravityRadius(g, 0), null);
  assert.ok(Math.abs(gravityRadius(g, 1) - farPoint(g, 2.7)) < 1e-12);
  assert.ok(gravityRadius(g, 0.25) > gravityRadius(g, 0.5));
  // Critically damped: it reaches the distance without passing it.
  const s = { x: 0, v: 0 };
  let most = 0;
  for (let i = 0; i < 300; i++) most = Math.max(most, springStep(s, 10, 1 / 60).x);
  assert.ok(Math.abs(s.x - 10) < 0.01 && most <= 10 + 1e-9, `${s.x} ${most}`);
  // Near point on the home circle, far point at the far radius, half a turn apart.
  const near = orbitPoint(30, 60, 0, 0);
  const far = orbitPoint(30, 60, 0, Math.PI);
  assert.ok(Math.abs(near.x - 30) < 1e-9 && Math.abs(far.x + 60) < 1e-9);
});

test("the loop: a drawing that throws is logged once, reset, and the others go on drawing", () => {
  const frames = [];
  const logs = [];
  let t = 0;
  let drawn = 0;
  let resets = 0;
  const loop = createFrameLoop({
    tasks: [
      { name: "orb", run() { throw new Error("boom"); }, reset() { resets++; } },
      { name: "sequence", run() { drawn++; } },
    ],
    requestFrame: (fn) => frames.push(fn),
    now: () => t,
    ready: () => true,
    state: () => ({ playing: true, levels: { lo: 0, hi: 0 } }),
    bpm: () => 120,
    reduced: () => false,
    log: (name, e) => logs.push(name + ": " + e.message),
  });
  loop.start();
  for (let i = 0; i < 5; i++) {
    t += 16;
    frames.shift()();
  }
  assert.deepEqual(logs, ["orb: boom"]);
  assert.equal(resets, 5);
  assert.equal(drawn, 5);
  // The clock moved with the frames: 120 bpm, two beats a second.
  assert.ok(Math.abs(loop.clock.beat - 2 * 0.064) < 1e-9, String(loop.clock.beat));
});

test("the Evolve knobs: drift leans into an ellipse, a circle when locked; weak gravity is larger and floats", () => {
  const cases = [
    // P, t, still, drift {sx, sy, turn}, gravity {scale, lift}
    [{ drift: 0, gravity: 1 }, 800, false, { sx: 1, sy: 1, turn: 0 }, { scale: 1, lift: 0 }],
    [{ drift: 1, gravity: 0 }, 800, false, { sx: 1.1, sy: 0.78, turn: -14 }, { scale: 1.16, lift: 1.6 }],
    [{ drift: 0.5, gravity: 0 }, 800, true, { sx: 1.05, sy: 0.89, turn: -7 }, { scale: 1.16, lift: 0 }],
    [{ drift: 1, lock: true, gravity: 0.75 }, 2400, false, { sx: 1, sy: 1, turn: 0 }, { scale: 1.04, lift: -1.6 * Math.pow(0.25, 1.5) }],
  ];
  const near = (a, b) => Object.keys(b).every((k) => Math.abs(a[k] - b[k]) < 1e-9);
  for (const [P, t, still, drift, gravity] of cases) {
    const s = evolveShapes(P, t, still);
    assert.ok(near(s.drift, drift) && near(s.gravity, gravity), `${JSON.stringify(P)} at ${t}: ${JSON.stringify(s)}`);
  }
});
