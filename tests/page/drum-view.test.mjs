// The drum machine on the real page: every gesture of its head, lanes and steps and what it
// sends, the page's own copy answering at once until the engine view comes, no cell painted
// again while the view stays the same, a drum edit against the live instrument, and stills.
import { after, before, test } from "node:test";
import assert from "node:assert/strict";
import { launchBrowser } from "./harness/browser.mjs";
import { initData, view } from "./harness/native.mjs";
import { openPage } from "./harness/session.mjs";
import { openLive } from "./harness/live.mjs";
import { drumViewTargets } from "../../web/src/drums/beatModel.js";

let browser;
before(async () => {
  browser = await launchBrowser();
});
after(async () => {
  await browser.close();
});

// The actions dump: kick step 3 edited to a hit, hat step 4 on "1:4", kick step 7 rolled three
// times, the rim 12 steps long.
const DUMP = view("plugin", "actions");

function beatInit(store = {}) {
  const init = initData("plugin");
  init.engine = structuredClone(DUMP);
  init.store = { "talv.seqFocus": "beat", ...store };
  return init;
}

async function openDrums(store) {
  const s = await openPage(browser, { init: beatInit(store) });
  await s.runFor(300);
  return s;
}

const cell = (t, s) => `.dlane[data-lane="${t}"] .dstep[data-s="${s}"]`;
const lanePart = (t, cls) => `.dlane[data-lane="${t}"] .${cls}`;

// The actions sent while run() went on.
async function actionsOf(s, run) {
  const from = (await s.sent()).length;
  await run();
  return (await s.sent()).slice(from).filter((e) => e.name === "action").map((e) => e.payload);
}

// A view like the dump with one change, pushed as the native side would.
async function pushBeat(s, change) {
  const e = structuredClone(DUMP);
  change(e.beat);
  await s.push("engine", e);
  await s.runFor(20);
}

test("the gestures and what they send", async () => {
  const shiftClick = (s, sel) => s.page.click(sel, { modifiers: ["Shift"] });
  const tool = (s, name) => s.page.click(`.dtools [data-v="${name}"]`);
  // [gesture, run(s), actions]
  const cases = [
    ["a lane name released within 300 ms", (s) => s.holdOn(lanePart(0, "dname"), 100),
      [{ op: "beatHold", t: 0, down: true }, { op: "beatMute", t: 0, on: true }, { op: "beatHold", t: 0, down: false }]],
    ["a lane name held 1 s", (s) => s.holdOn(lanePart(1, "dname"), 1000),
      [{ op: "beatHold", t: 1, down: true }, { op: "beatHold", t: 1, down: false }]],
    ["a tap on a muted lane unmutes it", async (s) => {
      await pushBeat(s, (b) => { b.mute = 1 << 2; });
      await s.holdOn(lanePart(2, "dname"), 50);
    }, [{ op: "beatHold", t: 2, down: true }, { op: "beatMute", t: 2, on: false }, { op: "beatHold", t: 2, down: false }]],
    ["hit: shift-click twice, the view pushed between", async (s) => {
      await shiftClick(s, cell(1, 6));
      await pushBeat(s, (b) => { b.edits[1][6] = 2; b.grid[1][6] = 45; });
      await shiftClick(s, cell(1, 6));
    }, [{ op: "beatEdit", t: 1, s: 6, v: 2 }, { op: "beatEdit", t: 1, s: 6, v: -1 }]],
    ["hit: clicks on an edited, a sounding and a silent step", async (s) => {
      await s.page.click(cell(0, 3));
      await s.page.click(cell(0, 0));
      await s.page.click(cell(0, 1));
    }, [{ op: "beatEdit", t: 0, s: 3, v: -1 }, { op: "beatEdit", t: 0, s: 0, v: 0 }, { op: "beatEdit", t: 0, s: 1, v: 1 }]],
    ["hit: a 500 ms press is a shift-click, and its release no click", (s) => s.holdOn(cell(0, 0), 520),
      [{ op: "beatEdit", t: 0, s: 0, v: 2 }]],
    ["hit: a 400 ms press is a click", (s) => s.holdOn(cell(0, 0), 400), [{ op: "beatEdit", t: 0, s: 0, v: 0 }]],
    ["cond: shift-click on always gives !fill, a click counts up", async (s) => {
      await tool(s, "cond");
      await shiftClick(s, cell(0, 2));
      await s.page.click(cell(1, 4));
    }, [{ op: "beatCond", t: 0, s: 2, c: 7 }, { op: "beatCond", t: 1, s: 4, c: 4 }]],
    ["cond: two clicks before the view count on from the page's copy", async (s) => {
      await tool(s, "cond");
      await s.page.click(cell(4, 9));
      await s.page.click(cell(4, 9));
    }, [{ op: "beatCond", t: 4, s: 9, c: 1 }, { op: "beatCond", t: 4, s: 9, c: 2 }]],
    ["roll: from 3 to 4 to 1, shift back to 4", async (s) => {
      await tool(s, "roll");
      await s.page.click(cell(0, 7));
      await s.page.click(cell(0, 7));
      await shiftClick(s, cell(0, 7));
    }, [{ op: "beatRatchet", t: 0, s: 7, r: 4 }, { op: "beatRatchet", t: 0, s: 7, r: 1 }, { op: "beatRatchet", t: 0, s: 7, r: 4 }]],
    ["alt-click sets the length", (s) => s.page.click(cell(2, 4), { modifiers: ["Alt"] }), [{ op: "beatLen", t: 2, n: 5 }]],
    ["the length button, then a step; the next click edits again", async (s) => {
      await s.page.click(lanePart(3, "dlen"));
      await s.page.click(cell(3, 7));
      await s.page.click(cell(3, 7));
    }, [{ op: "beatLen", t: 3, n: 8 }, { op: "beatEdit", t: 3, s: 7, v: 1 }]],
    ["the length button twice leaves length mode", async (s) => {
      await s.page.click(lanePart(0, "dlen"));
      await s.page.click(lanePart(0, "dlen"));
      await s.page.click(cell(0, 5));
    }, [{ op: "beatEdit", t: 0, s: 5, v: 1 }]],
    ["another lane's length button moves length mode there", async (s) => {
      await s.page.click(lanePart(0, "dlen"));
      await s.page.click(lanePart(1, "dlen"));
      await s.page.click(cell(0, 5));
      await s.page.click(cell(1, 0));
    }, [{ op: "beatEdit", t: 0, s: 5, v: 1 }, { op: "beatLen", t: 1, n: 1 }]],
    ["drift twice before the view, new DNA, New and Clear", async (s) => {
      await s.page.click(lanePart(4, "ddrift"));
      await s.page.click(lanePart(4, "ddrift"));
      await s.page.click(lanePart(4, "dnew"));
      await s.page.click(".dhead .dall >> text=New");
      await s.page.click(".dhead .dall >> text=Clear");
    }, [{ op: "beatDrift", t: 4, on: true }, { op: "beatDrift", t: 4, on: false }, { op: "beatRegen", t: 4 },
      { op: "beatRegen", t: -1 }, { op: "beatClear", t: -1 }]],
    ["the perc page's lanes", async (s) => {
      await s.page.click('.dpages [data-v="perc"]');
      await s.page.click(lanePart(7, "dname"));
      await s.page.click(cell(5, 0));
    }, [{ op: "beatHold", t: 7, down: true }, { op: "beatMute", t: 7, on: true }, { op: "beatHold", t: 7, down: false },
      { op: "beatEdit", t: 5, s: 0, v: 1 }]],
  ];
  for (const [gesture, run, expected] of cases) {
    const s = await openDrums();
    assert.deepEqual(await actionsOf(s, () => run(s)), expected, gesture);
    await s.close();
  }
});

test("the head, the lanes and the footer as built; the pages show their lanes", async () => {
  const s = await openDrums();
  const seen = () => s.page.evaluate(() => ({
    head: [...document.querySelectorAll(".dhead > *")].map((e) => e.dataset.target || e.textContent),
    lanes: [...document.querySelectorAll(".dlane")].filter((e) => !e.hidden).map((e) => e.querySelector(".dname").textContent),
    row: [...document.querySelector('.dlane[data-lane="1"]').children].map((e) => e.dataset.target || e.className),
    kick: [...document.querySelector('.dlane[data-lane="0"]').children].map((e) => e.dataset.target || e.className),
    foot: [...document.querySelectorAll(".dfoot .dnum, .dfoot .dcol")].map((e) => e.textContent).filter((t) => t !== ""),
    display: getComputedStyle(document.getElementById("display")).visibility,
  }));
  assert.deepEqual(await seen(), {
    head: ["k:beatPattern", "drumsperc", "hitcondroll", "New", "Clear"],
    lanes: ["Kick", "Hat", "Open", "Rim", "Snare"],
    row: ["dname", "dcells", "dlen", "ddrift", "dnew", "k:beatHatDens", "k:beatHat"],
    kick: ["dname", "dcells", "dlen", "ddrift", "dnew", "k:beatKickDens", "dgap"],
    foot: ["1", "5", "9", "13", "len", "drift", "new", "dens", "level"],
    display: "hidden",
  });
  assert.deepEqual(await s.page.evaluate(() => [...document.querySelectorAll("#drumView [data-target]")].map((e) => e.dataset.target)),
    drumViewTargets());
  await s.page.click('.dpages [data-v="perc"]');
  assert.deepEqual((await seen()).lanes, ["Tom", "Ride", "Shaker"]);
  // The acid face hides the drum view and shows the canvas again.
  await s.page.evaluate(() => window.talvPage.store.setItem("talv.seqFocus", "acid"));
  await s.runFor(40);
  assert.deepEqual(await s.page.evaluate(() => [document.getElementById("drumView").hidden,
    getComputedStyle(document.getElementById("display")).visibility]), [true, "visible"]);
  await s.close();
});

test("the lanes' knobs take a new theme's colours", async () => {
  const s = await openDrums();
  const dial = () => s.page.$eval('#drumView [data-target="k:beatHat"] .dial', (c) => c.toDataURL());
  const before = await dial();
  await s.page.evaluate(() => window.talvPage.hooks.theme("paper"));
  await s.runFor(40);
  assert.notEqual(await dial(), before);
  await s.close();
});

// What the cells of a lane show: [class list without "dstep", condition, ratchet].
const laneCells = (s, t) => s.page.evaluate((lane) => [...document.querySelectorAll(`.dlane[data-lane="${lane}"] .dstep`)]
  .map((b) => [b.className.replace(/^dstep ?/, ""), b.firstChild.textContent, b.lastChild.textContent]), t);

test("the cells show the view, the page's own edits at once, and the next view again", async () => {
  const s = await openDrums();
  const kick = await laneCells(s, 0);
  assert.deepEqual(kick[0], ["lit beat", "", ""]);
  assert.deepEqual(kick[3], ["lit edited", "", ""]);
  assert.deepEqual(kick[7], ["", "", "|||"]);
  assert.deepEqual((await laneCells(s, 1))[4], ["beat", "1:4", ""]);
  const rim = await laneCells(s, 3);
  assert.deepEqual([rim[11][0].includes("beyond"), rim[12][0].includes("beyond")], [false, true]);
  assert.equal(await s.page.textContent(lanePart(3, "dlen")), "12");
  assert.match(await s.page.getAttribute(lanePart(3, "dlen"), "class"), /\bchanged\b/);

  // The page's copy: a condition, a length, a mute at once.
  await s.page.click('.dtools [data-v="cond"]');
  await s.page.click(cell(2, 8));
  await s.page.click(cell(2, 1), { modifiers: ["Alt"] });
  await s.holdOn(lanePart(2, "dname"), 50);
  const open = await laneCells(s, 2);
  assert.deepEqual([open[8][1], open[1][0].includes("beyond"), open[2][0].includes("beyond")], ["1:2", false, true]);
  assert.match(await s.page.getAttribute('.dlane[data-lane="2"]', "class"), /\bmuted\b/);

  // The next view is the native side's word.
  await pushBeat(s, (b) => { b.pos = [5, 5, 5, 5, 5, 5, 5, 5]; b.hold = 1 << 4; b.drift = 1; });
  const after = await laneCells(s, 2);
  assert.deepEqual([after[8][1], after[2][0].includes("beyond"), after[5][0].includes("playing")], ["", false, true]);
  assert.deepEqual(await s.page.evaluate(() => [...document.querySelectorAll(".dlane")].slice(0, 5).map((e) => e.className)),
    ["dlane drifting", "dlane", "dlane", "dlane", "dlane muted"]);
  await s.close();
});

test("an unchanged view repaints no cell over 60 frames; a change does", async () => {
  const s = await openDrums();
  await s.page.evaluate(() => {
    window.__cellChanges = 0;
    new MutationObserver((list) => { window.__cellChanges += list.length; })
      .observe(document.getElementById("drumView"), { subtree: true, childList: true, attributes: true, characterData: true });
  });
  for (let frame = 0; frame < 60; frame++) {
    await s.push("engine", structuredClone(DUMP));
    await s.runFor(1000 / 60);
  }
  assert.equal(await s.page.evaluate(() => window.__cellChanges), 0);
  await pushBeat(s, (b) => { b.grid[0][2] = 100; });
  assert.ok(await s.page.evaluate(() => window.__cellChanges) > 0, "the observer sees a repaint");
  await s.close();
});

test("a drum edit against the live instrument comes back in the engine view", async () => {
  const live = await openLive(browser, { args: ["--seed", "7"] });
  await live.page.evaluate(() => window.talvPage.store.setItem("talv.seqFocus", "beat"));
  await live.runFor(300);
  const before = await laneCells(live.session, 0);
  const silent = before.findIndex((c) => !c[0].includes("lit") && !c[0].includes("ghost"));
  assert.ok(silent >= 0, "a silent kick step");
  await live.page.click(cell(0, silent));
  await live.page.click('.dtools [data-v="roll"]');
  await live.page.click(cell(0, silent));
  await live.pump();
  await live.runFor(200);
  assert.deepEqual(live.named("page", "action").map((e) => e.payload), [
    { op: "beatEdit", t: 0, s: silent, v: 1 }, { op: "beatRatchet", t: 0, s: silent, r: 2 },
  ]);
  const beat = live.named("native", "engine").at(-1).payload.beat;
  assert.deepEqual([beat.edits[0][silent], beat.grid[0][silent], beat.rat[silent]], [1, 100, 2]);
  assert.deepEqual((await laneCells(live.session, 0))[silent], [silent % 4 === 0 ? "lit edited beat" : "lit edited", "", "||"]);
  await live.close();
});

test("stills of the drum view", async () => {
  for (const theme of ["", "paper"]) {
    const s = await openDrums({ "talv.theme": theme });
    await pushBeat(s, (b) => { b.pos = [6, 6, 6, 6, 6, 6, 6, 6]; b.mute = 1 << 2; b.drift = 1 << 4; });
    await s.shot(theme ? "drums-" + theme : "drums");
    await s.close();
  }
});
