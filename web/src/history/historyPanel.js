// The history panel: the button beside Back shows how many steps Back can undo and opens a list
// of them (a long press on the orb opens it too). A row goes back to before that step; its star
// keeps the pattern in the first free slot.
import { historyRows, EMPTY_TEXT, STARRED_TEXT, NO_FREE_SLOT_TEXT } from "./historyRows.js";
import { drawThumb } from "./thumbnail.js";
import { openPopup, closePopup } from "../layout/popupHost.js";
import { bindLongPress } from "../slots/longPress.js";
import { button, el } from "../layout/dom.js";

const STAR_EMPTY = "\u2606";
const STAR_FILLED = "\u2605";

function colours() {
  const style = getComputedStyle(document.getElementById("app") || document.documentElement);
  return { acid: style.getPropertyValue("--ember").trim(), dub: style.getPropertyValue("--sage").trim() };
}

// page: the page model; deps: { pixelRatio() device pixels per page pixel, learning() }.
// Gives { refresh() (the button, and the open panel when the history changed), open() }.
export function bindHistory(page, deps) {
  const histButton = document.getElementById("hist");
  const orb = document.getElementById("orb");
  let box = null;
  let shownKey = null;

  const emitAction = (payload) => page.emit("action", payload);
  const freeSlot = () => page.S.slotFlags.some((used) => used !== true);

  function row(item, cs, ratio) {
    const r = el("div", "histRow");
    const back = button("histBack");
    const thumb = el("canvas", "histThumb");
    thumb.id = "histThumb" + (item.n === undefined ? "Now" : item.n);
    drawThumb(thumb, item, cs, ratio);
    const text = el("span", "histText");
    text.append(el("span", "histLabel", item.label), el("span", "histSub", item.sub));
    back.append(thumb, text);
    r.append(back);
    if (item.n === undefined) {
      r.classList.add("now");
      back.disabled = true;
      return r;
    }
    back.addEventListener("click", () => {
      emitAction({ op: "hist", mode: "back", n: item.n });
      closePopup();
    });
    const star = button("histStar");
    star.textContent = STAR_EMPTY;
    star.addEventListener("click", () => {
      if (star.classList.contains("on")) return;
      // The native side keeps nothing when every slot is used: say so and send nothing.
      if (!freeSlot()) {
        page.status(NO_FREE_SLOT_TEXT);
        return;
      }
      emitAction({ op: "hist", mode: "star", n: item.n });
      page.status(STARRED_TEXT);
      star.classList.add("on");
      star.textContent = STAR_FILLED;
    });
    r.append(star);
    return r;
  }

  const historyKey = () => {
    const EN = page.S.EN;
    return JSON.stringify([EN ? EN.hist : null, EN ? EN.seed : null, EN && EN.pat ? [EN.pat.acid, EN.pat.dub] : null, page.P.scale]);
  };

  function fill() {
    const rows = historyRows(page.S.EN, page.P);
    const cs = colours();
    const ratio = deps.pixelRatio();
    box.replaceChildren(row(rows.now, cs, ratio), ...rows.entries.map((item) => row(item, cs, ratio)));
    if (rows.entries.length === 0) box.append(el("div", "histEmpty", EMPTY_TEXT));
    shownKey = historyKey();
  }

  function open() {
    if (!histButton) return;
    openPopup(histButton, () => {
      box = el("div", "panel histPanel");
      fill();
      return { el: box, refreshers: [] };
    });
  }

  histButton?.addEventListener("click", open);

  // A long press on the orb opens the panel; its click then is no mutate.
  if (orb) {
    const press = bindLongPress(orb, () => {
      if (!box || !box.isConnected) open();
    }, () => !deps.learning());
    orb.parentElement?.addEventListener("click", (ev) => {
      if (ev.target === orb && press.swallowed()) ev.stopPropagation();
    }, true);
  }

  function refresh() {
    const EN = page.S.EN;
    const n = EN && typeof EN.undo === "number" ? EN.undo : 0;
    if (histButton) {
      histButton.classList.toggle("empty", n === 0);
      histButton.dataset.count = String(n);
      let count = histButton.querySelector(".histCount");
      if (!count) {
        count = el("span", "histCount");
        histButton.prepend(count);
      }
      count.textContent = String(n);
    }
    if (box && box.isConnected && historyKey() !== shownKey) fill();
  }
  refresh();
  return { refresh, open };
}
