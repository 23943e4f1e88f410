// The drawer's "i" buttons: the mouse over one, or a click, shows its text in one box under it
// (above when there is no room below), kept 8 pixels inside the drawer; a click elsewhere or a
// scroll hides it.
export const INFO_MARGIN = 8;
const GAP = 4;

// Where the box goes, in the drawer's pixels: button and box {left, top, width, height}, drawer
// {width, height}.
export function infoPlace(button, box, drawer) {
  const left = Math.max(INFO_MARGIN, Math.min(button.left, drawer.width - INFO_MARGIN - box.width));
  const below = button.top + button.height + GAP;
  const top = below + box.height <= drawer.height - INFO_MARGIN ? below : Math.max(INFO_MARGIN, button.top - GAP - box.height);
  return { left, top };
}

export function makeInfo(drawer) {
  const box = document.createElement("div");
  box.className = "infoBox";
  box.hidden = true;
  drawer.append(box);
  let shownFor = null;

  const hide = () => {
    box.hidden = true;
    shownFor = null;
  };
  function show(button) {
    box.textContent = button.dataset.tip;
    box.hidden = false;
    shownFor = button;
    // Measured at the drawer's left edge, where it has the whole width to take its own.
    box.style.left = "0px";
    box.style.top = "0px";
    // The drawer may be scaled with the page: measure in its own pixels.
    const d = drawer.getBoundingClientRect();
    const s = drawer.offsetWidth > 0 ? d.width / drawer.offsetWidth : 1;
    const b = button.getBoundingClientRect();
    const r = box.getBoundingClientRect();
    const place = infoPlace(
      { left: (b.left - d.left) / s, top: (b.top - d.top) / s, width: b.width / s, height: b.height / s },
      { width: r.width / s, height: r.height / s },
      { width: drawer.clientWidth, height: drawer.clientHeight },
    );
    box.style.left = place.left + "px";
    box.style.top = place.top + "px";
  }

  document.addEventListener("click", (ev) => {
    const b = ev.target.closest ? ev.target.closest(".info") : null;
    if (b && drawer.contains(b)) {
      if (shownFor === b) hide();
      else show(b);
    } else if (!box.contains(ev.target)) {
      hide();
    }
  }, true);
  drawer.addEventListener("scroll", hide, true);

  return {
    // An "i" button with its text; the mouse over it shows the text too.
    button(tip) {
      const b = document.createElement("button");
      b.type = "button";
      b.className = "info";
      b.textContent = "i";
      b.dataset.tip = tip;
      b.addEventListener("pointerenter", (ev) => {
        if (ev.pointerType === "mouse") show(b);
      });
      b.addEventListener("pointerleave", (ev) => {
        if (ev.pointerType === "mouse" && shownFor === b) hide();
      });
      return b;
    },
    hide,
  };
}
