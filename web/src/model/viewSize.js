// The window's height follows the view. A taller view asks for its size at once, so nothing is
// cut; a shorter one asks after the page's 0.25 s height animation, so the window shrinks
// behind it rather than cutting it.
export const VIEW_HEIGHTS = Object.freeze({ full: 700, midi: 616, mini: 604 });
export const SHRINK_DELAY_MS = 260;

export function knownView(view) {
  return Object.prototype.hasOwnProperty.call(VIEW_HEIGHTS, view) ? view : "full";
}

// emit: the bridge's sending function; timers: setTimeout and clearTimeout. The first view
// counts as no taller than the window, which the native side sized for it already.
export function createViewSizer(emit, timers) {
  let height = null;
  let pending = null;
  return function sizeFor(view) {
    const v = knownView(view);
    const taller = height !== null && VIEW_HEIGHTS[v] > height;
    height = VIEW_HEIGHTS[v];
    // A size still waiting is for a view left already; the newest view decides.
    if (pending !== null) timers.clearTimeout(pending);
    pending = null;
    const send = () => emit("window", { op: "size", view: v });
    if (taller) send();
    else
      pending = timers.setTimeout(() => {
        pending = null;
        send();
      }, SHRINK_DELAY_MS);
  };
}
