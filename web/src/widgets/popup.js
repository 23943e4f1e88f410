// The one open pop-up of the page: opened by its button, placed inside the page in page pixels
// (the page may be scaled), closed by a second press on its button, a press outside both,
// Escape, or another pop-up opening.
import { placePopup } from "./popupPlace.js";
import { pageScale } from "./pageScale.js";

let open = null;
let listening = false;

export function closePopup() {
  if (open === null) return false;
  const { el, button, onClose } = open;
  open = null;
  el.remove();
  button.classList.remove("open");
  onClose();
  return true;
}

export const openPopupButton = () => (open === null ? null : open.button);

function listen() {
  if (listening) return;
  listening = true;
  document.addEventListener("pointerdown", (ev) => {
    if (open !== null && !open.el.contains(ev.target) && !open.button.contains(ev.target)) closePopup();
  }, true);
  document.addEventListener("keydown", (ev) => {
    if (ev.key === "Escape") closePopup();
  });
}

// Opens el as the pop-up of button inside root (the scaled page); a button whose pop-up is open
// closes it instead. Returns whether it opened.
export function togglePopup(button, el, root, onClose = () => {}) {
  listen();
  const again = open !== null && open.button === button;
  closePopup();
  if (again) return false;
  el.classList.add("popup");
  el.style.position = "absolute";
  el.style.visibility = "hidden";
  el.style.left = "0px";
  el.style.top = "0px";
  root.append(el);
  // Everything measured in the page's own pixels, counted from inside the root's border, where
  // an absolutely placed child counts from.
  const s = pageScale(root);
  const r = root.getBoundingClientRect();
  const b = button.getBoundingClientRect();
  const size = el.getBoundingClientRect();
  const place = placePopup(
    { left: (b.left - r.left) / s - root.clientLeft, top: (b.top - r.top) / s - root.clientTop, width: b.width / s, height: b.height / s },
    { width: size.width / s, height: size.height / s },
    { width: root.clientWidth, height: root.clientHeight },
  );
  el.style.left = place.left + "px";
  el.style.top = place.top + "px";
  el.style.minWidth = place.minWidth + "px";
  el.style.maxHeight = place.maxHeight === null ? "" : place.maxHeight + "px";
  el.style.overflowY = place.maxHeight === null ? "" : "auto";
  el.style.visibility = "";
  button.classList.add("open");
  open = { el, button, onClose };
  return true;
}
