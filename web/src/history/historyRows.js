// The history panel as data: the "Now" row and one row per undo entry of the engine view,
// newest first, and the bars of each row's thumbnail. The DOM side (history/historyPanel.js)
// only reads these.
export const SILENT = -99;
export const EMPTY_TEXT = "Nothing to go back to yet.";
export const STARRED_TEXT = "Saved to the first free slot.";
export const NO_FREE_SLOT_TEXT = "No free slot: clear a slot first.";

// The thumbnail's size in page pixels.
export const THUMB_W = 132;
export const THUMB_H = 34;

// Notes in a scale: the pentatonic has five, every other scale seven.
export const scaleSize = (scale) => (scale === "Minor pent." ? 5 : 7);

const list = (v) => (Array.isArray(v) ? v : []);
const num = (v) => (typeof v === "number" && Number.isFinite(v) ? v : SILENT);

// The current pattern in the history entries' terms: per acid step its pitch (degree + octave
// × scale size), per chord step its degree; a step that does not sound is SILENT.
export function nowLines(EN, scale) {
  const pat = EN && EN.pat && typeof EN.pat === "object" ? EN.pat : {};
  const size = scaleSize(scale);
  return {
    acid: list(pat.acid).map((s) => (Array.isArray(s) && s[0] === 1 ? num(s[1]) + num(s[2]) * size : SILENT)),
    dub: list(pat.dub).map((s) => (Array.isArray(s) && s[0] === 1 ? num(s[1]) : SILENT)),
  };
}

// The rows: now {sub, acid, dub} and entries [{n, label, sub, acid, dub}].
export function historyRows(EN, P) {
  const seed = EN && typeof EN.seed === "number" ? EN.seed : P.seed;
  const hist = EN ? list(EN.hist) : [];
  return {
    now: { label: "Now", sub: "seed " + String(seed), ...nowLines(EN, P.scale) },
    entries: hist.map((h, n) => {
      const e = h !== null && typeof h === "object" ? h : {};
      return {
        n,
        label: "Before " + String(typeof e.what === "string" ? e.what : "Regen").toLowerCase(),
        sub: n === 0 ? "1 step back" : n + 1 + " steps back",
        acid: list(e.acid).map(num),
        dub: list(e.dub).map(num),
      };
    }),
  };
}

// The thumbnail's bars in page pixels, each {x, y, w, h} with (x, y) its top left: a bar per
// sounding acid step, high for a high pitch, and a bar per sounding chord step along the bottom.
export function thumbBars(acid, dub) {
  const sounding = acid.filter((v) => v !== SILENT);
  const lo = Math.min(0, ...sounding);
  const hi = Math.max(lo + 4, ...sounding);
  const w = THUMB_W / Math.max(1, acid.length);
  const dw = THUMB_W / Math.max(1, dub.length);
  const acidBars = [];
  acid.forEach((v, i) => {
    if (v === SILENT) return;
    const y = 22 - (18 * (v - lo)) / (hi - lo);
    acidBars.push({ x: i * w + 0.5, y: y - 1.5, w: Math.max(2, w - 1), h: 3 });
  });
  const dubBars = [];
  dub.forEach((v, j) => {
    if (v === SILENT) return;
    dubBars.push({ x: j * dw + 0.5, y: 28, w: Math.max(3, 0.8 * dw), h: 4 });
  });
  return { acid: acidBars, dub: dubBars };
}
