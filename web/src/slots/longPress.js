// A press held for LONG_PRESS_MS: onLong runs once the time is up, and the click that ends such
// a press is swallowed, so the element's own click does not act as well. A press that moves off
// the element, or a second button, is no long press.
import { LONG_PRESS_MS } from "./slotGestures.js";

// el: the element; onLong(ev): the long press (ev the pressing event); enabled(): whether a long
// press may start now. Gives { swallowed(ev) }: true (once) for the click that ends a long press.
export function bindLongPress(el, onLong, enabled = () => true) {
  let timer = null;
  let fired = false;
  const cancel = () => {
    if (timer !== null) window.clearTimeout(timer);
    timer = null;
  };
  el.addEventListener("pointerdown", (ev) => {
    cancel();
    fired = false;
    if (ev.button !== 0 || !enabled()) return;
    timer = window.setTimeout(() => {
      timer = null;
      fired = true;
      onLong(ev);
    }, LONG_PRESS_MS);
  });
  for (const name of ["pointerup", "pointercancel", "pointerleave"]) el.addEventListener(name, cancel);
  return {
    swallowed() {
      if (!fired) return false;
      fired = false;
      return true;
    },
    // A right click after a long press on a touch screen is the same press.
    justFired: () => fired,
  };
}
