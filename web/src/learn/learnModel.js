// MIDI learn on the page: whether it is on and which target waits for a controller. The map
// itself is the processor's; the page only arms a target, clears one or ends learning, and
// reads what the native side learned from its "map" event.
import { canMap, learnedText, targetName } from "./learnNames.js";

export const LEARN_ON_TEXT = "Learn: click a control, then move a knob or button on your controller. Alt-click removes.";
export const LEARN_ON_TEXT_COARSE = "Learn: tap a control, then move a knob or button on your controller. Long-press removes.";
export const LEARN_OFF_TEXT = "Learn off.";

// emit(name, payload), status(text), isHostKey(key); onChange() after every change of the state
// (the marks follow it).
export function createLearn({ emit, status, isHostKey, onChange = () => {} }) {
  let on = false;
  let selected = null;

  const stop = (quiet) => {
    on = false;
    selected = null;
    emit("learn", { op: "off" });
    if (!quiet) status(LEARN_OFF_TEXT);
  };

  const learn = {
    learning: () => on,
    // The target armed last, until the native side learns it or learning ends.
    selected: () => selected,
    // coarse: the pointer is a finger, whose help names the long press.
    setLearning(want, coarse = false) {
      if (want === on) return;
      if (want) {
        on = true;
        status(coarse ? LEARN_ON_TEXT_COARSE : LEARN_ON_TEXT);
      } else {
        stop(false);
      }
      onChange();
    },
    toggle(coarse = false) {
      learn.setLearning(!on, coarse);
    },
    // A press on a target while learning. remove: alt held or a long press; long: it was a long
    // press, which also ends learning. Gives "refused", "clear" or "target".
    press(target, { remove = false, long = false } = {}) {
      const name = targetName(target);
      if (!canMap(target, isHostKey)) {
        status(name + " can't be mapped in the plugin.");
        return "refused";
      }
      if (remove) {
        emit("learn", { op: "clear", target });
        if (selected === target) selected = null;
        // The removal's message stays: ending learning here says nothing more.
        if (long) stop(true);
        status(name + " mapping removed.");
        onChange();
        return "clear";
      }
      emit("learn", { op: "target", target });
      selected = target;
      status(name + ": now move a control on your controller\u2026");
      onChange();
      return "target";
    },
    // A "map" event: what it learned, if anything, is shown and the selection goes.
    takeMap(payload) {
      const text = learnedText(payload && payload.learned);
      if (text === null) return;
      selected = null;
      status(text);
      onChange();
    },
  };
  return learn;
}
