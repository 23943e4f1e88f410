// The footer's "MIDI ↓" menu: one button a part. The button toggles the menu, a press outside
// or Escape closes it (the page's one pop-up); a part's button hands its file over as
// handover.js decides, from the mouse's left button or a finger.
import { openPopup } from "../layout/popupHost.js";
import { createHandOver } from "./handover.js";
import { PARTS } from "./midiFile.js";

function partButton(entry, hand) {
  const b = document.createElement("button");
  b.type = "button";
  b.className = "btn midiPart";
  b.textContent = entry.label;
  b.dataset.part = entry.part;
  let lead = null;
  b.addEventListener("pointerdown", (ev) => {
    if (ev.button !== 0 || lead !== null) return;
    ev.preventDefault();
    lead = ev.pointerId;
    hand.press(entry.part, ev.clientX, ev.clientY);
    try { b.setPointerCapture(ev.pointerId); } catch { /* a pointer the browser no longer knows */ }
  });
  b.addEventListener("pointermove", (ev) => {
    if (ev.pointerId === lead) hand.move(ev.clientX, ev.clientY);
  });
  const lift = (ev, end) => {
    if (ev.pointerId !== lead) return;
    lead = null;
    end();
  };
  b.addEventListener("pointerup", (ev) => lift(ev, hand.release));
  b.addEventListener("pointercancel", (ev) => lift(ev, hand.cancel));
  b.addEventListener("lostpointercapture", (ev) => lift(ev, hand.cancel));
  return b;
}

// page: the page model (P, S.EN, emit, status, on). Returns the hand-over, for the page's
// "midi" answer and for tests.
export function bindMidiExport(page) {
  const hand = createHandOver({
    P: () => page.P,
    EN: () => page.S.EN,
    emit: page.emit,
    status: page.status,
  });
  page.on("midi", (payload) => hand.answer(payload));
  const button = document.getElementById("midiExport");
  if (!button) return hand;
  button.addEventListener("click", () => openPopup(button, () => {
    const box = document.createElement("div");
    box.className = "panel midiMenu";
    box.id = "midiMenu";
    for (const entry of PARTS) box.append(partButton(entry, hand));
    return { el: box, refreshers: [] };
  }));
  return hand;
}
