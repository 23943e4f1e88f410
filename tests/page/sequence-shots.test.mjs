// Stills of the drawings for review, in the default theme and "paper": the acid view at 16 and
// 32 steps and with the chords on their own grid, the chords and beat views, the orb near home
// and far from it, and a drawn LFO. Each still is of a page that drew with no problem.
import { after, before, test } from "node:test";
import assert from "node:assert/strict";
import { spawnSync } from "node:child_process";
import { mkdtempSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { launchBrowser } from "./harness/browser.mjs";
import { initData } from "./harness/native.mjs";
import { openPage } from "./harness/session.mjs";
import { hostPath } from "./harness/paths.mjs";

let browser;
before(async () => {
  browser = await launchBrowser();
});
after(async () => {
  await browser.close();
});

const dir = mkdtempSync(join(tmpdir(), "talvek-seqshots-"));
function playingView(seed, knobs) {
  const script = join(dir, `v-${seed}-${Object.values(knobs).join("-")}.json`);
  writeFileSync(script, JSON.stringify({ seed, knobs, events: [{ at: 0, transport: "play" }, { at: 0.6, view: true }] }));
  const r = spawnSync(hostPath, ["view", "--script", script], { encoding: "utf8", maxBuffer: 1 << 26 });
  assert.equal(r.status, 0, r.stderr);
  return JSON.parse(r.stdout.split("\n")[0]);
}

// A changed pattern against its home: a few acid steps moved, one chord added.
function awayFromHome(e, steps) {
  e.homePat = { acid: e.pat.acid.map((s) => [...s]), dub: e.pat.dub.map((s) => [s[0], s[1]]) };
  for (const i of steps) e.homePat.acid[i] = [1, (e.pat.acid[i][1] + 3) % 7, 0, 0, 0];
  return e;
}

const STILLS = [
  ["seq-acid-16", { seed: 9, knobs: { steps: 16 } }],
  ["seq-acid-32", { seed: 21, knobs: { steps: 32, density: 0.8 }, home: [3, 9, 17, 26] }],
  ["seq-acid-poly", { seed: 9, knobs: { steps: 12, dubSteps: 16, dubDensity: 0.6 }, home: [2, 5] }],
  ["seq-chords", { seed: 9, knobs: { dubDensity: 0.7, chord: 1 }, focus: "dub" }],
  ["seq-beat", { seed: 9, knobs: {}, focus: "beat" }],
  ["orb-near", { seed: 9, knobs: {}, dist: 0, params: { gravity: 0.6 } }],
  ["orb-far", { seed: 9, knobs: {}, dist: 24, params: { gravity: 0.2, drift: 0.8 } }],
  ["lfo-drawn", { seed: 9, knobs: {}, lfo: true, params: { lfo1Depth: 0.6, lfo1Shape: 4, lfo2Depth: -0.4, lfo2Shape: 3 } }],
];

test("stills of the sequence, the orb and the LFO graphs, in the default and the paper theme", async () => {
  for (const theme of ["", "paper"]) {
    for (const [name, o] of STILLS) {
      const data = initData("plugin");
      const e = playingView(o.seed, o.knobs);
      e.step = 6;
      e.dubStep = 6;
      if (o.home) awayFromHome(e, o.home);
      if (o.dist !== undefined) e.dist = o.dist;
      if (o.lfo) e.lfoDraw[0] = { pts: [0, 0.6, 1, 0.4, -0.2, -0.8, -1, -0.5, 0, 0.3, 0.9, 0.2, -0.3, -0.6, -0.1, 0], steps: false };
      data.engine = e;
      Object.assign(data.params, o.knobs, o.params || {});
      data.store = { "talv.theme": theme, "talv.seqFocus": o.focus || "acid", "talv.lfo": o.lfo ? "1" : "0" };
      const s = await openPage(browser, { init: data });
      await s.runFor(300);
      const path = await s.shot(`${name}-${theme || "default"}`);
      console.log(`still: ${path}`);
      await s.close();
    }
  }
});
