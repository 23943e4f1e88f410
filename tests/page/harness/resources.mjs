// The window's page served as the editor's resource provider serves it: the same rule, so a
// browser test sees the files under the names and types the plug-in's web view gets them.
// tests/page/resources.test.mjs holds the rule against talvek-host resource.
import { readFileSync } from "node:fs";
import { basename } from "node:path";
import { pageFiles } from "./paths.mjs";

export const PAGE_FILE_NAMES = [
  "index.html",
  "style.css",
  "talv.js",
  "Geist-Variable.woff2",
  "GeistMono-Variable.woff2",
  "OFL.txt",
  "firstproject.talvek",
];

// By ending, without regard to case, first match wins.
const MIME_BY_ENDING = [
  [".html", "text/html"],
  [".css", "text/css"],
  [".js", "text/javascript"],
  [".json", "application/json"],
  [".woff2", "font/woff2"],
  [".wav", "audio/wav"],
];

export function mimeType(name) {
  const lower = name.toLowerCase();
  const hit = MIME_BY_ENDING.find(([ending]) => lower.endsWith(ending));
  return hit ? hit[1] : "application/octet-stream";
}

// The embedded name a request path is served from, or null: the text after the first "/" up to
// the first "?", the bare root being index.html, then its last path component, matched exactly.
// A path without a "/" is not below the root and names nothing.
export function resourceName(requestPath) {
  const slash = requestPath.indexOf("/");
  if (slash < 0) return null;
  let rest = requestPath.slice(slash + 1);
  const query = rest.indexOf("?");
  if (query >= 0) rest = rest.slice(0, query);
  if (rest === "") rest = "index.html";
  const last = rest.slice(rest.lastIndexOf("/") + 1);
  return PAGE_FILE_NAMES.includes(last) ? last : null;
}

let files = null;

// Every embedded file's bytes by name, read once from where the build left them.
function embedded() {
  if (files) return files;
  files = new Map();
  for (const path of pageFiles()) files.set(basename(path), readFileSync(path));
  for (const name of PAGE_FILE_NAMES)
    if (!files.has(name)) throw new Error(`the build's file list has no ${name}`);
  return files;
}

// What a request path is served: { name, mimeType, body } or null for no resource.
export function provide(requestPath) {
  const name = resourceName(requestPath);
  if (name === null) return null;
  return { name, mimeType: mimeType(name), body: embedded().get(name) };
}
