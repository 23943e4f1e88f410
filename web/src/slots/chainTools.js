// Beside the slots: the chain pill with its list, the recall options and the A ↔ B crossfader.
// The chain and its position are the engine view's; the pill, the options and the fader are
// host parameters set through the control model, so the processor does the chaining and the
// crossfade.
import { defOf } from "../controls/defs.js";
import { helpText } from "../controls/help.js";
import { segmentsEl } from "../layout/widgetEls.js";
import { openPopup } from "../layout/popupHost.js";
import { commandHeld } from "../header/keys.js";
import { bindLongPress } from "./longPress.js";
import { SLOT_COUNT, chainList, crossfadeShown, recallDotted } from "./slotGestures.js";
import { button, el } from "../layout/dom.js";

export const CHAIN_CLEARED = "Chain cleared.";

function marked(e, key, coarse) {
  e.dataset.target = "k:" + key;
  e.dataset.key = key;
  const help = helpText(defOf(key), coarse);
  if (help) e.dataset.help = help;
  return e;
}

function section(title, ...items) {
  const s = el("div", "psection");
  s.append(el("div", "gtitle", title));
  const body = el("div", "gbody");
  body.append(...items);
  s.append(body);
  return s;
}

// A crossfade side's slot: "–" for none, else "slot 1" to "slot 8".
function slotSelect(key, ctx) {
  const e = marked(el("select", "dropdown"), key, ctx.coarse);
  e.dataset.kind = "select";
  for (let v = 0; v <= SLOT_COUNT; v++) {
    const o = el("option", "", v === 0 ? "\u2013" : "slot " + v);
    o.value = String(v);
    e.append(o);
  }
  e.addEventListener("change", () => ctx.set(key, Number(e.value)));
  return { el: e, refresh: (p) => { e.value = String(p[key]); } };
}

// host: the element after the slots; deps: { p() the model, set(key, value), S() the engine
// state, emitAction(payload), status(text), learning(), coarse }. Gives { refresh(p), refreshList() }.
export function buildChainTools(host, deps) {
  host.classList.add("slotTools");
  const ctx = { p: deps.p, set: deps.set, coarse: deps.coarse };
  const clearChain = () => deps.emitAction({ op: "chain", mode: "clear" });

  const chain = marked(button("pill chainPill", "Chain"), "chainOn", deps.coarse);
  const press = bindLongPress(chain, () => {
    clearChain();
    deps.status(CHAIN_CLEARED);
  }, () => !deps.learning());
  chain.addEventListener("click", (ev) => {
    if (press.swallowed()) return;
    if (commandHeld(ev)) clearChain();
    else deps.set("chainOn", deps.p().chainOn !== true);
  });

  // The chain's list in its panel, repainted with every slot change while the panel is open.
  let list = null;
  function paintList() {
    if (!list) return;
    list.replaceChildren(...chainList(deps.S(), deps.p().chainOn).map((entry) => {
      const e = el("span", "chainSlot", String(entry.n));
      e.classList.toggle("current", entry.current);
      e.classList.toggle("empty", entry.empty);
      return e;
    }));
  }
  const chainPanel = button("pill panelBtn chainPanelBtn", "\u25be");
  chainPanel.addEventListener("click", () => openPopup(chainPanel, () => {
    const box = el("div", "panel chainPanel");
    const every = segmentsEl(defOf("chainEvery"), ctx);
    list = el("div", "chainList");
    box.append(section("Every (loops)", every.el), section("List", list));
    every.refresh(deps.p());
    paintList();
    return { el: box, refreshers: [every.refresh, () => paintList()] };
  }));

  const recall = button("pill panelBtn recallBtn");
  recall.append(el("span", "plabel", "Recall"), el("span", "pdot"), el("span", "caret", "\u25be"));
  recall.addEventListener("click", () => openPopup(recall, () => {
    const box = el("div", "panel recallPanel");
    const launch = segmentsEl(defOf("trigger"), ctx);
    const morph = segmentsEl(defOf("morph"), ctx);
    const a = slotSelect("xfA", ctx);
    const b = slotSelect("xfB", ctx);
    box.append(section("Launch", launch.el), section("Morph", morph.el), section("Crossfade A \u2194 B", a.el, b.el));
    const refreshers = [launch.refresh, morph.refresh, a.refresh, b.refresh];
    refreshers.forEach((r) => r(deps.p()));
    return { el: box, refreshers };
  }));

  // The fader between its two slot numbers; a double click takes it back to A (0).
  const fader = el("div", "xfader");
  const sideA = el("span", "xfSide xfA");
  const sideB = el("span", "xfSide xfB");
  const slider = marked(el("input", "slider xfSlider"), "xfade", deps.coarse);
  slider.dataset.kind = "slider";
  slider.type = "range";
  slider.min = "0";
  slider.max = "1";
  slider.step = "0.001";
  slider.addEventListener("input", () => deps.set("xfade", Number(slider.value)));
  slider.addEventListener("dblclick", () => {
    slider.value = "0";
    deps.set("xfade", 0);
  });
  fader.append(sideA, slider, sideB);

  host.append(chain, chainPanel, recall, fader);

  function refresh(p) {
    chain.classList.toggle("on", p.chainOn === true);
    recall.classList.toggle("dotted", recallDotted(p));
    const shown = crossfadeShown(p);
    fader.hidden = !shown;
    sideA.textContent = shown ? String(p.xfA) : "";
    sideB.textContent = shown ? String(p.xfB) : "";
    if (document.activeElement !== slider || !shown) slider.value = String(p.xfade);
  }
  refresh(deps.p());
  return { refresh, refreshList: paintList };
}
