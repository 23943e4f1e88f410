// The native fixtures as the tests read them: the parameter table, the engine view dumps and the
// initialisation data. A test that needs another value edits a copy (structuredClone).
import { existsSync, readFileSync } from "node:fs";
import { join } from "node:path";
import { fixturesDir } from "./paths.mjs";

const read = (name) => readFileSync(join(fixturesDir, name), "utf8");

// talvek-host params: { index, id, name, kind, min, max, def, steps, options } a row.
export function params() {
  return read("params.tsv")
    .split("\n")
    .filter((l) => l !== "")
    .map((l) => {
      const [index, id, name, kind, min, max, def, steps, options] = l.split("\t");
      return {
        index: Number(index),
        id,
        name,
        kind,
        min: Number(min),
        max: Number(max),
        def: Number(def),
        steps: steps === "continuous" ? null : Number(steps),
        options: options === undefined ? [] : options.split("|"),
      };
    });
}

// The engine view: mode "plugin" or "standalone", kind "fresh", "actions" or "script".
export function view(mode = "plugin", kind = "fresh") {
  return JSON.parse(read(`view-${mode}-${kind}.json`));
}

// { version, commit, date } from talvek-host --version: "TALVEK 0.2.1 (abc1234+, 2026-01-01 12:00)".
export function build() {
  const m = /^TALVEK (\S+) \((\S+), (.+)\)$/.exec(read("version.txt").trim());
  if (!m) throw new Error("version.txt is not a build stamp line");
  return { version: m[1], commit: m[2], date: m[3] };
}

// Whether the host wrote the bridge's init line for name ("plugin", "standalone",
// "plugin-state", "standalone-project").
export const hasBridgeInit = (name = "plugin") => existsSync(join(fixturesDir, `init-${name}.json`));

// The init data's keys in the editor's order.
export const INIT_KEYS = ["params", "store", "standalone", "library", "build", "engine", "midimap"];

// The initialisation data as JSON text: the bridge's own line where the host has the command,
// else the same keys put together from the other dumps (each parameter at its default, an empty
// store and map), enough for a page to start on.
export function initText(name = "plugin") {
  if (hasBridgeInit(name)) return read(`init-${name}.json`).trim();
  const standalone = name.startsWith("standalone");
  const values = {};
  for (const p of params()) values[p.id] = p.def;
  const data = {
    params: values,
    store: {},
    standalone,
    library: standalone,
    build: build(),
    engine: view(standalone ? "standalone" : "plugin"),
    midimap: {},
  };
  return JSON.stringify(data);
}

export const initData = (name = "plugin") => JSON.parse(initText(name));

// A copy of the init data with the UI store replaced, for the store-driven cases.
export function initWithStore(store, name = "plugin") {
  const data = initData(name);
  data.store = { ...store };
  return data;
}
