// Note numbers of the exported parts, from the scale row of the current scale: the same notes the
// instrument plays live, so a file dragged into a DAW sounds like the loop it came from.

export const SCALE_ROWS = Object.freeze({
  Minor: [0, 2, 3, 5, 7, 8, 10],
  Dorian: [0, 2, 3, 5, 7, 9, 10],
  Phrygian: [0, 1, 3, 5, 7, 8, 10],
  "Dorian #4": [0, 2, 3, 6, 7, 9, 10],
  "Harmonic minor": [0, 2, 3, 5, 7, 8, 11],
  "Phrygian dom.": [0, 1, 4, 5, 7, 8, 10],
  "Minor pent.": [0, 3, 5, 7, 10],
});

// The intervals of each chord shape over its root, lowest first.
export const CHORD_SHAPES = Object.freeze({
  "7th": [0, 7, 10, 15],
  "9th": [0, 7, 10, 14, 15],
  sus: [0, 7, 10, 17],
  triad: [0, 7, 15],
});

export const ROOT_NAMES = ["C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"];

const mod = (a, n) => ((a % n) + n) % n;

// A scale degree in semitones over the root; degrees below 0 or past the row reach the octaves
// below and above.
export function degToSemi(row, deg) {
  return row[mod(deg, row.length)] + 12 * Math.floor(deg / row.length);
}

// A degree as a chord or sub root: its pitch class, taken down an octave above the fifth, so the
// roots stay within −5..+6 semitones of the key.
export function rootShift(row, deg) {
  const pc = mod(degToSemi(row, deg), 12);
  return pc > 6 ? pc - 12 : pc;
}

export function acidNote(src, step) {
  return 36 + src.root + 12 * src.acidOct + degToSemi(src.row, step.deg) + 12 * step.oct;
}

export function chordNotes(src, step) {
  const base = 48 + src.root + 12 * (src.dubOct + step.oct) + rootShift(src.row, step.deg);
  return src.shape.map((c) => base + c);
}

export function subNote(src, step) {
  return 24 + src.root + rootShift(src.row, step.deg) + 12 * step.oct;
}
