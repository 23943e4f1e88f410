// Reduced motion: the "reduce" class on the root stops the page's transitions and animations;
// the drawings ask reducedMotion() before they move.
import { motionReduced, MOTION_REDUCE, MOTION_FULL } from "./motion.js";

const MOTION_KEY = "talv.motion";

export function makeMotion(store, onChange = () => {}) {
  const query = typeof window.matchMedia === "function" ? window.matchMedia("(prefers-reduced-motion: reduce)") : null;
  let reduced = false;
  const apply = () => {
    reduced = motionReduced(store.getItem(MOTION_KEY), query ? query.matches : false);
    document.documentElement.classList.toggle("reduce", reduced);
    onChange(reduced);
  };
  // With no stored choice the page follows the system as it changes.
  if (query) query.addEventListener("change", apply);
  return {
    // v: true or "reduce" for reduced motion.
    setMotion(v, keep) {
      if (keep) store.setItem(MOTION_KEY, v === true || v === MOTION_REDUCE ? MOTION_REDUCE : MOTION_FULL);
      apply();
    },
    apply,
    reducedMotion: () => reduced,
  };
}
