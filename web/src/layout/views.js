// The three views of the panel: each keeps the same 1120-pixel width and has a height of its own.
// The window follows the page's height: it grows at once, so nothing is cut while the panel
// animates taller, and shrinks only after the panel's 0.25 s height animation has run.

export const PAGE_WIDTH = 1120;

export const VIEWS = Object.freeze([
  Object.freeze({ id: "full", label: "Studio", height: 700 }),
  Object.freeze({ id: "midi", label: "MIDI", height: 616 }),
  Object.freeze({ id: "mini", label: "Perform", height: 604 }),
]);

export const DEFAULT_VIEW = "full";

// Time the native window waits before shrinking to a shorter view, in ms.
export const SHRINK_DELAY_MS = 260;

// A known view id, else the Studio view.
export function viewId(v) {
  return VIEWS.some((view) => view.id === v) ? v : DEFAULT_VIEW;
}

export function viewOf(v) {
  const id = viewId(v);
  return VIEWS.find((view) => view.id === id);
}

export function viewHeight(v) {
  return viewOf(v).height;
}

// The V key: Studio → MIDI → Perform → Studio.
export function nextView(v) {
  const i = VIEWS.findIndex((view) => view.id === viewId(v));
  return VIEWS[(i + 1) % VIEWS.length].id;
}

// When the window is told the new size, in ms after the view changes: at once for a taller view,
// after the height animation for one as tall or shorter (and for the first view, where there is
// no previous height).
export function sizeDelay(previousHeight, newHeight) {
  return typeof previousHeight === "number" && newHeight > previousHeight ? 0 : SHRINK_DELAY_MS;
}
