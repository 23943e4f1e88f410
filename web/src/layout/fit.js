// How the 1120-pixel panel fills a window of another size. Pure numbers: the page measures the
// window and writes the result into its style.
import { clamp } from "../model/numbers.js";
import { PAGE_WIDTH, viewHeight, viewId } from "./views.js";

export const MIN_SCALE = 0.5;
export const MAX_SCALE = 2;

// A maximised window may make the panel taller, up to this many times the view's height.
const MAX_STRETCH = 2.2;
// Studio stacks its voice cards in two rows once there is room for the second row and more.
const TALL_EXTRA = 360;
const SECOND_ROW = 312;

// Where the extra height of a maximised panel goes, by view, as parts of what is left to share.
const SHARES = {
  tall: { hero: 0.2, sequence: 0.7 },
  mini: { hero: 0.4, sequence: 0.6 },
  other: { hero: 0, sequence: 0.5 },
};

// The panel's scale for a window: as large as fits both ways, kept within 0.5..2.
export function fitScale(width, height, view) {
  return clamp(Math.min(width / PAGE_WIDTH, height / viewHeight(view)), MIN_SCALE, MAX_SCALE);
}

// The whole fit of a window: scale s, the panel height h in page pixels and, maximised, the
// extra pixels given to the hero, the sequence and a second row of voice cards ("tall").
export function fitLayout(width, height, view, maximized) {
  const id = viewId(view);
  const base = viewHeight(id);
  const s = fitScale(width, height, id);
  const fit = { s, h: base, extra: 0, hero: 0, sequence: 0, secondRow: 0, tall: false };
  if (!maximized) return fit;
  fit.h = Math.max(base, Math.min(Math.round(MAX_STRETCH * base), Math.floor(height / s)));
  fit.extra = fit.h - base;
  fit.tall = id === "full" && fit.extra > TALL_EXTRA;
  const share = fit.tall ? SHARES.tall : id === "mini" ? SHARES.mini : SHARES.other;
  fit.secondRow = fit.tall ? SECOND_ROW : 0;
  const rest = fit.extra - fit.secondRow;
  fit.hero = Math.round(rest * share.hero);
  fit.sequence = Math.round(rest * share.sequence);
  return fit;
}

// Where the scaled panel's top left corner sits so that it is centred in the window on whole
// device pixels (ratio: device pixels per CSS pixel).
export function centredOrigin(width, height, fit, ratio = 1) {
  const r = ratio > 0 ? ratio : 1;
  const onPixel = (x) => Math.round(x * r) / r;
  return {
    x: onPixel(Math.max(0, (width - PAGE_WIDTH * fit.s) / 2)),
    y: onPixel(Math.max(0, (height - fit.h * fit.s) / 2)),
  };
}
