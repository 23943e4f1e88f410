// The pattern as the page draws and exports it: the engine view's step lists read at the current
// loop lengths, the scale in use, and the note numbers each voice plays.
import { finiteOr } from "../model/numbers.js";

export const SCALES = Object.freeze({
  Minor: [0, 2, 3, 5, 7, 8, 10],
  Dorian: [0, 2, 3, 5, 7, 9, 10],
  Phrygian: [0, 1, 3, 5, 7, 8, 10],
  "Dorian #4": [0, 2, 3, 6, 7, 9, 10],
  "Harmonic minor": [0, 2, 3, 5, 7, 8, 11],
  "Phrygian dom.": [0, 1, 4, 5, 7, 8, 10],
  "Minor pent.": [0, 3, 5, 7, 10],
});

export const scaleRow = (name) => SCALES[name] || SCALES.Minor;

// The chord's intervals above its root, by the "chord" control.
export const CHORD_SHAPES = Object.freeze({
  "7th": [0, 7, 10, 15],
  "9th": [0, 7, 10, 14, 15],
  sus: [0, 7, 10, 17],
  triad: [0, 7, 15],
});

export const NOTE_NAMES = ["C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"];
export const DEGREE_LABELS = ["i", "ii", "iii", "iv", "v", "vi", "vii"];

const mod = (a, n) => ((a % n) + n) % n;

// Semitones above the root of a scale degree; a degree below 0 counts down through the octaves
// below, so -1 is the scale's top note an octave down.
export function degToSemi(deg, S) {
  return S[mod(deg, S.length)] + 12 * Math.floor(deg / S.length);
}

// A chord root's move within one octave, kept nearest the tonic: -5..+6 semitones.
export function degreeShift(deg, S) {
  const s = mod(degToSemi(deg, S), 12);
  return s > 6 ? s - 12 : s;
}

// The chords and sub loop's length: its own when set, else the acid's.
export function chordLength(P) {
  const d = Math.floor(finiteOr(P.dubSteps, 0) + 0.5);
  return d > 0 ? Math.min(d, 32) : loopLength(P);
}

export function loopLength(P) {
  return Math.max(1, Math.min(32, Math.floor(finiteOr(P.steps, 16) + 0.5)));
}

const int = (v, d = 0) => Math.trunc(finiteOr(v, d));
const flag = (v) => finiteOr(v, 0) !== 0;
const entry = (list, i) => (Array.isArray(list) && Array.isArray(list[i]) ? list[i] : []);
const steps = (n, read) => Array.from({ length: n }, (_, i) => read(i));

function acidSteps(list, n) {
  return steps(n, (i) => {
    const e = entry(list, i);
    return { on: flag(e[0]), deg: int(e[1]), oct: int(e[2]), acc: flag(e[3]), sl: flag(e[4]) };
  });
}

// EN: the engine view; P: the control model. Gives the page's pattern: n and dn (the acid and
// the chord lengths), the step lists acid, acid2, dub, bass and perc (its levels as numbers, as
// the engine gives them), and the scale row S.
export function hostPattern(EN, P) {
  const pat = EN && EN.pat && typeof EN.pat === "object" ? EN.pat : {};
  const n = loopLength(P);
  const dn = chordLength(P);
  return {
    n,
    dn,
    S: scaleRow(P.scale),
    acid: acidSteps(pat.acid, n),
    acid2: acidSteps(pat.acid2, n),
    dub: steps(dn, (i) => {
      const e = entry(pat.dub, i);
      return { on: flag(e[0]), deg: int(e[1]), oct: int(e[2]) };
    }),
    bass: steps(dn, (i) => {
      const e = entry(pat.bass, i);
      return { on: flag(e[0]), deg: int(e[1]), len: int(e[2], 1), oct: int(e[3]) };
    }),
    perc: steps(n, (i) => {
      const e = entry(pat.perc, i);
      return { hat: int(e[0]), rim: int(e[1]), acc: int(e[2]) };
    }),
  };
}

// The home pattern's acid steps ({on, deg, oct, acc, sl}) and chord steps ({on, deg}), or null
// without one.
export function homePattern(EN, P) {
  const home = EN && EN.homePat && typeof EN.homePat === "object" ? EN.homePat : null;
  if (!home || !Array.isArray(home.acid)) return null;
  return {
    acid: acidSteps(home.acid, loopLength(P)),
    dub: steps(chordLength(P), (i) => {
      const e = entry(home.dub, i);
      return { on: flag(e[0]), deg: int(e[1]) };
    }),
  };
}

// A step's pitch number in scale degrees, as the drawing stacks them.
export const pitchOf = (step, S) => step.deg + step.oct * S.length;

// MIDI note numbers, with the root 0..11 and the octave controls of P.
const root = (P) => mod(int(P.root, 0), 12);
export const acidNote = (step, P, S) => 36 + root(P) + 12 * int(P.acidOct) + degToSemi(step.deg, S) + 12 * step.oct;
export const chordNotes = (step, P, S) =>
  (CHORD_SHAPES[P.chord] || CHORD_SHAPES["7th"]).map((c) => 48 + root(P) + 12 * (int(P.dubOct) + step.oct) + degreeShift(step.deg, S) + c);
export const subNote = (step, P, S) => 24 + root(P) + degreeShift(step.deg, S) + 12 * step.oct;

// The rate divisor of the chords and sub: steps of the acid per chord step.
export const chordDivisor = (P) => ({ "1/8": 2, "1/4": 4 })[P.dubRate] || 1;

// A note number as the drawing labels it: name and octave, middle C being C4.
export const noteLabel = (midi) => NOTE_NAMES[mod(midi, 12)] + (Math.floor(midi / 12) - 1);
