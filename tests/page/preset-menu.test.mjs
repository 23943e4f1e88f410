// The header's preset menu and dice on the real page: the menu's groups, what choosing a preset
// sends (and that the page changes nothing itself), the dice button and the X key with the
// page's random source seeded, and when they send nothing.
import { after, before, test } from "node:test";
import assert from "node:assert/strict";
import { launchBrowser } from "./harness/browser.mjs";
import { initData, initWithStore } from "./harness/native.mjs";
import { openPage } from "./harness/session.mjs";
import { presetAction } from "../../web/src/presets/presetLoad.js";
import { diceAction } from "../../web/src/presets/dice.js";
import { seededRandom } from "./support/seededRandom.mjs";

let browser;
before(async () => {
  browser = await launchBrowser();
});
after(async () => {
  await browser.close();
});

const hostKeysOf = (data) => {
  const ids = Object.keys(data.params);
  return (key) => ids.includes(key);
};
const actionsFrom = async (s, from) => (await s.sentNamed("action")).slice(from).map((e) => e.payload);

test("the menu: a Presets pill over the four groups' 35 presets; each choice sends its preset and reads Presets again", async () => {
  const cases = [
    ["plugin", {}, [0, 14, 33, 29, 34]],
    ["standalone", { "talv.acid2": "1" }, [14, 33, 8]],
  ];
  for (const [mode, store, picks] of cases) {
    const data = initWithStore(store, mode);
    const s = await openPage(browser, { init: data });
    await s.runFor(300);
    assert.equal(await s.page.textContent("#presetMenu .plabel"), "Presets");
    assert.equal(await s.page.getAttribute("#presetMenu .presetPill", "data-help"),
      "Presets \u2014 factory starting points (dub techno, hypnotic, acid): seed, pattern and sound. Loads on the next loop, like a slot; your slots stay as they are.");
    const groups = await s.page.$$eval("#presets optgroup", (gs) => gs.map((g) => [g.label, g.querySelectorAll("option").length]));
    assert.deepEqual(groups, [["Dub techno", 10], ["Hypnotic", 7], ["Acid", 11], ["Psy dub", 7]]);
    const P = await s.page.evaluate(() => JSON.stringify(window.talvPage.P));
    for (const i of picks) {
      const from = (await s.sentNamed("action")).length;
      const params = (await s.sentNamed("param")).length;
      await s.page.selectOption("#presets", String(i));
      await s.runFor(50);
      const expected = presetAction(i, { acid2Shown: store["talv.acid2"] === "1", isHostKey: hostKeysOf(data) });
      assert.deepEqual(await actionsFrom(s, from), [expected], `${mode}: preset ${i}`);
      assert.equal(await s.page.inputValue("#presets"), "", "the drop-down reads Presets again");
      assert.equal((await s.sentNamed("param")).length, params, "no parameter from the page");
    }
    assert.equal(await s.page.evaluate(() => JSON.stringify(window.talvPage.P)), P, "the page's model waits for the host");
    await s.close();
  }
});

const seededRandomScript = (seed) => `Math.random = (${seededRandom.toString()})(${seed});`;

test("the dice button and the X key each roll once on the current model; they send every host key and keep the drum edits", async () => {
  const data = initData("plugin");
  const s = await openPage(browser, { init: data, initScripts: [seededRandomScript(99)] });
  await s.runFor(300);
  const random = seededRandom(99);
  const isHostKey = hostKeysOf(data);
  const rolls = [
    () => s.page.click("#dice"),
    () => s.page.keyboard.press("x"),
    () => s.page.keyboard.press("X"), // caps lock: the same key
    () => s.page.click("#dice"),
  ];
  for (const roll of rolls) {
    const P = await s.page.evaluate(() => ({ ...window.talvPage.P }));
    const from = (await s.sentNamed("action")).length;
    await roll();
    await s.runFor(50);
    const sent = await actionsFrom(s, from);
    assert.deepEqual(sent, [diceAction(P, { random, acid2Shown: false, isHostKey })]);
    assert.equal(Object.keys(sent[0].p).length, 159);
    assert.equal(sent[0].beatClear, false);
    assert.ok(sent[0].seed >= 0 && sent[0].seed < 2 ** 31);
  }
  assert.deepEqual(await s.sentNamed("param"), [], "the page's model waits for the host");
  await s.close();
});

test("no roll from X in a text field, with the command or alt key, or held down; none from the button while learning", async () => {
  const s = await openPage(browser, { init: initData("plugin") });
  await s.runFor(300);
  const count = async () => (await s.sentNamed("action")).filter((e) => e.payload.op === "preset").length;
  await s.page.focus("#seed");
  await s.page.keyboard.press("x");
  await s.page.keyboard.press("Escape");
  await s.page.locator("body").click({ position: { x: 5, y: 690 } });
  await s.page.keyboard.press("Control+x");
  await s.page.keyboard.press("Alt+x");
  await s.page.keyboard.down("x");
  await s.page.keyboard.down("x"); // the key's repeat
  await s.page.keyboard.up("x");
  assert.equal(await count(), 1, "only the first press of the held key");
  await s.page.evaluate(() => {
    window.talvPage.learning = () => true;
  });
  await s.page.click("#dice");
  assert.equal(await count(), 1);
  await s.close();
});
