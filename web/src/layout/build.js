// Builds the controls into the page's containers from the card table, and the pop-up panels on
// demand. Every element's refresher joins one list; refresh(p) repaints them all from the model.
import { defOf } from "../controls/defs.js";
import { CARDS } from "./cards.js";
import {
  knobEl, segmentsEl, comboEl, flipEl, switchEl, voiceTitleEl, textToggleEl, selectEl, actionEl, panelButtonEl,
} from "./widgetEls.js";
import { openPopup, closePopup } from "./popupHost.js";

function div(cls, text) {
  const e = document.createElement("div");
  if (cls) e.className = cls;
  if (text !== undefined) e.textContent = text;
  return e;
}

// The widget of a control key, by the item's kind; a key missing from the table is a fault of
// the card table, shown as an empty mark rather than stopping the page.
function controlItem(item, ctx) {
  const key = item.knob || item.seg || item.combo || item.flip || item.toggle || item.voice || item.switch || item.select;
  const entry = defOf(key);
  if (!entry) {
    console.warn("no control", key);
    return { el: div("missing"), refresh() {} };
  }
  if (item.knob) return knobEl(entry, item.size, ctx);
  if (item.seg) return segmentsEl(entry, ctx, item.opts);
  if (item.combo) return comboEl(entry, ctx, item.small);
  if (item.flip) return flipEl(entry, ctx);
  if (item.toggle) return textToggleEl(entry, ctx);
  if (item.voice) return voiceTitleEl(entry, ctx, item.name);
  if (item.switch) return switchEl(entry, ctx, item.label);
  return selectEl(entry, ctx);
}

function buildItem(item, ctx, list) {
  let made;
  if (item.group !== undefined) {
    const e = div("kgrp");
    if (item.group) e.append(div("gtitle", item.group));
    const body = div("gbody");
    for (const inner of item.items) body.append(buildItem(inner, ctx, list));
    e.append(body);
    made = { el: e };
  } else if (item.cell !== undefined) {
    const e = div("cell");
    e.append(div("ctitle", item.cell));
    for (const inner of item.items) e.append(buildItem(inner, ctx, list));
    made = { el: e };
  } else if (item.panel) {
    made = panelButtonEl(item, ctx);
  } else if (item.action) {
    made = actionEl(item.action, item.label, ctx);
  } else if (item.place) {
    made = { el: div("place") };
    made.el.id = item.place;
  } else if (item.link) {
    made = { el: div("link") };
    made.el.dataset.link = item.link;
  } else if (item.text !== undefined) {
    made = { el: div("ctitleText", item.text) };
  } else {
    made = controlItem(item, ctx);
  }
  if (item.cls) made.el.classList.add(...item.cls.split(" "));
  if (made.refresh) list.push(made.refresh);
  if (item.dim) list.push((p) => made.el.classList.toggle("dim", item.dim(p) === true));
  return made.el;
}

// Voice cards name their rows: the MIDI view keeps the pattern row and little of the sound row.
const ROW_NAMES = ["pattern", "sound"];

function fill(id, card, ctx, list) {
  const host = document.getElementById(id);
  if (!host) return;
  host.replaceChildren();
  if (card.title) {
    const title = div("ctitle row title");
    for (const item of card.title) title.append(buildItem(item, ctx, list));
    host.append(title);
  }
  card.rows.forEach((row, i) => {
    const e = div("row " + (host.classList.contains("voice") ? ROW_NAMES[i] || "" : ""));
    for (const item of row) e.append(buildItem(item, ctx, list));
    host.append(e);
  });
}

// ctx as the widgets take it (layout/widgetEls.js). Gives { refresh(p), openPanel(def, button) }.
export function buildControls(ctx) {
  const list = [];
  const full = { ...ctx };
  full.openPanel = (def, btn) => openPopup(btn, () => {
    const box = div("panel");
    const panelList = [];
    for (const section of def.sections) {
      const s = div("psection");
      if (section.cls) s.classList.add(...section.cls.split(" "));
      s.append(div("gtitle", section.title));
      const body = div("gbody");
      for (const item of section.items) body.append(buildItem(item, full, panelList));
      s.append(body);
      box.append(s);
    }
    const p = ctx.p();
    panelList.forEach((r) => r(p));
    return { el: box, refreshers: panelList };
  });
  full.openCombo = (entry, btn) => openPopup(btn, () => {
    const box = div("panel comboList");
    for (const opt of entry.opts) {
      const b = document.createElement("button");
      b.type = "button";
      b.className = "comboOpt";
      b.textContent = opt.l;
      b.classList.toggle("on", String(opt.v) === String(ctx.p()[entry.k]));
      b.addEventListener("click", () => {
        ctx.set(entry.k, opt.v);
        closePopup();
      });
      box.append(b);
    }
    return { el: box, refreshers: [] };
  });
  for (const [id, card] of Object.entries(CARDS)) fill(id, card, full, list);
  return {
    refresh(p) {
      for (const r of list) r(p);
    },
    list,
  };
}
