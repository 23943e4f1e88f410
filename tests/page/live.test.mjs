// The page against the editor's own side (talvek-host bridge) over its JSON lines: the start-up,
// a knob drag reaching the native parameter without an echo, a native parameter move reaching
// the knob, the default project's values after --project, and the page's actions answered by
// the engine view.
import { after, before, test } from "node:test";
import assert from "node:assert/strict";
import { join } from "node:path";
import { spawnSync } from "node:child_process";
import { launchBrowser } from "./harness/browser.mjs";
import { PAGE_EVENTS } from "./harness/bridge-script.mjs";
import { openLive } from "./harness/live.mjs";
import { buildDir, hostPath } from "./harness/paths.mjs";
import { withOwnHome } from "./harness/hostHome.mjs";
import { seedText } from "../../web/src/model/seedText.js";

let browser;
before(async () => {
  browser = await launchBrowser();
});
after(async () => {
  await browser.close();
});

const names = (entries) => entries.map((e) => `${e.dir} ${e.name}`);

test("the bridge script names the events the editor listens to, in its order", () => {
  const r = withOwnHome((env) => spawnSync(hostPath, ["bridge"], { input: '{"event": "none", "payload": {}}\n', encoding: "utf8", env }));
  assert.equal(r.status, 2);
  const listed = /\(one of ([^)]*)\)/.exec(r.stderr);
  assert.ok(listed, r.stderr);
  assert.deepEqual(listed[1].split(", "), PAGE_EVENTS);
});

test("the start-up: the perc store write, one window size at 260 ms, no param either way", async () => {
  const live = await openLive(browser, { args: ["--seed", "7"] });
  await live.runFor(1000);
  const fromPage = live.log.filter((e) => e.dir === "page");
  assert.deepEqual(fromPage.map((e) => [e.t, e.name, e.payload]), [
    [0, "store", { key: "talv.perc", value: "0" }],
    [260, "window", { op: "size", view: "full" }],
  ]);
  assert.deepEqual(live.named("native", "param"), []);
  assert.deepEqual(live.log.filter((e) => e.size), [], "the plug-in window is 700 high already");
  assert.match(await live.page.textContent("#build"), /^TALVEK \d+\.\d+\.\d+ · /);
  await live.close();
});

test("a knob drag moves the native parameter in one gesture and no param comes back", async () => {
  const live = await openLive(browser, { args: ["--seed", "7"] });
  await live.runFor(300);
  const box = await live.page.locator('[data-target="k:density"] .dial').boundingBox();
  const y = box.y + box.height / 2;
  await live.page.mouse.move(box.x + box.width * 0.65, y);
  await live.page.mouse.down();
  await live.page.mouse.move(box.x + box.width * 0.3, y, { steps: 4 });
  await live.page.mouse.up();
  await live.pump();
  await live.runFor(500);

  const drag = live.log.filter((e) => e.dir === "page" && (e.name === "gesture" || e.name === "param"));
  assert.ok(drag.length >= 3, names(drag).join(", "));
  assert.deepEqual(drag[0].payload, { id: "density", on: true });
  assert.deepEqual(drag[drag.length - 1].payload, { id: "density", on: false });
  assert.ok(drag.slice(1, -1).every((e) => e.name === "param" && e.payload.id === "density"));
  const last = drag[drag.length - 2].payload.value;
  assert.deepEqual(live.named("native", "param"), [], "the page's own change is not echoed");
  const engines = live.named("native", "engine");
  assert.ok(engines.length > 0, "the engine view follows the moved parameter");
  assert.ok(Math.abs(engines[engines.length - 1].payload.swayDensity - last) < 1e-6);
  await live.close();
});

// The bridge takes no host automation line; a preset moves the parameters from the native side
// the same way (the editor's tick finds them moved and sends "param").
test("a parameter moved on the native side reaches the knob and nothing goes back", async () => {
  const live = await openLive(browser, { args: ["--seed", "7"] });
  await live.runFor(300);
  await live.page.evaluate(() => window.__JUCE__.backend.emitEvent("action", { op: "preset", seed: 5, p: { density: 0.2 } }));
  await live.pump();
  await live.runFor(500);
  const params = live.named("native", "param").filter((e) => e.payload.id === "density");
  assert.equal(params.length, 1);
  assert.ok(Math.abs(params[0].payload.value - 0.2) < 1e-6);
  assert.equal(await live.page.textContent('[data-target="k:density"] .kval'), "20");
  const answers = live.log.filter((e) => e.dir === "page" && e.t >= params[0].t);
  assert.deepEqual(names(answers), ["page store"], "the knob takes the value without sending it back; the model is stored");
  assert.equal(answers[0].payload.key, "talv.params");
  await live.close();
});

test("after --project the page shows the project's values", async () => {
  const project = join(buildDir, "generated", "firstproject.talvek");
  const live = await openLive(browser, { args: ["--standalone", "--project", project] });
  await live.runFor(300);
  assert.equal(await live.page.textContent('[data-target="k:density"] .kval'), "40");
  assert.equal(await live.page.inputValue("#seed"), seedText(13606));
  assert.deepEqual(live.named("native", "state"), [], "the load came before the page");
  await live.close();
});

test("Play and Regen go out as actions and the engine view answers", async () => {
  const live = await openLive(browser, { args: ["--standalone", "--seed", "7"] });
  await live.runFor(300);
  await live.page.click("#play");
  await live.pump();
  await live.render(0.2);
  assert.deepEqual(live.named("page", "action").map((e) => e.payload), [{ op: "play" }]);
  assert.match(await live.page.getAttribute("#play", "class"), /\bon\b/);

  await live.page.click("#play");
  await live.pump();
  await live.render(0.2);
  assert.doesNotMatch(await live.page.getAttribute("#play", "class"), /\bon\b/);

  await live.page.click("#regen");
  await live.pump();
  await live.runFor(100);
  const seeds = live.named("native", "engine").map((e) => e.payload.seed);
  assert.notEqual(seeds[seeds.length - 1], 7, "a regen while stopped takes a new seed at once");
  assert.equal(await live.page.inputValue("#seed"), seedText(seeds[seeds.length - 1]));
  await live.close();
});

// Every other named action, as a musician reaches it (its key, the orb, the seed field), against
// the native side: each goes out as one "action" and the engine view that comes back shows it
// done. The lock shows on its button.
test("each named action reaches the engine and the engine view answers it", async (t) => {
  const live = await openLive(browser, { args: ["--standalone", "--seed", "7"] });
  t.after(() => live.close());
  await live.runFor(300);
  // The Acid 2 voice shown and its line on, as a musician does it.
  await live.page.click("#gear");
  await live.page.click('#setTabs [data-tab="play"]');
  await live.page.click("#acid2Switch");
  await live.page.click("#drawerClose");
  await live.page.click('#acidTabs [data-line="2"]');
  await live.page.click("#cAcid .vtitle");
  await live.pump();
  const view = () => live.named("native", "engine").at(-1)?.payload ?? { undo: 0 };
  const newest = () => view().hist[0]?.what;
  const press = async (key) => {
    await live.page.keyboard.press(key);
    await live.pump();
    await live.runFor(100);
  };
  const opsSince = (from) => live.named("page", "action").slice(from).map((e) => e.payload.op);
  const cases = [
    ["Shift+R", "regenRhythm", () => newest(), "Regen acid rhythm"],
    ["n", "regenNotes", () => newest(), "Regen acid notes"],
    ["d", "regenDubRhythm", () => newest(), "Regen chords rhythm"],
    ["c", "regenDubChords", () => newest(), "Regen chord degrees"],
    ["a", "regenAcid2", () => newest(), "Regen acid 2"],
    ["m", "mutate", () => [newest(), view().dist > 0], ["Mutate", true]],
    ["s", "sethome", () => JSON.stringify(view().homePat.acid) === JSON.stringify(view().pat.acid), true],
    ["m", "mutate", () => view().dist > 0, true],
    ["h", "home", () => view().dist, 0],
    ["b", "back", () => view().undo, null],
    ["l", "lock", () => view().lock, true],
  ];
  for (const [key, op, read, expected] of cases) {
    const from = live.named("page", "action").length;
    const undoBefore = view().undo;
    await press(key);
    assert.deepEqual(opsSince(from), [op], key);
    assert.deepEqual(read(), expected === null ? undoBefore - 1 : expected, `${op} as the engine view shows it`);
  }
  assert.match(await live.page.getAttribute("#lock", "class"), /\bon\b/);

  const from = live.named("page", "action").length;
  const seedBefore = view().seed;
  await live.page.click("#orb");
  await live.pump();
  await live.runFor(100);
  await live.page.fill("#seed", "ZZ");
  await live.page.press("#seed", "Enter");
  await live.pump();
  await live.runFor(600);
  assert.deepEqual(live.named("page", "action").slice(from).map((e) => e.payload), [{ op: "mutate" }, { op: "seed", seed: 1295 }]);
  assert.equal(view().seed, 1295);
  assert.notEqual(seedBefore, 1295);
  assert.equal(await live.page.inputValue("#seed"), "ZZ");
});
