// A knob under the hand: drag, fine mode, the wheel, and what values it can take.
import test from "node:test";
import assert from "node:assert/strict";
import { DEFS } from "../../web/src/controls/defs.js";
import { settle, dragPixels, dragValue, wheelStep, wheelValue } from "../../web/src/controls/knobMath.js";

test("a knob takes values in its range, on its step, with four decimals", () => {
  // [key, value, settled]
  const cases = [
    ["density", 0.123456, 0.12],
    ["density", 0.125, 0.13],
    ["density", 1.2, 1],
    ["density", -0.1, 0],
    ["gate", 0.02, 0.1],
    ["steps", 16.4, 16],
    ["steps", 16.5, 17],
    ["energy", -0.004, 0],
    ["energy", -0.35, -0.35],
    ["swing", 0.61, 0.6],
  ];
  for (const [key, value, settled] of cases) assert.ok(Object.is(settle(DEFS[key], value), settled), `${key} ${value}`);
});

test("drag distance: up and right increase, right counts half, in page pixels", () => {
  // [press, now, scale, pixels]
  const cases = [
    [{ x: 0, y: 100 }, { x: 0, y: 0 }, 1, 100],
    [{ x: 0, y: 0 }, { x: 100, y: 0 }, 1, 50],
    [{ x: 0, y: 0 }, { x: -40, y: 30 }, 1, -50],
    [{ x: 0, y: 100 }, { x: 0, y: 0 }, 0.5, 200],
    [{ x: 0, y: 100 }, { x: 0, y: 0 }, 2, 50],
  ];
  for (const [press, now, scale, px] of cases) assert.equal(dragPixels(press, now, scale), px);
});

test("dragging: a big knob crosses its range in 240 pixels, another in 170, fine mode a fifth", () => {
  // [key, start, px, options, value]
  const cases = [
    ["density", 0, 240, { big: true }, 1],
    ["density", 0, 120, { big: true }, 0.5],
    ["density", 0, 240, { big: true, fine: true }, 0.2],
    ["cutoff", 0, 170, {}, 1],
    ["cutoff", 0.5, -85, {}, 0],
    ["cutoff", 0.5, 85, { fine: true }, 0.6],
    ["cutoff", 0.9, 170, {}, 1],
    ["energy", 0, 60, { big: true }, 0.5],
    ["steps", 16, 170, {}, 32],
    ["steps", 16, 11, {}, 18], // 2.03 steps
  ];
  for (const [key, start, px, options, value] of cases)
    assert.equal(dragValue(DEFS[key], start, px, options), value, `${key} ${start} ${px} ${JSON.stringify(options)}`);
});

test("a wheel notch: one step on a knob of up to 40 steps, else a fiftieth of the range, down for a positive delta", () => {
  // [key, step, value, deltaY, next]
  const cases = [
    ["steps", 1, 16, -100, 17],
    ["steps", 1, 16, 100, 15],
    ["cell", 1, 8, -1, 8],
    ["cutoff", 0.02, 0.35, -100, 0.37],
    ["cutoff", 0.02, 0.35, 3, 0.33],
    ["energy", 0.04, 0, -1, 0.04],
    ["dubSteps", 1, 0, 1, 0],
    ["acidOffset", 1, 0, -1, 1],
    ["swing", 0.012, 0.3, -1, 0.31], // 60 steps: 0.012 a notch, then back on the 0.01 step
  ];
  for (const [key, step, value, deltaY, next] of cases) {
    assert.equal(wheelStep(DEFS[key]), step, `${key} step`);
    assert.equal(wheelValue(DEFS[key], value, deltaY), next, `${key} ${value} ${deltaY}`);
  }
});
