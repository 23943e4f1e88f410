// The history panel on the real page, from engine views the built host dumps after a row of
// actions (tests/page/fixtures/history-actions.jsonl): the button's count, the rows' texts and
// what a row and its star send, the thumbnails' bars through the canvas recorder, the empty
// panel, and the orb's long press.
import { after, before, test } from "node:test";
import assert from "node:assert/strict";
import { spawnSync } from "node:child_process";
import { fileURLToPath } from "node:url";
import { launchBrowser } from "./harness/browser.mjs";
import { initData, view } from "./harness/native.mjs";
import { hostPath } from "./harness/paths.mjs";
import { openPage } from "./harness/session.mjs";

const ACTIONS = fileURLToPath(new URL("./fixtures/history-actions.jsonl", import.meta.url));

// regen, new acid rhythm, set home, mutate, home, new chord degrees and a preset (seed 5,
// 12 steps) from seed 7: six entries, the newest first.
function dumped() {
  const r = spawnSync(hostPath, ["view", "--seed", "7", "--actions", ACTIONS], { encoding: "utf8" });
  if (r.status !== 0) throw new Error(`talvek-host view: ${r.stderr}`);
  return JSON.parse(r.stdout.split("\n")[0]);
}

let browser;
let VIEW;
before(async () => {
  browser = await launchBrowser();
  VIEW = dumped();
});
after(async () => {
  await browser.close();
});

function initWith(engine, params = {}) {
  const data = initData("plugin");
  data.engine = engine;
  Object.assign(data.params, params);
  return data;
}

const rows = (s) => s.page.$$eval(".histPanel .histRow", (rs) => rs.map((r) => [
  r.querySelector(".histLabel").textContent, r.querySelector(".histSub").textContent,
  r.querySelector(".histBack").disabled, r.querySelector(".histStar") ? r.querySelector(".histStar").textContent : null,
]));
const panelOpen = (s) => s.page.$$eval(".histPanel", (p) => p.length > 0);
const actionsFrom = async (s, from) => (await s.sentNamed("action")).slice(from).map((e) => e.payload);

test("the rows from a real dump: Now with its seed, then Before each step, newest first; a row goes back that far", async () => {
  assert.deepEqual(VIEW.hist.map((h) => h.what), ["Preset", "Regen chord degrees", "Home", "Mutate", "Regen acid rhythm", "Regen"]);
  const s = await openPage(browser, { init: initWith(VIEW) });
  await s.runFor(300);
  assert.equal(await s.page.textContent("#hist .histCount"), "6");
  assert.equal(await s.page.evaluate(() => document.getElementById("hist").classList.contains("empty")), false);
  await s.page.click("#hist");
  assert.deepEqual(await rows(s), [
    ["Now", "seed 5", true, null],
    ["Before preset", "1 step back", false, "\u2606"],
    ["Before regen chord degrees", "2 steps back", false, "\u2606"],
    ["Before home", "3 steps back", false, "\u2606"],
    ["Before mutate", "4 steps back", false, "\u2606"],
    ["Before regen acid rhythm", "5 steps back", false, "\u2606"],
    ["Before regen", "6 steps back", false, "\u2606"],
  ]);
  for (const n of [2, 0, 5]) {
    if (!(await panelOpen(s))) await s.page.click("#hist");
    const from = (await s.sentNamed("action")).length;
    await s.page.click(`.histPanel .histRow:nth-child(${n + 2}) .histBack`);
    assert.deepEqual(await actionsFrom(s, from), [{ op: "hist", mode: "back", n }]);
    assert.equal(await panelOpen(s), false, "a row closes the panel");
  }
  const from = (await s.sentNamed("action")).length;
  await s.page.click("#hist");
  await s.page.click(".histPanel .histRow.now .histBack", { force: true });
  assert.deepEqual(await actionsFrom(s, from), [], "Now is no step back");
  await s.page.click("#hist");
  assert.equal(await panelOpen(s), false, "the button closes its panel again");
  await s.close();
});

test("the star keeps a step in the first free slot; with no free slot it sends nothing and says so", async () => {
  const s = await openPage(browser, { init: initWith(VIEW) });
  await s.runFor(300);
  await s.page.click("#hist");
  const star = (n) => `.histPanel .histRow:nth-child(${n + 2}) .histStar`;
  let from = (await s.sentNamed("action")).length;
  await s.page.click(star(1));
  assert.deepEqual(await actionsFrom(s, from), [{ op: "hist", mode: "star", n: 1 }]);
  assert.equal(await s.page.textContent("#status"), "Saved to the first free slot.");
  assert.equal(await s.page.textContent(star(1)), "\u2605");
  await s.page.click(star(1));
  assert.deepEqual(await actionsFrom(s, from), [{ op: "hist", mode: "star", n: 1 }], "a filled star sends nothing more");
  assert.equal(await panelOpen(s), true, "a star leaves the panel open");

  // Every slot used: the native side would keep nothing.
  await s.push("engine", { ...VIEW, slots: Array(8).fill(true) });
  from = (await s.sentNamed("action")).length;
  await s.page.click(star(3));
  assert.deepEqual(await actionsFrom(s, from), []);
  assert.equal(await s.page.textContent("#status"), "No free slot: clear a slot first.");
  assert.equal(await s.page.textContent(star(3)), "\u2606");
  assert.equal(await s.page.evaluate((sel) => document.querySelector(sel).classList.contains("on"), star(3)), false);
  await s.close();
});

test("with no undo entries the panel shows only Now and says there is nothing to go back to", async () => {
  const fresh = view("plugin", "fresh");
  assert.deepEqual([fresh.undo, fresh.hist], [0, []]);
  const s = await openPage(browser, { init: initWith(fresh) });
  await s.runFor(300);
  assert.equal(await s.page.textContent("#hist .histCount"), "0");
  assert.equal(await s.page.evaluate(() => document.getElementById("hist").classList.contains("empty")), true);
  await s.page.click("#hist");
  assert.deepEqual(await rows(s), [["Now", "seed 7", true, null]]);
  assert.equal(await s.page.textContent(".histPanel .histEmpty"), "Nothing to go back to yet.");
  // A new entry arrives while the panel is open: the list follows it, the button counts it.
  await s.push("engine", { ...fresh, undo: 1, hist: [VIEW.hist[5]], seed: 9 });
  assert.deepEqual(await rows(s), [["Now", "seed 9", true, null], ["Before regen", "1 step back", false, "\u2606"]]);
  assert.equal(await s.page.$$eval(".histPanel .histEmpty", (e) => e.length), 0);
  assert.equal(await s.page.textContent("#hist .histCount"), "1");
  await s.close();
});

// The bars of one thumbnail, worked out from the row's lines: [x, y, width, height, radius] of
// each pill with (x, y) its top left, acid bars first.
function expectedBars(acid, dub) {
  const on = acid.filter((v) => v !== -99);
  const lo = Math.min(0, ...on);
  const hi = Math.max(lo + 4, ...on);
  const w = 132 / acid.length;
  const dw = 132 / dub.length;
  const bars = [];
  acid.forEach((v, i) => {
    if (v !== -99) bars.push([i * w + 0.5, 22 - (18 * (v - lo)) / (hi - lo) - 1.5, Math.max(2, w - 1), 3, 1.5]);
  });
  dub.forEach((v, j) => {
    if (v !== -99) bars.push([j * dw + 0.5, 28, Math.max(3, 0.8 * dw), 4, 2]);
  });
  return bars;
}

const close = (a, b) => a.length === b.length && a.every((x, i) => Math.abs(x - b[i]) < 1e-9);

test("the thumbnails' bars through the canvas recorder, at the device's pixels, for the entries and for Now", async () => {
  // The current line in entry terms: pitch = degree + octave × notes in the scale (7, or 5).
  const nowLines = (size) => ({
    acid: VIEW.pat.acid.map((s) => (s[0] === 1 ? s[1] + s[2] * size : -99)),
    dub: VIEW.pat.dub.map((s) => (s[0] === 1 ? s[1] : -99)),
  });
  assert.ok(VIEW.pat.acid.some((s) => s[0] === 1 && s[2] !== 0), "the dump has a step off the middle octave");
  for (const [scale, size, ratio] of [[0, 7, 2], [6, 5, 1]]) {
    const s = await openPage(browser, { init: initWith(VIEW, { scale }), scale: ratio, canvas: true });
    await s.runFor(300);
    const notes = await s.canvasFrame(() => s.page.click("#hist"));
    const pills = (canvas) => notes.filter((n) => n.canvas === canvas && n.op === "roundRect");
    const lines = [["histThumbNow", nowLines(size)], ...VIEW.hist.map((h, n) => ["histThumb" + n, h])];
    for (const [canvas, line] of lines) {
      const drawn = pills(canvas);
      const expected = expectedBars(line.acid, line.dub);
      assert.equal(drawn.length, expected.length, `${canvas}: one bar per sounding step`);
      drawn.forEach((n, k) => {
        assert.ok(close(n.args, expected[k]), `${canvas} bar ${k}: ${JSON.stringify(n.args)} against ${JSON.stringify(expected[k])}`);
        assert.ok(close(n.at[0], [expected[k][0] * ratio, expected[k][1] * ratio]), `${canvas} bar ${k} in device pixels`);
        assert.deepEqual(n.scale, [ratio, ratio]);
      });
      const acidCount = line.acid.filter((v) => v !== -99).length;
      assert.deepEqual([...new Set(drawn.slice(0, acidCount).map((n) => n.fill))], acidCount ? ["#ff6a4d"] : [], `${canvas}: acid colour`);
      assert.deepEqual([...new Set(drawn.slice(acidCount).map((n) => n.fill))], ["#8fb9a0"], `${canvas}: chords colour`);
    }
    const size2 = await s.page.$eval("#histThumb0", (c) => [c.width, c.height, c.getBoundingClientRect().width, c.getBoundingClientRect().height]);
    assert.deepEqual(size2, [132 * ratio, 34 * ratio, 132, 34]);
    await s.close();
  }
});

test("a long press on the orb opens the panel instead of mutating; a click still mutates", async () => {
  const s = await openPage(browser, { init: initWith(VIEW) });
  await s.runFor(300);
  const box = await s.page.locator("#orb").boundingBox();
  await s.page.mouse.move(box.x + box.width / 2, box.y + box.height / 2);
  let from = (await s.sentNamed("action")).length;
  await s.page.mouse.down();
  await s.runFor(500);
  await s.page.mouse.up();
  assert.equal(await panelOpen(s), true);
  assert.deepEqual(await actionsFrom(s, from), [], "no mutate after the long press");
  await s.page.mouse.click(60, 300); // outside: closes it
  assert.equal(await panelOpen(s), false);
  from = (await s.sentNamed("action")).length;
  await s.page.click("#orb");
  assert.deepEqual(await actionsFrom(s, from), [{ op: "mutate" }]);
  assert.equal(await panelOpen(s), false);
  await s.close();
});
