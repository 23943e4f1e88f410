// The LFO shapes as the graph draws them, one cycle over the phase φ, and the drawing surface's
// rules: which point a position sets, the value it sets it to, and the points between.
export const POINTS = 16;

const frac = (x) => x - Math.floor(x);
const two = (x) => Math.round(x * 100) / 100 || 0;

// shape: "sine", "tri", "ramp", "sh" or "draw"; n: the LFO, 0 or 1 (its sample and hold runs its
// own values); drawn: {pts, steps} for "draw". Gives -1..1.
export function lfoValue(shape, phi, n, drawn) {
  switch (shape) {
    case "tri":
      return 1 - 4 * Math.abs(frac(phi + 0.25) - 0.5);
    case "ramp":
      return 2 * frac(phi) - 1;
    case "sh":
      return frac(Math.sin(Math.floor(4 * phi) * 12.9898 + n * 78.233) * 43758.5453) * 2 - 1;
    case "draw": {
      const pts = drawn && drawn.pts;
      if (!pts || pts.length !== POINTS) return 0;
      const u = POINTS * frac(phi);
      const i = Math.min(POINTS - 1, Math.floor(u));
      const a = pts[i];
      if (drawn.steps) return a;
      const b = pts[(i + 1) % POINTS];
      return a + (b - a) * (1 - Math.cos(Math.PI * (u - i))) * 0.5;
    }
    default:
      return Math.sin(2 * Math.PI * phi);
  }
}

// A shape's 16 points, as drawing starts from it: sampled at k / 16, two decimals.
export const pointsOf = (shape, n, drawn) => Array.from({ length: POINTS }, (_, k) => two(lfoValue(shape, k / POINTS, n, drawn)));

// The point under x of a graph w wide, and the value y of a graph h high gives it.
export const pointIndex = (x, w) => Math.max(0, Math.min(POINTS - 1, Math.floor((POINTS * x) / w)));
export const pointValue = (y, h) => two(Math.max(-1, Math.min(1, 1 - (2 * y) / h)));

// Sets point i to value and, coming from point from (null for the first position) with value
// fromValue, every point between on the straight line. Gives whether anything changed.
export function setPoints(pts, from, fromValue, i, value) {
  let changed = false;
  const put = (k, v) => {
    const x = two(v);
    if (pts[k] !== x) {
      pts[k] = x;
      changed = true;
    }
  };
  if (from !== null && from !== i) {
    const step = i > from ? 1 : -1;
    for (let k = from + step; k !== i; k += step) put(k, fromValue + ((value - fromValue) * (k - from)) / (i - from));
  }
  put(i, value);
  return changed;
}
