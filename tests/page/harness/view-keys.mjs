// The engine view keys the page reads, and the check that the native dumps carry them: every key
// in the standalone dump, and in the plug-in dump all but the standalone-only ones. The page's
// modules add the keys they read to VIEW_KEYS_READ.
export const VIEW_KEYS_READ = ["playing", "seed", "pending"];

// The keys only the standalone app's view has (its MIDI ports and set-up), at the dump's end.
export const STANDALONE_ONLY_VIEW_KEYS = [
  "clockPorts",
  "clockPort",
  "clockOpen",
  "voicePorts",
  "midiSetup",
  "midiIns",
  "portNotice",
  "portNoticeN",
  "extRun",
];

// The keys of `keys` the dumps lack, as "mode: key" texts; empty when all are there.
export function missingViewKeys(keys, standaloneDump, pluginDump) {
  const missing = [];
  for (const k of keys) {
    if (!(k in standaloneDump)) missing.push(`standalone: ${k}`);
    if (!STANDALONE_ONLY_VIEW_KEYS.includes(k) && !(k in pluginDump)) missing.push(`plugin: ${k}`);
  }
  return missing;
}
