// How long the drawings take: a CPU trace of the page playing for 10 s at 126 bpm, engine views
// pushed at 30 Hz, 32 steps, the Acid 2 line shown, home's ghosts on, the LFO panel open, at
// device scale 1 and 2 and again with the CPU slowed 4x. Prints the median and the 95th
// percentile of the sequence drawing, the orb, the LFO graphs, all the drawings of a frame and
// the browser's whole animation frame, in ms, and the frame rate.
//
// Run by hand after a build (the page's files and the host's dumps as the page tests take them):
//   TALVEK_BUILD_DIR=build ... node tests/page/tools/frame-time.mjs [seconds]
import { spawnSync } from "node:child_process";
import { mkdtempSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { launchBrowser } from "../harness/browser.mjs";
import { initData } from "../harness/native.mjs";
import { openPage } from "../harness/session.mjs";
import { hostPath } from "../harness/paths.mjs";

const SECONDS = Number(process.argv[2]) || 10;
// The performance clock's own functions, kept before the test clock takes its place.
const TIMING = "window.__talvTiming = { now: performance.now.bind(performance), measure: performance.measure.bind(performance) };";
const BPM = 126;

function view() {
  const dir = mkdtempSync(join(tmpdir(), "talvek-frame-"));
  const script = join(dir, "view.json");
  writeFileSync(script, JSON.stringify({
    seed: 21, knobs: { steps: 32, density: 0.8, dubDensity: 0.6, acid2Density: 0.7 },
    events: [{ at: 0, transport: "play" }, { at: 0.5, view: true }],
  }));
  const r = spawnSync(hostPath, ["view", "--script", script], { encoding: "utf8", maxBuffer: 1 << 26 });
  if (r.status !== 0) throw new Error(r.stderr);
  const e = JSON.parse(r.stdout.split("\n")[0]);
  // Home a few notes away, so the ghosts are drawn.
  e.homePat = { acid: e.pat.acid.map((s, i) => (i % 5 === 0 ? [1, (s[1] + 2) % 7, 0, 0, 0] : [...s])), dub: e.pat.dub.map((s) => [s[0], s[1]]) };
  e.dist = 12;
  e.bpm = BPM;
  return e;
}

const quantile = (xs, q) => {
  const s = [...xs].sort((a, b) => a - b);
  return s.length ? s[Math.min(s.length - 1, Math.floor(q * (s.length - 1) + 0.5))] : NaN;
};
const fmt = (xs) => `median ${quantile(xs, 0.5).toFixed(2)}, p95 ${quantile(xs, 0.95).toFixed(2)} (${xs.length})`;

async function run(browser, scale, throttle) {
  const data = initData("plugin");
  data.engine = view();
  Object.assign(data.params, { steps: 32, acid2On: 1, lfo1Depth: 0.5, lfo2Depth: -0.3, gravity: 0.4 });
  data.store = { "talv.acid2": "1", "talv.lfo": "1", "talv.motion": "full" };
  const s = await openPage(browser, { init: data, scale, initScripts: [TIMING] });
  await s.runFor(500);
  await s.page.clock.resume();
  const cdp = await s.context.newCDPSession(s.page);
  await cdp.send("Emulation.setCPUThrottlingRate", { rate: throttle });
  await browser.startTracing(s.page, { categories: ["blink.user_timing", "devtools.timeline"] });
  // The editor's 30 Hz push, as JSON text, with the steps and the LFO clock moving at the tempo.
  await s.page.evaluate(([e, bpm]) => {
    const stepMs = 60000 / bpm / 4;
    const t0 = performance.now();
    window.__talvPush = setInterval(() => {
      const t = performance.now() - t0;
      const step = Math.floor(t / stepMs);
      e.step = step % 32;
      e.dubStep = step % 32;
      e.lfoLoops = Math.round((t / (stepMs * 32)) * 10000) / 10000;
      if (step % 64 === 0) e.mut = e.mut.map((m) => m + 1);
      window.__JUCE__.backend.emitByBackend("engine", JSON.stringify(e));
    }, 1000 / 30);
  }, [data.engine, BPM]);
  await new Promise((r) => setTimeout(r, SECONDS * 1000));
  await s.page.evaluate(() => clearInterval(window.__talvPush));
  const trace = JSON.parse((await browser.stopTracing()).toString("utf8"));
  await cdp.send("Emulation.setCPUThrottlingRate", { rate: 1 });
  await s.close();

  // The page's own measures come as async begin and end pairs.
  const open = new Map();
  // Besides the page's measures, the browser's own animation frame: every script, style, layout
  // and paint of one frame.
  const spans = {
    "talv:sequence": [], "talv:orb": [], "talv:lfo": [], "talv:frame": [],
    AnimationFrame: [], "AnimationFrame::StyleAndLayout": [], "AnimationFrame::Render": [],
  };
  for (const ev of trace.traceEvents || []) {
    if (!(ev.name in spans)) continue;
    const key = ev.name + ":" + (ev.id || ev.id2?.local || "");
    if (ev.ph === "b") open.set(key, ev.ts);
    else if (ev.ph === "e" && open.has(key)) {
      spans[ev.name].push((ev.ts - open.get(key)) / 1000);
      open.delete(key);
    }
  }
  const frames = spans["talv:frame"].length / SECONDS;
  console.log(`scale ${scale}, CPU ${throttle}x slower: ${frames.toFixed(1)} frames/s`);
  for (const [name, xs] of Object.entries(spans)) console.log(`  ${name.replace("talv:", "").padEnd(30)} ${fmt(xs)}`);
}

const browser = await launchBrowser();
try {
  for (const [scale, throttle] of [[1, 1], [2, 1], [1, 4], [2, 4]]) await run(browser, scale, throttle);
} finally {
  await browser.close();
}
