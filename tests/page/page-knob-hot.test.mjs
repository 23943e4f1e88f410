// A knob's value arc on the real page, read through the canvas recorder: in the colour of the
// voice it belongs to while the mouse is on it or drags it, and back after.
import { after, before, test } from "node:test";
import assert from "node:assert/strict";
import { launchBrowser } from "./harness/browser.mjs";
import { frameShapes } from "./harness/canvas-recorder.mjs";
import { initData } from "./harness/native.mjs";
import { openPage } from "./harness/session.mjs";

let browser;
before(async () => {
  browser = await launchBrowser();
});
after(async () => {
  await browser.close();
});

test("a knob's value arc takes its voice's colour while the mouse is on it or drags it, and gives it back after", async () => {
  const s = await openPage(browser, { init: initData("plugin"), canvas: true });
  await s.runFor(300);
  const tokens = await s.page.evaluate(() => {
    document.querySelector('.knob[data-key="cutoff"] canvas.dial').id = "cutoffDial";
    const style = getComputedStyle(document.getElementById("app"));
    return { ember: style.getPropertyValue("--ember").trim().toLowerCase() };
  });
  // The dial's strokes: the track, the value arc and the tick, by colour.
  const strokes = (notes) => frameShapes(notes, "stroke").filter((n) => n.canvas === "cutoffDial").map((n) => String(n.stroke).toLowerCase());
  const hovered = await s.canvasFrame(() => s.page.hover('.knob[data-key="cutoff"] canvas.dial'));
  assert.ok(strokes(hovered).includes(tokens.ember), "the arc in the acid colour while hovered");

  const box = await s.page.locator("#cutoffDial").boundingBox();
  await s.page.mouse.down();
  const dragged = await s.canvasFrame(async () => {
    await s.page.mouse.move(box.x + box.width / 2 + 200, box.y - 100, { steps: 4 });
    await s.runFor(50);
  });
  assert.ok(strokes(dragged).length > 0 && strokes(dragged).includes(tokens.ember), "and while dragged off the knob");
  const released = await s.canvasFrame(() => s.page.mouse.up());
  assert.ok(strokes(released).length > 0, "the release redraws the dial");
  assert.ok(!strokes(released).includes(tokens.ember), "back to the usual colour");
  await s.close();
});
