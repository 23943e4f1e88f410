// The named actions: each is a header or orb button of the same id, a key, and a learn target
// ("a:" + name). All but the seed go as the bare operation.
import { seedToSend } from "./seedText.js";

export const ACTIONS = Object.freeze([
  "play", "regen", "mutate", "back", "lock", "regenRhythm", "regenNotes", "regenDub", "regenDubRhythm",
  "regenDubChords", "regenAcid2", "home", "sethome", "seed",
]);

export function isAction(name) {
  return ACTIONS.includes(name);
}

// The "action" payload of a named action, or null when it sends nothing: an unknown name, or a
// typed seed that names no seed or the current one (the field then shows the current seed).
export function actionPayload(name, { seedText = "", seed = 0 } = {}) {
  if (!isAction(name)) return null;
  if (name !== "seed") return { op: name };
  const typed = seedToSend(seedText, seed);
  return typed === null ? null : { op: "seed", seed: typed };
}
