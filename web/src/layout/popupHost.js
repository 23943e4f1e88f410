// The one open pop-up: built when its button is pressed, placed inside the page and closed by a
// second press on its button, a press outside both, or Escape (closePopup).
import { popupPlace } from "./popup.js";

let open = null;

function pageBox() {
  return document.getElementById("app");
}

// The page's scale, so the pop-up is placed in page pixels however the page is shown.
function pageScale(app) {
  const r = app.getBoundingClientRect();
  return r.width > 0 && app.offsetWidth > 0 ? r.width / app.offsetWidth : 1;
}

export function closePopup() {
  if (!open) return false;
  open.el.remove();
  open.button.classList.remove("open");
  open = null;
  return true;
}

export function popupOpen() {
  return open !== null;
}

// The refreshers of the open pop-up's widgets, run with the page's.
export function popupRefresh(p) {
  if (open) for (const r of open.refreshers) r(p);
}

export function openPopup(button, make) {
  const again = open && open.button === button;
  closePopup();
  if (again) return;
  const app = pageBox();
  if (!app) return;
  const { el, refreshers } = make();
  el.classList.add("popup");
  // Measured at the page's left edge, where it has the whole width to take its own.
  el.style.visibility = "hidden";
  el.style.left = "0px";
  el.style.top = "0px";
  app.append(el);
  const s = pageScale(app);
  const a = app.getBoundingClientRect();
  const b = button.getBoundingClientRect();
  // In the panel's own pixels inside its border, where the pop-up's left and top count from.
  const place = popupPlace(
    { left: (b.left - a.left) / s - app.clientLeft, top: (b.top - a.top) / s - app.clientTop, width: b.width / s, height: b.height / s },
    { width: el.getBoundingClientRect().width / s, height: el.getBoundingClientRect().height / s },
    { width: app.clientWidth, height: app.clientHeight },
  );
  el.style.left = place.left + "px";
  el.style.top = place.top + "px";
  el.style.minWidth = place.minWidth + "px";
  el.style.maxHeight = place.maxHeight === null ? "" : place.maxHeight + "px";
  el.style.overflowY = place.maxHeight === null ? "" : "auto";
  el.style.visibility = "";
  button.classList.add("open");
  open = { el, button, refreshers: refreshers || [] };
}

// A press outside the pop-up and its button closes it.
export function bindPopupDismiss() {
  document.addEventListener("pointerdown", (ev) => {
    if (!open) return;
    if (open.el.contains(ev.target) || open.button.contains(ev.target)) return;
    closePopup();
  }, true);
}
