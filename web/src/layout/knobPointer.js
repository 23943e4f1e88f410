// A knob's element under the pointer: presses, moves, releases, the wheel and double clicks
// handed to a drag object as plain numbers ({x, y, shift, touches, touch, time}), which decides
// the value and the change gesture. The drag object's calls: press(p), move(p), release(),
// cancel(), lostCapture(), blur(), doubleClick(), wheel(deltaY).
//
// The pointer that starts a drag leads it: a second finger only makes the drag fine (its moves
// and its lifting leave the drag alone), and the drag ends when the leading pointer lets go.
// Times come from the page's clock (performance.now), the one the double tap is measured on.
export function bindKnobPointer(el, drag) {
  const touches = new Set();
  let lead = null;
  const point = (ev) => ({
    x: ev.clientX,
    y: ev.clientY,
    shift: ev.shiftKey === true,
    touches: touches.size,
    touch: ev.pointerType === "touch",
    time: performance.now(),
  });
  el.addEventListener("pointerdown", (ev) => {
    ev.preventDefault();
    if (ev.pointerType === "touch") touches.add(ev.pointerId);
    const wasDragging = drag.dragging();
    if (drag.press(point(ev)) !== "drag" || wasDragging) return;
    lead = ev.pointerId;
    try { el.setPointerCapture(ev.pointerId); } catch { /* a pointer the browser no longer knows */ }
  });
  el.addEventListener("pointermove", (ev) => {
    if (ev.pointerId === lead) drag.move(point(ev));
  });
  const lift = (ev, end) => {
    touches.delete(ev.pointerId);
    if (ev.pointerId !== lead) return;
    lead = null;
    end();
  };
  el.addEventListener("pointerup", (ev) => lift(ev, drag.release));
  el.addEventListener("pointercancel", (ev) => lift(ev, drag.cancel));
  el.addEventListener("lostpointercapture", (ev) => lift(ev, drag.lostCapture));
  el.addEventListener("dblclick", (ev) => { ev.preventDefault(); drag.doubleClick(); });
  el.addEventListener("wheel", (ev) => { ev.preventDefault(); drag.wheel(ev.deltaY); }, { passive: false });
  window.addEventListener("blur", () => {
    touches.clear();
    lead = null;
    drag.blur();
  });
}
