// The LFO panel in the Evolve card: the "lfo" button that opens it, a row per LFO (depth, graph,
// shape, rate and destination) lighting its destination's knobs, and the graph, which draws the
// shape in use and the phase, and is the drawing surface of the "draw" shape.
import { DEFAULT_SHAPE } from "../model/engineView.js";
import { colors, fitCanvas } from "../sequence/colors.js";
import { dot, line } from "../sequence/shapes.js";
import { lfoValue, pointsOf, pointIndex, pointValue, setPoints, POINTS } from "./shapes.js";
import { el } from "../layout/dom.js";

export const LFO_KEY = "talv.lfo";
export const RESET_PRESS_MS = 300;
const SAMPLES = 96;
const RATES = [0.25, 0.5, 1, 2, 4, 8];

// Whether the view has the LFOs: Studio, and MIDI with CC out on.
export const lfoAllowed = (view, P) => view === "full" || (view === "midi" && P.ccOut === true);

// The phase in use: the LFO's position in loops over its cycle, moved on by the clock since the
// view came (at most one step of the loop ahead).
export function lfoPhase(loops, rate, sinceMs, bpm, steps) {
  const loopMs = (steps * 60000) / Math.max(1, bpm) / 4;
  const ahead = Math.min(sinceMs / loopMs, 1 / Math.max(1, steps));
  return (loops + Math.max(0, ahead)) / rate;
}

// page: the page model; deps: { ratio(), view(), bindLinks(el, place), reduced() }.
export function createLfoPanel(page, deps) {
  const panel = document.getElementById("lfoPanel");
  const app = document.getElementById("app");
  const button = document.getElementById("lfoBtn");
  const graphs = [];
  let loopsAt = { loops: null, t: 0 };

  if (button) {
    button.classList.add("btn", "small", "lfoBtn");
    button.setAttribute("role", "button");
    button.append(el("span", "lfoLabel", "lfo"), el("span", "dot"));
    button.addEventListener("click", () => {
      page.store.setItem(LFO_KEY, page.store.getItem(LFO_KEY) === "1" ? "0" : "1");
      page.scheduleRefresh();
    });
  }

  const rows = panel ? [...panel.querySelectorAll(":scope > .row")] : [];
  rows.slice(0, 2).forEach((row, n) => {
    row.dataset.lfoRow = String(n + 1);
    const links = deps.bindLinks(row, "lfo:" + (n + 1));
    // A new destination while the mouse is on the row moves the light with it.
    const dest = row.querySelector(`[data-key="lfo${n + 1}Dest"]`);
    if (dest) dest.addEventListener("change", () => {
      if (!row.matches(":hover")) return;
      links.off();
      row.dispatchEvent(new PointerEvent("pointerenter", { pointerType: "mouse" }));
    });
    const place = row.querySelector(`#lfoGraph${n + 1}`);
    if (place) graphs.push(makeGraph(place, n));
  });

  function makeGraph(place, n) {
    place.classList.add("lfoGraph");
    const canvas = el("canvas", "lfoCanvas");
    const toggle = el("button", "pill lfoSteps");
    toggle.type = "button";
    place.append(canvas, toggle);
    const key = (what) => `lfo${n + 1}${what}`;
    const shape = () => page.S.shapes[n];
    const send = () => page.action("lfoDraw", { n, pts: [...shape().pts], steps: shape().steps });
    let lastPress = -1e9;
    let last = null;

    toggle.addEventListener("click", () => {
      page.S.shapes[n] = { pts: [...shape().pts], steps: !shape().steps };
      send();
      page.scheduleRefresh();
    });
    page.addRefresher(() => {
      toggle.hidden = page.P[key("Shape")] !== "draw";
      toggle.textContent = shape().steps ? "steps" : "smooth";
    });

    const at = (ev) => {
      const r = canvas.getBoundingClientRect();
      return { x: ((ev.clientX - r.left) / r.width) * canvas.clientWidth, y: ((ev.clientY - r.top) / r.height) * canvas.clientHeight };
    };
    const drawAt = (ev) => {
      const p = at(ev);
      const i = pointIndex(p.x, canvas.clientWidth);
      const v = pointValue(p.y, canvas.clientHeight);
      const pts = [...shape().pts];
      const changed = setPoints(pts, last ? last.i : null, last ? last.v : v, i, v);
      last = { i, v };
      if (changed) {
        page.S.shapes[n] = { pts, steps: shape().steps };
        send();
      }
    };
    canvas.addEventListener("pointerdown", (ev) => {
      if (ev.button !== 0) return;
      ev.preventDefault();
      const t = performance.now();
      const again = t - lastPress < RESET_PRESS_MS;
      lastPress = t;
      if (again) {
        page.S.shapes[n] = { pts: [...DEFAULT_SHAPE], steps: shape().steps };
        page.S.drawing = -1;
        last = null;
        send();
        page.status("LFO " + (n + 1) + ": drawing reset.");
        return;
      }
      if (page.P[key("Shape")] !== "draw") {
        page.S.shapes[n] = { pts: pointsOf(page.P[key("Shape")], n, shape()), steps: shape().steps };
        page.set(key("Shape"), "draw");
        page.scheduleRefresh();
      }
      page.S.drawing = n;
      last = null;
      if (canvas.setPointerCapture) canvas.setPointerCapture(ev.pointerId);
      drawAt(ev);
    });
    canvas.addEventListener("pointermove", (ev) => {
      if (page.S.drawing === n) drawAt(ev);
    });
    const end = () => {
      if (page.S.drawing !== n) return;
      page.S.drawing = -1;
      last = null;
      send();
    };
    canvas.addEventListener("pointerup", end);
    canvas.addEventListener("pointercancel", end);
    canvas.addEventListener("lostpointercapture", end);
    return { canvas, n };
  }

  const open = () => page.store.getItem(LFO_KEY) === "1" && lfoAllowed(deps.view(), page.P);
  page.addRefresher(() => {
    if (app) app.classList.toggle("lfo-open", open());
    if (button) {
      button.classList.toggle("on", open());
      button.classList.toggle("active", page.P.lfo1Depth !== 0 || page.P.lfo2Depth !== 0);
    }
  });

  function drawGraph(g, clock) {
    const fitted = fitCanvas(g.canvas, deps.ratio());
    if (!fitted) return;
    const { ctx, w, h } = fitted;
    const col = colors();
    const P = page.P;
    const n = g.n;
    const shapeName = P[`lfo${n + 1}Shape`];
    const drawn = page.S.shapes[n];
    const depth = Number(P[`lfo${n + 1}Depth`]) || 0;
    const mid = h / 2;
    const yOf = (v) => mid - v * (mid - 3);
    ctx.strokeStyle = col.track;
    ctx.lineWidth = 1;
    line(ctx, 0, Math.round(mid) + 0.5, w, Math.round(mid) + 0.5);
    ctx.stroke();

    ctx.beginPath();
    for (let k = 0; k <= SAMPLES; k++) {
      const x = (k / SAMPLES) * w;
      const y = yOf(lfoValue(shapeName, k / SAMPLES, n, drawn));
      if (k === 0) ctx.moveTo(x, y);
      else ctx.lineTo(x, y);
    }
    ctx.strokeStyle = col.mod;
    ctx.globalAlpha = depth !== 0 ? 1 : 0.45;
    ctx.lineWidth = 1.5;
    ctx.stroke();
    ctx.lineTo(w, mid);
    ctx.lineTo(0, mid);
    ctx.closePath();
    ctx.fillStyle = col.mod;
    ctx.globalAlpha = 0.1;
    ctx.fill();
    ctx.globalAlpha = 1;
    if (shapeName === "draw") {
      ctx.fillStyle = col.mod;
      for (let i = 0; i < POINTS; i++) {
        const x = ((i + (drawn.steps ? 0.5 : 0)) / POINTS) * w;
        dot(ctx, x, yOf(drawn.pts[i]), 2);
        ctx.fill();
      }
    }
    const EN = page.S.EN;
    const loops = Number(EN.lfoLoops);
    if (Number.isFinite(loops) && loops >= 0) {
      if (loops !== loopsAt.loops) loopsAt = { loops, t: clock.t };
      const r = Number(P[`lfo${n + 1}Rate`]);
      const rate = RATES.includes(r) ? r : 1;
      const since = page.S.playing && !clock.reduced ? clock.t - loopsAt.t : 0;
      const phase = lfoPhase(loops, rate, since, Number(EN.bpm) || 120, Math.max(1, Number(P.steps) || 16));
      const f = phase - Math.floor(phase);
      const x = f * w;
      const y = yOf(lfoValue(shapeName, phase, n, drawn));
      ctx.strokeStyle = col.mod;
      ctx.globalAlpha = 0.5;
      line(ctx, x, 2, x, h - 2);
      ctx.stroke();
      ctx.globalAlpha = 1;
      dot(ctx, x, y, 3);
      if (n === 0) {
        ctx.fillStyle = col.mod;
        ctx.fill();
      } else {
        ctx.lineWidth = 1.5;
        ctx.stroke();
      }
    }
  }

  return {
    task: {
      name: "lfo",
      run(clock) {
        if (!open()) return;
        for (const g of graphs) drawGraph(g, clock);
      },
    },
    open,
  };
}
