// Change gestures around a drag: the host groups the "param" events between "gesture" on and off
// into one undo step and one automation touch. Each host parameter is either held or not, so an
// off never comes without its on and a second press never opens a second gesture.

// emit: the bridge's sending function; isHostKey: whether a control is a host parameter (a
// page-only control has no gesture).
export function createGestures(emit, isHostKey) {
  const held = new Set();
  return {
    begin(id) {
      if (held.has(id) || !isHostKey(id)) return;
      held.add(id);
      emit("gesture", { id, on: true });
    },
    end(id) {
      if (!held.delete(id)) return;
      emit("gesture", { id, on: false });
    },
    isHeld: (id) => held.has(id),
  };
}
