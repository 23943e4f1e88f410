// What lights up together while the mouse is on a control: a knob and the LFO rows that move it
// (or the LFO button while their panel is closed), the sway knob and the macros it sways, an
// LFO row and the knobs of its destination, and the "color" macro and the marks joining the
// hero's density pair. A touch lights them for a moment instead.
import { CONTROL_KEYS } from "../controls/defs.js";
import { lfoDestOf, movingLfos, SWAY_AMPLITUDE } from "../controls/modulation.js";

export const TOUCH_LINK_MS = 1400;

const SWAYED = Object.keys(SWAY_AMPLITUDE);
const DENSITY_PAIR_LINKS = ["link:density-color", "link:color-dubDensity"];

// The names lit with a place: "k:" + key a knob, "lfo:" + n an LFO row, "lfoBtn" the LFO
// button, "link:" + name a link mark. place: "k:" + key or "lfo:" + n; lfoOpen: the LFO panel
// is open. Gives the names, each once, in a fixed order.
export function linkedNames(place, P, { lfoOpen = false } = {}) {
  const out = [];
  const add = (name) => {
    if (!out.includes(name)) out.push(name);
  };
  if (place.startsWith("lfo:")) {
    const dest = P[`lfo${place.slice(4)}Dest`];
    for (const key of CONTROL_KEYS) if (lfoDestOf(key) === dest) add("k:" + key);
    return out;
  }
  const key = place.slice(2);
  for (const n of movingLfos(key, P)) add(lfoOpen ? "lfo:" + n : "lfoBtn");
  if (P.sway > 0) {
    if (key === "sway") SWAYED.forEach((k) => add("k:" + k));
    if (SWAYED.includes(key)) add("k:sway");
  }
  if (key === "color") DENSITY_PAIR_LINKS.forEach(add);
  return out;
}

// el: the place's element; place: its name as linkedNames takes it; find(name): the elements
// of a name; lfoOpen(): the LFO panel is open. The lit elements carry the class "linked".
export function bindHoverLinks(el, place, page, { find, lfoOpen = () => false }) {
  let lit = [];
  let timer = null;
  const off = () => {
    lit.forEach((e) => e.classList.remove("linked"));
    lit = [];
    if (timer !== null) window.clearTimeout(timer);
    timer = null;
  };
  const on = () => {
    off();
    lit = linkedNames(place, page.P, { lfoOpen: lfoOpen() }).flatMap((name) => [...find(name)]);
    lit.forEach((e) => e.classList.add("linked"));
  };
  el.addEventListener("pointerenter", (ev) => {
    if (ev.pointerType === "mouse") on();
  });
  el.addEventListener("pointerleave", (ev) => {
    if (ev.pointerType === "mouse") off();
  });
  el.addEventListener("pointerdown", (ev) => {
    if (ev.pointerType !== "touch") return;
    on();
    timer = window.setTimeout(off, TOUCH_LINK_MS);
  });
  return { off };
}
