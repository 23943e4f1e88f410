// A knob's element under the pointer: presses, moves, releases, the wheel and double clicks
// handed to a drag object as plain numbers ({x, y, shift, touches, touch, time}), which decides
// the value and the change gesture. The drag object's calls: press(p), move(p), release(),
// cancel(), lostCapture(), blur(), doubleClick(), wheel(deltaY).
export function bindKnobPointer(el, drag) {
  const touches = new Set();
  const point = (ev) => ({
    x: ev.clientX,
    y: ev.clientY,
    shift: ev.shiftKey === true,
    touches: touches.size,
    touch: ev.pointerType === "touch",
    time: ev.timeStamp,
  });
  el.addEventListener("pointerdown", (ev) => {
    ev.preventDefault();
    if (ev.pointerType === "touch") touches.add(ev.pointerId);
    try { el.setPointerCapture(ev.pointerId); } catch { /* a synthetic press has no capture */ }
    drag.press(point(ev));
  });
  el.addEventListener("pointermove", (ev) => drag.move(point(ev)));
  const lift = (ev) => touches.delete(ev.pointerId);
  el.addEventListener("pointerup", (ev) => { lift(ev); drag.release(); });
  el.addEventListener("pointercancel", (ev) => { lift(ev); drag.cancel(); });
  el.addEventListener("lostpointercapture", (ev) => { lift(ev); drag.lostCapture(); });
  el.addEventListener("dblclick", (ev) => { ev.preventDefault(); drag.doubleClick(); });
  el.addEventListener("wheel", (ev) => { ev.preventDefault(); drag.wheel(ev.deltaY); }, { passive: false });
  window.addEventListener("blur", () => drag.blur());
}
