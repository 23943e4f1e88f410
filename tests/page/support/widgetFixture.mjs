// A small page of widgets for the browser tests: the page under test (its own model and bridge)
// with a panel of a few controls laid out by hand: knobs bound by the widget behaviours, and
// the layout's own switch and segments elements. The panel is 1120 × 700 page pixels, shown at the given scale.
import { initData, view } from "../harness/native.mjs";
import { openPage } from "../harness/session.mjs";
import { addWidgets } from "./widgetBundle.mjs";

// Where each widget sits in the panel, in page pixels: [key, kind, left, top, options].
export const PLACES = [
  ["cutoff", "knob", 100, 100],
  ["steps", "knob", 200, 100],
  ["density", "knob", 300, 100, { big: true }],
  ["energy", "knob", 420, 100],
  ["reso", "knob", 500, 100],
  ["acidSend", "knob", 580, 100],
  ["bassOn", "switch", 100, 400],
  ["every", "seg", 200, 400],
];

function buildFixture([places, scale]) {
  const W = window.talvWidgets;
  const page = window.talvPage;
  const root = document.createElement("div");
  root.id = "wroot";
  root.style.cssText = `position:fixed;left:0;top:0;width:1120px;height:700px;zoom:${scale};background:#222;z-index:10;`;
  document.body.append(root);
  const bound = {};
  // What the layout's elements are handed: the model and its one way to change a control.
  const ctx = {
    p: () => page.P,
    set: (k, v) => {
      page.set(k, v);
      page.scheduleRefresh();
    },
    coarse: false,
  };
  const at = (e, left, top) => {
    e.style.cssText += `position:absolute;left:${left}px;top:${top}px;`;
    root.append(e);
    return e;
  };
  for (const [key, kind, left, top, options = {}] of places) {
    const def = W.defOf(key);
    let e;
    if (kind === "knob") {
      e = at(document.createElement("div"), left, top);
      e.className = "knob";
      e.style.width = e.style.height = options.big ? "84px" : "38px";
      e.innerHTML = '<span class="ksrc"></span>';
      bound[key] = W.bindKnob(e, def, page, { big: options.big === true, scale: () => scale });
    } else {
      const made = kind === "switch" ? W.switchEl(def, ctx) : W.segmentsEl(def, ctx);
      e = at(made.el, left, top);
      page.addRefresher(() => made.refresh(page.P));
      bound[key] = made;
    }
    e.id = "w-" + key;
  }
  page.hooks.lfoDots = page.hooks.swayDots = () => Object.values(bound).forEach((b) => b.refreshGhost && b.refreshGhost());
  window.talvBound = bound;
  page.refreshAll();
}

// Opens the page with the plug-in's host parameters, waits for its start-up and adds the panel.
// canvas: with the canvas recorder.
export async function openWidgets(browser, { scale = 1, places = PLACES, canvas = false } = {}) {
  const s = await openPage(browser, { init: initData("plugin"), canvas });
  await s.runFor(1000);
  await addWidgets(s);
  await s.page.evaluate(buildFixture, [places, scale]);
  return s;
}

export const freshView = () => view("plugin", "fresh");

// The model's value of a key, and a change through the model (as another widget would).
export const valueOf = (s, key) => s.page.evaluate((k) => window.talvPage.P[k], key);
export const setValue = (s, key, v) => s.page.evaluate(([k, x]) => {
  window.talvPage.set(k, x);
  window.talvPage.refreshAll();
}, [key, v]);

// The centre of a widget on the screen.
export async function centre(s, key) {
  const r = await s.page.evaluate((k) => {
    const b = document.getElementById("w-" + k).getBoundingClientRect();
    return { x: b.left + b.width / 2, y: b.top + b.height / 2 };
  }, key);
  return r;
}

// A synthetic pointer event on a widget (touches and what a mouse cannot do: cancel, lost
// capture), at page pixels from the widget's centre.
export function pointer(s, key, type, { id = 1, touch = false, dx = 0, dy = 0, shift = false } = {}) {
  return s.page.evaluate(([k, t, o]) => {
    const e = document.getElementById("w-" + k);
    const b = e.getBoundingClientRect();
    e.dispatchEvent(new PointerEvent(t, {
      bubbles: true, cancelable: true, pointerId: o.id, pointerType: o.touch ? "touch" : "mouse",
      clientX: b.left + b.width / 2 + o.dx, clientY: b.top + b.height / 2 + o.dy, shiftKey: o.shift, isPrimary: true,
    }));
  }, [key, type, { id, touch, dx, dy, shift }]);
}
