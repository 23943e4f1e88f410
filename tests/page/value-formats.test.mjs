// What a knob shows for a value: a table of key, value and exact text.
import test from "node:test";
import assert from "node:assert/strict";
import { TABLE } from "./support/controlTable.mjs";
import { DEFS, DEFAULTS } from "../../web/src/controls/defs.js";
import { showValue, optionLabel } from "../../web/src/controls/valueFormats.js";

const MINUS = "\u2212";
const pedal = { ...DEFAULTS, bassStyle: "pedal" };
const roll = { ...DEFAULTS, bassStyle: "roll" };

// [key, value, text] or [key, value, text, model].
const CASES = [
  ["density", 0.65, "65"],
  ["density", 0, "0"],
  ["density", 1, "100"],
  ["density", 0.285, "29"], // 28.499999999999996 in binary: shown as written
  ["density", 0.004, "0"],
  ["swing", 0.6, "60"],
  ["gate", 0.1, "10"],
  ["energy", 0, "0"],
  ["energy", 0.35, "+35"],
  ["energy", -0.2, MINUS + "20"],
  ["energy", 0.005, "0"],
  ["energy", -0.005, "0"],
  ["energy", 0.006, "+1"],
  ["energy", -0.006, MINUS + "1"],
  ["energy", -1, MINUS + "100"],
  ["lfo1Depth", -0.005, "0"], // -0.5 rounds to -0, never shown as "-0"
  ["lfo1Depth", 0.2, "+20"],
  ["lfo1Depth", -0.2, "-20"],
  ["lfo2Depth", 1, "+100"],
  ["lfo2Depth", -0.1, "-10"],
  ["acidOct", 1, "+1"],
  ["acidOct", 0, "0"],
  ["acidOct", -1, "-1"],
  ["dubOct", 2, "+2"],
  ["acid2Oct", 3, "+3"],
  ["cell", 5, "5"],
  ["steps", 16, "16"],
  ["steps", 32, "32"],
  ["dubSpread", 0, "Off"],
  ["dubSpread", 2, "\u00b12"],
  ["acidOffset", 0, "0"],
  ["acidOffset", 3, "+3"],
  ["dubOffset", 31, "+31"],
  ["dubSteps", 0, "=acid"],
  ["dubSteps", 12, "12"],
  ["bassDensity", 0, "off", pedal],
  ["bassDensity", 0, "off", roll],
  ["bassDensity", 0.1, "1", pedal],
  ["bassDensity", 0.3, "2", pedal],
  ["bassDensity", 0.5, "4", pedal],
  ["bassDensity", 0.75, "5", pedal],
  ["bassDensity", 1, "5", pedal],
  ["bassDensity", 0.3, "30", roll],
  ["beatTune", 0, "40 Hz"],
  ["beatTune", 0.5, "53 Hz"], // 52.5
  ["beatTune", 1, "65 Hz"],
  ["beatDecay", 0, "80 ms"],
  ["beatDecay", 0.4, "232 ms"], // 231.93
  ["beatDecay", 1, "580 ms"],
  ["beatSnareTune", 0, "110 Hz"],
  ["beatSnareTune", 0.5, "185 Hz"],
  ["beatSnareTune", 1, "311 Hz"],
  ["beatSnareDecay", 0, "46 ms"],
  ["beatSnareDecay", 0.5, "130 ms"],
  ["beatSnareDecay", 1, "368 ms"],
  ["beatTomTune", 0.5, "+0 st"],
  ["beatTomTune", 0.49, "+0 st"],
  ["beatTomTune", 1, "+12 st"],
  ["beatTomTune", 0.25, "-6 st"],
  ["beatTomTune", 0, "-12 st"],
  ["beatTomDecay", 0, "60 ms"],
  ["beatTomDecay", 0.5, "216 ms"], // 215.56
  ["beatTomDecay", 1, "500 ms"],
  ["beatRimTune", 0, "297 Hz"],
  ["beatRimTune", 0.5, "500 Hz"],
  ["beatRimTune", 1, "841 Hz"],
];

test("a knob shows its value in its own form", () => {
  for (const [key, value, text, model = DEFAULTS] of CASES)
    assert.equal(showValue(DEFS[key], value, model), text, `${key} ${value}`);
});

test("every display form of the table but hundredths has cases, and hundredths is the format of the rest", () => {
  const covered = new Set(CASES.map((c) => c[0]));
  for (const row of TABLE) {
    if (row.t !== "range") continue;
    if (row.shown === "100 v" || row.shown === "") assert.equal(DEFS[row.k].fmt, undefined, `${row.k} shows hundredths`);
    else assert.ok(covered.has(row.k), `${row.k} (${row.shown}) has no case`);
  }
});

test("a choice or a labelled switch shows its option's label, matched by type", () => {
  const cases = [
    ["algo", "motif", "Motif"],
    ["every", 2, "2"],
    ["every", "2", ""],
    ["lfo1Rate", 0.25, "¼ loop"],
    ["lfo2Rate", 1, "1 loop"],
    ["lfo2Rate", 2, "2 loops"],
    ["clockOffset", -40, "-40 ms"],
    ["clockOffset", 0, "0 ms"],
    ["clockOffset", 5, "+5 ms"],
    ["beatFillEvery", 0, "Off"],
    ["root", 9, "A"],
    ["subFollow", true, "Chord"],
    ["dlyPing", false, "Wide"],
    ["clockMode", "inout", "In + out"],
  ];
  for (const [key, value, text] of cases) assert.equal(optionLabel(DEFS[key], value), text, `${key} ${value}`);
});
