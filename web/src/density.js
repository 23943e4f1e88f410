// The density knob: a host parameter. A drag is one change gesture: "gesture" on at the press,
// a "param" at every move, "gesture" off at the release or when the pointer is lost. A change
// made without a drag (the keyboard) is a gesture of its own, so the host records every change
// inside a pair.
import { emit } from "./bridge.js";

export const DENSITY_ID = "density";

function rounded(value) {
  return Math.round(value * 10000) / 10000;
}

export function bindDensity(input, output) {
  if (!input) return { take() {} };
  let dragging = false;

  const show = () => {
    if (output) output.textContent = Number(input.value).toFixed(2);
  };
  const begin = () => {
    if (dragging) return;
    dragging = true;
    emit("gesture", { id: DENSITY_ID, on: true });
  };
  const end = () => {
    if (!dragging) return;
    dragging = false;
    emit("gesture", { id: DENSITY_ID, on: false });
  };

  input.addEventListener("pointerdown", begin);
  input.addEventListener("pointerup", end);
  input.addEventListener("pointercancel", end);
  input.addEventListener("lostpointercapture", end);
  input.addEventListener("blur", end);
  input.addEventListener("input", () => {
    show();
    const value = rounded(Number(input.value));
    if (dragging) {
      emit("param", { id: DENSITY_ID, value });
    } else {
      emit("gesture", { id: DENSITY_ID, on: true });
      emit("param", { id: DENSITY_ID, value });
      emit("gesture", { id: DENSITY_ID, on: false });
    }
  });

  return {
    // A value from the native side: shown, never sent back.
    take(value) {
      if (typeof value !== "number" || !Number.isFinite(value) || dragging) return;
      input.value = String(rounded(value));
      show();
    },
  };
}
