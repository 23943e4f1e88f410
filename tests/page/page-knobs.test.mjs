// The page's own knobs with their behaviour bound: a knob an LFO moves shows the value in use as
// a ghost dot drawn over its dial, in the modulation colour, and loses it when the offset is
// gone; a knob nothing moves draws none.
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

test("an LFO on Cutoff gives its knob a ghost dot in the modulation colour while the offset lasts", async () => {
  const init = initData("plugin");
  init.params.lfo1Dest = 0; // Cutoff, the first destination
  init.params.lfo1Depth = 0.4;
  const s = await openPage(browser, { init, canvas: true });
  await s.runFor(300);
  const mod = await s.page.evaluate(() => {
    for (const key of ["cutoff", "reso"])
      document.querySelector(`.knob[data-key="${key}"] canvas.dial`).id = key + "Dial";
    return getComputedStyle(document.getElementById("app")).getPropertyValue("--mod").trim().toLowerCase();
  });
  const lfoFrame = (offsets) =>
    s.canvasFrame(async () => {
      await s.push("engine", { ...init.engine, lfo: offsets });
      await s.runFor(50);
    });
  // A dot is a small arc (radius 2, or 3.5 on a hero knob, a ring 0.4 wider) filled in the
  // modulation colour; the dial's own arcs are far wider and stroked.
  const dots = (notes, canvas) =>
    frameShapes(notes, "arc").filter((n) => n.canvas === canvas && n.args[2] <= 3.9 && String(n.fill).toLowerCase() === mod);

  const moving = await lfoFrame(init.engine.lfo.map((v, i) => (i === 0 ? 0.2 : 0)));
  assert.equal(dots(moving, "cutoffDial").length, 1, "one dot on the Cutoff dial");
  assert.equal(dots(moving, "resoDial").length, 0, "nothing moves Reso");
  assert.match((await s.page.getAttribute('.knob[data-key="cutoff"]', "data-help")) || "", / Moved by LFO 1 \+20 %\.$/);

  const still = await lfoFrame(init.engine.lfo.map(() => 0));
  assert.equal(dots(still, "cutoffDial").length, 0, "the dot goes with the offset");
  await s.close();
});
