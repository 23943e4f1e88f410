// The page is scaled to its window (CSS zoom on the panel), so pointer distances and pop-up
// positions are turned into page pixels by this factor.
export function pageScale(root) {
  if (!root) return 1;
  const shown = root.getBoundingClientRect().width;
  return shown > 0 && root.offsetWidth > 0 ? shown / root.offsetWidth : 1;
}

// The panel the page lives in; a widget outside it counts from the document.
export function pageRoot() {
  return document.getElementById("app") || document.body;
}
