// The drawings' clock: frame time, the band levels and a beat position that runs with the tempo.
// With reduced motion it rests, so every drawing stands still.
import { finiteOr } from "../model/numbers.js";

// A longer gap (a hidden window, a stall) counts as one tenth of a second.
export const MAX_DT = 0.1;
const LEVEL_SCALE = { lo: 3.5, hi: 9 };
const LEVEL_CAP = 1.2;
// A stopped transport still turns the drawings slowly.
const STOPPED_RATE = 0.12;

// Moves value towards target with time constant tau seconds over dt.
export function glide(value, target, tau, dt) {
  if (tau <= 0) return target;
  return value + (target - value) * (1 - Math.exp(-dt / tau));
}

export function createClock() {
  const c = {
    t: 0, // ms, the last frame's time
    dt: 0, // s
    beat: 0,
    lo: 0,
    hi: 0,
    reduced: false,
    started: false,
    // now: the frame's time in ms; S: the page's state (levels, playing); bpm: the tempo.
    advance(now, S, bpm, reduced) {
      c.dt = c.started ? Math.min(MAX_DT, Math.max(0, (now - c.t) / 1000)) : 0;
      c.t = now;
      c.started = true;
      c.reduced = reduced === true;
      if (c.reduced) {
        c.dt = 0;
        return;
      }
      c.beat += (finiteOr(bpm, 120) / 60) * c.dt * (S.playing ? 1 : STOPPED_RATE);
      for (const band of ["lo", "hi"]) {
        const target = Math.min(LEVEL_CAP, finiteOr(S.levels && S.levels[band], 0) * LEVEL_SCALE[band]);
        const rate = target > c[band] ? 1 - Math.pow(0.0001, c.dt) : 1 - Math.pow(0.08, c.dt);
        c[band] += (target - c[band]) * rate;
      }
    },
    // A glide on this frame's time; with reduced motion the target at once.
    glide: (value, target, tau) => (c.reduced ? target : glide(value, target, tau, c.dt)),
  };
  return c;
}
