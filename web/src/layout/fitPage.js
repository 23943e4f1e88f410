// Fits the panel to the window: the scale into "--s", and while maximised the panel's height
// and the extra room of its rows, centred on whole device pixels.
import { fitLayout, centredOrigin } from "./fit.js";

export function makeFit(app, view) {
  let maximized = false;
  let last = null;

  function fit() {
    const w = window.innerWidth;
    const h = window.innerHeight;
    const f = fitLayout(w, h, view(), maximized);
    last = f;
    const style = app.style;
    style.setProperty("--s", String(f.s));
    style.setProperty("--heroX", f.hero + "px");
    style.setProperty("--seqX", f.sequence + "px");
    style.setProperty("--row2", f.secondRow + "px");
    app.classList.toggle("tall", f.tall);
    if (maximized) {
      style.setProperty("--hm", f.h + "px");
      const o = centredOrigin(w, h, f, window.devicePixelRatio || 1);
      style.setProperty("--ox", o.x / f.s + "px");
      style.setProperty("--oy", o.y / f.s + "px");
    } else {
      style.removeProperty("--hm");
    }
    return f;
  }

  return {
    fit,
    // The native side's word on the window: maximised or back to the fixed size.
    setMaximized(on) {
      maximized = on === true;
      document.documentElement.classList.toggle("maximized", maximized);
      document.body.classList.toggle("maximized", maximized);
      fit();
    },
    maximized: () => maximized,
    scale: () => (last ? last.s : 1),
  };
}
