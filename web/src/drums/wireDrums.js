// The drum machine, the perform pads and throws and the key panel on the built page: each gets
// the layout's own control elements, so their knobs, segments and switches look, refresh and
// learn like every other control.
import { knobEl, segmentsEl, selectEl, switchEl } from "../layout/widgetEls.js";
import { buildDrumView } from "./drumView.js";
import { wirePerform } from "../perform/performStrip.js";
import { buildKeyPanel } from "../perform/keyPanel.js";

// page: the page model; bindKnob(el, entry, options): a knob's behaviour, as the cards' knobs
// get it; pixelRatio(): device pixels per page pixel; coarse: the pointer is a finger;
// learning(): MIDI learn is on; onFilter(): the Filter pad moved the knobs' ghost dots; timers:
// { requestFrame, setTimeout, clearTimeout, now }.
export function wireDrums(page, { bindKnob, pixelRatio, coarse = false, learning, onFilter, timers }) {
  const set = (key, value) => {
    page.set(key, value);
    page.scheduleRefresh();
  };
  const ctx = { p: () => page.P, set, coarse, pixelRatio, bindKnob };
  const widgets = {
    knob: (entry, size) => knobEl(entry, size, ctx),
    segments: (entry) => segmentsEl(entry, ctx),
    select: (entry) => selectEl(entry, ctx),
    switch: (entry, caption) => switchEl(entry, ctx, caption),
  };

  const perform = wirePerform(page, { learning, onFilter });
  const host = document.getElementById("drumView");
  const drums = host ? buildDrumView(host, page, widgets, timers) : null;
  const keyGroup = document.getElementById("hdrKey");
  const key = keyGroup ? buildKeyPanel(keyGroup, page, widgets, timers.requestFrame) : null;
  // The layout repaints its own controls after a theme change; these knobs follow on the next
  // frame, once the theme's colours are read again.
  new MutationObserver(() => page.scheduleRefresh())
    .observe(document.documentElement, { attributes: true, attributeFilter: ["data-theme"] });
  return { perform, drums, key };
}
