// The footer's "MIDI ↓" menu on the real page: its buttons, how it opens and closes, a press that
// moves 4 pixels handing the file over once for a drag, a release storing it, the file the page
// hands over (standard Base64 of the file built from what the page shows), and the status that
// waits for the native side's answer. Live, the page's store reaches the editor's side, which
// stores the file under a time-stamped name and answers with it; only then is it said to be saved.
import { after, before, test } from "node:test";
import assert from "node:assert/strict";
import { readdirSync, readFileSync } from "node:fs";
import { homedir } from "node:os";
import { join } from "node:path";
import { launchBrowser } from "./harness/browser.mjs";
import { initData, initWithStore } from "./harness/native.mjs";
import { openPage } from "./harness/session.mjs";
import { openLive } from "./harness/live.mjs";
import { HINT } from "../../web/src/drawer/statusLine.js";
import { midiExport } from "../../web/src/midifile/midiFile.js";

let browser;
before(async () => {
  browser = await launchBrowser();
});
after(async () => {
  await browser.close();
});

const MENU = "#midiMenu";
const part = (p) => `${MENU} button[data-part="${p}"]`;
const BASE64 = /^(?:[A-Za-z0-9+/]{4})*(?:[A-Za-z0-9+/]{2}==|[A-Za-z0-9+/]{3}=)?$/;

// The file the page should hand over for a part, built here from the page's own values and view.
async function expectedFile(page, name) {
  const [P, EN] = await page.evaluate(() => [window.talvPage.P, window.talvPage.S.EN]);
  const file = midiExport(name, P, EN);
  return { name: file.name, data: Buffer.from(file.bytes).toString("base64") };
}

async function openMenu(s) {
  await s.page.click("#midiExport");
  await s.page.waitForSelector(MENU);
}

async function centre(s, selector) {
  const box = await s.page.locator(selector).boundingBox();
  return { x: box.x + box.width / 2, y: box.y + box.height / 2 };
}

const midiSent = async (s) => (await s.sentNamed("midi")).map((e) => e.payload);

test("the menu: three parts, toggled by its button, closed by a press outside or Escape; stills", async () => {
  for (const theme of ["", "paper"]) {
    const s = await openPage(browser, { init: initWithStore(theme ? { "talv.theme": theme } : {}) });
    await s.runFor(300);
    await openMenu(s);
    assert.deepEqual(await s.page.$$eval(`${MENU} button`, (bs) => bs.map((b) => [b.textContent, b.dataset.part])), [
      ["Acid", "acid"], ["Chords", "dub"], ["Sub", "bass"],
    ]);
    // Above the footer's button, inside the page.
    const menu = await s.page.locator(MENU).boundingBox();
    const button = await s.page.locator("#midiExport").boundingBox();
    assert.ok(menu.y + menu.height <= button.y, "the menu opens above the button");
    assert.ok(menu.y >= 0 && menu.x >= 0 && menu.x + menu.width <= 1120);
    console.log(`still: ${await s.shot(theme ? "midi-export-menu-paper" : "midi-export-menu")}`);

    // [what closes it]
    const closers = [
      ["its button again", () => s.page.click("#midiExport")],
      ["a press outside", () => s.page.mouse.click(500, 300)],
      ["Escape", () => s.page.keyboard.press("Escape")],
    ];
    for (const [what, close] of closers) {
      if ((await s.page.locator(MENU).count()) === 0) await openMenu(s);
      await close();
      assert.equal(await s.page.locator(MENU).count(), 0, what);
    }
    assert.deepEqual(await midiSent(s), [], "opening and closing sends nothing");
    await s.close();
  }
});

test('a release sends one "save", a 4 px move one "drag" a press, and the file is the page\'s', async () => {
  const s = await openPage(browser, { init: initData("plugin") });
  await s.runFor(300);
  await openMenu(s);
  const m = s.page.mouse;
  // [what, part, the gesture from the button's centre c, ops sent]
  const cases = [
    ["a click", "acid", async (c) => { await m.move(c.x, c.y); await m.down(); await m.up(); }, ["save"]],
    ["a 3 px wobble", "dub", async (c) => { await m.move(c.x, c.y); await m.down(); await m.move(c.x + 3, c.y); await m.move(c.x, c.y + 3); await m.up(); }, ["save"]],
    ["a drag out of the window's way", "bass", async (c) => {
      await m.move(c.x, c.y); await m.down(); await m.move(c.x + 4, c.y); await m.move(c.x + 40, c.y - 60, { steps: 5 }); await m.move(c.x, c.y); await m.up();
    }, ["drag"]],
    ["the right button", "acid", async (c) => { await m.move(c.x, c.y); await m.down({ button: "right" }); await m.up({ button: "right" }); }, []],
  ];
  for (const [what, name, gesture, ops] of cases) {
    const before = (await midiSent(s)).length;
    await gesture(await centre(s, part(name)));
    const sent = (await midiSent(s)).slice(before);
    assert.deepEqual(sent.map((p) => p.op), ops, what);
    const file = await expectedFile(s.page, name);
    for (const p of sent) {
      assert.deepEqual(p, { op: p.op, name: file.name, data: file.data }, what);
      assert.match(p.data, BASE64, what);
      assert.equal(Buffer.from(p.data, "base64").subarray(0, 4).toString("latin1"), "MThd", what);
    }
  }
  // The menu stays open for the next part.
  assert.equal(await s.page.locator(MENU).count(), 1);
  await s.close();
});

test("the status waits for the native answer: its own text when stored, else the answer's", async () => {
  const s = await openPage(browser, { init: initData("plugin") });
  await s.runFor(300);
  await openMenu(s);
  const { name } = await expectedFile(s.page, "acid");
  const status = () => s.page.textContent("#status");
  // [answer, status shown]
  const cases = [
    [{ ok: true, text: "stored" }, name + " saved to Music/TALVEK."],
    [{ ok: false, text: "Could not write the MIDI file." }, "Could not write the MIDI file."],
  ];
  for (const [answer, shown] of cases) {
    await s.runFor(5000); // the last message has run out
    await s.page.click(part("acid"));
    assert.equal(await status(), HINT, "nothing is said before the answer: the line shows the hint under messages");
    await s.push("midi", answer);
    assert.equal(await status(), shown);
  }
  await s.close();
});

test("live: the editor's side stores the file, answers with its name, and only then is it said", async () => {
  const live = await openLive(browser, { args: ["--seed", "7", "--now", "2026-06-01 12:00:00"] });
  await live.runFor(300);
  await live.page.click("#midiExport");
  await live.page.click(part("dub"));
  await live.pump();
  await live.runFor(200);
  await live.pump();
  const sent = live.named("page", "midi");
  const file = await expectedFile(live.page, "dub");
  assert.deepEqual(sent.map((e) => e.payload), [{ op: "save", name: file.name, data: file.data }]);
  const stem = file.name.replace(/\.mid$/i, "");
  assert.deepEqual(live.named("native", "midi").map((e) => e.payload), [{ ok: true, text: `${stem} 120000.mid` }]);
  assert.equal(await live.page.textContent("#status"), file.name + " saved to Music/TALVEK.");
  // The file is in Music/TALVEK under the bridge's own HOME, never the user's, and holds
  // exactly the bytes the page built.
  const home = live.bridge.dir;
  assert.notEqual(home, homedir());
  const folder = join(home, "Music", "TALVEK");
  assert.ok(readdirSync(folder).includes(`${stem} 120000.mid`), readdirSync(folder).join(", "));
  assert.deepEqual(readFileSync(join(folder, `${stem} 120000.mid`)), Buffer.from(file.data, "base64"));
  await live.close();
});
