// The browser tests' route serves what the plug-in's web view is served: for each request path
// the same file, type and bytes as talvek-host resource answers from the embedded table.
import { test } from "node:test";
import assert from "node:assert/strict";
import { spawnSync } from "node:child_process";
import { mkdtempSync, readFileSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { hostPath } from "./harness/paths.mjs";
import { provide, mimeType } from "./harness/resources.mjs";

// The bare root with and without a query, folders in front, exact names, every file, endings in
// another case, and names the table does not hold.
const PATHS = [
  "/",
  "/?x=1",
  "/index.html",
  "/index.html?v=2#top",
  "/Index.html",
  "/a/talv.js",
  "/a/b/style.css?x=/y",
  "/talv.js",
  "/Geist-Variable.woff2",
  "/fonts/GeistMono-Variable.woff2",
  "/OFL.txt",
  "/firstproject.talvek",
  "/a/",
  "/talv.JS",
  "/favicon.ico",
  "/nothing.json",
  "",
  "talv.js",
];

function hostAnswer(path, out) {
  const r = spawnSync(hostPath, ["resource", path, "--out", out], { encoding: "utf8" });
  if (r.error) throw r.error;
  return { status: r.status, stdout: r.stdout.trim() };
}

test("each request path is served as talvek-host resource serves it", () => {
  const dir = mkdtempSync(join(tmpdir(), "talvek-page-resources-"));
  try {
    for (const [i, path] of PATHS.entries()) {
      const out = join(dir, `r${i}`);
      const host = hostAnswer(path, out);
      const served = provide(path);
      if (served === null) {
        assert.deepEqual(host, { status: 1, stdout: "-" }, `"${path}": the host serves something, the route nothing`);
        continue;
      }
      assert.equal(host.status, 0, `"${path}": the route serves ${served.name}, the host nothing`);
      assert.equal(host.stdout, `${served.mimeType}\t${served.body.length}`, `"${path}"`);
      assert.ok(readFileSync(out).equals(served.body), `"${path}": the bytes differ`);
    }
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
});

test("types go by ending in any case, first match, else octet-stream", () => {
  const cases = [
    ["index.html", "text/html"],
    ["A.HTML", "text/html"],
    ["style.css", "text/css"],
    ["talv.js", "text/javascript"],
    ["x.json", "application/json"],
    ["Geist-Variable.woff2", "font/woff2"],
    ["s.WAV", "audio/wav"],
    ["OFL.txt", "application/octet-stream"],
    ["firstproject.talvek", "application/octet-stream"],
    ["x.js.map", "application/octet-stream"],
  ];
  for (const [name, type] of cases) assert.equal(mimeType(name), type, name);
});
