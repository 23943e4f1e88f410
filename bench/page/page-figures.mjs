// The page's script cost on the real page in Chromium: one incoming host "param" (set, save,
// store write), one knob move during a drag, and a second of 20 host parameters automated at
// 30 Hz with the repaint and the timers each tick runs. The page runs on the tests' paused clock,
// so the timing takes the browser's own performance.now, kept before the clock replaces it; the knob
// moves are real input events, timed by the browser's script accounting (the DevTools
// ScriptDuration metric).
// usage: cmake --build build --target talvek_page_figures (after a build: the page's files and the native
// fixtures come from the build folder, as for the page tests)
import { launchBrowser } from "../../tests/page/harness/browser.mjs";
import { initData } from "../../tests/page/harness/native.mjs";
import { openPage } from "../../tests/page/harness/session.mjs";

const ROUNDS = 5;
const AUTOMATED = ["cutoff", "reso", "envmod", "decay", "drive", "accent", "density", "color", "drift", "gravity",
  "sway", "acidLevel", "dubCutoff", "dubDecay", "dubReso", "dubLevel", "bassLevel", "fb", "verb", "volume"];

async function scriptSeconds(cdp) {
  const { metrics } = await cdp.send("Performance.getMetrics");
  return metrics.find((m) => m.name === "ScriptDuration").value;
}

// Script time in µs per unit of `count` for what `run` makes the page do.
async function timed(cdp, count, run) {
  const before = await scriptSeconds(cdp);
  await run();
  return ((await scriptSeconds(cdp)) - before) * 1e6 / count;
}

const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];

const browser = await launchBrowser();
const REAL_NOW = "window.__realNow = performance.now.bind(performance);";
const s = await openPage(browser, { init: initData("plugin"), initScripts: [REAL_NOW] });
await s.runFor(1000);
const cdp = await s.context.newCDPSession(s.page);
await cdp.send("Performance.enable", { timeDomain: "threadTicks" });
// The page's frames and timers run from the clock; each callback is timed where it runs (the
// page looks the timer functions up at every call, so wrapping them here reaches all of them).
await s.page.evaluate(() => {
  window.__callbackTime = 0;
  const timedCallback = (fn) => (...args) => {
    const t0 = window.__realNow();
    try {
      return fn(...args);
    } finally {
      window.__callbackTime += window.__realNow() - t0;
    }
  };
  for (const name of ["requestAnimationFrame", "setTimeout", "setInterval"]) {
    const original = window[name].bind(window);
    window[name] = (fn, ...rest) => original(typeof fn === "function" ? timedCallback(fn) : fn, ...rest);
  }
});
const ids = await s.page.evaluate((keys) => keys.filter((k) => document.querySelector(`[data-key="${k}"]`)), AUTOMATED);

const incoming = [];
const moves = [];
const automated = [];
for (let round = 0; round < ROUNDS; round++) {
  incoming.push(await s.page.evaluate(() => {
    const t0 = window.__realNow();
    for (let i = 0; i < 1000; i++) window.__JUCE__.backend.emitByBackend("param", JSON.stringify({ id: "cutoff", value: (i % 100) / 100 }));
    return (window.__realNow() - t0) * 1000 / 1000;
  }));

  const box = await s.page.locator('[data-target="k:density"] .dial').boundingBox();
  const x = box.x + box.width / 2;
  await s.page.mouse.move(x, box.y + box.height / 2);
  await s.page.mouse.down();
  moves.push(await timed(cdp, 200, async () => {
    for (let i = 0; i < 200; i++) await s.page.mouse.move(x, box.y + box.height / 2 - (i % 40));
  }));
  await s.page.mouse.up();

  // Each tick: the host's changes, then the page's frame (its refreshers run on the clock).
  let spent = 0;
  for (let tick = 0; tick < 30; tick++) {
    spent += await s.page.evaluate(([keys, t]) => {
      const t0 = window.__realNow();
      for (const id of keys) window.__JUCE__.backend.emitByBackend("param", JSON.stringify({ id, value: ((t * 7) % 100) / 100 }));
      return window.__realNow() - t0;
    }, [ids, tick]);
    const before = await s.page.evaluate(() => window.__callbackTime);
    await s.runFor(33);
    spent += (await s.page.evaluate(() => window.__callbackTime)) - before;
  }
  automated.push(spent * 1000);
}
await s.close();
await browser.close();

const f = (v) => v.toFixed(1);
console.log(`automated knobs placed in Studio: ${ids.length} of ${AUTOMATED.length}`);
console.log(`one incoming param:           ${f(median(incoming))} µs (median of ${ROUNDS}; ${incoming.map(f).join(", ")})`);
console.log(`one knob move while dragging: ${f(median(moves))} µs (${moves.map(f).join(", ")})`);
console.log(`20 parameters at 30 Hz:       ${f(median(automated) / 1000)} ms of script per second (${automated.map((v) => f(v / 1000)).join(", ")})`);
