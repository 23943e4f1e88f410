// A knob's behaviour on its element: the hand's presses, drags, wheel and double clicks turned
// into values and change gestures by the knob's drag object (through the knob's pointer
// binding), its colour while the hand is on it, and what shows that something else moves it
// (the source beside the label, the end of the help line, the ghost dot). The drawing itself
// is the layout's; it reads the ghost from here.
import { createKnobDrag } from "../controls/knobDrag.js";
import { helpText } from "../controls/help.js";
import { sourceLabel, modulationHelp } from "../controls/modulation.js";
import { knobColour } from "./knobColour.js";
import { ghostDot } from "./ghost.js";
import { bindKnobPointer } from "../layout/knobPointer.js";

// el: the knob's element; entry: its control table entry; page: the page model. Options: big
// (a hero knob), coarse (the pointer is a finger), scale() the page's scale as the layout
// fits it (1 without a layout), filterHeld() the Filter pad is held, onGhost(dot or null) when
// the ghost dot moves, onHot(hot) when the hand comes onto the knob or leaves it (held or not),
// source (the element that shows the source label; el's ".ksrc" by default). Returns { drag,
// refresh, refreshGhost }.
export function bindKnob(el, entry, page, options = {}) {
  const {
    big = false,
    coarse = false,
    scale = () => 1,
    filterHeld = () => false,
    onGhost = () => {},
    onHot = () => {},
    source = el.querySelector(".ksrc"),
  } = options;
  const key = entry.k;
  const model = {
    P: page.P,
    set(k, v) {
      page.set(k, v);
      page.scheduleRefresh();
    },
  };
  const drag = createKnobDrag({ entry, big, model, gestures: page.gestures, scale });

  let hovered = false;
  let wasHot = false;
  const showHot = () => {
    const hot = hovered || drag.dragging();
    el.classList.toggle("hot", hot);
    if (hot) el.style.setProperty("--kc", knobColour(key));
    else el.style.removeProperty("--kc");
    if (hot !== wasHot) {
      wasHot = hot;
      onHot(hot);
    }
  };
  // The pointer's calls reach the drag, then the colour follows whether it is held.
  const handed = { dragging: drag.dragging };
  for (const name of ["press", "move", "release", "cancel", "lostCapture", "blur", "doubleClick", "wheel"]) {
    handed[name] = (...args) => {
      const result = drag[name](...args);
      showHot();
      return result;
    };
  }
  bindKnobPointer(el, handed);
  el.addEventListener("pointerenter", (ev) => {
    if (ev.pointerType !== "mouse") return;
    hovered = true;
    showHot();
  });
  el.addEventListener("pointerleave", (ev) => {
    if (ev.pointerType !== "mouse") return;
    hovered = false;
    showHot();
  });

  el.dataset.target = "k:" + key;
  const baseHelp = helpText(entry, coarse);

  let ghost = null;
  function refreshGhost() {
    const next = ghostDot(key, page.P, page.S.EN, { big, filterHeld: filterHeld() });
    if (JSON.stringify(next) === JSON.stringify(ghost)) return;
    ghost = next;
    if (ghost === null) delete el.dataset.ghost;
    else el.dataset.ghost = String(ghost.value);
    onGhost(ghost);
  }

  function refresh() {
    if (source) source.textContent = sourceLabel(key, page.P);
    if (baseHelp) el.dataset.help = baseHelp + modulationHelp(key, page.P);
    refreshGhost();
  }
  page.addRefresher(refresh);
  return { drag, refresh, refreshGhost, ghost: () => ghost };
}
