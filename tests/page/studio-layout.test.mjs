// What the web view smoke expects of the Studio view, checked here in Chromium so the numbers it
// reads stand for the page: every fixed id, the learn targets of controls Studio shows, and the
// panel's height, in the plug-in and in the app.
import { after, before, test } from "node:test";
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import { fileURLToPath } from "node:url";
import { launchBrowser } from "./harness/browser.mjs";
import { initData } from "./harness/native.mjs";
import { openPage } from "./harness/session.mjs";
import { CARDS, cardTargets } from "../../web/src/layout/cards.js";
import { drumViewTargets } from "../../web/src/drums/beatModel.js";
import { FOOTER_CONTROL_TARGETS } from "../../web/src/slots/slotGestures.js";

const STUDIO = JSON.parse(readFileSync(fileURLToPath(new URL("./fixtures/studio-layout.json", import.meta.url)), "utf8"));

// Every control a card or the footer builds with its panels closed, shown or not in this view,
// and the drum view's (built for the sequence card's beat face).
const BUILT = Object.keys(CARDS).reduce((n, id) => n + cardTargets(id, false).filter((t) => t.startsWith("k:")).length, 0)
  + FOOTER_CONTROL_TARGETS.length + drumViewTargets().length;

let browser;
before(async () => {
  browser = await launchBrowser();
});
after(async () => {
  await browser.close();
});

test("Studio shows the fixed ids, its controls and its height, in the plug-in and the app", async () => {
  for (const mode of ["plugin", "standalone"]) {
    const s = await openPage(browser, { init: initData(mode) });
    await s.runFor(1000);
    const seen = await s.page.evaluate((ids) => {
      // The cards' controls: the drawer's rows are the settings' own.
      const controls = [...document.querySelectorAll('[data-target^="k:"]')].filter((e) => !e.closest("#drawer"));
      return {
        missing: ids.filter((id) => !document.getElementById(id)),
        built: controls.length,
        shown: controls.filter((e) => e.getClientRects().length > 0).length,
        height: document.getElementById("app").getBoundingClientRect().height,
      };
    }, STUDIO.ids);
    assert.deepEqual(seen, { missing: [], built: BUILT, shown: STUDIO.studioControls, height: STUDIO.studioHeight }, mode);
    await s.close();
  }
});
