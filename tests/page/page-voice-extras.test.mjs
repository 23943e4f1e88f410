// The voices' extras on the real page: the Acid card's line tabs with its title dot and layer
// buttons, the settings row that shows the Acid 2 voice, the links lit while the mouse is on a
// knob, and where each voice's notes go in the MIDI view.
import { after, before, test } from "node:test";
import assert from "node:assert/strict";
import { launchBrowser } from "./harness/browser.mjs";
import { initData, initWithStore } from "./harness/native.mjs";
import { openPage } from "./harness/session.mjs";

let browser;
before(async () => {
  browser = await launchBrowser();
});
after(async () => {
  await browser.close();
});

const actions = async (s, from) => (await s.sentNamed("action")).slice(from).map((e) => e.payload.op);
const params = async (s, from) => (await s.sentNamed("param")).slice(from).map((e) => [e.payload.id, e.payload.value]);
const acidStores = async (s) => (await s.sentNamed("store")).filter((e) => e.payload.key === "talv.acid2").map((e) => e.payload.value);
const tabsState = (s) => s.page.evaluate(() => ({
  hidden: document.getElementById("acidTabs").hidden,
  on: [...document.querySelectorAll("#acidTabs .on")].map((b) => b.dataset.line),
  tab2: document.getElementById("cAcid").classList.contains("acid-tab2"),
  acid2Rows: [...document.querySelectorAll("#cAcid .acid2")].some((e) => e.getBoundingClientRect().height > 0),
}));

test("the Acid card's tabs: line 2 shows its rows, its dot toggles acid2On and both layer buttons make a new Acid 2 line", async () => {
  const s = await openPage(browser, { init: initWithStore({ "talv.acid2": "1" }) });
  await s.runFor(300);
  assert.deepEqual(await tabsState(s), { hidden: false, on: ["1"], tab2: false, acid2Rows: false });

  // What each line's buttons send: the title dot's switch and the layer buttons' actions.
  const cases = [
    [1, "acidOn", ["regenRhythm", "regenNotes"]],
    [2, "acid2On", ["regenAcid2", "regenAcid2"]],
  ];
  for (const [line, dotKey, layer] of cases) {
    await s.page.click(`#acidTabs [data-line="${line}"]`);
    await s.runFor(50);
    assert.deepEqual(await tabsState(s), { hidden: false, on: [String(line)], tab2: line === 2, acid2Rows: line === 2 }, `line ${line}`);
    const a0 = (await s.sentNamed("action")).length;
    await s.page.click("#regenRhythm");
    await s.page.click("#regenNotes");
    assert.deepEqual(await actions(s, a0), layer, `line ${line}'s layer buttons`);
    assert.equal(await s.page.getAttribute("#cAcid .vtitle", "data-target"), "k:" + dotKey, `line ${line}'s dot is learned as the switch it toggles`);
    const p0 = (await s.sentNamed("param")).length;
    const before = await s.page.evaluate((k) => window.talvPage.P[k], dotKey);
    await s.page.click("#cAcid .vtitle");
    await s.runFor(50);
    assert.deepEqual(await params(s, p0), [[dotKey, before ? 0 : 1]], `line ${line}'s title dot`);
    assert.equal(await s.page.evaluate(() => document.querySelector("#cAcid .vtitle").classList.contains("on")), !before);
    if (line === 2) await s.shot("acid2-tab");
  }
  await s.close();
});

test("the settings row Acid 2 voice writes its store; off, it turns the line off and goes back to line 1", async () => {
  const s = await openPage(browser, { init: initData("plugin") });
  await s.runFor(300);
  assert.equal((await tabsState(s)).hidden, true);
  await s.page.click("#gear");
  await s.page.click('#setTabs [data-tab="play"]');
  assert.equal(await s.page.getAttribute("#setAcid2 .switchRow", "data-help"),
    "Acid 2 voice \u2014 a second acid line with its own notes, on MIDI channel 6.");
  assert.equal(await s.page.textContent("#setAcid2 .slabel"), "Acid 2 voice");

  await s.page.click("#acid2Switch");
  await s.runFor(50);
  assert.deepEqual(await acidStores(s), ["1"]);
  assert.equal(await s.page.evaluate(() => document.getElementById("acid2Switch").classList.contains("on")), true);
  await s.page.click("#drawerClose");
  await s.page.click('#acidTabs [data-line="2"]');
  await s.page.click("#cAcid .vtitle"); // Acid 2 on
  await s.runFor(50);
  assert.equal(await s.page.evaluate(() => window.talvPage.P.acid2On), true);

  const p0 = (await s.sentNamed("param")).length;
  await s.page.click("#gear");
  await s.page.click("#acid2Switch");
  await s.runFor(50);
  assert.deepEqual(await acidStores(s), ["1", "0"]);
  assert.deepEqual(await params(s, p0), [["acid2On", 0]]);
  assert.deepEqual(await tabsState(s), { hidden: true, on: ["1"], tab2: false, acid2Rows: false });
  await s.page.click("#drawerClose");
  const a0 = (await s.sentNamed("action")).length;
  await s.page.click("#regenNotes");
  assert.deepEqual(await actions(s, a0), ["regenNotes"]);
  await s.close();
});

test("hover links: the mouse on a knob lights what is linked with it, and leaving puts them out", async () => {
  const init = initData("plugin");
  init.params.sway = 0.5;
  init.params.lfo1Dest = 0; // Cutoff, the first destination
  init.params.lfo1Depth = 0.4;
  const s = await openPage(browser, { init });
  await s.runFor(300);
  const lit = () => s.page.evaluate(() => [...document.querySelectorAll(".linked")].map((e) => e.dataset.key || e.dataset.link || e.id).sort());
  const cases = [
    ["sway", ["color", "density"]],
    ["density", ["sway"]],
    ["color", ["color-dubDensity", "density-color", "sway"]],
    ["cutoff", ["lfoBtn"]], // its LFO row while the LFO panel is closed
    ["reso", []],
  ];
  for (const [key, names] of cases) {
    await s.page.hover(`.knob[data-key="${key}"]`);
    assert.deepEqual(await lit(), names, key);
    await s.page.mouse.move(2, 2);
    assert.deepEqual(await lit(), [], `after leaving ${key}`);
  }
  await s.close();
});

test("the MIDI view's voice titles tell where the notes go, in the plug-in and in the app", async () => {
  const dest = (s) => s.page.evaluate(() => ["acidDest", "dubDest", "subDest"].map((id) => {
    const e = document.getElementById(id);
    return [e.textContent, e.title];
  }));
  const SENT = "Where these notes go. Click to change.";
  const NOWHERE = "These notes go nowhere. Click to choose a port.";

  const plugin = await openPage(browser, { init: initWithStore({ "talv.view": "midi" }), view: "midi" });
  await plugin.runFor(300);
  assert.deepEqual(await dest(plugin), [["MIDI out \u00b7 ch 1", SENT], ["MIDI out \u00b7 ch 2", SENT], ["MIDI out \u00b7 ch 3", SENT]]);
  // A click opens the settings on their MIDI tab.
  await plugin.page.click("#acidDest");
  assert.deepEqual(await plugin.page.evaluate(() => [
    document.getElementById("drawer").classList.contains("open"),
    document.querySelector('#setTabs .tab.on').dataset.tab,
    document.querySelector('[data-pane="midi"]').hidden,
  ]), [true, "midi", false]);
  await plugin.close();

  const fresh = initWithStore({ "talv.view": "midi" }, "standalone");
  const app = await openPage(browser, { init: fresh, view: "midi" });
  await app.runFor(300);
  assert.deepEqual(await dest(app), [["not sent", NOWHERE], ["not sent", NOWHERE], ["not sent", NOWHERE]]);
  await app.close();

  const ported = initWithStore({ "talv.view": "midi" }, "standalone");
  ported.params.portNotes = 1; // as the host holds a switch
  ported.engine = { ...ported.engine, voicePorts: ["-", "Volca", "", ""], clockOpen: "" };
  const app2 = await openPage(browser, { init: ported, view: "midi" });
  await app2.runFor(300);
  assert.deepEqual(await dest(app2), [["off", NOWHERE], ["Volca \u00b7 ch 2", SENT], ["Main \u00b7 ch 3", SENT]]);
  await app2.close();
});
