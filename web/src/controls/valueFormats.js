// How a knob shows its value: the text under it and in its learn and help lines. Each format
// takes the control's value v and the whole control model p (a format may read another
// control, as the sub pattern reads the sub style). Every number shown is whole.
import { whole } from "../model/numbers.js";

// U+2212, the minus sign of the energy display; the transpositions keep the hyphen-minus.
const MINUS = "\u2212";

// The default: a 0..1 knob in hundredths.
export const hundred = (v) => String(whole(100 * v));

export const number = (v) => String(whole(v));

// "+1", "0", "-1".
export function signedNumber(n) {
  const w = whole(n);
  return w > 0 ? "+" + w : String(w);
}

export const signed = (v) => signedNumber(v);

// The LFO depths: −1..1 shown as −100..+100.
export const signedHundred = (v) => signedNumber(100 * v);

// The energy macro: 0 across the dead band the processor ignores, then a sign either way.
export function energy(v) {
  if (Math.abs(v) <= 0.005) return "0";
  return (v > 0 ? "+" : MINUS) + whole(100 * Math.abs(v));
}

// Steps a line is shifted by: only ever forward.
export const offset = (v) => (whole(v) === 0 ? "0" : "+" + whole(v));

export const spread = (v) => (whole(v) === 0 ? "Off" : "\u00b1" + whole(v));

// The chords' own loop length; 0 follows the acid line.
export const chordSteps = (v) => (whole(v) === 0 ? "=acid" : String(whole(v)));

// The sub pattern: with the Pedal style the knob picks how many notes a bar holds.
const PEDAL_NOTES = ["1", "2", "4", "5"];
export function subPattern(v, p) {
  if (v <= 0) return "off";
  if (p && p.bassStyle === "pedal") return PEDAL_NOTES[Math.min(3, Math.floor(4 * v))];
  return hundred(v);
}

// A unit after a whole number made by a curve of v ("52 Hz", "240 ms").
export const inUnit = (curve, unit) => (v) => whole(curve(v)) + " " + unit;

// Semitones either side of the root, "+0 st" in the middle.
export function semitones(v) {
  const w = whole((v - 0.5) * 24);
  return (w >= 0 ? "+" + w : String(w)) + " st";
}

// The text a knob shows for v: its entry's format, else hundredths.
export function showValue(entry, v, p) {
  return (entry.fmt || hundred)(v, p);
}

// The label of a choice's or a labelled switch's current option ("" when none matches; values
// compare by type, as the value encoding does).
export function optionLabel(entry, v) {
  const opt = (entry.opts || []).find((o) => o.v === v);
  return opt ? opt.l : "";
}
