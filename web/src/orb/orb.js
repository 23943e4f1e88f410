// The orb: the distance from home as a body orbiting a planet, the notes around it, gravity's
// pull, and the mutate button it is: a click mutates, not while learning.
import { hostPattern, pitchOf } from "../sequence/pattern.js";
import { colors, fitCanvas } from "../sequence/colors.js";
import { dot } from "../sequence/shapes.js";
import {
  orbGeometry, farPoint, gravityRadius, springStep, orbitPoint, planetPoints, BEATS_PER_TURN,
} from "./orbGeometry.js";

const TRAIL_TURNS = 2.2;
const TRAIL_BANDS = 24;
const RIPPLE_MS = 900;
const ARC_MS = 600;
const STAB_MS = 1300;
const HALO_MS = 400;
const HOVER_LINK_MS = 1500;
const TILT = 0.42;
// Delay times in beats, by the "dly" control.
const DELAY_BEATS = { "1/8": 0.5, "3/16": 0.75, "1/4": 1, "3/8": 1.5, "1/2": 2, "3/4": 3, "1 bar": 4 };

const mod = (a, n) => ((a % n) + n) % n;

export function createOrbState() {
  return {
    spring: { x: 0, v: 0 }, started: false, time: 0, rings: 0, spin: 0,
    rippleAt: -1e9, lastDist: 0, arcs: [], stabs: [], haloAt: -1e9,
    step: null, dubStep: null, hover: false, seed: null, points: null,
    drift: null, gravity: null, driftAt: -1e9, gravityAt: -1e9, hoverKnob: null,
  };
}

// page: the page model; deps: { ratio(), coarse, learning() }.
export function createOrb(page, deps) {
  const canvas = document.getElementById("orb");
  let st = createOrbState();
  const now = () => performance.now();

  const ripple = () => {
    st.rippleAt = now();
  };

  if (canvas) {
    canvas.addEventListener("pointerenter", () => (st.hover = true));
    canvas.addEventListener("pointerleave", () => (st.hover = false));
    // A long press opens the history (its panel binds that press and swallows the click after).
    canvas.addEventListener("click", (ev) => {
      if (ev.button !== 0 || deps.learning()) return;
      ripple();
      page.action("mutate");
    });
  }
  for (const key of ["drift", "gravity"]) {
    const knob = document.querySelector(`.knob[data-target="k:${key}"]`);
    if (!knob) continue;
    knob.addEventListener("pointerenter", () => (st.hoverKnob = key));
    knob.addEventListener("pointerleave", () => (st.hoverKnob = null));
  }

  function run(clock) {
    if (!canvas) return;
    const fitted = fitCanvas(canvas, deps.ratio());
    if (!fitted) return;
    const { ctx, w } = fitted;
    const EN = page.S.EN;
    const P = page.P;
    const col = colors();
    const g = orbGeometry(w);
    const t = clock.t;
    const dt = clock.dt;
    const dist = Math.max(0, Number(EN.dist) || 0);

    if (!st.started || clock.reduced) {
      st.spring = { x: dist, v: 0 };
      st.started = true;
    } else springStep(st.spring, dist, dt);
    if (dist > st.lastDist) st.rippleAt = t;
    st.lastDist = dist;
    st.time += dt;
    const gravity = Number(P.gravity) || 0;
    st.rings += (0.15 + 0.5 * gravity) * dt;
    st.spin += 0.05 * dt;
    if (st.drift !== null && st.drift !== P.drift) st.driftAt = t;
    if (st.gravity !== null && st.gravity !== P.gravity) st.gravityAt = t;
    st.drift = P.drift;
    st.gravity = P.gravity;

    const pat = hostPattern(EN, P);
    notesPlayed(pat, t, P, EN);

    const c = g.c;
    const rFar = farPoint(g, st.spring.x);
    const axis = 2 * Math.PI * 0.01 * st.time + 0.9;
    const m = (2 * Math.PI * clock.beat) / BEATS_PER_TURN;
    const body = orbitPoint(g.home, rFar, axis, m);
    const bx = c + body.x, by = c + body.y;

    // Home, the gravity rings and the circle where gravity holds.
    ctx.lineWidth = 1;
    ctx.strokeStyle = col.track;
    dot(ctx, c, c, g.home);
    ctx.stroke();
    const gravityLit = st.hoverKnob === "gravity" || t - st.gravityAt < HOVER_LINK_MS;
    if (gravity > 0.02) {
      ctx.strokeStyle = col.drift;
      for (let k = 0; k < 5; k++) {
        const f = mod(st.rings + k / 5, 1);
        const r = g.planet + (g.far - g.planet) * (1 - f);
        ctx.globalAlpha = 0.12 * f * Math.min(1, gravity * 3);
        dot(ctx, c, c, r);
        ctx.stroke();
      }
    }
    const hold = gravityRadius(g, gravity);
    if (hold !== null) {
      ctx.globalAlpha = gravityLit ? 0.9 : 0.4;
      ctx.strokeStyle = col.drift;
      ctx.setLineDash([2, 3]);
      dot(ctx, c, c, Math.min(hold, g.far));
      ctx.stroke();
      ctx.setLineDash([]);
    }
    ctx.globalAlpha = 1;

    planet(ctx, g, col, EN, clock, body, t);
    notes(ctx, g, col, pat, page.S, t, clock);
    trail(ctx, g, col, rFar, axis, m, st.hoverKnob === "drift" || t - st.driftAt < HOVER_LINK_MS);

    // The body, its tie to home, its ripple and its distance.
    const off = Math.hypot(body.x, body.y) - g.home;
    if (off > 3) {
      ctx.strokeStyle = col.drift;
      ctx.globalAlpha = 0.5;
      ctx.setLineDash([1.5, 3]);
      const k = g.home / Math.hypot(body.x, body.y);
      ctx.beginPath();
      ctx.moveTo(c + body.x * k, c + body.y * k);
      ctx.lineTo(bx, by);
      ctx.stroke();
      ctx.setLineDash([]);
    }
    const sinceRipple = t - st.rippleAt;
    if (!clock.reduced && sinceRipple >= 0 && sinceRipple < RIPPLE_MS) {
      const f = sinceRipple / RIPPLE_MS;
      ctx.globalAlpha = 0.6 * (1 - f);
      ctx.strokeStyle = col.drift;
      dot(ctx, bx, by, 4 + 22 * f);
      ctx.stroke();
    }
    ctx.globalAlpha = 1;
    ctx.fillStyle = col.drift;
    dot(ctx, bx, by, 3.2 * g.u);
    ctx.fill();
    texts(ctx, g, col, bx, by, dist, page.S, P, deps.coarse);
  }

  // The notes played since the last frame: arcs, their echoes, the stab rings and the sub halo.
  function notesPlayed(pat, t, P, EN) {
    const S = page.S;
    if (S.playing && S.step !== st.step && S.step >= 0) {
      const i = mod(S.step, pat.n);
      if (pat.acid[i].on) {
        const beatMs = 60000 / Math.max(1, Number(EN.bpm) || 120);
        const echo = (DELAY_BEATS[P.dly] || 0.75) * beatMs;
        st.arcs.push({ i, n: pat.n, at: t, strength: 1 });
        for (let k = 1; k <= 4; k++) {
          const strength = (Number(P.acidSend) || 0) * 1.5 * Math.pow(Number(P.fb) || 0, k - 1);
          if (strength > 0.02) st.arcs.push({ i, n: pat.n, at: t + k * echo, strength: Math.min(1, strength) });
        }
      }
    }
    if (S.playing && S.dubStep !== st.dubStep && S.dubStep >= 0) {
      const i = mod(S.dubStep, pat.dn);
      if (pat.dub[i].on) st.stabs.push({ at: t, open: Number(P.dubCutoff) || 0.5 });
      if (pat.bass[i].on) st.haloAt = t;
    }
    st.step = S.step;
    st.dubStep = S.dubStep;
    st.arcs = st.arcs.filter((a) => t - a.at < ARC_MS);
    st.stabs = st.stabs.filter((s) => t - s.at < STAB_MS);
  }

  function planet(ctx, g, col, EN, clock, body, t) {
    const seed = Number(EN.seed) || 0;
    if (st.seed !== seed || !st.points) {
      st.seed = seed;
      st.points = planetPoints(seed);
    }
    const c = g.c;
    const beatPulse = clock.reduced ? 0 : Math.pow(1 - mod(clock.beat, 1), 3);
    const bright = 0.55 + 0.25 * Math.min(1, clock.lo) + 0.15 * beatPulse;
    const toward = Math.atan2(body.y, body.x);
    const ct = Math.cos(TILT), stl = Math.sin(TILT);
    const cs = Math.cos(st.spin), ss = Math.sin(st.spin);
    for (const p of st.points) {
      const x1 = p.x * cs + p.z * ss;
      const z1 = -p.x * ss + p.z * cs;
      const y = p.y * ct - z1 * stl;
      const z = p.y * stl + z1 * ct;
      if (z < 0) continue;
      const light = Math.max(0, 0.6 * (-x1 - y) / Math.SQRT2 + 0.5 * z);
      const facing = Math.max(0, Math.cos(Math.atan2(y, x1) - toward)) * Math.hypot(x1, y);
      ctx.globalAlpha = Math.min(1, (0.25 + 0.75 * light) * bright * (0.5 + 0.5 * p.relief));
      ctx.fillStyle = facing > 0.75 ? col.ember : col.text;
      ctx.fillRect(c + x1 * g.planet - 0.6, c + y * g.planet - 0.6, 1.2, 1.2);
    }
    const halo = t - st.haloAt;
    if (!clock.reduced && halo >= 0 && halo < HALO_MS) {
      ctx.globalAlpha = 0.5 * (1 - halo / HALO_MS);
      ctx.strokeStyle = col.sub;
      ctx.lineWidth = 3;
      dot(ctx, c, c, g.planet + 3);
      ctx.stroke();
      ctx.lineWidth = 1;
    }
    ctx.globalAlpha = 1;
  }

  function notes(ctx, g, col, pat, S, t, clock) {
    const c = g.c;
    const angle = (i, n) => (2 * Math.PI * i) / n - Math.PI / 2;
    const pitches = pat.acid.filter((s) => s.on).map((s) => pitchOf(s, pat.S));
    const lo = Math.min(0, ...pitches), hi = Math.max(1, ...pitches);
    pat.acid.forEach((s, i) => {
      if (!s.on) return;
      const a = angle(i, pat.n);
      const r = 1 + 1.6 * ((pitchOf(s, pat.S) - lo) / (hi - lo || 1));
      const x = c + g.ring * Math.cos(a), y = c + g.ring * Math.sin(a);
      const playing = S.playing && mod(S.step, pat.n) === i;
      ctx.fillStyle = playing ? col.ember : col.text;
      ctx.strokeStyle = playing ? col.ember : col.text;
      dot(ctx, x, y, r * g.u);
      if (s.acc) ctx.fill();
      else ctx.stroke();
    });
    ctx.fillStyle = col.sage;
    pat.dub.forEach((s, i) => {
      if (!s.on) return;
      const a = angle(i, pat.dn);
      dot(ctx, c + (g.ring - 7 * g.u) * Math.cos(a), c + (g.ring - 7 * g.u) * Math.sin(a), 1.3 * g.u);
      ctx.fill();
    });
    if (clock.reduced) return;
    ctx.strokeStyle = col.ember;
    ctx.lineWidth = 2;
    for (const arc of st.arcs) {
      const age = t - arc.at;
      if (age < 0) continue;
      const a = angle(arc.i, arc.n);
      ctx.globalAlpha = arc.strength * (1 - age / ARC_MS);
      ctx.beginPath();
      ctx.arc(c, c, g.ring + 3 * g.u, a - 0.12, a + 0.12);
      ctx.stroke();
    }
    ctx.strokeStyle = col.sage;
    ctx.lineWidth = 1;
    for (const stab of st.stabs) {
      const f = (t - stab.at) / STAB_MS;
      ctx.globalAlpha = (0.25 + 0.5 * stab.open) * (1 - f);
      dot(ctx, c, c, g.planet + (g.home - g.planet) * 1.6 * f);
      ctx.stroke();
    }
    ctx.globalAlpha = 1;
  }

  function trail(ctx, g, col, rFar, axis, m, lit) {
    const c = g.c;
    const back = TRAIL_TURNS * 2 * Math.PI;
    ctx.strokeStyle = col.drift;
    for (let k = 0; k < TRAIL_BANDS; k++) {
      const age = k / TRAIL_BANDS;
      ctx.globalAlpha = (lit ? 0.7 : 0.4) * (1 - age);
      ctx.lineWidth = 1.8 * (1 - age) + 0.3;
      ctx.beginPath();
      for (let j = 0; j <= 4; j++) {
        const mm = m - back * ((k + j / 4) / TRAIL_BANDS);
        const p = orbitPoint(g.home, rFar, axis, mm);
        if (j === 0) ctx.moveTo(c + p.x, c + p.y);
        else ctx.lineTo(c + p.x, c + p.y);
      }
      ctx.stroke();
    }
    ctx.globalAlpha = 1;
    ctx.lineWidth = 1;
  }

  function texts(ctx, g, col, bx, by, dist, S, P, coarse) {
    const c = g.c;
    ctx.textAlign = "center";
    ctx.textBaseline = "middle";
    ctx.font = `600 10px ${col.mono}`;
    ctx.fillStyle = col.text;
    const tx = bx + (bx < c ? -14 : 14);
    ctx.fillText(String(dist), tx, by - 4);
    ctx.font = `500 7px ${col.mono}`;
    ctx.fillStyle = col.muted;
    ctx.fillText("home", tx, by + 5);
    ctx.font = `600 9px ${col.sans}`;
    let centre = null;
    if (S.pending) {
      centre = ["\u2192 " + S.pending.toLowerCase(), col.ember];
    } else if (st.hover) centre = ["\u21bb mutate", col.text];
    else if (P.lock === true) centre = ["locked", col.muted];
    else if (coarse) centre = ["tap \u00b7 mutate", col.muted];
    if (centre) {
      ctx.fillStyle = col.bg;
      ctx.globalAlpha = 0.7;
      ctx.fillRect(c - 34, c - 7, 68, 14);
      ctx.globalAlpha = 1;
      ctx.fillStyle = centre[1];
      ctx.fillText(centre[0], c, c);
    }
    ctx.textAlign = "left";
    ctx.textBaseline = "alphabetic";
  }

  return {
    task: { name: "orb", run, reset: () => (st = createOrbState()) },
    ripple,
    state: () => st,
  };
}
