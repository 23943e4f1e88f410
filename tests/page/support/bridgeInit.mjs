// The initialisation data as the editor builds it: the first line of "talvek-host bridge" (run
// with no input, so nothing happens after it), plug-in or standalone. null without a host.
import { execFileSync } from "node:child_process";
import { existsSync } from "node:fs";
import { join } from "node:path";
import { withOwnHome } from "../harness/hostHome.mjs";

export function hostPath() {
  const build = process.env.TALVEK_BUILD_DIR;
  const host = process.env.TALVEK_HOST || (build ? join(build, "talvek-host") : "");
  if (host && !existsSync(host)) throw new Error(`no talvek-host at ${host}`);
  return host || null;
}

export function bridgeInit(args = []) {
  const host = hostPath();
  if (host === null) return null;
  const out = withOwnHome((env) => execFileSync(host, ["bridge", ...args], { input: "", encoding: "utf8", env }));
  return JSON.parse(out.split("\n")[0]).init;
}

export const NO_HOST = "no talvek-host (set TALVEK_HOST or TALVEK_BUILD_DIR)";

// One whole run of the bridge: its init data and every line after it, for input lines given at
// once (the bridge is deterministic, so a second run with the same options starts the same).
export function bridgeRun(args, lines) {
  const input = lines.map((l) => JSON.stringify(l) + "\n").join("");
  const out = withOwnHome((env) => execFileSync(hostPath(), ["bridge", ...args], { input, encoding: "utf8", maxBuffer: 1 << 28, env }));
  const [first, ...rest] = out.split("\n").filter((l) => l !== "").map((l) => JSON.parse(l));
  return { init: first.init, events: rest.filter((l) => l.event) };
}
