// The drawer's rows: a label, its control and its "i" button, built from the control table
// through the page's widgets, so each row carries its learn target and help line.
import { defOf } from "../controls/defs.js";
import { switchEl, selectEl, sliderEl, segmentsEl } from "../layout/widgetEls.js";
import { rowTip, SECTION_TIPS } from "./infoTips.js";
import { el } from "../layout/dom.js";

// ctx: the widgets' context ({ p, set, coarse }); info: the drawer's "i" buttons; refreshers:
// the list the rows' repaints join.
export function makeRows(ctx, info, refreshers) {
  const withTip = (row, label, help) => {
    const tip = rowTip(label, help);
    if (tip) row.querySelector(".slabel")?.after(info.button(tip));
    return row;
  };
  const made = (widget) => {
    refreshers.push(widget.refresh);
    return widget.el;
  };
  const rows = {
    section(title, id) {
      const s = el("div", "section");
      if (id) s.id = id;
      if (title) {
        const h = el("h4", "", title);
        if (SECTION_TIPS[title]) h.append(info.button(SECTION_TIPS[title]));
        s.append(h);
      }
      return s;
    },
    // The "i" button of a row built elsewhere (the shell's and the voice extras' switches).
    tipFor: withTip,
    switchRow(key, caption) {
      const entry = defOf(key);
      const e = made(switchEl(entry, ctx, caption));
      e.classList.add("setRow");
      return withTip(e, caption || entry.label, e.dataset.help);
    },
    // A labelled row holding one control of the table (a drop-down, a slider or segments).
    controlRow(key, label, kind = "select") {
      const entry = defOf(key);
      const build = { select: selectEl, slider: sliderEl, seg: segmentsEl }[kind];
      const control = made(build(entry, ctx));
      const row = el("div", "setRow");
      row.append(el("span", "slabel", label || entry.label), control);
      return withTip(row, label || entry.label, control.dataset.help);
    },
    // A row of the page's own: a label and whatever it holds.
    plainRow(label, ...children) {
      const row = el("div", "setRow");
      row.append(el("span", "slabel", label), ...children);
      return withTip(row, label, "");
    },
  };
  return rows;
}

// A drop-down over a list of {v, l}; value a text or number. The options are made again only
// when the list differs, so an open list is left alone by a repaint.
const filled = new WeakMap();
export function fillSelect(select, opts, value) {
  const key = JSON.stringify(opts);
  if (filled.get(select) !== key) {
    filled.set(select, key);
    select.replaceChildren(...opts.map((o) => {
      const option = el("option", "", o.l);
      option.value = String(o.v);
      return option;
    }));
  }
  select.value = String(value);
}
