// JUCE's own page-side bridge, taken out of the JUCE sources the build uses at every run, so the
// page is tested against the script the plug-in's web view really runs (it is not kept here).
import { readFileSync } from "node:fs";
import { join } from "node:path";
import { juceModulesDir } from "./paths.mjs";

const SOURCE = join("juce_gui_extra", "misc", "juce_WebBrowserComponent.cpp");
const DECLARATION = "lowLevelIntegrationsScript = R\"(";

let cached = null;

// The text of the raw string literal; throws when the sources moved it.
export function juceBridgeScript(modulesDir = juceModulesDir) {
  if (cached) return cached;
  if (!modulesDir) throw new Error("TALVEK_JUCE_MODULES names no JUCE modules folder");
  const path = join(modulesDir, SOURCE);
  const text = readFileSync(path, "utf8");
  const start = text.indexOf(DECLARATION);
  if (start < 0) throw new Error(`${path} has no ${DECLARATION}`);
  const body = start + DECLARATION.length;
  const end = text.indexOf(")\"", body);
  if (end < 0) throw new Error(`${path}: the bridge script's literal does not end`);
  cached = text.slice(body, end);
  return cached;
}
