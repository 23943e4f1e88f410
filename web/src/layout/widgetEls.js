// The elements of the controls, made from their control table entries: each carries its learn
// target and help text and repaints itself from the control model through the refresher it
// returns. What a press or a drag does beyond a plain click is left to the widget behaviours,
// which find their element by data-key and data-kind.
//
// ctx: { p() the control model, set(key, value), action(name), openPanel(def, button),
// openCombo(entry, button), bindKnob(el, entry, { big, coarse, onGhost, onHot }) a knob's
// behaviour (widgets/knob.js: the hand, its colour, its marks and its ghost dot), coarse (the
// pointer is a finger), defaults, voiceKey(key) the switch a voice title toggles (the Acid card's
// chosen line), layerAction(name) the action a layer button runs }.
import { defOf } from "../controls/defs.js";
import { helpText } from "../controls/help.js";
import { showValue, optionLabel } from "../controls/valueFormats.js";
import { sourceLabel, modulationHelp } from "../controls/modulation.js";
import { KNOB_SIZES } from "./cards.js";
import { drawKnob } from "./knobFace.js";
import { drawGhost } from "../widgets/ghostFace.js";
import { button, el } from "./dom.js";

// The knobs' colours, read from the theme's tokens once and again after a theme change.
let colors = null;
export function forgetKnobColors() {
  colors = null;
}
function knobColors() {
  if (!colors) {
    const style = getComputedStyle(document.getElementById("app") || document.documentElement);
    const token = (name) => style.getPropertyValue(name).trim();
    colors = {
      track: token("--track"), value: token("--text"), cap: token("--raised") || token("--track"), tick: token("--text"),
      mod: token("--mod"), drift: token("--drift"),
    };
  }
  return colors;
}

// The learn target and the help line every control element carries.
function mark(e, entry, kind, ctx) {
  e.dataset.target = "k:" + entry.k;
  e.dataset.key = entry.k;
  e.dataset.kind = kind;
  const help = helpText(entry, ctx.coarse);
  if (help) e.dataset.help = help;
  return e;
}

const lit = (e, on) => e.classList.toggle("on", on === true);

export function knobEl(entry, size, ctx) {
  const geometry = KNOB_SIZES[size] || KNOB_SIZES.normal;
  const e = mark(el("div", "knob size-" + size), entry, "knob", ctx);
  e.style.setProperty("--d", geometry.d + "px");
  if (geometry.big) e.classList.add("big");
  const dial = el("canvas", "dial");
  const label = el("span", "klabel", entry.label);
  const source = el("span", "ksrc");
  label.append(source);
  const value = el("span", "kval");
  e.append(dial, label, value);
  const baseHelp = e.dataset.help || "";
  // The hand, the colour while it is on the knob, the source label, the help line's end and the
  // ghost dot are the knob's behaviour (ctx.bindKnob); a moved dot repaints the dial.
  let knob = null;
  const refresh = (p) => {
    const ratio = (ctx.pixelRatio || (() => window.devicePixelRatio || 1))();
    let colours = knobColors();
    // While the hand is on it, the value arc takes the colour of what the knob belongs to.
    if (e.classList.contains("hot")) {
      const hot = getComputedStyle(e).getPropertyValue("--kc").trim();
      if (hot) colours = { ...colours, value: hot };
    }
    drawKnob(dial, entry, p[entry.k], geometry, colours, ratio);
    value.textContent = showValue(entry, p[entry.k], p);
    if (knob) {
      const dot = knob.ghost();
      if (dot) drawGhost(dial, entry, dot, geometry, dot.sway ? colours.drift : colours.mod);
      return;
    }
    source.textContent = sourceLabel(entry.k, p);
    if (baseHelp) e.dataset.help = baseHelp + modulationHelp(entry.k, p);
  };
  const redraw = () => refresh(ctx.p());
  if (ctx.bindKnob) knob = ctx.bindKnob(e, entry, { big: geometry.big === true, coarse: ctx.coarse, onGhost: redraw, onHot: redraw });
  return { el: e, refresh, knob };
}

// Option values and labels as shown: the table's, or a card's own order and names.
function shownOptions(entry, opts) {
  return opts ? opts.map(([v, l]) => ({ v, l })) : entry.opts;
}

export function segmentsEl(entry, ctx, opts) {
  const e = mark(el("div", "seg"), entry, "seg", ctx);
  const buttons = shownOptions(entry, opts).map((opt) => {
    const b = button("segBtn", opt.l);
    b.dataset.v = String(opt.v);
    b.addEventListener("click", () => ctx.set(entry.k, opt.v));
    e.append(b);
    return b;
  });
  // Compared as text, so a number kept as text still lights its button.
  const refresh = (p) => buttons.forEach((b) => lit(b, b.dataset.v === String(p[entry.k])));
  return { el: e, refresh };
}

export function comboEl(entry, ctx, small) {
  const e = mark(button("combo"), entry, "combo", ctx);
  if (small) e.append(el("span", "csmall", small));
  const value = el("span", "cval");
  // As wide as the longest option, so a change does not move the neighbours.
  value.style.minWidth = Math.max(...entry.opts.map((o) => o.l.length)) + "ch";
  e.append(value, el("span", "caret", "\u25be"));
  e.addEventListener("click", () => ctx.openCombo(entry, e));
  const refresh = (p) => {
    value.textContent = optionLabel(entry, p[entry.k]);
  };
  return { el: e, refresh };
}

export function flipEl(entry, ctx) {
  const e = mark(button("flip"), entry, "flip", ctx);
  e.addEventListener("click", () => {
    const values = entry.values;
    const i = values.indexOf(ctx.p()[entry.k]);
    ctx.set(entry.k, values[(i + 1) % values.length]);
  });
  const refresh = (p) => {
    e.textContent = optionLabel(entry, p[entry.k]) || entry.label;
  };
  return { el: e, refresh };
}

export function switchEl(entry, ctx, caption) {
  const e = mark(el("label", "switchRow"), entry, "switch", ctx);
  const track = button("switch");
  track.append(el("span", "thumb"));
  track.addEventListener("click", () => ctx.set(entry.k, ctx.p()[entry.k] !== true));
  e.append(el("span", "slabel", caption || entry.label), track);
  const refresh = (p) => lit(track, p[entry.k]);
  return { el: e, refresh };
}

// A card title: the voice's dot and name; a click switches the voice, and an off voice dims
// its card's rows. When the dot switches another voice (the Acid card's second line), its learn
// target and help follow, so learning the dot learns the switch it toggles.
export function voiceTitleEl(entry, ctx, name) {
  const e = mark(button("vtitle"), entry, "voice", ctx);
  e.append(el("span", "vdot"), el("span", "vname", name));
  const dotKey = () => (ctx.voiceKey ? ctx.voiceKey(entry.k) : entry.k);
  e.addEventListener("click", () => ctx.set(dotKey(), ctx.p()[dotKey()] !== true));
  const refresh = (p) => {
    if (e.dataset.key !== dotKey()) mark(e, defOf(dotKey()), "voice", ctx);
    lit(e, p[dotKey()]);
    const card = e.closest(".card");
    if (card) card.classList.toggle("voiceOff", p[dotKey()] !== true);
  };
  return { el: e, refresh };
}

export function textToggleEl(entry, ctx) {
  const e = mark(button("ttoggle", entry.label), entry, "toggle", ctx);
  e.addEventListener("click", () => ctx.set(entry.k, ctx.p()[entry.k] !== true));
  const refresh = (p) => lit(e, p[entry.k]);
  return { el: e, refresh };
}

// A native drop-down; the port lists start with "—" and hold the ports present (filled by the
// settings), so only a table's own options are made here.
export function selectEl(entry, ctx) {
  const e = mark(el("select", "dropdown"), entry, "select", ctx);
  const opts = entry.dyn ? [{ v: "", l: "\u2014" }] : entry.opts;
  for (const opt of opts) {
    const o = el("option", "", opt.l);
    o.value = String(opt.v);
    e.append(o);
  }
  e.addEventListener("change", () => {
    ctx.set(entry.k, typeof entry.d === "number" ? Number(e.value) : e.value);
  });
  const refresh = (p) => {
    e.value = String(p[entry.k]);
  };
  return { el: e, refresh };
}

export function sliderEl(entry, ctx) {
  const e = mark(el("input", "slider"), entry, "slider", ctx);
  e.type = "range";
  e.min = String(entry.min);
  e.max = String(entry.max);
  e.step = String(entry.step);
  e.addEventListener("input", () => ctx.set(entry.k, Number(e.value)));
  const refresh = (p) => {
    e.value = String(p[entry.k]);
  };
  return { el: e, refresh };
}

// A named action's button: the learn target "a:" + name, the element id its name.
export function actionEl(name, label, ctx) {
  const e = button("layer", label);
  e.id = name;
  e.dataset.target = "a:" + name;
  e.addEventListener("click", () => ctx.action(ctx.layerAction ? ctx.layerAction(name) : name));
  return { el: e, refresh() {} };
}

// A pill opening a panel of further controls; it shows a dot while the panel's settings differ
// from the usual ones.
export function panelButtonEl(def, ctx) {
  const e = button("pill panelBtn");
  e.id = def.panel + "Btn";
  e.dataset.panel = def.panel;
  const label = el("span", "plabel", def.label || "");
  e.append(label, el("span", "pdot"));
  if (def.label !== "\u25be") e.append(el("span", "caret", "\u25be"));
  e.addEventListener("click", () => ctx.openPanel(def, e));
  const labelEntry = def.labelKey ? defOf(def.labelKey) : null;
  const refresh = (p) => {
    if (labelEntry) label.textContent = (def.prefix || "") + optionLabel(labelEntry, p[def.labelKey]);
    e.classList.toggle("dotted", def.dotted ? def.dotted(p, ctx.defaults, ctx.standalone) === true : false);
  };
  return { el: e, refresh };
}
