// A control's help line: label, a dash, then its text without a repeated label, first letter
// raised, and the pointer's word for a double press.
import test from "node:test";
import assert from "node:assert/strict";
import { DEFS } from "../../web/src/controls/defs.js";
import { helpText } from "../../web/src/controls/help.js";

// [entry, coarse pointer, exact text].
const CASES = [
  [DEFS.root, false, "Root — Root note."],
  [DEFS.energy, false, "Energy — Up builds, down dissolves into ambient. The knobs stay where they are. Double-click for 0."],
  [DEFS.energy, true, "Energy — Up builds, down dissolves into ambient. The knobs stay where they are. Double-tap for 0."],
  [DEFS.lfo1Depth, true, "LFO 1 — LFO 1 depth, up or down from the knob (±50 % of its range at full). Double-tap for 0."],
  [DEFS.lfo2Depth, false, "LFO 2 — LFO 2 depth, up or down from the knob (±50 % of its range at full). Double-click for 0."],
  // The label followed by something else than a dash, colon or comma stays.
  [DEFS.lineIn, false, "Line in — Line in (app) — hear the audio input of your interface (inputs 1–2, e.g. a TD-3) through the app, mixed with the TALVEK sound. The first time, the system asks for microphone access."],
  [DEFS.acidSend, false, "Acid — Acid send: how much of the acid goes into the Space (the delay and the reverb). 0 = the acid stays dry."],
  [DEFS.chainOn, true, "Chain — Slot chain — every Every loops the next slot in the list comes in. ⌘/ctrl-click a slot to add it to the chain; ⌘/ctrl-click here to clear it."],
  // The label followed by a dash, a colon: dropped, the first letter raised.
  [DEFS.beatRumble, false, "Rumble — The kick through a dark reverb, saturated and cut by the next kick: the low roll between the kicks of hypnotic techno."],
  [DEFS.idiom, false, "303 idiom — Accents fall more on the off-16ths, slides more before big jumps and less on repeated notes, like a played 303 line. Off: accents and slides land anywhere."],
  [DEFS.portNotes, false, "Notes to port — The notes of each voice (on its channel, below) and CC out also go to the MIDI ports, timed with the clock. Use it to play a TD-3, a Volca or any synth from the app; turning it off releases every note there."],
  [DEFS.beatFillEvery, true, "Auto fill — The last bar of every 4, 8 or 16 bars plays the Beat Fill by itself (kick and hat roll; steps set to \"fill\" play there). Off = only the Perform Fill."],
  [DEFS.beatZapTone, false, "Ride — Dark and short (0) to bright and long, with more bell (1)."],
  [DEFS.xfade, false, "A ↔ B — Morph between slot A and slot B. Pick the slots on each side."],
  [DEFS.beatKickDens, false, "Dens — Density of the kick lane: adds hits from the lane's own DNA on top of the pattern (↻ for new DNA). Turning it up only adds hits."],
  [DEFS.ccReso, false, "Reso CC — CC number for Acid resonance with the LFO."],
  // Any case, a comma, a label with characters a pattern would read, no text at all.
  [{ label: "Acid", h: "acid, goes" }, false, "Acid — Goes"],
  [{ label: "Tape (retired)", h: "Tape (retired): gone" }, false, "Tape (retired) — Gone"],
  [{ label: "Tape (retired)", h: "Tape retired: stays" }, false, "Tape (retired) — Tape retired: stays"],
  [{ label: "Drift", h: "Double-click resets. Double-click again." }, true, "Drift — Double-tap resets. Double-tap again."],
  [{ label: "Blank", h: "" }, false, ""],
  [{ label: "Blank" }, true, ""],
];

test("help lines, exact", () => {
  for (const [entry, coarse, text] of CASES) assert.equal(helpText(entry, coarse), text, `${entry.label} coarse=${coarse}`);
});

test("only a double press changes with the pointer", () => {
  for (const entry of Object.values(DEFS)) {
    const fine = helpText(entry, false);
    const coarse = helpText(entry, true);
    assert.equal(coarse, fine.replaceAll("Double-click", "Double-tap"), entry.k);
    assert.ok(!coarse.includes("Double-click"), entry.k);
  }
});
