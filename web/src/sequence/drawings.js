// The page's drawings and the loop that runs them: the orb, the sequence card, the drift pips,
// the Evolve knobs' shapes and the LFO graphs, every animation frame once the first engine view
// is in. The page model's hooks reach them here: the change flash, the orb's ripple and the
// start of the loop.
import { createFrameLoop } from "./frameLoop.js";
import { createSequenceDisplay } from "./display.js";
import { forgetColors } from "./colors.js";
import { createOrb } from "../orb/orb.js";
import { createDriftPips } from "../orb/driftPips.js";
import { createEvolveKnobs } from "../orb/evolveKnobs.js";
import { createLfoPanel } from "../lfo/lfoPanel.js";

// page: the page model; layout: the built layout (its scale, view and reduced motion);
// bindLinks(el, place): the hover links of a place.
export function wireDrawings(page, layout, { bindLinks }) {
  const coarse = typeof window.matchMedia === "function" && window.matchMedia("(pointer: coarse)").matches;
  // Drawn for the device's pixels at the page's scale.
  const ratio = () => (window.devicePixelRatio || 1) * layout.scale();
  const reduced = () => layout.reducedMotion();
  const learning = () => page.learning();

  const sequence = createSequenceDisplay(page, {
    ratio, reduced, coarse, acid2Shown: () => page.store.getItem("talv.acid2") === "1",
  });
  const orb = createOrb(page, { ratio, coarse, learning });
  const pips = createDriftPips(page);
  const evolve = createEvolveKnobs(page, { reduced });
  const lfo = createLfoPanel(page, { ratio, view: () => layout.view(), bindLinks, reduced });

  const loop = createFrameLoop({
    tasks: [pips.task, evolve.task, orb.task, sequence.task, lfo.task],
    requestFrame: (fn) => window.requestAnimationFrame(fn),
    now: () => performance.now(),
    ready: () => page.S.EN !== null,
    state: () => page.S,
    bpm: () => (page.S.EN ? page.S.EN.bpm : 120),
    reduced,
    log: (name, e) => console.error("TALVEK: the " + name + " drawing failed: " + (e && e.message ? e.message : e)),
  });

  Object.assign(page.hooks, {
    loop: () => loop.start(),
    flash: () => sequence.flash(),
    ripple: () => orb.ripple(),
  });
  if (document.fonts && document.fonts.ready) document.fonts.ready.then(forgetColors);

  return {
    // After a theme change the drawings read the colours again.
    themeChanged: forgetColors,
    ripple: orb.ripple,
    sequence,
    orb,
    lfo,
  };
}
