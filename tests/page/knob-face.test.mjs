// A knob's drawing as numbers: the angles of its arc, where the value arc starts, the radii of
// the arc and the cap and the tick's span.
import test from "node:test";
import assert from "node:assert/strict";
import { knobGeometry } from "../../web/src/layout/knobFace.js";
import { KNOB_SIZES } from "../../web/src/layout/cards.js";
import { DEFS } from "../../web/src/controls/defs.js";

const round = (x) => Math.round(x * 1e6) / 1e6;

test("the value arc runs from the start, or from 0 on a range either side of it", () => {
  const normal = KNOB_SIZES.normal;
  const cases = [
    // key, value, angle, arc
    ["cutoff", 0, -135, null],
    ["cutoff", 0.004, -133.92, null], // too close to the start to draw
    ["cutoff", 0.005, -133.65, { from: -135, to: -133.65 }],
    ["cutoff", 0.5, 0, { from: -135, to: 0 }],
    ["cutoff", 1, 135, { from: -135, to: 135 }],
    ["steps", 1, -135, null],
    ["steps", 32, 135, { from: -135, to: 135 }],
    ["gate", 0.1, -135, null], // a range starting above 0 starts at its minimum
    ["energy", 0, 0, null], // the centre
    ["energy", -0.2, -27, { from: 0, to: -27 }],
    ["energy", 1, 135, { from: 0, to: 135 }],
    ["lfo1Depth", 0.006, 0.81, null],
    ["lfo1Depth", -1, -135, { from: 0, to: -135 }],
  ];
  for (const [key, v, a, arc] of cases) {
    const g = knobGeometry(DEFS[key], v, normal);
    assert.equal(round(g.angle), a, `${key} ${v}`);
    assert.deepEqual(g.arc && { from: round(g.arc.from), to: round(g.arc.to) }, arc, `${key} ${v}`);
  }
});

test("a range either side of 0 counts from 0, so Transp at 0 draws no arc", () => {
  const g = knobGeometry(DEFS.acidOct, 0, KNOB_SIZES.normal);
  assert.equal(g.angle, -67.5);
  assert.equal(g.arc, null);
  assert.deepEqual(knobGeometry(DEFS.acidOct, 2, KNOB_SIZES.normal).arc, { from: -67.5, to: 67.5 });
});

test("the radii: the arc inside the stroke, the cap further in, bigger on the hero knobs", () => {
  const cases = [
    // size, r, ri
    ["macro", 84 / 2 - 3 - 1, 84 / 2 - 3 - 1 - 6 - 5],
    ["large", 36 - 2.75 - 1, 36 - 2.75 - 1 - 5.5 - 5],
    ["medium", 26 - 2.25 - 1, 26 - 2.25 - 1 - 4.5 - 5],
    ["card", 24 - 1.75 - 1, 24 - 1.75 - 1 - 3.5 - 2],
    ["normal", 19 - 1.5 - 1, 19 - 1.5 - 1 - 3 - 2],
    ["header", 13 - 1.25 - 1, 13 - 1.25 - 1 - 2.5 - 2],
  ];
  for (const [size, r, ri] of cases) {
    const g = knobGeometry(DEFS.cutoff, 0.5, KNOB_SIZES[size]);
    assert.equal(g.r, r, size);
    assert.equal(g.ri, ri, size);
    assert.deepEqual(g.tick, [0.35 * ri, 0.9 * ri], size);
  }
});
