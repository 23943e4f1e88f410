// The three parts as timelines of one loop: the acid line with its accents, slides and gate, the
// chord stabs with their decay, and the sub with its step lengths. 96 ticks a quarter note, so a
// sixteenth step is 24 ticks.
import { createTimeline } from "./timeline.js";
import { acidNote, chordNotes, subNote } from "./notes.js";

export const TICKS_PER_QUARTER = 96;
export const STEP_TICKS = 24;

const ACCENT_VELOCITY = 120;
const ACID_VELOCITY = 80;
const CHORD_VELOCITY = 96;
const SUB_VELOCITY = 100;
// A sub note leaves a little air before the next step, as the live sub does.
const SUB_HOLD = 0.92;

// How late an odd sixteenth starts. Only a part on sixteenths swings.
export function swingTicks(src, dv) {
  return dv === 1 ? Math.round(src.swing * STEP_TICKS * 0.5) : 0;
}

const stepStart = (i, stepTicks, swing) => i * stepTicks + (i % 2 === 1 ? swing : 0);

// Slides are legato: the next note starts one tick before the sliding one ends, and the slide
// controller (when the setup names one) is on from the sliding step's note until the next note
// that follows a released one.
export function acidTimeline(src) {
  const ch = src.channels.acid;
  const tl = createTimeline(src.steps * STEP_TICKS);
  const gate = Math.max(1, Math.round(src.gate * STEP_TICKS));
  const swing = swingTicks(src, 1);
  let held = null;
  let slideOn = false;
  src.acid.forEach((step, i) => {
    const t = stepStart(i, STEP_TICKS, swing);
    if (!step.on) {
      if (held !== null) tl.noteOff(ch, held, t);
      held = null;
      return;
    }
    const k = acidNote(src, step);
    if (k !== held) {
      if (held === null && slideOn) {
        tl.controller(ch, src.slideCc, 0, t);
        slideOn = false;
      }
      tl.noteOn(ch, k, step.acc ? ACCENT_VELOCITY : ACID_VELOCITY, t);
      if (held !== null) tl.noteOff(ch, held, t + 1);
    }
    if (step.sl && src.slideCc >= 0 && !slideOn) {
      tl.controller(ch, src.slideCc, 127, t);
      slideOn = true;
    }
    if (step.sl) {
      held = k;
    } else {
      tl.noteOff(ch, k, t + gate);
      held = null;
    }
  });
  if (held !== null) tl.noteOff(ch, held, tl.endT);
  if (slideOn) tl.controller(ch, src.slideCc, 0, tl.endT);
  return tl;
}

// A stab lasts its decay, at least 0.9 of a chord step and at most four of them.
export function chordTicks(src) {
  const decay = 0.08 + 1.4 * src.dubDecay;
  const stepSeconds = 60 / src.bpm / 4;
  return Math.round(STEP_TICKS * Math.max(0.9 * src.dv, Math.min(decay / stepSeconds, 4 * src.dv)));
}

export function chordTimeline(src) {
  const ch = src.channels.dub;
  const stepTicks = STEP_TICKS * src.dv;
  const tl = createTimeline(src.chordSteps * stepTicks);
  const swing = swingTicks(src, src.dv);
  const length = chordTicks(src);
  src.dub.forEach((step, i) => {
    if (!step.on) return;
    const t = stepStart(i, stepTicks, swing);
    const notes = chordNotes(src, step);
    for (const n of notes) tl.noteOn(ch, n, CHORD_VELOCITY, t);
    for (const n of notes) tl.noteOff(ch, n, t + length);
  });
  return tl;
}

export function subTimeline(src) {
  const ch = src.channels.bass;
  const stepTicks = STEP_TICKS * src.dv;
  const tl = createTimeline(src.chordSteps * stepTicks);
  const swing = swingTicks(src, src.dv);
  src.bass.forEach((step, i) => {
    if (!step.on) return;
    const t = stepStart(i, stepTicks, swing);
    const n = subNote(src, step);
    tl.noteOn(ch, n, SUB_VELOCITY, t);
    tl.noteOff(ch, n, t + Math.max(1, Math.round(step.len * stepTicks * SUB_HOLD)));
  });
  return tl;
}
