// Number rules the page uses in more than one place, each written once.

// A value read from outside as a number: a finite number, else the fallback d.
export function finiteOr(v, d) {
  return typeof v === "number" && Number.isFinite(v) ? v : d;
}

export function clamp(x, lo, hi) {
  return Math.min(hi, Math.max(lo, x));
}

// A control value as the page keeps and sends it: four decimals, so a value that went through
// the host's single-precision parameter (0.3499999940395355) comes back as written (0.35).
// Never -0: a negative value that rounds to nothing is 0.
export function round4(x) {
  return Math.round(x * 10000) / 10000 || 0;
}

// The whole number a display shows for x. Twelve significant digits first, so that 100 × 0.285
// (28.499999999999996 in binary) shows 29 as written; never "-0": -0.5 shows 0.
export function whole(x) {
  return Math.round(Number(x.toPrecision(12))) || 0;
}
