// How MIDI learn names what it binds: a learn target ("k:" + control key, "a:" + action, "s:" +
// slot) as the user reads it, the learned text the native side reports, and which targets the
// native map can hold at all.
import { defOf } from "../controls/defs.js";

// The actions the native map can bind, in the processor's order.
export const MAPPABLE_ACTIONS = Object.freeze([
  "play", "regen", "mutate", "lock", "home", "sethome", "regenRhythm", "regenNotes", "regenDub", "throwAcid",
  "throwDub", "regenDubRhythm", "regenDubChords", "back", "regenPerc", "regenAcid2",
]);

export const SLOTS = 8;

// The source kinds of a learned binding, as a message names them.
export const KIND_NAMES = Object.freeze({ cc: "CC", r2: "relative CC", rb: "relative CC", n: "note" });

const THROWS = { throwAcid: "Throw acid", throwDub: "Throw chords" };

function split(target) {
  const t = String(target);
  const colon = t.indexOf(":");
  return colon < 0 ? { kind: "", rest: t } : { kind: t.slice(0, colon), rest: t.slice(colon + 1) };
}

// A target's name in messages: a control's label (its key when the table has none), "Slot " +
// its number from 1, a throw by its voice, any other action with its first letter raised.
export function targetName(target) {
  const { kind, rest } = split(target);
  if (kind === "k") {
    const entry = defOf(rest);
    return entry ? entry.label : rest;
  }
  if (kind === "s") return "Slot " + (Number(rest) + 1);
  if (kind === "a") return THROWS[rest] || rest.charAt(0).toUpperCase() + rest.slice(1);
  return String(target);
}

// Whether the native map can bind the target: a host parameter, an action the processor knows,
// a slot 0..7. isHostKey(key): the control is a host parameter.
export function canMap(target, isHostKey) {
  const { kind, rest } = split(target);
  if (kind === "k") return isHostKey(rest);
  if (kind === "a") return MAPPABLE_ACTIONS.includes(rest);
  if (kind === "s") return /^[0-7]$/.test(rest);
  return false;
}

// "k:cutoff|cc|1|74" as "Cutoff ← CC 74 (channel 1)"; null for a text of another shape.
export function learnedText(learned) {
  if (typeof learned !== "string" || learned === "") return null;
  const parts = learned.split("|");
  if (parts.length !== 4 || !KIND_NAMES[parts[1]]) return null;
  const [target, kind, channel, number] = parts;
  return targetName(target) + " \u2190 " + KIND_NAMES[kind] + " " + number + " (channel " + channel + ")";
}

// The targets a MIDI map object binds (its values).
export function mappedTargets(map) {
  const out = new Set();
  if (map === null || typeof map !== "object") return out;
  for (const v of Object.values(map)) if (typeof v === "string") out.add(v);
  return out;
}
