// The header's key group: the key button (root and scale, a dot while the root sequence moves
// the key) and the panel it opens: a keyboard for the root, the scale, and the root sequence's
// switch, its pace and its eight entries. The entries are the engine's: a change sends all
// eight, and the entry playing is marked.
import { defOf } from "../controls/defs.js";
import { helpText } from "../controls/help.js";
import { openPopup } from "../layout/popupHost.js";
import {
  ROOT_SEQ_LENGTH, EMPTY_ROOT, BLACK_KEYS, WHITE_KEYS, noteName, entryLabel, keyText, keyTitle, sequenceActive, withEntry,
} from "./rootSeq.js";
import { button, el } from "../layout/dom.js";

function section(title, ...items) {
  const s = el("div", "psection");
  s.append(el("div", "gtitle", title), ...items);
  return s;
}

// host: the key group's element; page: the page model (P, S, set, emit, addRefresher);
// widgets: { select(entry), switch(entry, caption), segments(entry) }, the layout's elements,
// each { el, refresh(P) }; requestFrame: the page's frame clock, on which the button follows
// the engine's root list. Gives { button, refresh() }.
export function buildKeyPanel(host, page, widgets, requestFrame) {
  const keyBtn = button("pill keyBtn");
  keyBtn.id = "keyBtn";
  const text = el("span", "plabel");
  keyBtn.append(text, el("span", "pdot"), el("span", "caret", "\u25be"));
  host.append(keyBtn);

  const set = (key, value) => {
    page.set(key, value);
    page.scheduleRefresh();
  };

  function keyboard() {
    const box = el("div", "keyboard");
    const entry = defOf("root");
    box.dataset.target = "k:root";
    box.dataset.key = "root";
    box.dataset.kind = "keys";
    box.dataset.help = helpText(entry, false);
    const keys = [];
    for (const [cls, row] of [["black", BLACK_KEYS], ["white", WHITE_KEYS]]) {
      const line = el("div", "keyRow " + cls);
      for (const pc of row) {
        if (pc === null) {
          line.append(el("span", "keyGap"));
          continue;
        }
        const k = button("key", noteName(pc));
        k.dataset.pc = String(pc);
        k.addEventListener("click", () => set("root", pc));
        line.append(k);
        keys.push(k);
      }
      box.append(line);
    }
    const refresh = (P) => keys.forEach((k) => k.classList.toggle("on", Number(k.dataset.pc) === P.root));
    return { el: box, refresh };
  }

  function entries() {
    const box = el("div", "rootSeqGrid");
    const selects = Array.from({ length: ROOT_SEQ_LENGTH }, (_, k) => {
      const s = el("select", "dropdown rootEntry");
      s.dataset.entry = String(k);
      for (let v = EMPTY_ROOT; v < 12; v++) {
        const o = el("option", "", entryLabel(v));
        o.value = String(v);
        s.append(o);
      }
      s.addEventListener("change", () => {
        const list = withEntry(page.S.rootList, k, Number(s.value));
        page.S.rootList = list;
        page.emit("action", { op: "rootSeq", list });
        refreshButton();
      });
      box.append(s);
      return s;
    });
    const refresh = () => selects.forEach((s, k) => {
      s.value = String(page.S.rootList[k]);
      s.classList.toggle("playing", page.P.rootSeqOn === true && page.S.rootPos === k);
    });
    return { el: box, refresh };
  }

  keyBtn.addEventListener("click", () => openPopup(keyBtn, () => {
    const box = el("div", "panel keyPanel");
    const keys = keyboard();
    const scale = widgets.select(defOf("scale"));
    const on = widgets.switch(defOf("rootSeqOn"), "Root sequence");
    const every = widgets.segments(defOf("rootSeqEvery"));
    const list = entries();
    box.append(
      section("Root", keys.el),
      section("Scale", scale.el),
      section("Root sequence", on.el, el("div", "ctitle", "Every (loops)"), every.el, list.el),
    );
    const refreshers = [keys, scale, on, every].map((w) => (P) => w.refresh(P)).concat([list.refresh]);
    refreshers.forEach((r) => r(page.P));
    watched.list = list;
    return { el: box, refreshers };
  }));

  // The engine's list and position come with its views, not with a control change.
  const watched = { list: null, seen: "" };
  function refreshButton() {
    const P = page.P;
    text.textContent = keyText(P);
    keyBtn.title = keyTitle(P, page.S.rootList);
    keyBtn.dataset.help = keyBtn.title;
    keyBtn.classList.toggle("dotted", sequenceActive(P, page.S.rootList));
  }
  function frame() {
    const now = JSON.stringify([page.S.rootList, page.S.rootPos, page.P.root, page.P.scale, page.P.rootSeqOn]);
    if (now !== watched.seen) {
      watched.seen = now;
      refreshButton();
      if (watched.list && watched.list.el.isConnected) watched.list.refresh();
    }
    requestFrame(frame);
  }
  page.addRefresher(refreshButton);
  refreshButton();
  requestFrame(frame);
  return { button: keyBtn, refresh: refreshButton };
}
