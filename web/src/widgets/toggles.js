// Widgets of a click: a switch (and a text toggle or voice title, which toggle the same way), a
// flip button moving to the next option, and segments lit by the control's value.
import { optionLabel } from "../controls/valueFormats.js";

function change(page, key, value) {
  page.set(key, value);
  page.refreshAll();
}

// A boolean: a click toggles it; el is lit ("on") while it is true. lit: the element that
// shows it (el by default).
export function bindSwitch(el, entry, page, { lit = el } = {}) {
  const key = entry.k;
  el.dataset.target = "k:" + key;
  el.addEventListener("click", () => change(page, key, page.P[key] !== true));
  const refresh = () => {
    const on = page.P[key] === true;
    lit.classList.toggle("on", on);
    lit.setAttribute("aria-pressed", String(on));
  };
  page.addRefresher(refresh);
  return { refresh };
}

// A control of a few options in one button: a click moves to the next, round.
export function bindFlip(el, entry, page) {
  const key = entry.k;
  const values = entry.values || entry.opts.map((o) => o.v);
  el.dataset.target = "k:" + key;
  el.addEventListener("click", () => {
    const i = values.findIndex((v) => String(v) === String(page.P[key]));
    change(page, key, values[(i + 1) % values.length]);
  });
  const refresh = () => {
    el.textContent = optionLabel(entry, page.P[key]) || entry.label;
  };
  page.addRefresher(refresh);
  return { refresh };
}

// A row of buttons, each with its option's value in data-v. The values are compared as text,
// so a number the model holds as text ("2") still lights its button.
export function bindSegments(el, entry, page) {
  const key = entry.k;
  el.dataset.target = "k:" + key;
  const buttons = [...el.querySelectorAll("[data-v]")];
  for (const b of buttons) {
    const opt = entry.opts.find((o) => String(o.v) === b.dataset.v);
    if (opt) b.addEventListener("click", () => change(page, key, opt.v));
  }
  const refresh = () => {
    for (const b of buttons) b.classList.toggle("on", b.dataset.v === String(page.P[key]));
  };
  page.addRefresher(refresh);
  return { refresh };
}
