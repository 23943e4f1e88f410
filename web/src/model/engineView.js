// The engine view the native side pushes: what the page keeps of it and what it redraws. Only
// what changed since the previous view is redrawn; the hooks are the drawings and rows that
// show each part (each a no-op until its builder fills it).
import { clamp, finiteOr } from "./numbers.js";
import { defOf } from "../controls/defs.js";
import { optionIndex } from "./plainValue.js";

const POINTS = 16;
// One cycle of a sine, as the processor starts every drawn shape.
export const DEFAULT_SHAPE = Object.freeze(
  Array.from({ length: POINTS }, (_, i) => Math.round(Math.sin((2 * Math.PI * i) / POINTS) * 1000) / 1000),
);

// A drawn LFO shape as the page can draw it: 16 points in -1..1 (a non-number is 0); anything
// but a list of 16 is the default sine.
export function validShape(shape) {
  const pts = shape && Array.isArray(shape.pts) && shape.pts.length === POINTS ? shape.pts : null;
  return {
    pts: pts ? pts.map((x) => clamp(finiteOr(x, 0), -1, 1)) : [...DEFAULT_SHAPE],
    steps: shape !== null && typeof shape === "object" && shape.steps === true,
  };
}

// The voice channel controls, in the order of the MIDI setup's "chans".
export const CHANNEL_KEYS = ["acidCh", "dubCh", "bassCh", "acid2Ch"];

const text = (v) => JSON.stringify(v === undefined ? null : v);
const changed = (prev, e, keys) => prev === null || keys.some((k) => text(prev[k]) !== text(e[k]));

// What the page holds of the engine besides P: the transport, slots, chain, the root list and
// the two drawn shapes.
export function createEngineState() {
  return {
    EN: null,
    shapes: [validShape(null), validShape(null)],
    drawing: -1, // the shape the hand is drawing, which arriving views leave alone
    rootList: Array(8).fill(-1),
    rootPos: -1,
    playing: false,
    step: 0,
    dubStep: -1,
    pending: null,
    slotFlags: Array(8).fill(false),
    activeSlot: -1,
    pendingSlot: -1,
    chain: [],
    chainPos: -1,
    portNoticeN: 0,
    updateV: null,
  };
}

const NOOP = () => {};
export const ENGINE_HOOKS = [
  "swayDots", "lfoDots", "flash", "ripple", "slots", "play", "header", "portRow", "midiInputs", "update", "status",
];

// Takes one view e into the state S and the model's P (seed, lock, the voice channels). hooks:
// any of ENGINE_HOOKS; standalone: whether the standalone-only keys are there to read.
export function takeEngine(S, P, e, hooks = {}, standalone = false) {
  if (e === null || typeof e !== "object") return;
  const h = (name) => hooks[name] || NOOP;
  const prev = S.EN;
  S.EN = e;

  if (Array.isArray(e.lfoDraw)) {
    for (let n = 0; n < 2; n++) if (n !== S.drawing) S.shapes[n] = validShape(e.lfoDraw[n]);
  }
  if (typeof e.seed === "number") P.seed = e.seed;
  if (typeof e.lock === "boolean") P.lock = e.lock;
  if (Array.isArray(e.rootSeq)) {
    S.rootList = Array.from({ length: 8 }, (_, i) => finiteOr(e.rootSeq[i], -1));
    S.rootPos = finiteOr(e.rootSeqPos, -1);
  }
  takeTransport(S, e);

  if (P.sway > 0 && changed(prev, e, ["swayDensity", "swayColor"])) h("swayDots")();
  if (changed(prev, e, ["lfo"])) h("lfoDots")();
  flashChanges(prev, e, h);

  if (changed(prev, e, ["slots", "active", "pendingSlot", "chain", "chainPos", "morph"])) h("slots")();
  if (changed(prev, e, ["playing", "armed"])) h("play")();
  if (changed(prev, e, ["seed", "lock", "dist", "pending", "undo", "bpm"])) h("header")();

  if (standalone) {
    if (changed(prev, e, ["clockPorts", "clockOpen", "clockPort"])) h("portRow")();
    const n = finiteOr(e.portNoticeN, 0);
    if (n !== 0 && n !== S.portNoticeN) {
      S.portNoticeN = n;
      if (typeof e.portNotice === "string" && e.portNotice !== "") h("status")(e.portNotice);
    }
  }
  takeChannels(P, e.midiSetup);
  if (standalone && changed(prev, e, ["midiIns", "midiSetup"])) h("midiInputs")();
  if (Object.prototype.hasOwnProperty.call(e, "update") && changed(prev, e, ["update"])) takeUpdate(S, e.update, h);
}

function takeTransport(S, e) {
  S.playing = e.playing === true;
  S.step = finiteOr(e.step, 0);
  S.dubStep = finiteOr(e.dubStep, -1);
  S.pending = typeof e.pending === "string" && e.pending !== "" ? e.pending : null;
  S.slotFlags = Array.from({ length: 8 }, (_, i) => Array.isArray(e.slots) && e.slots[i] === true);
  S.activeSlot = finiteOr(e.active, -1);
  S.pendingSlot = finiteOr(e.pendingSlot, -1);
  S.chain = Array.isArray(e.chain) ? [...e.chain] : [];
  S.chainPos = finiteOr(e.chainPos, -1);
}

// Steps whose change counter moved flash; a change the user did not ask for (no action was
// pending) also sets off the orb's ripple.
function flashChanges(prev, e, h) {
  if (prev === null || !Array.isArray(e.mut)) return;
  const before = Array.isArray(prev.mut) ? prev.mut : [];
  const steps = [];
  e.mut.forEach((count, i) => {
    if (count !== before[i]) steps.push(i);
  });
  if (steps.length === 0) return;
  h("flash")(steps);
  if (!prev.pending) h("ripple")();
}

// The voice channels come with the MIDI setup, which only the standalone app has: without it
// (inside a host) the controls keep their values. A zero or a channel outside 1..16 keeps one.
function takeChannels(P, setup) {
  const chans = setup !== null && typeof setup === "object" ? setup.chans : undefined;
  if (!Array.isArray(chans)) return;
  CHANNEL_KEYS.forEach((key, i) => {
    if (optionIndex(defOf(key), chans[i]) >= 0) P[key] = chans[i];
  });
}

// An update on offer puts its dot on the settings button, and is announced once a version.
function takeUpdate(S, u, h) {
  if (u === null || typeof u !== "object") {
    h("update")(null);
    return;
  }
  h("update")(u);
  if (u.v !== S.updateV) {
    S.updateV = u.v;
    h("status")("TALVEK " + u.v + " is available.");
  }
}
