// Where a pop-up (a combo's list, a panel) opens, in page pixels: left aligned with its button,
// below it when it fits, else above, else from the top of the page with a scroll; never nearer
// the page's edges than the margin.
export const POPUP_MARGIN = 8;
export const POPUP_GAP = 6;
export const POPUP_MIN_WIDTH = 72;

// button: {left, top, width, height}; size: the pop-up's {width, height}; page: {width,
// height}; all in page pixels. Gives {left, top, minWidth, maxHeight}, maxHeight null when
// the pop-up fits whole.
export function placePopup(button, size, page) {
  const minWidth = Math.max(button.width, POPUP_MIN_WIDTH);
  const width = Math.max(size.width, minWidth);
  const left = Math.max(POPUP_MARGIN, Math.min(button.left, page.width - POPUP_MARGIN - width));
  const below = button.top + button.height + POPUP_GAP;
  if (below + size.height <= page.height - POPUP_MARGIN) return { left, top: below, minWidth, maxHeight: null };
  const above = button.top - POPUP_GAP - size.height;
  if (above >= POPUP_MARGIN) return { left, top: above, minWidth, maxHeight: null };
  return { left, top: POPUP_MARGIN, minWidth, maxHeight: page.height - 2 * POPUP_MARGIN };
}
