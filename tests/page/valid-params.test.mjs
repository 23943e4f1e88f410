// Stored control values from a project or a host's state: only what a control can hold is taken.
import test from "node:test";
import assert from "node:assert/strict";
import { validParams } from "../../web/src/model/validParams.js";

// [stored text, what is taken].
const CASES = [
  ['{"acidCh": 99, "dubCh": "3", "clockOut": "yes", "foo": 1}', { acidCh: 1, dubCh: 2, clockOut: false }],
  ['{"acidCh": 10, "dubCh": 3, "clockOut": true}', { acidCh: 10, dubCh: 3, clockOut: true }],
  // Knobs: a finite number, clamped into the range.
  ['{"density": 0.5, "gate": 0.05, "energy": -5, "steps": 40, "swing": 0.7}', { density: 0.5, gate: 0.1, energy: -1, steps: 32, swing: 0.6 }],
  ['{"density": "0.5", "cutoff": null, "steps": [16], "xfA": {}}', { density: 0.65, cutoff: 0.35, steps: 16, xfA: 0 }],
  ['{"density": 1e400, "color": -1e400}', { density: 0.65, color: 0.4 }],
  // Choices: one of the option values, by type.
  ['{"every": 4, "algo": "motif", "lfo1Rate": 0.25, "clockOffset": -40}', { every: 4, algo: "motif", lfo1Rate: 0.25, clockOffset: -40 }],
  ['{"every": "4", "algo": "Motif", "lfo1Rate": 3, "root": 12, "root2": 1}', { every: 2, algo: "pulse", lfo1Rate: 2, root: 9 }],
  // Switches: a boolean.
  ['{"acidOn": false, "idiom": "false", "percOn": 1, "subFollow": true}', { acidOn: false, idiom: true, percOn: false, subFollow: true }],
  // Port names: any text.
  ['{"midiOut": "IAC Bus 1", "midiIn": 3}', { midiOut: "IAC Bus 1", midiIn: "" }],
  // The tempo, the seed and the lock.
  ['{"bpm": 120, "seed": 13606, "lock": true}', { bpm: 120, seed: 13606, lock: true }],
  ['{"bpm": "120", "seed": null, "lock": "true"}', { bpm: 126, seed: 0, lock: false }],
  // Keys no control has, however they are spelt.
  ['{"constructor": 1, "__proto__": {"density": 1}, "toString": "x", "Density": 0.2}', {}],
];

test("each stored entry is taken when valid for its control, else its default; other keys dropped", () => {
  for (const [text, taken] of CASES) {
    const out = validParams(JSON.parse(text));
    assert.deepEqual(out, taken, text);
    assert.equal(Object.getPrototypeOf(out), Object.prototype, text);
  }
});

test("anything but an object gives nothing", () => {
  for (const stored of [null, undefined, "x", 5, true, [], [1, 2]]) assert.deepEqual(validParams(stored), {}, String(stored));
});

test("what comes out is valid again, unchanged", () => {
  for (const [text] of CASES) {
    const once = validParams(JSON.parse(text));
    assert.deepEqual(validParams(once), once, text);
  }
});
