// What an export reads, gathered once from the control values (P) and the last engine view (EN):
// the pattern rows as the sequence shows them, the key and scale, the timing controls, the tempo,
// the voice channels and the slide controller.
import { clamp, finiteOr } from "../model/numbers.js";
import { SCALE_ROWS, CHORD_SHAPES } from "./notes.js";

// Steps per chord step of each "dubRate".
const RATE_DIVS = Object.freeze({ "1/16": 1, "1/8": 2, "1/4": 4 });

const whole = (v, d) => Math.floor(finiteOr(v, d) + 0.5);
const channel = (v, d) => clamp(whole(v, d), 1, 16);
const flag = (v) => finiteOr(v, 0) !== 0;
const entry = (list, i) => (Array.isArray(list) && Array.isArray(list[i]) ? list[i] : []);

// A row of the view's "pat" cut or filled to n steps; a missing step is silent.
function rows(list, n, read) {
  return Array.from({ length: n }, (_, i) => read(entry(list, i)));
}

const acidStep = (s) => ({ on: flag(s[0]), deg: whole(s[1], 0), oct: whole(s[2], 0), acc: flag(s[3]), sl: flag(s[4]) });
const chordStep = (s) => ({ on: flag(s[0]), deg: whole(s[1], 0), oct: whole(s[2], 0) });
// A missing sub step is a silent one-step note.
const subStep = (s) => ({ on: flag(s[0]), deg: whole(s[1], 0), len: s.length > 2 ? whole(s[2], 1) : 1, oct: whole(s[3], 0) });

// The chord row's length: "dubSteps" when set, else the acid's.
export function chordLength(P, steps) {
  const n = whole(P.dubSteps, 0);
  return n > 0 ? Math.min(n, 32) : steps;
}

export function exportSource(P, EN) {
  const e = EN !== null && typeof EN === "object" ? EN : {};
  const pat = e.pat !== null && typeof e.pat === "object" ? e.pat : {};
  const setup = e.midiSetup !== null && typeof e.midiSetup === "object" ? e.midiSetup : {};
  const scale = Object.prototype.hasOwnProperty.call(SCALE_ROWS, P.scale) ? P.scale : "Minor";
  const steps = clamp(whole(P.steps, 16), 1, 32);
  const chordSteps = chordLength(P, steps);
  const bpm = finiteOr(e.bpm, 0) > 0 ? e.bpm : finiteOr(P.bpm, 126);
  return {
    root: clamp(whole(P.root, 0), 0, 11),
    scale,
    row: SCALE_ROWS[scale],
    shape: CHORD_SHAPES[P.chord] || CHORD_SHAPES["7th"],
    acidOct: whole(P.acidOct, 0),
    dubOct: whole(P.dubOct, 0),
    gate: finiteOr(P.gate, 0.55),
    swing: finiteOr(P.swing, 0),
    dubDecay: finiteOr(P.dubDecay, 0.35),
    dv: RATE_DIVS[P.dubRate] || 1,
    bpm,
    slideCc: Number.isInteger(setup.slideCc) && setup.slideCc >= 0 && setup.slideCc <= 127 ? setup.slideCc : -1,
    channels: { acid: channel(P.acidCh, 1), dub: channel(P.dubCh, 2), bass: channel(P.bassCh, 3) },
    steps,
    chordSteps,
    acid: rows(pat.acid, steps, acidStep),
    dub: rows(pat.dub, chordSteps, chordStep),
    bass: rows(pat.bass, chordSteps, subStep),
  };
}
