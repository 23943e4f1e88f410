// The host parameters as the built processor lists them ("talvek-host params": index, id, name,
// kind, min, max, default, steps and, for a choice, its labels; tab-separated). Read from the
// file TALVEK_PARAMS_FILE names when set (a dump made once for the whole test run), else from
// running the host that TALVEK_HOST names, else <TALVEK_BUILD_DIR>/talvek-host. null when no
// variable names any (node --test by hand: the test says it was skipped); a named host that is
// not there fails.
import { execFileSync } from "node:child_process";
import { existsSync, readFileSync } from "node:fs";
import { join } from "node:path";

function dumpText() {
  const file = process.env.TALVEK_PARAMS_FILE;
  if (file) return readFileSync(file, "utf8");
  const build = process.env.TALVEK_BUILD_DIR;
  const host = process.env.TALVEK_HOST || (build ? join(build, "talvek-host") : "");
  if (!host) return null;
  if (!existsSync(host)) throw new Error(`no talvek-host at ${host}`);
  return execFileSync(host, ["params"], { encoding: "utf8" });
}

export function hostParams() {
  const text = dumpText();
  if (text === null) return null;
  return text
    .split("\n")
    .filter((line) => line !== "")
    .map((line) => {
      const [index, id, name, kind, min, max, def, steps, labels] = line.split("\t");
      return {
        index: Number(index), id, name, kind,
        min: Number(min), max: Number(max), def: Number(def), steps,
        labels: labels === undefined ? undefined : labels.split("|"),
      };
    });
}
