// Change gestures around a drag: the host groups the "param" events between "gesture" on and off
// into one undo step and one automation touch. A parameter is held while any widget of it is
// (a control may be placed twice), so an off never comes without its on, a second press never
// opens a second gesture, and the off waits for the last hand to let go.

// emit: the bridge's sending function; isHostKey: whether a control is a host parameter (a
// page-only control has no gesture).
export function createGestures(emit, isHostKey) {
  const holders = new Map();
  return {
    // Each begin by a widget is matched by one end from the same widget.
    begin(id) {
      if (!isHostKey(id)) return;
      const n = holders.get(id) || 0;
      holders.set(id, n + 1);
      if (n === 0) emit("gesture", { id, on: true });
    },
    end(id) {
      const n = holders.get(id) || 0;
      if (n === 0) return;
      if (n > 1) {
        holders.set(id, n - 1);
        return;
      }
      holders.delete(id);
      emit("gesture", { id, on: false });
    },
    isHeld: (id) => holders.has(id),
  };
}
