// Page values and plain values, both ways, per kind of control.
import test from "node:test";
import assert from "node:assert/strict";
import { DEFS } from "../../web/src/controls/defs.js";
import { toPlain, fromPlain, encodingOf } from "../../web/src/model/plainValue.js";

// [key, page value, plain value].
const TO_PLAIN = [
  ["acidOn", true, 1],
  ["acidOn", false, 0],
  ["subFollow", true, 1],
  ["every", 2, 1],
  ["every", "2", 0], // text is not the number option: the first option
  ["every", 3, 0],
  ["algo", "motif", 4],
  ["algo", "Motif", 0],
  ["root", 11, 11],
  ["lfo1Rate", 0.25, 0],
  ["lfo1Rate", 8, 5],
  ["clockOffset", 0, 8],
  ["clockOffset", -40, 0],
  ["ccCh", 4, 3],
  ["beatFillEvery", 16, 3],
  ["bassMode", "auto", 2],
  ["density", 0.35, 0.35],
  ["energy", -0.2, -0.2],
  ["steps", 16, 16],
  ["xfA", 3, 3],
];

// [key, plain value, page value].
const FROM_PLAIN = [
  ["acidOn", 1, true],
  ["acidOn", 0.5, true],
  ["acidOn", 0.49, false],
  ["acidOn", 0, false],
  ["every", 1, 2],
  ["every", 1.4, 2],
  ["every", 1.5, 4],
  ["every", 3, 8],
  ["every", 4, 2], // beyond the list: the default
  ["every", -1, 2],
  ["every", -0.4, 1],
  ["algo", 4, "motif"],
  ["lfo1Rate", 5, 8],
  ["clockOffset", 8, 0],
  ["ccLfo1", 127, 127],
  ["root", 9, 9],
  ["density", 0.3499999940395355, 0.35],
  ["gate", 0.55, 0.55],
  ["energy", -0.20000000298023224, -0.2],
  ["steps", 16, 16],
  ["density", "0.5", 0.65], // no number: the default
  ["density", NaN, 0.65],
  ["algo", "3", "pulse"],
  ["acidOn", null, true],
];

test("page value to plain value", () => {
  for (const [key, value, plain] of TO_PLAIN) assert.equal(toPlain(DEFS[key], value), plain, `${key} ${JSON.stringify(value)}`);
});

test("plain value to page value, compared by type", () => {
  for (const [key, plain, value] of FROM_PLAIN) assert.equal(fromPlain(DEFS[key], plain), value, `${key} ${plain}`);
});

test("a tiny negative plain value reads 0, not -0", () => {
  assert.ok(Object.is(fromPlain(DEFS.energy, -0.00001), 0));
  assert.ok(Object.is(fromPlain(DEFS.lfo1Depth, -0), 0));
});

test("every option and every default goes to its plain value and back unchanged", () => {
  for (const entry of Object.values(DEFS)) {
    if (encodingOf(entry) === "port") continue;
    for (const value of entry.values || [entry.min, entry.d, entry.max]) {
      const plain = toPlain(entry, value);
      assert.equal(typeof plain, "number", entry.k);
      assert.equal(fromPlain(entry, plain), value, `${entry.k} ${value}`);
    }
  }
});

test("port names are the page's own and pass unchanged", () => {
  assert.equal(encodingOf(DEFS.midiOut), "port");
  assert.equal(toPlain(DEFS.midiIn, "IAC Bus 1"), "IAC Bus 1");
  assert.equal(fromPlain(DEFS.midiIn, "IAC Bus 1"), "IAC Bus 1");
});
