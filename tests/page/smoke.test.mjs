// The page as it starts in the plug-in window: it loads clean, listens to every native event
// before it sends anything, and asks for its window size once, 260 ms after it started, for the
// view the store holds.
import { after, before, test } from "node:test";
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import { launchBrowser } from "./harness/browser.mjs";
import { initData, initWithStore } from "./harness/native.mjs";
import { openPage } from "./harness/session.mjs";

// A PNG's width and height, from its header.
function pngSize(path) {
  const bytes = readFileSync(path);
  return [bytes.readUInt32BE(16), bytes.readUInt32BE(20)];
}

// The events the editor sends the page.
const NATIVE_EVENTS = ["engine", "map", "levels", "param", "record", "state", "slotfile", "window", "project", "projects", "midi"];

let browser;
before(async () => {
  browser = await launchBrowser();
});
after(async () => {
  await browser.close();
});

test("the page loads and takes a still at both scales", async () => {
  for (const scale of [1, 2]) {
    const s = await openPage(browser, { init: initData("plugin"), scale });
    assert.equal(await s.page.title(), "TALVEK");
    for (const path of ["/", "/style.css", "/talv.js"]) assert.ok(s.requested.includes(path), path);
    assert.equal(await s.page.evaluate(() => matchMedia("(prefers-reduced-motion: reduce)").matches), true);
    const still = await s.shot("smoke-full");
    assert.deepEqual(pngSize(still), [1120 * scale, 700 * scale]);
    console.log(`still: ${still}`);
    await s.close();
  }
});

test("every native event is listened to before the first send", async () => {
  const s = await openPage(browser, { init: initData("plugin") });
  await s.runFor(1000);
  const sent = await s.sent();
  assert.ok(sent.length > 0, "the page sent nothing");
  const listens = await s.listens();
  assert.deepEqual([...new Set(listens.map((l) => l.name))].sort(), [...NATIVE_EVENTS].sort());
  for (const l of listens) assert.ok(l.seq < sent[0].seq, `"${l.name}" registered after "${sent[0].name}" went out`);
  await s.close();
});

test('"window" size goes 260 ms after the start, for the stored view', async () => {
  const cases = [
    [{}, "full"],
    [{ "talv.view": "midi" }, "midi"],
    [{ "talv.view": "mini" }, "mini"],
  ];
  for (const [store, view] of cases) {
    const s = await openPage(browser, { init: initWithStore(store), view });
    await s.runFor(259);
    assert.deepEqual(await s.sentNamed("window"), [], `${view}: too early`);
    await s.runFor(1);
    const sizes = await s.sentNamed("window");
    assert.deepEqual(sizes.map((e) => [e.t, e.payload]), [[260, { op: "size", view }]], view);
    await s.runFor(2000);
    assert.equal((await s.sentNamed("window")).length, 1, `${view}: sent once`);
    await s.close();
  }
});

test("a pushed native event reaches the page and sends no param back", async () => {
  const s = await openPage(browser, { init: initData("plugin") });
  await s.runFor(300);
  const before = (await s.sent()).length;
  await s.push("param", { id: "density", value: 0.25 });
  await s.push("engine", { playing: true, seed: 42, pending: "" });
  await s.runFor(17); // the knob repaints on the next frame
  assert.equal(await s.page.textContent('[data-target="k:density"] .kval'), "25");
  assert.match(await s.page.getAttribute("#play", "class"), /\bon\b/);
  const after = (await s.sent()).slice(before);
  assert.deepEqual(after.map((e) => [e.name, e.payload.key]), [["store", "talv.params"]], "only the model is stored");
  assert.equal(JSON.parse(after[0].payload.value).density, 0.25);
  await s.close();
});
