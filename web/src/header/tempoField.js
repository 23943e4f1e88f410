// The tempo field and its steppers. The field shows the engine's tempo; a drag on it changes the
// tempo from the value at the press, a double press opens it for typing, and the steppers move
// it by one, repeating while held. Every change goes through setTempo (the model's "bpm").
import {
  dragTempo, typedTempo, tempoText, clampTempo, STEP_FIRST_MS, STEP_REPEAT_MS, DOUBLE_PRESS_MS,
} from "./tempo.js";

// input, down, up: the elements; tempo(): the tempo shown; setTempo(bpm); scale(): the page's scale.
export function bindTempo({ input, down, up }, tempo, setTempo, scale = () => 1) {
  if (!input) return { refresh() {} };
  let typing = false;
  let lastPress = -Infinity;
  let drag = null;
  let held = 0;
  // The tempo the field shows: the engine's, or the one just asked for while the engine view
  // that answers it is on its way.
  let shown = clampTempo(tempo());

  const show = () => {
    input.value = tempoText(tempo());
    shown = clampTempo(tempo());
  };
  const change = (bpm) => {
    const next = clampTempo(bpm);
    if (next !== shown) setTempo(next);
    shown = next;
    input.value = String(next);
  };
  const openForTyping = () => {
    typing = true;
    input.readOnly = false;
    input.focus();
    input.select();
  };
  input.readOnly = true;

  input.addEventListener("pointerdown", (ev) => {
    if (typing) return;
    ev.preventDefault();
    const now = ev.timeStamp;
    if (now - lastPress <= DOUBLE_PRESS_MS) {
      lastPress = -Infinity;
      openForTyping();
      return;
    }
    lastPress = now;
    drag = { id: ev.pointerId, x: ev.clientX, y: ev.clientY, bpm: shown };
    try { input.setPointerCapture(ev.pointerId); } catch { /* a synthetic press has no capture */ }
  });
  input.addEventListener("pointermove", (ev) => {
    if (!drag || ev.pointerId !== drag.id) return;
    const s = scale() || 1;
    change(dragTempo(drag.bpm, (ev.clientX - drag.x) / s, (ev.clientY - drag.y) / s, ev.shiftKey || !ev.isPrimary));
  });
  const endDrag = () => { drag = null; };
  input.addEventListener("pointerup", endDrag);
  input.addEventListener("pointercancel", endDrag);
  input.addEventListener("lostpointercapture", endDrag);
  input.addEventListener("dblclick", () => { if (!typing) openForTyping(); });

  const apply = () => {
    if (!typing) return;
    typing = false;
    input.readOnly = true;
    change(typedTempo(input.value));
  };
  input.addEventListener("keydown", (ev) => {
    if (ev.key === "Enter") {
      ev.preventDefault();
      input.blur();
    }
  });
  input.addEventListener("blur", apply);

  // A stepper: one step at the press, then again after a wait and at every repeat while held.
  const hold = (btn, delta) => {
    if (!btn) return;
    let timer = null;
    const stop = () => {
      if (timer !== null) held -= 1;
      clearTimeout(timer);
      timer = null;
    };
    // Each repeat steps from the last tempo asked for, not from an engine view still behind.
    const step = () => change(shown + delta);
    btn.addEventListener("pointerdown", (ev) => {
      ev.preventDefault();
      stop();
      held += 1;
      step();
      const repeat = () => {
        step();
        timer = setTimeout(repeat, STEP_REPEAT_MS);
      };
      timer = setTimeout(repeat, STEP_FIRST_MS);
    });
    for (const name of ["pointerup", "pointercancel", "pointerleave", "lostpointercapture"]) btn.addEventListener(name, stop);
  };
  hold(down, -1);
  hold(up, +1);

  return {
    refresh() {
      if (!typing && !drag && held === 0) show();
    },
  };
}
