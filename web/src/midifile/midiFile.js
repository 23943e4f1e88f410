// The export of one part: the file's name and bytes from the control values and the engine view.
import { exportSource } from "./source.js";
import { acidTimeline, chordTimeline, subTimeline } from "./parts.js";
import { ROOT_NAMES } from "./notes.js";
import { smfBytes } from "./smf.js";

// The menu's buttons and the parts they export.
export const PARTS = Object.freeze([
  { part: "acid", label: "Acid", timeline: acidTimeline },
  { part: "dub", label: "Chords", timeline: chordTimeline },
  { part: "bass", label: "Sub", timeline: subTimeline },
]);

// "TALVEK acid A# Minor 126.mid", written with "s" for "#", which some file systems and hosts
// take badly.
export function midiFileName(part, src) {
  const name = ["TALVEK", part, ROOT_NAMES[src.root], src.scale, String(Math.round(src.bpm))].join(" ");
  return name.replace(/#/g, "s") + ".mid";
}

// { name, bytes } of part ("acid", "dub" or "bass"), or null for another part.
export function midiExport(part, P, EN) {
  const entry = PARTS.find((p) => p.part === part);
  if (!entry) return null;
  const src = exportSource(P, EN);
  const tl = entry.timeline(src);
  return { name: midiFileName(part, src), bytes: smfBytes("TALVEK " + part, src.bpm, tl.events(), tl.endT) };
}
