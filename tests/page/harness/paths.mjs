// Where the page tests find the sources, the build and the native fixtures. CTest hands every
// path over in the environment; run by hand, the build folder defaults to <source>/build.
import { existsSync } from "node:fs";
import { delimiter, dirname, join, resolve } from "node:path";
import { fileURLToPath } from "node:url";

const here = dirname(fileURLToPath(import.meta.url));

export const sourceDir = process.env.TALVEK_SOURCE_DIR || resolve(here, "..", "..", "..");
export const buildDir = process.env.TALVEK_BUILD_DIR || join(sourceDir, "build");
export const hostPath = process.env.TALVEK_HOST || join(buildDir, "talvek-host");
export const fixturesDir = join(buildDir, "page-fixtures");
export const shotsDir = join(buildDir, "page-shots");
export const juceModulesDir = process.env.TALVEK_JUCE_MODULES || "";

// The seven embedded files where the build made or took them, in table order ("|" between).
export function pageFiles() {
  const listed = process.env.TALVEK_PAGE_FILES;
  if (listed) return listed.split("|");
  return [
    join(sourceDir, "web", "index.html"),
    join(sourceDir, "web", "style.css"),
    join(buildDir, "web", "talv.js"),
    join(buildDir, "web", "Geist-Variable.woff2"),
    join(buildDir, "web", "GeistMono-Variable.woff2"),
    join(buildDir, "web", "OFL.txt"),
    join(buildDir, "generated", "firstproject.talvek"),
  ];
}

// A program found on PATH the way a shell finds it; null when there is none.
export function onPath(name) {
  for (const dir of (process.env.PATH || "").split(delimiter)) {
    if (dir === "") continue;
    const candidate = join(dir, name);
    if (existsSync(candidate)) return candidate;
  }
  return null;
}
