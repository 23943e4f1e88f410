// MIDI learn on the built page: the header's Learn button, the presses it takes while learning,
// and the marks of what is mapped and what waits for a controller.
import { mappedTargets } from "./learnNames.js";

export const LONG_PRESS_MS = 500;

// Everything a press sets off: while learning, none of it reaches the element under the hand.
const SWALLOWED = ["mousedown", "mouseup", "pointerup", "click", "dblclick", "wheel", "contextmenu", "touchstart"];

const targetOf = (node) => (node && node.closest ? node.closest("[data-target]") : null);

// page: the page model (its learn, its MIDI map in S.map); coarse: the pointer is a finger.
export function bindLearn(page, { coarse = false } = {}) {
  const learn = page.learn;
  const button = document.getElementById("learn");
  const app = document.getElementById("app");
  let held = null; // a finger's press waiting to be short or long

  function marks() {
    const mapped = mappedTargets(page.S.map);
    const on = learn.learning();
    const selected = learn.selected();
    for (const e of document.querySelectorAll("[data-target]")) {
      const t = e.dataset.target;
      e.classList.toggle("mapped", mapped.has(t));
      e.classList.toggle("learnSel", on && t === selected);
    }
    if (button) button.classList.toggle("on", on);
    if (app) app.classList.toggle("learning", on);
  }

  button?.addEventListener("click", () => learn.toggle(coarse));

  const endHeld = () => {
    if (held) window.clearTimeout(held.timer);
    held = null;
  };

  window.addEventListener("pointerdown", (ev) => {
    if (!learn.learning()) return;
    const e = targetOf(ev.target);
    if (!e) return;
    ev.preventDefault();
    ev.stopImmediatePropagation();
    const target = e.dataset.target;
    if (ev.pointerType === "mouse" || ev.altKey) {
      learn.press(target, { remove: ev.altKey === true });
      return;
    }
    // A finger: a long press removes the mapping, a short one picks the target on release.
    endHeld();
    held = {
      target,
      pointerId: ev.pointerId,
      timer: window.setTimeout(() => {
        const t = held.target;
        held = null;
        learn.press(t, { remove: true, long: true });
      }, LONG_PRESS_MS),
    };
  }, { capture: true });

  const release = (ev) => {
    if (!held || ev.pointerId !== held.pointerId) return;
    const t = held.target;
    endHeld();
    if (ev.type === "pointerup") learn.press(t);
  };
  window.addEventListener("pointerup", release, { capture: true });
  window.addEventListener("pointercancel", release, { capture: true });

  for (const type of SWALLOWED) {
    window.addEventListener(type, (ev) => {
      if (!learn.learning() || !targetOf(ev.target)) return;
      if (ev.cancelable) ev.preventDefault();
      ev.stopImmediatePropagation();
    }, { capture: true, passive: false });
  }

  return {
    marks,
    // Escape: learning ends (a waiting finger's press with it).
    stop() {
      endHeld();
      learn.setLearning(false);
    },
  };
}
