// Every widget repaints itself from the knob model through a refresher. A burst of changes (a
// drag, twenty automated parameters in one tick) costs one repaint on the next frame.

// requestFrame: the page's requestAnimationFrame; after: run after every refresher (the header).
export function createRefresher(requestFrame, after = () => {}) {
  const refreshers = [];
  let scheduled = false;
  function refreshAll() {
    for (const fn of refreshers) fn();
    after();
  }
  return {
    add(fn) {
      refreshers.push(fn);
    },
    refreshAll,
    scheduleRefresh() {
      if (scheduled) return;
      scheduled = true;
      requestFrame(() => {
        scheduled = false;
        refreshAll();
      });
    },
  };
}
