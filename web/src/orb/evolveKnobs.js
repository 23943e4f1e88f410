// The Evolve card's two knobs show what they do: drift's dial leans into an ellipse as drift
// grows (a circle again while the pattern is locked), and gravity's dial is larger and floats
// the weaker gravity is (still while the hand is on it and with reduced motion).
export const FLOAT_PERIOD_MS = 3200;

// P: the control model; t: the clock in ms; still: gravity's dial rests. Gives the drift dial's
// radii factors and turn (degrees) and the gravity dial's scale and lift (px).
export function evolveShapes(P, t, still) {
  const d = P.lock === true ? 0 : Math.max(0, Math.min(1, Number(P.drift) || 0));
  const slack = 1 - Math.max(0, Math.min(1, Number(P.gravity) || 0));
  const lift = still ? 0 : 1.6 * Math.pow(slack, 1.5) * Math.sin((2 * Math.PI * t) / FLOAT_PERIOD_MS);
  return {
    drift: { sx: 1 + 0.1 * d, sy: 1 - 0.22 * d, turn: -14 * d },
    gravity: { scale: 1 + 0.16 * slack, lift },
  };
}

const round = (x) => Math.round(x * 1000) / 1000;

export function createEvolveKnobs(page, { reduced }) {
  const dial = (key) => document.querySelector(`#heroDrift .knob[data-key="${key}"] .dial`);
  const shown = { drift: "", gravity: "" };
  const put = (key, transform) => {
    const e = dial(key);
    if (!e || shown[key] === transform) return;
    shown[key] = transform;
    e.style.transform = transform;
  };
  return {
    task: {
      name: "evolve",
      run(clock) {
        const knob = document.querySelector('#heroDrift .knob[data-key="gravity"]');
        const still = reduced() || (knob !== null && knob.classList.contains("hot"));
        const s = evolveShapes(page.P, clock.t, still);
        put("drift", `rotate(${round(s.drift.turn)}deg) scale(${round(s.drift.sx)}, ${round(s.drift.sy)})`);
        put("gravity", `translateY(${round(-s.gravity.lift)}px) scale(${round(s.gravity.scale)})`);
      },
    },
  };
}
