// The colour a knob takes while the hand is on it: the colour of what it belongs to, so a
// glance tells which voice or which macro is being turned.

// The keys of each voice.
const VOICES = [
  ["var(--ember)", [
    "acid2On", "acid2Density", "acid2Slide", "acid2Oct", "acid2Cutoff", "acid2Reso", "acid2Env", "acid2Decay",
    "acid2Level", "algo", "density", "steps", "acidOffset", "feel", "cell", "idiom", "accent", "slide", "range",
    "gate", "acidOct", "cutoff", "reso", "envmod", "decay", "drive", "acidLevel", "warm", "filt", "wave", "acidSend",
  ]],
  ["var(--sage)", [
    "dubDensity", "chord", "dubOct", "dubSpread", "dubSteps", "dubOffset", "dubRate", "dubFeel", "dubCutoff",
    "dubDecay", "dubLevel", "dubSend", "ens", "padLevel", "dubReso", "dubEnv", "dubAttack",
  ]],
  ["var(--sub)", ["bassDensity", "bassLevel", "bassMode", "bassOn", "subFollow", "dubSteps", "bassStyle", "bassTone", "bassDecay"]],
  ["var(--perc)", ["percDensity", "percOpen", "percLevel", "percOn"]],
];

const DRIFT_KEYS = new Set(["drift", "gravity", "sway", "every"]);
const HI_KEYS = new Set(["color", "swing", "jitter", "energy"]);

function voicesOf(key) {
  const found = VOICES.filter(([, keys]) => keys.includes(key)).map(([colour]) => colour);
  if (key.startsWith("beat")) found.push("var(--perc)");
  return found;
}

export function knobColour(key) {
  if (/^lfo[12]/.test(key)) return "var(--mod)";
  if (DRIFT_KEYS.has(key)) return "var(--drift)";
  if (HI_KEYS.has(key)) return "var(--hi)";
  // The chords and the sub share "dubSteps"; it is set on the chords card.
  if (key === "dubSteps") return "var(--sage)";
  const voices = voicesOf(key);
  return voices.length === 1 ? voices[0] : "var(--hi)";
}
