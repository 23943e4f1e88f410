// MIDI learn on the real page: the Learn button, a press on a target taken before the control
// sees it, the page-only targets refused, alt and the long press removing, the learned text and
// the mapped marks from "map", Escape ending it; then against talvek-host bridge.
import { after, before, test } from "node:test";
import assert from "node:assert/strict";
import { copyFileSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { launchBrowser } from "./harness/browser.mjs";
import { initData } from "./harness/native.mjs";
import { openPage } from "./harness/session.mjs";
import { openLive } from "./harness/live.mjs";
import { buildDir } from "./harness/paths.mjs";
import { LEARN_ON_TEXT } from "../../web/src/learn/learnModel.js";

let browser;
before(async () => {
  browser = await launchBrowser();
});
after(async () => {
  await browser.close();
});

const CUTOFF = '#cAcid [data-target="k:cutoff"]';
const sentSince = async (s, n) => (await s.sent()).slice(n).filter((e) => e.name !== "store").map((e) => [e.name, e.payload]);
const status = (s) => s.page.textContent("#status");
const classes = (s, sel) => s.page.evaluate((q) => [...document.querySelectorAll(q)].map((e) => e.className), sel);
const count = async (s) => (await s.sent()).length;

async function pressOn(s, selector, { alt = false } = {}) {
  const box = await s.page.locator(selector).first().boundingBox();
  if (alt) await s.page.keyboard.down("Alt");
  await s.page.mouse.move(box.x + box.width / 2, box.y + box.height / 3);
  await s.page.mouse.down();
  await s.page.mouse.move(box.x + box.width / 2, box.y - 40, { steps: 4 }); // a drag, were it a knob's
  await s.page.mouse.up();
  if (alt) await s.page.keyboard.up("Alt");
}

test("a press while learning picks the target: the knob does not move, nothing else goes out", async () => {
  const s = await openPage(browser, { init: initData("plugin") });
  await s.runFor(300);
  await s.page.click("#learn");
  assert.equal(await status(s), LEARN_ON_TEXT);
  assert.equal(await s.page.evaluate(() => window.talvPage.learning()), true);
  assert.match(await s.page.getAttribute("#learn", "class"), /\bon\b/);

  const value = await s.page.textContent(`${CUTOFF} .kval`);
  const n = await count(s);
  await pressOn(s, CUTOFF);
  await s.page.mouse.wheel(0, 300);
  await s.runFor(50);
  assert.deepEqual(await sentSince(s, n), [["learn", { op: "target", target: "k:cutoff" }]]);
  assert.equal(await s.page.textContent(`${CUTOFF} .kval`), value, "the knob stayed");
  assert.equal(await status(s), "Cutoff: now move a control on your controller\u2026");
  assert.match((await classes(s, CUTOFF))[0], /\blearnSel\b/);

  // The press on a button, the orb or a field: the target only, never the action.
  const cases = [
    ["#regen", [["learn", { op: "target", target: "a:regen" }]], "Regen: now move a control on your controller\u2026"],
    ["#orb", [["learn", { op: "target", target: "a:mutate" }]], "Mutate: now move a control on your controller\u2026"],
    ["#seed", [], "Seed can't be mapped in the plugin."],
    ['#cAcid [data-target="k:cutoff"]', [["learn", { op: "clear", target: "k:cutoff" }]], "Cutoff mapping removed.", { alt: true }],
    ["#seed", [], "Seed can't be mapped in the plugin.", { alt: true }],
  ];
  for (const [selector, events, text, options] of cases) {
    const m = await count(s);
    await pressOn(s, selector, options);
    await s.runFor(20);
    assert.deepEqual(await sentSince(s, m), events, `${selector} ${JSON.stringify(options || {})}`);
    assert.equal(await status(s), text, selector);
  }
  assert.notEqual(await s.page.evaluate(() => document.activeElement && document.activeElement.id), "seed", "the field kept no focus");

  // Off by the button: one "off", the marks gone; a press acts again.
  const m = await count(s);
  await s.page.click("#learn");
  assert.deepEqual(await sentSince(s, m), [["learn", { op: "off" }]]);
  assert.equal(await status(s), "Learn off.");
  assert.deepEqual(await classes(s, ".learnSel"), []);
  await s.page.click("#regen");
  assert.deepEqual((await sentSince(s, m)).at(-1), ["action", { op: "regen" }]);
  await s.close();
});

test("a map event: the learned text, the selection gone, every element of a mapped target marked", async () => {
  const s = await openPage(browser, { init: initData("plugin") });
  await s.runFor(300);
  await s.page.click("#learn");
  await pressOn(s, CUTOFF);
  await s.push("map", { map: { "cc|1|74": "k:cutoff", "n|10|36": "a:regen", "cc|2|5": "s:1" }, learned: "k:cutoff|cc|1|74" });
  assert.equal(await status(s), "Cutoff \u2190 CC 74 (channel 1)");
  assert.deepEqual(await classes(s, ".learnSel"), []);
  const mapped = () => s.page.evaluate(() => [...document.querySelectorAll(".mapped")].map((e) =>
    e.id || (e.closest(".card") ? e.closest(".card").id + " " : "") + e.dataset.target));
  assert.deepEqual(await mapped(), ["regen", "cAcid k:cutoff", "cPerf k:cutoff", "s:1"]);
  console.log(`still: ${await s.shot("learn-mapped")}`);
  // A map without a learned text only moves the marks.
  await s.runFor(5000);
  await s.push("map", { map: { "cc|1|71": "k:reso" }, learned: "" });
  assert.deepEqual(await mapped(), ["cAcid k:reso", "cPerf k:reso"]);
  assert.notEqual(await status(s), "Cutoff \u2190 CC 74 (channel 1)");
  await s.page.evaluate(() => document.documentElement.setAttribute("data-theme", "paper"));
  console.log(`still: ${await s.shot("learn-mapped-paper")}`);
  await s.close();
});

test("a finger's long press removes and ends learning; Escape ends it, with the drawer", async () => {
  const s = await openPage(browser, { init: initData("plugin") });
  await s.runFor(300);
  await s.page.click("#learn");
  const touch = (type, sel) => s.page.evaluate(([t, q]) => {
    const e = document.querySelector(q);
    e.dispatchEvent(new PointerEvent(t, { pointerType: "touch", pointerId: 9, bubbles: true, cancelable: true, isPrimary: true }));
  }, [type, sel]);
  let n = await count(s);
  await touch("pointerdown", "#lock");
  await s.runFor(499);
  await touch("pointerup", "#lock");
  assert.deepEqual(await sentSince(s, n), [["learn", { op: "target", target: "a:lock" }]], "a short press picks");
  n = await count(s);
  await touch("pointerdown", "#lock");
  await s.runFor(500);
  await touch("pointerup", "#lock");
  assert.deepEqual(await sentSince(s, n), [["learn", { op: "clear", target: "a:lock" }], ["learn", { op: "off" }]]);
  assert.equal(await status(s), "Lock mapping removed.");
  assert.equal(await s.page.evaluate(() => window.talvPage.learning()), false);

  // While learning a press outside the drawer picks a control and leaves the drawer open.
  await s.page.click("#learn");
  await s.page.click("#gear");
  n = await count(s);
  await pressOn(s, "#home");
  assert.equal(await s.page.evaluate(() => document.getElementById("drawer").classList.contains("open")), true);
  await s.page.keyboard.press("Escape");
  assert.deepEqual(await sentSince(s, n), [["learn", { op: "target", target: "a:home" }], ["learn", { op: "off" }]]);
  assert.equal(await s.page.evaluate(() => [window.talvPage.learning(), document.getElementById("drawer").classList.contains("open")]).then(String), "false,false");
  await s.close();
});

// The bridge arms and clears; it captures nothing yet, so a target gets no answer of its own.
test("live: the project's map marks its control, a clear comes back as a map without it, a target arms", async () => {
  const dir = mkdtempSync(join(tmpdir(), "talvek-learn-"));
  const project = JSON.parse(readFileSync(join(buildDir, "generated", "firstproject.talvek"), "utf8"));
  project.midimap = { "cc|1|74": "k:cutoff", "n|10|36": "a:regen" };
  const file = join(dir, "mapped.talvek");
  writeFileSync(file, JSON.stringify(project));
  const live = await openLive(browser, { args: ["--project", file] });
  try {
    await live.runFor(300);
    const mapped = () => live.page.evaluate(() => [...document.querySelectorAll(".mapped")].map((e) => e.dataset.target));
    assert.deepEqual(await mapped(), ["a:regen", "k:cutoff", "k:cutoff"]);
    await live.page.click("#learn");
    await pressOn(live.session, CUTOFF, { alt: true });
    await live.pump();
    await live.runFor(100);
    const maps = live.named("native", "map").map((e) => e.payload);
    assert.deepEqual(maps, [{ map: { "n|10|36": "a:regen" }, learned: "" }]);
    assert.deepEqual(await mapped(), ["a:regen"]);
    assert.equal(await live.page.textContent("#status"), "Cutoff mapping removed.");

    await pressOn(live.session, '#cAcid [data-target="k:reso"]');
    await live.pump();
    await live.runFor(500);
    assert.deepEqual(live.named("page", "learn").map((e) => e.payload), [
      { op: "clear", target: "k:cutoff" }, { op: "target", target: "k:reso" },
    ]);
    assert.equal(live.named("native", "map").length, 1, "arming moves no map revision");
    await live.page.click("#learn");
    await live.pump();
    assert.deepEqual(live.named("page", "learn").at(-1).payload, { op: "off" });
  } finally {
    await live.close();
    rmSync(dir, { recursive: true, force: true });
  }
});
