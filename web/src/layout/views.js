// The three views of the panel: each keeps the same 1120-pixel width and has the height the
// page model gives it (model/viewSize.js, which also tells the window its size).
import { VIEW_HEIGHTS, knownView } from "../model/viewSize.js";

export const PAGE_WIDTH = 1120;

export const VIEWS = Object.freeze([
  Object.freeze({ id: "full", label: "Studio", height: VIEW_HEIGHTS.full }),
  Object.freeze({ id: "midi", label: "MIDI", height: VIEW_HEIGHTS.midi }),
  Object.freeze({ id: "mini", label: "Perform", height: VIEW_HEIGHTS.mini }),
]);

// A known view id, else the Studio view.
export const viewId = knownView;

export function viewHeight(v) {
  return VIEW_HEIGHTS[viewId(v)];
}

// The V key: Studio → MIDI → Perform → Studio.
export function nextView(v) {
  const i = VIEWS.findIndex((view) => view.id === viewId(v));
  return VIEWS[(i + 1) % VIEWS.length].id;
}
