// Writes the native side's outputs the page tests read into <build>/page-fixtures/, each from
// the built talvek-host: its parameter table, its version, the engine view in both modes
// (fresh, after tests/page/fixtures/actions.jsonl, and while running with an action pending, by
// tests/page/fixtures/running.json), and, where the host has the bridge command, the
// initialisation data the editor hands the page. Run by CTest as the page tests' setup fixture;
// nothing here is written by hand. For another value, a test edits a copy of a dump.
import { spawnSync } from "node:child_process";
import { mkdirSync, rmSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { buildDir, fixturesDir, hostPath, sourceDir } from "./paths.mjs";
import { withOwnHome } from "./hostHome.mjs";

const inputs = join(sourceDir, "tests", "page", "fixtures");
const SEED = "7";

// Each run with a HOME of its own.
function host(args, input = "") {
  const r = withOwnHome((env) => spawnSync(hostPath, args, { input, encoding: "utf8", cwd: fixturesDir, maxBuffer: 1 << 26, env }));
  if (r.error) throw r.error;
  if (r.status !== 0) throw new Error(`talvek-host ${args.join(" ")}: exit ${r.status}\n${r.stderr}`);
  return r.stdout;
}

function firstLine(text) {
  const line = text.split("\n").find((l) => l.trim() !== "");
  if (line === undefined) throw new Error("no output line");
  JSON.parse(line); // one JSON object a line, or the run is wrong
  return line + "\n";
}

function write(name, text) {
  writeFileSync(join(fixturesDir, name), text);
  console.log(`wrote ${join(fixturesDir, name)}`);
}

rmSync(fixturesDir, { recursive: true, force: true });
mkdirSync(fixturesDir, { recursive: true });

write("params.tsv", host(["params"]));
write("version.txt", host(["--version"]));

const views = {
  fresh: ["--seed", SEED],
  actions: ["--seed", SEED, "--actions", join(inputs, "actions.jsonl")],
  script: ["--script", join(inputs, "running.json")],
};
for (const [mode, extra] of [["plugin", []], ["standalone", ["--standalone"]]])
  for (const [name, args] of Object.entries(views))
    write(`view-${mode}-${name}.json`, firstLine(host(["view", ...extra, ...args])));

// The bridge's first line is {"init": OBJECT}: the object's own text is kept, as JUCE wrote it.
const help = spawnSync(hostPath, ["--help"], { encoding: "utf8" }).stdout || "";
if (/^\s+bridge\b/m.test(help)) {
  const state = join(fixturesDir, "state.chunk");
  host(["state", "save", state]);
  const project = join(buildDir, "generated", "firstproject.talvek");
  // A start state keeps its own seed.
  const inits = {
    plugin: ["--seed", SEED],
    standalone: ["--standalone", "--seed", SEED],
    "plugin-state": ["--state", state],
    "standalone-project": ["--standalone", "--project", project],
  };
  for (const [name, args] of Object.entries(inits)) {
    const line = firstLine(host(["bridge", ...args], ""));
    const prefix = '{"init": ';
    if (!line.startsWith(prefix)) throw new Error(`bridge ${args.join(" ")}: the first line is no init line`);
    write(`init-${name}.json`, line.slice(prefix.length, line.trimEnd().length - 1) + "\n");
  }
} else {
  console.log("this talvek-host has no bridge command: no init-*.json");
}
