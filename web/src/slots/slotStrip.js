// The footer's slot strip: eight buttons that store, recall, clear and chain the engine's
// pattern slots, each with its menu (right click or long press). The strip is a view of the
// engine view's slots; every press is one "action" and the next view shows what came of it.
import { SLOT_COUNT, slotClickAction, slotMenu, slotHelp, slotLooks } from "./slotGestures.js";
import { bindLongPress } from "./longPress.js";
import { openPopup, closePopup } from "../layout/popupHost.js";
import { button } from "../layout/dom.js";

// The row of buttons above the pressed slot; each sends its action and closes the row.
function openSlotMenu(slotButton, i, used, emitAction) {
  openPopup(slotButton, () => {
    const box = document.createElement("div");
    box.className = "panel slotMenu";
    box.dataset.slot = String(i);
    for (const item of slotMenu(i, used)) {
      const b = button("pill slotMenuBtn", item.label);
      b.addEventListener("click", () => {
        emitAction(item.action);
        closePopup();
      });
      box.append(b);
    }
    return { el: box, refreshers: [] };
  });
}

// host: the strip's element; deps: { S() the page's engine state, morph() the engine view's
// morph progress, emitAction(payload), learning(), coarse }. Gives { refresh(), buttons }.
export function buildSlotStrip(host, deps) {
  host.classList.add("slotStrip");
  const buttons = [];
  for (let i = 0; i < SLOT_COUNT; i++) {
    const b = button("slot", String(i + 1));
    b.dataset.target = "s:" + i;
    b.dataset.help = slotHelp(i, deps.coarse);
    const used = () => deps.S().slotFlags[i] === true;
    const menu = () => {
      if (!deps.learning()) openSlotMenu(b, i, used(), deps.emitAction);
    };
    const press = bindLongPress(b, menu, () => !deps.learning());
    b.addEventListener("click", (ev) => {
      if (press.swallowed()) return;
      deps.emitAction(slotClickAction(i, ev, used()));
    });
    b.addEventListener("contextmenu", (ev) => {
      ev.preventDefault();
      if (!press.justFired()) menu();
    });
    host.append(b);
    buttons.push(b);
  }

  function refresh() {
    const S = deps.S();
    const morph = deps.morph();
    buttons.forEach((b, i) => {
      const looks = slotLooks(i, S, morph);
      b.classList.toggle("filled", looks.filled);
      b.classList.toggle("active", looks.active);
      b.classList.toggle("pending", looks.pending);
      b.classList.toggle("morphing", looks.fill !== null);
      if (looks.fill === null) b.style.removeProperty("--fill");
      else b.style.setProperty("--fill", String(looks.fill));
    });
  }
  refresh();
  return { refresh, buttons };
}
