// Debian's Chromium, found on PATH and driven by the pinned playwright-core of web/. No browser is
// ever downloaded: a missing chromium is an error that says where it comes from.
import { createRequire } from "node:module";
import { join } from "node:path";
import { onPath, sourceDir } from "./paths.mjs";

// Quiet the browser's own traffic: the tests see every request the page makes and fail on any
// that leaves the page's origin.
export const CHROMIUM_FLAGS = [
  "--disable-background-networking",
  "--disable-component-update",
  "--disable-sync",
  "--no-first-run",
  "--disable-quic",
];

function playwright() {
  const require = createRequire(join(sourceDir, "web", "package.json"));
  return require("playwright-core");
}

export function chromiumPath() {
  const path = onPath("chromium");
  if (!path) throw new Error("chromium is not on PATH: scripts/deps.sh installs Debian's package");
  return path;
}

export async function launchBrowser() {
  return playwright().chromium.launch({ executablePath: chromiumPath(), args: CHROMIUM_FLAGS });
}
