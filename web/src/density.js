// The density knob of the test page, as a plain slider: a drag is one change gesture, a change
// without one (the keyboard) a gesture of its own, and the slider repaints from the model.
import { defOf } from "./controls/defs.js";
import { settle } from "./controls/knobMath.js";

export const DENSITY_ID = "density";

export function bindDensity(page, input, output) {
  if (!input) return;
  const entry = defOf(DENSITY_ID);
  let dragging = false;

  const begin = () => {
    dragging = true;
    page.gestures.begin(DENSITY_ID);
  };
  const end = () => {
    dragging = false;
    page.gestures.end(DENSITY_ID);
  };

  input.addEventListener("pointerdown", begin);
  input.addEventListener("pointerup", end);
  input.addEventListener("pointercancel", end);
  input.addEventListener("lostpointercapture", end);
  input.addEventListener("blur", end);
  input.addEventListener("input", () => {
    const value = settle(entry, Number(input.value));
    if (value === page.P[DENSITY_ID]) return;
    if (dragging) {
      page.set(DENSITY_ID, value);
    } else {
      page.gestures.begin(DENSITY_ID);
      page.set(DENSITY_ID, value);
      page.gestures.end(DENSITY_ID);
    }
    page.scheduleRefresh();
  });

  page.addRefresher(() => {
    const value = page.P[DENSITY_ID];
    if (!dragging) input.value = String(value);
    if (output) output.textContent = Number(value).toFixed(2);
  });
}
