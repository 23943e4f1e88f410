// What a press on the footer's slots does, as data: the action of each click by its modifier
// keys, the slot menu's buttons, a slot's help line and its looks from the engine view. The DOM
// side (slots/slotStrip.js) only reads these.
export const SLOT_COUNT = 8;
// A press held this long opens the slot menu (and ends the chain), as a right click does.
export const LONG_PRESS_MS = 500;

// The action of a click on slot i; mods: the event's modifier flags; used: the slot holds a
// pattern. The command key (Ctrl, or Meta where the system passes it on) wins over alt, alt over
// shift; an empty slot stores whatever else.
export function slotClickAction(i, mods, used) {
  if (mods.ctrlKey === true || mods.metaKey === true) return { op: "chain", mode: "add", i };
  if (mods.altKey === true) return { op: "slot", mode: "clear", i };
  if (mods.shiftKey === true || !used) return { op: "slot", mode: "store", i };
  return { op: "slot", mode: "recall", i };
}

// The slot menu of slot i: { label, action } a button. The slot files' dialogs are the native
// side's; their outcome comes back as "slotfile" status.
export function slotMenu(i, used) {
  const save = { label: "Save", action: { op: "slot", mode: "store", i } };
  const clear = { label: "Clear", action: { op: "slot", mode: "clear", i } };
  const exportFile = { label: "Export\u2026", action: { op: "slotExport", i, name: "TALVEK slot " + (i + 1) } };
  const importFile = { label: "Import\u2026", action: { op: "slotImport", i } };
  const chain = { label: "Chain +", action: { op: "chain", mode: "add", i } };
  return used ? [save, clear, exportFile, importFile, chain] : [save, importFile, chain];
}

export function slotHelp(i, coarse) {
  const n = i + 1;
  return coarse
    ? "Slot " + n + " \u2014 tap recalls on the next loop (empty: saves) \u00b7 long-press: save, clear, export or import a .talvekslot file, add to the chain"
    : "Slot " + n + " \u2014 click recalls on the next loop \u00b7 shift-click saves \u00b7 alt-click clears \u00b7 \u2318/ctrl-click adds to the chain \u00b7 right-click or long-press: export or import a .talvekslot file";
}

// Slot i's looks: used, active, waiting for the launch point, and how far the active slot is
// filled while a morph runs (null when none runs). S: the page's engine state; morph: the
// engine view's morph progress (-1 none).
export function slotLooks(i, S, morph) {
  const active = S.activeSlot === i;
  const running = typeof morph === "number" && morph >= 0;
  return {
    filled: S.slotFlags[i] === true,
    active,
    pending: S.pendingSlot === i,
    fill: active && running ? Math.min(1, morph) : null,
  };
}

// The chain's list as shown: each entry's slot number, whether it is the current one (the chain
// position, while the chain runs) and whether its slot is empty.
export function chainList(S, chainOn) {
  return S.chain.map((slot, at) => ({
    n: slot + 1,
    current: chainOn === true && at === S.chainPos,
    empty: S.slotFlags[slot] !== true,
  }));
}

// The crossfader shows only when both sides name a slot (xfA, xfB: 0 none, else 1..8).
export const crossfadeShown = (P) => P.xfA > 0 && P.xfB > 0;

// The recall button's dot: a launch other than the loop's start, or a morph.
export const recallDotted = (P) => P.trigger !== "loop" || P.morph > 0;

// The controls' learn targets the footer shows outside its panels.
export const FOOTER_CONTROL_TARGETS = Object.freeze(["k:chainOn", "k:xfade"]);
