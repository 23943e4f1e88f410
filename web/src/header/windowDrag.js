// The standalone window's own title bar: the page's header. A left press on the header's bare
// parts moves the window (the native side gets screen coordinates), a double click there
// maximises or restores it. Nothing moves while the window is maximised.

// What a press on these starts is theirs, not a window drag.
const NOT_A_DRAG = "button, input, select, textarea, label, .seg, [data-target]";

export function isDragArea(target) {
  return !(target && target.closest && target.closest(NOT_A_DRAG));
}

// header: the element; emit(name, payload); maximized(): whether the window is maximised now.
export function bindWindowDrag(header, emit, maximized) {
  if (!header) return;
  let dragging = null;
  header.addEventListener("pointerdown", (ev) => {
    if (ev.button !== 0 || maximized() || !isDragArea(ev.target)) return;
    dragging = ev.pointerId;
    try { header.setPointerCapture(ev.pointerId); } catch { /* a synthetic press has no capture */ }
    emit("window", { op: "drag-start", x: ev.screenX, y: ev.screenY });
  });
  header.addEventListener("pointermove", (ev) => {
    if (dragging !== ev.pointerId) return;
    emit("window", { op: "drag", x: ev.screenX, y: ev.screenY });
  });
  const end = (ev) => {
    if (dragging === ev.pointerId) dragging = null;
  };
  header.addEventListener("pointerup", end);
  header.addEventListener("pointercancel", end);
  header.addEventListener("lostpointercapture", end);
  header.addEventListener("dblclick", (ev) => {
    if (isDragArea(ev.target)) emit("window", { op: "maximize" });
  });
}
