// The orb's geometry and motion, without drawing: the rings and circles by the canvas's width,
// the far point of the orbit by the distance from home, the spring that smooths that distance,
// where gravity holds the pattern, and where the body is on its orbit.

// w: the canvas's width in page pixels.
export function orbGeometry(w) {
  const u = w / 164;
  const c = w / 2;
  const ring = c - 5 * u;
  const home = 0.2 * w;
  return { u, c, ring, far: ring - 15 * u, home, planet: 0.62 * home };
}

// The orbit's far point for a distance d (steps that sound different from home).
export const farPoint = (g, d) => g.home + (g.far - g.home) * (1 - Math.exp(-Math.max(0, d) / 9));

// Where gravity holds the pattern, as a radius; none at gravity 0.
export const gravityRadius = (g, gravity) => (gravity > 0 ? farPoint(g, 2.7 * Math.pow(gravity, -0.75)) : null);

export const SPRING_OMEGA = 3.2;
const SUB_STEPS = 4;

// A critically damped spring {x, v} towards target over dt seconds.
export function springStep(s, target, dt) {
  const h = dt / SUB_STEPS;
  for (let i = 0; i < SUB_STEPS; i++) {
    const a = -2 * SPRING_OMEGA * s.v - SPRING_OMEGA * SPRING_OMEGA * (s.x - target);
    s.v += a * h;
    s.x += s.v * h;
  }
  return s;
}

// One revolution takes 64 steps, four bars: 16 beats.
export const BEATS_PER_TURN = 16;

// The body's place on an ellipse whose near point lies on the home circle and far point at rFar,
// focus at the centre, axis turned by axis radians, at mean anomaly m (Kepler's equation, six
// Newton steps). Gives {x, y} from the centre.
export function orbitPoint(rNear, rFar, axis, m) {
  const a = (rNear + rFar) / 2;
  const e = rFar + rNear > 0 ? (rFar - rNear) / (rFar + rNear) : 0;
  let E = m;
  for (let i = 0; i < 6; i++) E -= (E - e * Math.sin(E) - m) / (1 - e * Math.cos(E));
  const px = a * (Math.cos(E) - e);
  const py = a * Math.sqrt(1 - e * e) * Math.sin(E);
  const ca = Math.cos(axis), sa = Math.sin(axis);
  return { x: px * ca - py * sa, y: px * sa + py * ca };
}

// 520 points evenly over a sphere, each with its relief from the seed.
export function planetPoints(seed, count = 520) {
  const s = Math.trunc(seed) >>> 0;
  const p1 = s % 7, p2 = (s >>> 3) % 5, p3 = (s >>> 5) % 11;
  const golden = Math.PI * (3 - Math.sqrt(5));
  return Array.from({ length: count }, (_, i) => {
    const y = 1 - (2 * (i + 0.5)) / count;
    const r = Math.sqrt(1 - y * y);
    const t = golden * i;
    const x = Math.cos(t) * r, z = Math.sin(t) * r;
    const relief = 0.5 + 0.5 * Math.sin(3 * x + p1) * Math.cos(2 * y + p2) * Math.sin(4 * z + p3);
    return { x, y, z, relief };
  });
}
