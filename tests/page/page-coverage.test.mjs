// Every control can be reached on the page: in the app with the Acid 2 voice shown, going through
// the three views, the sequence card's faces, every pop-up panel and every drawer tab, each control
// key of the table shows up as an element with its learn target. Only the keys no part of the page
// places are missing.
import { after, before, test } from "node:test";
import assert from "node:assert/strict";
import { launchBrowser } from "./harness/browser.mjs";
import { initWithStore } from "./harness/native.mjs";
import { openPage } from "./harness/session.mjs";
import { DEFS } from "../../web/src/controls/defs.js";

let browser;
before(async () => {
  browser = await launchBrowser();
});
after(async () => {
  await browser.close();
});

// The percussion voice's controls and the few the page leaves to the host or the app's settings.
const UNPLACED = new Set(["percOn", "percDensity", "percOpen", "percLevel", "percCh",
  "beatClap", "tape", "pump", "pumpAcid", "padCh", "midiOut", "midiIn", "sync", "clockOut"]);

const PANEL_BUTTONS = ["#feelPanelBtn", "#chordPanelBtn", "#subPanelBtn", "#delayPanelBtn", "#beatPanelBtn", "#keyBtn",
  ".chainPanelBtn", ".recallBtn"];

test("in the app with every panel and tab opened in turn, every control has an element with its learn target", async () => {
  const store = { "talv.acid2": "1", "talv.lfo": "1", "talv.perform": "1" };
  const s = await openPage(browser, { init: initWithStore(store, "standalone") });
  await s.runFor(300);
  const seen = new Set();
  const collect = async () => {
    for (const t of await s.page.evaluate(() => [...document.querySelectorAll('[data-target^="k:"]')].map((e) => e.dataset.target))) seen.add(t.slice(2));
  };
  const clickAll = async (selector) => {
    for (const el of await s.page.locator(selector).all()) {
      if (await el.isVisible()) await el.click();
      await s.runFor(20);
      await collect();
    }
  };
  for (const view of ["full", "midi", "mini"]) {
    await s.page.evaluate((v) => window.talvPage.setView(v), view);
    await s.runFor(50);
    await collect();
    await clickAll("#acidTabs [data-line]");
    await clickAll(".seqFocus [data-focus]");
    for (const button of PANEL_BUTTONS) {
      if (!(await s.page.isVisible(button))) continue;
      await s.page.click(button);
      await s.runFor(50);
      await collect();
      await s.page.keyboard.press("Escape");
    }
  }
  await s.page.click("#gear");
  await clickAll("#drawer [data-tab]");

  const missing = Object.keys(DEFS).filter((k) => !seen.has(k) && !UNPLACED.has(k));
  assert.deepEqual(missing, [], "controls with no element");
  const placedAnyway = [...UNPLACED].filter((k) => seen.has(k));
  assert.deepEqual(placedAnyway, [], "keys the page was not meant to place");
  await s.close();
});
