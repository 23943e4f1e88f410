// The Acid card's two lines, in the browser against the page's model.
import { after, before, test } from "node:test";
import assert from "node:assert/strict";
import { launchBrowser } from "./harness/browser.mjs";
import { openWidgets, valueOf } from "./support/widgetFixture.mjs";

let browser;
before(async () => {
  browser = await launchBrowser();
});
after(async () => {
  await browser.close();
});

// The card's title tabs: "1" and "2" in data-line; the line shown is noted by onLine.
async function withTabs(s) {
  await s.page.evaluate(() => {
    const tabs = document.createElement("div");
    tabs.id = "tabs";
    tabs.innerHTML = '<button data-line="1">1</button><button data-line="2">2</button>';
    document.getElementById("wroot").append(tabs);
    window.lines = [];
    window.tabs = window.talvWidgets.bindAcidTabs(tabs, window.talvPage, { onLine: (line, shown) => window.lines.push([line, shown]) });
    window.talvPage.refreshAll();
  });
}
const tabState = (s) => s.page.evaluate(() => {
  const t = document.getElementById("tabs");
  return {
    hidden: t.hidden,
    on: [...t.querySelectorAll(".on")].map((b) => b.dataset.line),
    off: [...t.querySelectorAll(".lineOff")].map((b) => b.dataset.line),
    line: window.tabs.line(),
    last: window.lines[window.lines.length - 1],
  };
});

test("the Acid card's tabs: shown with the Acid 2 voice, a line that is off marked, and hiding the voice turns it off", async () => {
  const s = await openWidgets(browser, { places: [] });
  await withTabs(s);
  assert.deepEqual(await tabState(s), { hidden: true, on: ["1"], off: ["2"], line: 1, last: [1, false] });
  assert.equal(await s.page.getAttribute("#tabs", "data-help"),
    "Acid line \u2014 1 is the main line, 2 a second line with its own notes (MIDI channel 6). The knobs below and the dot edit the one chosen here.");

  await s.page.evaluate(() => window.tabs.showVoice(true));
  await s.page.click("#tabs [data-line='2']");
  assert.deepEqual(await tabState(s), { hidden: false, on: ["2"], off: ["2"], line: 2, last: [2, true] });
  assert.equal(await s.page.evaluate(() => window.tabs.onKey()), "acid2On", "the title dot toggles the second line");
  assert.deepEqual(await s.page.evaluate(() => ["regenRhythm", "regenNotes", "regen"].map(window.tabs.layerAction)),
    ["regenAcid2", "regenAcid2", "regen"], "the layer buttons make a new Acid 2 line");

  await s.page.evaluate(() => {
    window.talvPage.set("acid2On", true);
    window.talvPage.refreshAll();
  });
  assert.deepEqual((await tabState(s)).off, []);

  const from = (await s.sent()).length;
  await s.page.evaluate(() => window.tabs.showVoice(false));
  assert.deepEqual(await tabState(s), { hidden: true, on: ["1"], off: ["2"], line: 1, last: [1, false] });
  assert.equal(await valueOf(s, "acid2On"), false);
  assert.equal(await s.page.evaluate(() => window.tabs.layerAction("regenNotes")), "regenNotes");
  const sent = (await s.sent()).slice(from).filter((e) => e.name !== "store" || e.payload.key === "talv.acid2");
  assert.deepEqual(sent.map((e) => [e.name, e.payload]), [
    ["store", { key: "talv.acid2", value: "0" }],
    ["param", { id: "acid2On", value: 0 }],
  ]);
  // Without the voice the second tab cannot be chosen.
  await s.page.evaluate(() => window.tabs.choose(2));
  assert.equal((await tabState(s)).line, 1);
  await s.close();
});
