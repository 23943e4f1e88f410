// Stills of the history panel and the slot menu in the default theme and in "paper", for review
// (build/page-shots/), each checked to open inside the page: the menu above its slot, the panel
// under the history button.
import { after, before, test } from "node:test";
import assert from "node:assert/strict";
import { launchBrowser } from "./harness/browser.mjs";
import { initWithStore, view } from "./harness/native.mjs";
import { openPage } from "./harness/session.mjs";

let browser;
before(async () => {
  browser = await launchBrowser();
});
after(async () => {
  await browser.close();
});

const box = (s, selector) => s.page.$eval(selector, (e) => {
  const r = e.getBoundingClientRect();
  return { left: r.left, top: r.top, right: r.right, bottom: r.bottom };
});
const inside = (inner, outer) => inner.left >= outer.left && inner.right <= outer.right && inner.top >= outer.top && inner.bottom <= outer.bottom;

test("the history panel and the slot menu, default and paper", async () => {
  for (const [theme, suffix] of [["", ""], ["paper", "-paper"]]) {
    const data = initWithStore({ "talv.theme": theme });
    data.engine = view("plugin", "actions");
    const s = await openPage(browser, { init: data, scale: 2 });
    await s.runFor(300);
    const app = await box(s, "#app");

    await s.page.click("#hist");
    const panel = await box(s, ".histPanel");
    assert.ok(inside(panel, app), `${theme || "default"}: the history panel inside the page`);
    assert.ok(panel.top > (await box(s, "#hist")).bottom, "under its button");
    await s.shot("history-panel" + suffix);
    await s.page.mouse.click(60, 300);

    await s.page.click('#slots [data-target="s:2"]', { button: "right" });
    const menu = await box(s, ".slotMenu");
    const slot = await box(s, '#slots [data-target="s:2"]');
    assert.ok(inside(menu, app), `${theme || "default"}: the slot menu inside the page`);
    assert.ok(menu.bottom < slot.top, "above its slot");
    await s.shot("slot-menu" + suffix);
    await s.close();
  }
});
