// Slots, presets and history against the editor's own side (talvek-host bridge): a slot stored
// and recalled, a preset whose values come back as host parameters, and a step back through
// the history panel, each answered by the engine view.
import { after, before, test } from "node:test";
import assert from "node:assert/strict";
import { launchBrowser } from "./harness/browser.mjs";
import { openLive } from "./harness/live.mjs";
import { seedText } from "../../web/src/model/seedText.js";
import { presetAction } from "../../web/src/presets/presetLoad.js";
import { PRESETS } from "../../web/src/presets/presetTable.js";

let browser;
before(async () => {
  browser = await launchBrowser();
});
after(async () => {
  await browser.close();
});

// The last engine view the page was given: the latest push, else the start's.
const lastView = (live) => {
  const views = live.named("native", "engine");
  return views.length > 0 ? views[views.length - 1].payload : JSON.parse(live.bridge.initText).engine;
};

// A live page for one test, closed even when the test fails (a bridge left open keeps the run).
async function withLive(args, run) {
  const live = await openLive(browser, { args });
  try {
    await live.runFor(300);
    await run(live);
  } catch (e) {
    await live.close().catch(() => {});
    throw e;
  }
  await live.close();
}
const slotClass = (live, i) => live.page.getAttribute(`#slots [data-target="s:${i}"]`, "class");

async function press(live, selector, options) {
  await live.page.click(selector, options);
  await live.pump();
  await live.runFor(100);
}

test("a slot stored from the strip and recalled after a regen brings its pattern back", () => withLive(["--seed", "7"], async (live) => {
  const home = lastView(live).pat;
  await press(live, '#slots [data-target="s:0"]');
  assert.deepEqual(live.named("page", "action").map((e) => e.payload), [{ op: "slot", mode: "store", i: 0 }]);
  assert.equal(lastView(live).slots[0], true);
  assert.match(await slotClass(live, 0), /\bfilled\b/);

  await press(live, "#regen");
  assert.notEqual(lastView(live).seed, 7);
  assert.notDeepEqual(lastView(live).pat.acid, home.acid);

  await press(live, '#slots [data-target="s:0"]');
  assert.deepEqual(live.named("page", "action").slice(-1).map((e) => e.payload), [{ op: "slot", mode: "recall", i: 0 }]);
  const v = lastView(live);
  assert.equal(v.seed, 7);
  assert.deepEqual(v.pat.acid, home.acid);
  assert.equal(v.active, 0);
  assert.match(await slotClass(live, 0), /\bfilled\b.*\bactive\b|\bactive\b.*\bfilled\b/);
  assert.equal(await live.page.inputValue("#seed"), seedText(7));
}));

test("a preset from the menu: the host's values come back to the knobs and nothing goes back", () => withLive(["--seed", "7"], async (live) => {
  const i = PRESETS.findIndex((p) => p.name === "Deep Chord");
  const before = await live.page.evaluate(() => ({ ...window.talvPage.P }));
  await live.page.selectOption("#presets", String(i));
  await live.pump();
  await live.runFor(500);

  const sent = live.named("page", "action").map((e) => e.payload);
  const hostIds = Object.keys(JSON.parse(live.bridge.initText).params);
  assert.deepEqual(sent, [presetAction(i, { acid2Shown: false, isHostKey: (k) => hostIds.includes(k) })]);
  // Every parameter the preset moved comes back once, at the preset's value.
  const back = new Map(live.named("native", "param").map((e) => [e.payload.id, e.payload.value]));
  const p = sent[0].p;
  for (const [id, value] of back) assert.ok(Math.abs(value - p[id]) < 1e-6, `${id}: ${value} against ${p[id]}`);
  for (const id of ["density", "color", "root", "dubDensity", "lfo1Depth", "acidOn", "beatPattern", "every"]) {
    assert.ok(back.has(id), `${id} came back`);
  }
  assert.equal(await live.page.textContent('[data-target="k:density"] .kval'), "50");
  assert.equal(await live.page.evaluate(() => window.talvPage.P.root), 5);
  assert.notEqual(before.root, 5);
  assert.equal(lastView(live).seed, 41729);
  assert.deepEqual(live.named("page", "param"), [], "no value is echoed back");
}));

test("a history row goes back to before that step: two regens undone from the panel", () => withLive(["--seed", "7"], async (live) => {
  await press(live, "#regen");
  await press(live, "#regen");
  assert.equal(lastView(live).undo, 2);
  assert.equal(await live.page.textContent("#hist .histCount"), "2");
  await live.page.click("#hist");
  assert.deepEqual(await live.page.$$eval(".histPanel .histLabel", (ls) => ls.map((l) => l.textContent)), ["Now", "Before regen", "Before regen"]);
  await press(live, ".histPanel .histRow:nth-child(3) .histBack");
  assert.deepEqual(live.named("page", "action").slice(-1).map((e) => e.payload), [{ op: "hist", mode: "back", n: 1 }]);
  const v = lastView(live);
  assert.equal(v.seed, 7);
  assert.equal(v.undo, 0);
  assert.equal(await live.page.textContent("#hist .histCount"), "0");
  assert.equal(await live.page.inputValue("#seed"), seedText(7));
}));
