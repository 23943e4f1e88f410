// Where the sequence card puts things: its margins and rows, the columns of each line, the pitch
// range of the acid, how wide a note is drawn, which steps differ from home, and which step a
// press lands on.
import { chordDivisor, pitchOf } from "./pattern.js";

export const LEFT = 44;
export const RIGHT = 12;
export const TOP = 20;

export const CONDITION_LABELS = ["", "1:2", "2:2", "1:4", "fill"];

// The rows from the bottom of a canvas h high.
export function rowsOf(h) {
  const sub = h - 13;
  const chord = sub - 14;
  const acidBottom = chord - 17;
  return { sub, chord, acidBottom, separator: acidBottom + 9 };
}

// The chords run on their own grid when their loop or their rate differs from the acid's.
export const isPoly = (pat, P) => pat.dn !== pat.n || chordDivisor(P) !== 1;

// The acid's pitch range {lo, hi} in scale degrees: every sounding note (the Acid 2 line's too
// when shown, and home's), at least an octave of the scale and one more degree, then one degree
// of room each side. An empty pattern shows one octave.
export function pitchRange(pat, home, acid2Shown) {
  const size = pat.S.length;
  const pitches = [];
  const add = (list) => list.forEach((s) => s.on && pitches.push(pitchOf(s, pat.S)));
  add(pat.acid);
  if (acid2Shown) add(pat.acid2);
  if (home) add(home.acid);
  if (pitches.length === 0) return { lo: 0, hi: size };
  let lo = Math.min(...pitches);
  let hi = Math.max(...pitches);
  const short = size - (hi - lo);
  if (short > 0) {
    lo -= Math.floor(short / 2);
    hi += Math.ceil(short / 2);
  }
  return { lo: lo - 1, hi: hi + 1 };
}

// The drawn width of acid step i in a column cw wide: the gate's share, at least the note's
// height; a slide into the next note reaches 0.6 of the column (the ribbon joins them), a slide
// into a rest the whole column.
export function noteWidth(pat, i, cw, gate, height) {
  const s = pat.acid[i];
  if (!s.sl) return Math.max(height, gate * (cw - 3));
  const next = pat.acid[(i + 1) % pat.n];
  return next.on ? 0.6 * (cw - 3) : cw;
}

export const noteHeight = (step) => (step.acc ? 7 : 5);

export function acidDiffers(step, home) {
  if (!home) return false;
  if (step.on !== home.on) return true;
  return step.on && (step.deg !== home.deg || step.oct !== home.oct || step.acc !== home.acc || step.sl !== home.sl);
}

export function chordDiffers(step, home) {
  if (!home) return false;
  return step.on !== home.on || (step.on && step.deg !== home.deg);
}

// The step condition a press at (x, y) on a canvas w by h cycles: {i, dub}, dub when it lies in
// the chord row (below the line 9 px over the row's centre), i the step under it in that row's
// own columns. Null on the margins.
export function conditionTarget(x, y, w, h, pat) {
  if (x < LEFT || x > w - RIGHT) return null;
  const dub = y > rowsOf(h).chord - 9;
  const count = dub ? pat.dn : pat.n;
  const i = Math.min(count - 1, Math.floor(((x - LEFT) / (w - LEFT - RIGHT)) * count));
  return { i, dub };
}
