// The drum machine as the page sees it: eight lanes of sixteen steps from the engine view's
// "beat" object, what a press on a step or a lane button sends, and the page's own copy of the
// lane state, which takes each of its own edits at once so the grid answers before the next
// engine view comes back. No DOM here; drums/drumView.js shows it.
import { finiteOr } from "../model/numbers.js";

export const LANES = Object.freeze(["Kick", "Hat", "Open", "Rim", "Snare", "Tom", "Ride", "Shaker"]);
export const STEPS = 16;
// The grid shows five lanes or three at a time.
export const LANE_PAGES = Object.freeze({ drums: Object.freeze([0, 1, 2, 3, 4]), perc: Object.freeze([5, 6, 7]) });
export const TOOLS = Object.freeze(["hit", "cond", "roll"]);

// A step's condition by its code; code 0 plays always and shows nothing.
export const COND_LABELS = Object.freeze(["", "1:2", "2:2", "1:4", "4:4", "50%", "fill", "!fill"]);
const CONDS = COND_LABELS.length;
const RATCHETS = 4;

export const DENSITY_KEYS = Object.freeze([
  "beatKickDens", "beatHatDens", "beatOpenDens", "beatRimDens", "beatSnareDens", "beatTomDens", "beatZapDens", "beatShakerDens",
]);
// The kick has no level of its own: it follows the beat's level.
export const LEVEL_KEYS = Object.freeze([null, "beatHat", "beatOpen", "beatRim", "beatSnare", "beatTom", "beatZap", "beatShaker"]);

// Edits: -1 none, 0 off, 1 hit, 2 ghost.
export const EDIT_NONE = -1;
export const EDIT_GHOST = 2;

// A hit at this share of full velocity or more shows as a full hit; below it, as a ghost.
const FULL_HIT = 0.99;

const int = (v, d) => Math.trunc(finiteOr(v, d));
const lanesOf = (rows, d) =>
  Array.from({ length: LANES.length }, (_, t) =>
    Array.from({ length: STEPS }, (_, s) => int(Array.isArray(rows) && Array.isArray(rows[t]) ? rows[t][s] : d, d)));
const listOf = (list, n, d) => Array.from({ length: n }, (_, i) => int(Array.isArray(list) ? list[i] : d, d));

// The page's copy of a view's "beat": every field present, a missing one at its resting value.
export function beatCopy(beat) {
  const b = beat !== null && typeof beat === "object" ? beat : {};
  return {
    grid: lanesOf(b.grid, 0),
    edits: lanesOf(b.edits, EDIT_NONE),
    len: listOf(b.len, LANES.length, STEPS),
    cond: listOf(b.cond, LANES.length * STEPS, 0),
    rat: listOf(b.rat, LANES.length * STEPS, 1),
    pos: listOf(b.pos, LANES.length, -1),
    mute: int(b.mute, 0),
    hold: int(b.hold, 0),
    drift: int(b.drift, 0),
  };
}

export const bitOf = (mask, t) => ((mask >> t) & 1) === 1;
const withBit = (mask, t, on) => (on ? mask | (1 << t) : mask & ~(1 << t));
const at = (t, s) => t * STEPS + s;
const wrap = (x, n) => ((x % n) + n) % n;

// What a click on step s of lane t sends. tool: "hit", "cond" or "roll"; shift: the shift key or
// a long press (the other way round: a ghost, the previous condition or ratchet); alt: the alt
// key; lengthLane: the lane whose length button was pressed last (-1 none), where a step sets
// the length instead.
export function stepAction(b, tool, t, s, { shift = false, alt = false, lengthLane = -1 } = {}) {
  if (alt || lengthLane === t) return { op: "beatLen", t, n: s + 1 };
  if (tool === "cond") {
    return { op: "beatCond", t, s, c: wrap(b.cond[at(t, s)] + (shift ? -1 : 1), CONDS) };
  }
  if (tool === "roll") {
    // 1, 2, 3, 4 and round again.
    return { op: "beatRatchet", t, s, r: wrap(b.rat[at(t, s)] - 1 + (shift ? -1 : 1), RATCHETS) + 1 };
  }
  const edit = b.edits[t][s];
  if (shift) return { op: "beatEdit", t, s, v: edit === EDIT_GHOST ? EDIT_NONE : EDIT_GHOST };
  // An edited step goes back to the pattern; else a sounding step is silenced, a silent one hit.
  return { op: "beatEdit", t, s, v: edit !== EDIT_NONE ? EDIT_NONE : b.grid[t][s] > 0 ? 0 : 1 };
}

// A short tap on a lane's name mutes or unmutes it; a longer press only holds it silent.
export const LANE_TAP_MS = 300;

export const laneHold = (t, down) => ({ op: "beatHold", t, down });
export const laneMute = (b, t) => ({ op: "beatMute", t, on: !bitOf(b.mute, t) });
export const laneDrift = (b, t) => ({ op: "beatDrift", t, on: !bitOf(b.drift, t) });

// The release of a lane name pressed at downAt: what it sends, in order.
export function laneRelease(b, t, downAt, upAt) {
  const out = [];
  if (upAt - downAt <= LANE_TAP_MS) out.push(laneMute(b, t));
  out.push(laneHold(t, false));
  return out;
}

// The page's own edit, taken into its copy at once (the step edits wait for the engine view,
// which computes the grid they give).
export function applyLocal(b, a) {
  switch (a.op) {
    case "beatLen": b.len[a.t] = a.n; break;
    case "beatCond": b.cond[at(a.t, a.s)] = a.c; break;
    case "beatRatchet": b.rat[at(a.t, a.s)] = a.r; break;
    case "beatMute": b.mute = withBit(b.mute, a.t, a.on); break;
    case "beatHold": b.hold = withBit(b.hold, a.t, a.down); break;
    case "beatDrift": b.drift = withBit(b.drift, a.t, a.on); break;
    default: break;
  }
  return b;
}

// How one step looks: lit (a full hit), ghost (a softer one), edited (a dot), its condition's
// label, its ratchet (strokes when above 1), playing, beyond the lane's length, and on a beat.
export function stepLook(b, t, s) {
  const g = b.grid[t][s] / 100;
  const r = b.rat[at(t, s)];
  return {
    lit: g >= FULL_HIT,
    ghost: g > 0 && g < FULL_HIT,
    edited: b.edits[t][s] !== EDIT_NONE,
    cond: COND_LABELS[b.cond[at(t, s)]] || "",
    rat: r > 1 ? r : 1,
    playing: b.pos[t] === s,
    beyond: s >= b.len[t],
    beat: s % 4 === 0,
  };
}

// How a lane's row looks: silenced by its mute or by a hold, drifting.
export function laneLook(b, t) {
  return { muted: bitOf(b.mute, t) || bitOf(b.hold, t), drifting: bitOf(b.drift, t), len: b.len[t] };
}

// Everything the cells show, as one text: the cells are painted again only when it changes.
// extra: { lengthLane, pattern, densities (the lanes' density values) }.
export function beatSignature(b, { lengthLane = -1, pattern = "", densities = [] } = {}) {
  return [
    b.cond.join(","), b.rat.join(","), b.pos.join(","), b.len.join(","), lengthLane,
    b.mute, b.hold, b.drift, pattern, densities.join(","),
    JSON.stringify(b.edits), JSON.stringify(b.grid),
  ].join("|");
}

// The learn targets of the drum view's controls, in the order they come: the pattern, then per
// lane its density and level.
export function drumViewTargets() {
  const out = ["k:beatPattern"];
  LANES.forEach((_, t) => {
    out.push("k:" + DENSITY_KEYS[t]);
    if (LEVEL_KEYS[t]) out.push("k:" + LEVEL_KEYS[t]);
  });
  return out;
}
