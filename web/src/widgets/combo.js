// A combo pill: a click opens its options in a pop-up, picking one sets it and closes the list,
// and a second click on the open combo closes it. The pill shows the current option's label in
// a box as wide as the longest label, so a change does not move its neighbours.
import { optionLabel } from "../controls/valueFormats.js";
import { closePopup, togglePopup } from "./popup.js";
import { pageRoot } from "./pageScale.js";

// el: the pill (its ".cval" shows the label); entry: the control table entry; page: the page
// model; root: the scaled page the pop-up opens in.
export function bindCombo(el, entry, page, { root = pageRoot() } = {}) {
  const key = entry.k;
  el.dataset.target = "k:" + key;
  const value = el.querySelector(".cval") || el;
  value.style.minWidth = Math.max(...entry.opts.map((o) => o.l.length)) + "ch";

  function list() {
    const box = document.createElement("div");
    box.className = "comboList";
    box.setAttribute("role", "listbox");
    for (const opt of entry.opts) {
      const b = document.createElement("button");
      b.type = "button";
      b.className = "comboOpt";
      b.textContent = opt.l;
      b.dataset.v = String(opt.v);
      b.classList.toggle("on", String(opt.v) === String(page.P[key]));
      b.addEventListener("click", () => {
        page.set(key, opt.v);
        closePopup();
        page.refreshAll();
      });
      box.append(b);
    }
    return box;
  }

  el.addEventListener("click", () => togglePopup(el, list(), root));
  const refresh = () => {
    value.textContent = optionLabel(entry, page.P[key]);
  };
  page.addRefresher(refresh);
  return { refresh };
}
