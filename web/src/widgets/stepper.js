// A held stepper: one step on the press, then, held, a step every little while after a pause,
// like a key repeating.
export const STEPPER_DELAY_MS = 420;
export const STEPPER_REPEAT_MS = 70;

// el: the stepper button; step(): one step. Returns { stop } (also run when the hand lets go,
// leaves the button, is cancelled or the page loses focus).
export function bindStepper(el, step) {
  let wait = null;
  let repeat = null;
  function stop() {
    if (wait !== null) window.clearTimeout(wait);
    if (repeat !== null) window.clearInterval(repeat);
    wait = null;
    repeat = null;
  }
  el.addEventListener("pointerdown", (ev) => {
    ev.preventDefault();
    stop();
    step();
    wait = window.setTimeout(() => {
      wait = null;
      repeat = window.setInterval(step, STEPPER_REPEAT_MS);
    }, STEPPER_DELAY_MS);
  });
  for (const name of ["pointerup", "pointercancel", "pointerleave", "lostpointercapture"]) el.addEventListener(name, stop);
  window.addEventListener("blur", stop);
  return { stop };
}
