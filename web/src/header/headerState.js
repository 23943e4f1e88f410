// What the header's buttons show for an engine view: lit, dimmed, pulsing. Pure, so a table
// of views tests it; header/header.js paints it.
export function headerState(en) {
  const e = en && typeof en === "object" ? en : {};
  const pending = typeof e.pending === "string" ? e.pending : "";
  const homePending = pending.startsWith("Home");
  return {
    playLit: e.playing === true && e.armed !== true,
    playArmed: e.armed === true,
    lockLit: e.lock === true,
    backDim: !(e.undo > 0),
    setHomeDim: !(e.dist > 0),
    homeDim: !(e.dist > 0) && !homePending,
    homePulse: homePending,
    backPulse: pending.startsWith("Back"),
  };
}
