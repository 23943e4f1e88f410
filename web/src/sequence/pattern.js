// The pattern as the page draws it: the engine view's step lists read at the current loop
// lengths, the scale in use, and the note numbers each voice plays (the MIDI export's own, so
// the drawing and the file agree).
import { finiteOr } from "../model/numbers.js";
import { chordLength as chordRowLength } from "../midifile/source.js";
import { SCALE_ROWS, CHORD_SHAPES, ROOT_NAMES, acidNote as acidNoteOf, chordNotes as chordNotesOf, subNote as subNoteOf } from "../midifile/notes.js";

export const scaleRow = (name) => SCALE_ROWS[name] || SCALE_ROWS.Minor;

export const DEGREE_LABELS = ["i", "ii", "iii", "iv", "v", "vi", "vii"];

const mod = (a, n) => ((a % n) + n) % n;

// The chords and sub loop's length: its own when set, else the acid's.
export const chordLength = (P) => chordRowLength(P, loopLength(P));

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

// MIDI note numbers, with the root 0..11 and the octave controls of P, over the scale row S.
const noteSource = (P, S) => ({
  root: mod(int(P.root, 0), 12), acidOct: int(P.acidOct), dubOct: int(P.dubOct), row: S,
  shape: CHORD_SHAPES[P.chord] || CHORD_SHAPES["7th"],
});
export const acidNote = (step, P, S) => acidNoteOf(noteSource(P, S), step);
export const chordNotes = (step, P, S) => chordNotesOf(noteSource(P, S), step);
export const subNote = (step, P, S) => subNoteOf(noteSource(P, S), step);

// The rate divisor of the chords and sub: steps of the acid per chord step.
export const chordDivisor = (P) => ({ "1/8": 2, "1/4": 4 })[P.dubRate] || 1;

// A note number as the drawing labels it: name and octave, middle C being C4.
export const noteLabel = (midi) => ROOT_NAMES[mod(midi, 12)] + (Math.floor(midi / 12) - 1);
