// The views' heights, the V key's order, and how the panel fits a window: the scale within
// 0.5..2 and, maximised, the extra height shared out.
import test from "node:test";
import assert from "node:assert/strict";
import { VIEWS, viewId, viewHeight, nextView } from "../../web/src/layout/views.js";
import { fitScale, fitLayout, centredOrigin } from "../../web/src/layout/fit.js";

test("each view has its id and height; anything else is the Studio view", () => {
  assert.deepEqual(VIEWS.map((v) => [v.id, v.label, v.height]), [["full", "Studio", 700], ["midi", "MIDI", 616], ["mini", "Perform", 604]]);
  for (const [v, id] of [["full", "full"], ["midi", "midi"], ["mini", "mini"], ["", "full"], [null, "full"], ["Full", "full"], [undefined, "full"], ["__proto__", "full"]]) {
    assert.equal(viewId(v), id, String(v));
  }
  assert.equal(viewHeight("bogus"), 700);
});

test("V goes Studio, MIDI, Perform and back", () => {
  assert.deepEqual(["full", "midi", "mini", "junk"].map(nextView), ["midi", "mini", "full", "midi"]);
});

test("the scale fits the window both ways, within 0.5 and 2", () => {
  const cases = [
    // width, height, view, scale
    [1120, 700, "full", 1],
    [560, 700, "full", 0.5],
    [560, 350, "full", 0.5],
    [300, 200, "full", 0.5], // never below a half
    [2240, 1400, "full", 2],
    [5000, 5000, "full", 2], // never above two
    [1120, 350, "full", 0.5],
    [1680, 700, "full", 1], // the height decides
    [1120, 616, "midi", 1],
    [1120, 604, "mini", 1],
    [1120, 604, "full", 604 / 700],
    [840, 700, "full", 0.75],
  ];
  for (const [w, h, view, s] of cases) assert.equal(fitScale(w, h, view), s, `${w} × ${h} ${view}`);
});

test("a window of the view's size is not maximised: the panel keeps its height", () => {
  assert.deepEqual(fitLayout(560, 700, "full", false), { s: 0.5, h: 700, extra: 0, hero: 0, sequence: 0, secondRow: 0, tall: false });
  assert.equal(fitLayout(1120, 1600, "full", false).h, 700);
});

test("maximised, the extra height goes to the hero, the sequence and a second row of cards", () => {
  const cases = [
    // width, height, view, {s, h, extra, hero, sequence, secondRow, tall}
    [1120, 1600, "full", { s: 1, h: 1540, extra: 840, hero: 106, sequence: 370, secondRow: 312, tall: true }],
    [1120, 1060, "full", { s: 1, h: 1060, extra: 360, hero: 0, sequence: 180, secondRow: 0, tall: false }], // 360 is not more than 360
    [1120, 1061, "full", { s: 1, h: 1061, extra: 361, hero: 10, sequence: 34, secondRow: 312, tall: true }],
    [1120, 800, "mini", { s: 1, h: 800, extra: 196, hero: 78, sequence: 118, secondRow: 0, tall: false }],
    [1120, 1600, "midi", { s: 1, h: 1355, extra: 739, hero: 0, sequence: 370, secondRow: 0, tall: false }], // 2.2 × 616 rounds to 1355
    [2240, 1400, "full", { s: 2, h: 700, extra: 0, hero: 0, sequence: 0, secondRow: 0, tall: false }],
    [1920, 1080, "full", { s: 1080 / 700, h: 700, extra: 0, hero: 0, sequence: 0, secondRow: 0, tall: false }],
    // Scaled down to 5/7, the window's 1000 pixels hold 1400 page pixels.
    [800, 1000, "full", { s: 800 / 1120, h: 1400, extra: 700, hero: 78, sequence: 272, secondRow: 312, tall: true }],
  ];
  for (const [w, h, view, fit] of cases) assert.deepEqual(fitLayout(w, h, view, true), fit, `${w} × ${h} ${view}`);
});

test("the maximised panel is centred on whole device pixels", () => {
  const cases = [
    // width, height, ratio, origin
    [1121, 700, 1, { x: 1, y: 0 }], // half a pixel rounds
    [1121, 700, 2, { x: 0.5, y: 0 }],
    [1921, 1080, 1, { x: Math.round((1921 - 1120 * (1080 / 700)) / 2), y: 0 }],
  ];
  for (const [w, h, ratio, origin] of cases) {
    assert.deepEqual(centredOrigin(w, h, fitLayout(w, h, "full", true), ratio), origin, `${w} × ${h} at ${ratio}`);
  }
});
