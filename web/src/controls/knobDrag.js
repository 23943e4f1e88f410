// A knob under the hand, without the DOM: the widget hands over pointer positions, the shift
// key, the fingers down and times, and this decides the value and the change gesture around it.
// A host parameter's drag is one gesture from the press to the release, a cancel, a lost
// capture or the page losing focus; a reset to the default (double click, double tap) is a
// change of its own.
import { dragPixels, dragValue, wheelValue } from "./knobMath.js";

// A second touch this soon after the first resets the knob instead of dragging it.
export const DOUBLE_TAP_MS = 320;

// entry: the knob's control table entry; big: a hero knob; model: the knob model (P, set);
// gestures: the change gestures; scale: the page's current scale.
export function createKnobDrag({ entry, big = false, model, gestures, scale = () => 1 }) {
  const key = entry.k;
  let drag = null; // { start: {x, y}, from, fine }
  let lastTouch = -Infinity;

  function change(value) {
    if (value !== model.P[key]) model.set(key, value);
  }

  function reset() {
    change(entry.d);
  }

  function stop() {
    if (drag === null) return;
    drag = null;
    gestures.end(key);
  }

  const fineOf = (p) => p.shift === true || (p.touches || 0) > 1;

  return {
    // p: {x, y, shift, touches, touch, time}. Returns "reset" when the press set the default.
    press(p) {
      if (p.touch) {
        const tapped = p.time - lastTouch < DOUBLE_TAP_MS;
        lastTouch = tapped ? -Infinity : p.time;
        if (tapped) {
          stop();
          reset();
          return "reset";
        }
      }
      if (drag !== null) return "drag"; // another finger or button on a knob already held
      drag = { start: { x: p.x, y: p.y }, from: model.P[key], fine: fineOf(p) };
      gestures.begin(key);
      return "drag";
    },
    // p: {x, y, shift, touches}.
    move(p) {
      if (drag === null) return;
      const fine = fineOf(p);
      if (fine !== drag.fine) {
        // The drag starts again here, so the value does not jump when the mode changes.
        drag = { start: { x: p.x, y: p.y }, from: model.P[key], fine };
        return;
      }
      change(dragValue(entry, drag.from, dragPixels(drag.start, p, scale()), { big, fine }));
    },
    release: stop,
    cancel: stop,
    lostCapture: stop,
    blur: stop,
    doubleClick() {
      stop();
      reset();
    },
    wheel(deltaY) {
      change(wheelValue(entry, model.P[key], deltaY));
    },
    dragging: () => drag !== null,
  };
}
