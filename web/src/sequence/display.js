// The sequence card's canvas: which face it shows (the acid view, the chords in detail or the
// drum editor, which draws itself), the step-condition gesture, the margin's focus toggle, the
// layer buttons' preview and the voice dots that flash on played notes.
import { hostPattern, homePattern, chordDivisor } from "./pattern.js";
import { LEFT, conditionTarget } from "./geometry.js";
import { createAcidAnimation, drawAcidView } from "./acidView.js";
import { drawChordView } from "./chordView.js";
import { colors, fitCanvas } from "./colors.js";
import { el } from "../layout/dom.js";

export const FOCUS_KEY = "talv.seqFocus";
export const FOCI = [["acid", "acid"], ["dub", "chords"], ["beat", "beat"]];
export const LONG_PRESS_MS = 500;
const PRESS_SLOP_PX = 6;
export const DOT_FLASH_MS = 350;
const LAYER_BUTTONS = ["regenRhythm", "regenNotes", "regenAcid2", "regenDubRhythm", "regenDubChords"];

export const SEQUENCE_HELP =
  "Sequence. Alt-click a step (top: acid, chords row: chords) to cycle its condition: always \u2192 1:2 (plays every other loop) \u2192 2:2 \u2192 1:4 \u2192 fill (only with Fill).";
export const SEQUENCE_HELP_COARSE =
  "Sequence. Long-press a step (top: acid, chords row: chords) to cycle its condition: always, 1:2, 2:2, 1:4, fill.";

export function focusOf(store) {
  const f = store.getItem(FOCUS_KEY);
  return f === "dub" || f === "beat" ? f : "acid";
}

// The corner segments that choose the face.
function focusSegments(page, onChange) {
  const place = document.getElementById("seqTools");
  if (!place) return () => {};
  const box = el("div", "seg seqFocus");
  const buttons = FOCI.map(([v, label]) => {
    const b = el("button", "segBtn", label);
    b.type = "button";
    b.dataset.focus = v;
    b.addEventListener("click", () => {
      page.store.setItem(FOCUS_KEY, v);
      onChange();
    });
    box.append(b);
    return b;
  });
  place.append(box);
  return () => buttons.forEach((b) => b.classList.toggle("on", b.dataset.focus === focusOf(page.store)));
}

// page: the page model; deps: { ratio() the canvas's pixel ratio, reduced(), coarse, acid2Shown() }.
export function createSequenceDisplay(page, deps) {
  const canvas = document.getElementById("display");
  let anim = createAcidAnimation();
  let preview = null;
  const dotUntil = { acid: -1, chords: -1, sub: -1 };
  const seen = { step: null, dubStep: null };
  const now = () => performance.now();

  const paintFocus = focusSegments(page, () => {
    paintFocus();
    page.scheduleRefresh();
  });
  page.addRefresher(paintFocus);

  const pattern = () => hostPattern(page.S.EN, page.P);
  const size = () => ({ w: canvas.clientWidth, h: canvas.clientHeight });
  const local = (ev) => {
    const r = canvas.getBoundingClientRect();
    const { w, h } = size();
    return { x: ((ev.clientX - r.left) / r.width) * w, y: ((ev.clientY - r.top) / r.height) * h };
  };

  function sendCondition(at) {
    const focus = focusOf(page.store);
    if (focus !== "acid" || !page.S.EN) return;
    const { w, h } = size();
    const target = conditionTarget(at.x, at.y, w, h, pattern());
    if (target) page.action("cond", target);
  }

  if (canvas) {
    canvas.dataset.help = deps.coarse ? SEQUENCE_HELP_COARSE : SEQUENCE_HELP;
    let press = null;
    const cancel = () => {
      if (press) window.clearTimeout(press.timer);
      press = null;
    };
    canvas.addEventListener("pointerdown", (ev) => {
      if (ev.button !== 0) return;
      const at = local(ev);
      const focus = focusOf(page.store);
      if (focus === "beat") return;
      if (ev.altKey) {
        sendCondition(at);
        return;
      }
      if (at.x < LEFT) {
        page.store.setItem(FOCUS_KEY, focus === "acid" ? "dub" : "acid");
        paintFocus();
        page.scheduleRefresh();
        return;
      }
      cancel();
      press = { x: ev.clientX, y: ev.clientY, timer: window.setTimeout(() => {
        press = null;
        sendCondition(at);
      }, LONG_PRESS_MS) };
    });
    canvas.addEventListener("pointermove", (ev) => {
      if (press && Math.hypot(ev.clientX - press.x, ev.clientY - press.y) > PRESS_SLOP_PX) cancel();
    });
    for (const name of ["pointerup", "pointercancel", "pointerleave"]) canvas.addEventListener(name, cancel);
  }

  for (const id of LAYER_BUTTONS) {
    const b = document.getElementById(id);
    if (!b) continue;
    b.addEventListener("pointerenter", (ev) => {
      if (ev.pointerType === "mouse") preview = id;
    });
    b.addEventListener("pointerleave", () => {
      if (preview === id) preview = null;
    });
  }

  // A played note lights its voice's title dot for a moment.
  function noteDots(pat, t) {
    const S = page.S;
    if (S.playing && S.step !== seen.step && S.step >= 0 && pat.acid[S.step % pat.n].on) dotUntil.acid = t + DOT_FLASH_MS;
    if (S.playing && S.dubStep !== seen.dubStep && S.dubStep >= 0) {
      const i = S.dubStep % pat.dn;
      if (pat.dub[i].on) dotUntil.chords = t + DOT_FLASH_MS;
      if (pat.bass[i].on) dotUntil.sub = t + DOT_FLASH_MS;
    }
    seen.step = S.step;
    seen.dubStep = S.dubStep;
    for (const [card, voice] of [["cAcid", "acid"], ["cDub", "chords"], ["cSub", "sub"]]) {
      const dot = document.querySelector(`#${card} .vtitle .vdot`);
      if (dot) dot.classList.toggle("flash", t < dotUntil[voice]);
    }
  }

  function run(clock) {
    const EN = page.S.EN;
    const pat = hostPattern(EN, page.P);
    const t = clock.t;
    noteDots(pat, t);
    if (!canvas) return;
    const focus = focusOf(page.store);
    const fitted = fitCanvas(canvas, deps.ratio());
    if (!fitted || focus === "beat") return;
    const v = {
      ...fitted, pat, home: homePattern(EN, page.P), P: page.P, S: page.S, EN, clock, anim, col: colors(),
      acid2Shown: deps.acid2Shown(), preview: focus === "acid" ? preview : null,
      stepMs: 60000 / Math.max(1, Number(EN.bpm) || 120) / 4, divisor: chordDivisor(page.P),
    };
    if (focus === "dub") drawChordView(v);
    else drawAcidView(v);
  }

  return {
    task: { name: "sequence", run, reset: () => (anim = createAcidAnimation()) },
    // Steps the engine says changed: for a moment every column drawn differently lights up.
    flash() {
      anim.flashUntil = now() + 400;
    },
    anim: () => anim,
  };
}
