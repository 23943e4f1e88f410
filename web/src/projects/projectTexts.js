// The project controls' rules without the page: the name a save suggests, when a rename goes
// out, and how the library shows a project's date (in local time).
import { defOf } from "../controls/defs.js";
import { optionLabel } from "../controls/valueFormats.js";

export const NAME_MAX = 60;

// "TALVEK " + root + " " + scale + " " + the seed in decimal, a sharp written "s" (file names
// keep away from "#").
export function saveName(P) {
  const root = optionLabel(defOf("root"), P.root);
  const scale = optionLabel(defOf("scale"), P.scale);
  return ("TALVEK " + root + " " + scale + " " + (Number(P.seed) >>> 0)).replaceAll("#", "s");
}

// The name a rename asks for, or null when it asks for nothing: an empty or blank name, or the
// current one.
export function renameTarget(typed, current) {
  const to = String(typed).trim();
  return to === "" || to === current ? null : to;
}

const MONTHS = ["Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"];
const two = (n) => String(n).padStart(2, "0");
const dayStart = (d) => new Date(d.getFullYear(), d.getMonth(), d.getDate()).getTime();

// A project's modified time (ms since 1970) as the list shows it, against now (ms): "Today
// 09:05", "Yesterday 23:59", "3 Mar 14:00", or with the year when it is not this one.
export function projectDate(ms, now) {
  const d = new Date(ms);
  const today = new Date(now);
  const time = two(d.getHours()) + ":" + two(d.getMinutes());
  const start = dayStart(today);
  if (dayStart(d) === start) return "Today " + time;
  const yesterday = new Date(today.getFullYear(), today.getMonth(), today.getDate() - 1).getTime();
  if (dayStart(d) === yesterday) return "Yesterday " + time;
  const year = d.getFullYear() === today.getFullYear() ? "" : " " + d.getFullYear();
  return d.getDate() + " " + MONTHS[d.getMonth()] + year + " " + time;
}
