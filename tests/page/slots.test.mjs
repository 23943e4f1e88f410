// The footer's slots on the real page: every gesture on a slot and what it sends, the slot
// menu and its file operations with the native side's answers, the slots' looks from engine
// views, the chain pill with its list, the recall options and the crossfader.
import { after, before, test } from "node:test";
import assert from "node:assert/strict";
import { launchBrowser } from "./harness/browser.mjs";
import { initData, view } from "./harness/native.mjs";
import { openPage } from "./harness/session.mjs";
import { HINT } from "../../web/src/drawer/statusLine.js";

let browser;
before(async () => {
  browser = await launchBrowser();
});
after(async () => {
  await browser.close();
});

// The plug-in's start with the engine view after the fixture actions: slots 1 and 3 used,
// slot 3 active, the chain 1, 3.
function withSlots(edit = (e) => e) {
  const data = initData("plugin");
  data.engine = edit(view("plugin", "actions"));
  return data;
}

const slot = (i) => `#slots [data-target="s:${i}"]`;
const actionsFrom = async (s, from) => (await s.sentNamed("action")).slice(from).map((e) => e.payload);
const menuLabels = (s) => s.page.$$eval(".slotMenu button", (bs) => bs.map((b) => b.textContent));
const menuOpen = (s) => s.page.$$eval(".slotMenu", (m) => m.length > 0);
const statusText = (s) => s.page.textContent("#status");

// Slot (0-based), modifier keys, what the click sends. Slots 1 and 3 (0 and 2) hold patterns.
const CLICKS = [
  [0, [], { op: "slot", mode: "recall", i: 0 }],
  [1, [], { op: "slot", mode: "store", i: 1 }],
  [0, ["Shift"], { op: "slot", mode: "store", i: 0 }],
  [2, ["Alt"], { op: "slot", mode: "clear", i: 2 }],
  [1, ["Alt"], { op: "slot", mode: "clear", i: 1 }],
  [0, ["Control"], { op: "chain", mode: "add", i: 0 }],
  [7, ["Meta"], { op: "chain", mode: "add", i: 7 }],
  [2, ["Control", "Shift"], { op: "chain", mode: "add", i: 2 }],
  [2, ["Alt", "Shift"], { op: "slot", mode: "clear", i: 2 }],
];

test("each click on a slot sends its one action, by its modifier keys and whether the slot is used", async () => {
  const s = await openPage(browser, { init: withSlots() });
  await s.runFor(300);
  for (const [i, modifiers, expected] of CLICKS) {
    const from = (await s.sentNamed("action")).length;
    await s.page.click(slot(i), { modifiers });
    assert.deepEqual(await actionsFrom(s, from), [expected], `slot ${i + 1} ${modifiers.join("+")}`);
  }
  assert.deepEqual(await s.sentNamed("param"), [], "no slot gesture sets a parameter");
  assert.equal(await menuOpen(s), false);
  await s.close();
});

// How the menu is opened, on which slot, the buttons it shows, and the button pressed with what it sends.
const MENUS = [
  ["right click", 2, ["Save", "Clear", "Export\u2026", "Import\u2026", "Chain +"], "Export\u2026", { op: "slotExport", i: 2, name: "TALVEK slot 3" }],
  ["right click", 0, ["Save", "Clear", "Export\u2026", "Import\u2026", "Chain +"], "Clear", { op: "slot", mode: "clear", i: 0 }],
  ["right click", 5, ["Save", "Import\u2026", "Chain +"], "Import\u2026", { op: "slotImport", i: 5 }],
  ["long press", 1, ["Save", "Import\u2026", "Chain +"], "Save", { op: "slot", mode: "store", i: 1 }],
  ["long press", 2, ["Save", "Clear", "Export\u2026", "Import\u2026", "Chain +"], "Chain +", { op: "chain", mode: "add", i: 2 }],
  ["long press", 7, ["Save", "Import\u2026", "Chain +"], "Chain +", { op: "chain", mode: "add", i: 7 }],
];

test("the slot menu: its buttons by the slot's use, each sending its action, opened by a right click or a 500 ms press", async () => {
  const s = await openPage(browser, { init: withSlots() });
  await s.runFor(300);
  for (const [how, i, labels, press, expected] of MENUS) {
    const from = (await s.sentNamed("action")).length;
    if (how === "right click") await s.page.click(slot(i), { button: "right" });
    else await s.holdOn(slot(i), 500);
    assert.deepEqual(await menuLabels(s), labels, `${how} on slot ${i + 1}`);
    assert.deepEqual(await actionsFrom(s, from), [], `${how} on slot ${i + 1} sends nothing by itself`);
    await s.page.click(`.slotMenu button:text-is("${press}")`);
    assert.deepEqual(await actionsFrom(s, from), [expected], `${press} on slot ${i + 1}`);
    assert.equal(await menuOpen(s), false, "a button closes the menu");
  }
  await s.close();
});

test("a shorter press is a click; a press outside closes the menu; while learning no menu opens", async () => {
  const s = await openPage(browser, { init: withSlots() });
  await s.runFor(300);
  let from = (await s.sentNamed("action")).length;
  await s.holdOn(slot(0), 450);
  assert.deepEqual(await actionsFrom(s, from), [{ op: "slot", mode: "recall", i: 0 }]);
  assert.equal(await menuOpen(s), false);

  await s.page.click(slot(1), { button: "right" });
  assert.equal(await menuOpen(s), true);
  await s.page.mouse.click(500, 300);
  assert.equal(await menuOpen(s), false, "a press outside closes it");

  await s.page.evaluate(() => {
    window.talvPage.learning = () => true;
  });
  from = (await s.sentNamed("action")).length;
  await s.page.click(slot(1), { button: "right" });
  await s.holdOn(slot(2), 600);
  assert.equal(await menuOpen(s), false, "not while learning");
  await s.close();
});

test("the file operations' answers come back as status; an import shows in the next view", async () => {
  const s = await openPage(browser, { init: withSlots() });
  await s.runFor(300);
  const answers = [
    { text: "Exported TALVEK slot 3.talvekslot.", ok: true },
    { text: "Slot 2 is empty.", ok: false },
    { text: "Could not export TALVEK slot 3.talvekslot.", ok: false },
    { text: "Not a TALVEK slot: notes.json", ok: false },
    { text: "Imported groove.talvekslot into slot 2.", ok: true },
  ];
  for (const answer of answers) {
    await s.push("slotfile", answer);
    assert.equal(await statusText(s), answer.text);
  }
  const imported = view("plugin", "actions");
  imported.slots[1] = true;
  imported.active = -1;
  await s.push("engine", imported);
  assert.deepEqual(await s.page.$$eval("#slots .slot", (bs) => bs.map((b) => b.classList.contains("filled"))),
    [true, true, true, false, false, false, false, false]);
  await s.runFor(4000);
  assert.equal(await statusText(s), HINT, "the message runs out after four seconds, back to the hint");
  await s.close();
});

const looks = (s) => s.page.$$eval("#slots .slot", (bs) => bs.map((b) => [
  ["filled", "active", "pending", "morphing"].filter((c) => b.classList.contains(c)).join(" "),
  b.style.getPropertyValue("--fill"),
]));

test("the slots' looks follow the engine view: used, active, pending, and the morph filling the active slot", async () => {
  const s = await openPage(browser, { init: withSlots() });
  await s.runFor(300);
  const cases = [
    [{}, { 0: ["filled", ""], 2: ["filled active", ""] }],
    [{ pendingSlot: 0 }, { 0: ["filled pending", ""], 2: ["filled active", ""] }],
    [{ active: 0, pendingSlot: -1, morph: 0.5 }, { 0: ["filled active morphing", "0.5"], 2: ["filled", ""] }],
    [{ active: 0, morph: 1 }, { 0: ["filled active morphing", "1"], 2: ["filled", ""] }],
    [{ active: 0, morph: -1 }, { 0: ["filled active", ""], 2: ["filled", ""] }],
    [{ slots: Array(8).fill(false), active: -1 }, {}],
  ];
  for (const [edit, expected] of cases) {
    await s.push("engine", { ...view("plugin", "actions"), ...edit });
    const want = Array.from({ length: 8 }, (_, i) => expected[i] || ["", ""]);
    assert.deepEqual(await looks(s), want, JSON.stringify(edit));
  }
  assert.equal(await s.page.getAttribute(slot(2), "data-help"),
    "Slot 3 \u2014 click recalls on the next loop \u00b7 shift-click saves \u00b7 alt-click clears \u00b7 \u2318/ctrl-click adds to the chain \u00b7 right-click or long-press: export or import a .talvekslot file");
  assert.deepEqual(await s.page.$$eval("#slots .slot", (bs) => bs.map((b) => b.textContent)), ["1", "2", "3", "4", "5", "6", "7", "8"]);
  await s.close();
});

const params = async (s, from) => (await s.sentNamed("param")).slice(from).map((e) => [e.payload.id, e.payload.value]);

test("the chain pill toggles the chain, a command-click or a long press clears it; its list marks the current and empty slots", async () => {
  const s = await openPage(browser, { init: withSlots() });
  await s.runFor(300);
  const pill = "#slotTools .chainPill";
  assert.equal(await s.page.getAttribute(pill, "data-target"), "k:chainOn");
  let p0 = (await s.sentNamed("param")).length;
  let a0 = (await s.sentNamed("action")).length;
  await s.page.click(pill);
  await s.runFor(50);
  assert.deepEqual(await params(s, p0), [["chainOn", 1]]);
  assert.equal(await s.page.evaluate(() => document.querySelector("#slotTools .chainPill").classList.contains("on")), true);
  await s.page.click(pill, { modifiers: ["Control"] });
  await s.holdOn(pill, 500);
  await s.runFor(50);
  assert.deepEqual(await actionsFrom(s, a0), [{ op: "chain", mode: "clear" }, { op: "chain", mode: "clear" }]);
  assert.deepEqual(await params(s, p0), [["chainOn", 1]], "neither clear toggles the chain");
  assert.equal(await statusText(s), "Chain cleared.");

  // The list: chain 1, 3, 2 at position 1 with slot 2 empty.
  await s.push("engine", { ...view("plugin", "actions"), chain: [0, 2, 1], chainPos: 1 });
  await s.page.click("#slotTools .chainPanelBtn");
  const list = () => s.page.$$eval(".chainPanel .chainSlot", (es) => es.map((e) => [e.textContent, e.className.replace("chainSlot", "").trim()]));
  assert.deepEqual(await list(), [["1", ""], ["3", "current"], ["2", "empty"]]);
  await s.push("engine", { ...view("plugin", "actions"), chain: [0, 2, 1], chainPos: 2 });
  assert.deepEqual(await list(), [["1", ""], ["3", ""], ["2", "current empty"]], "the open list follows the view");
  p0 = (await s.sentNamed("param")).length;
  await s.page.click('.chainPanel [data-target="k:chainEvery"] [data-v="8"]');
  await s.runFor(50);
  assert.deepEqual(await params(s, p0), [["chainEvery", 3]]);
  assert.deepEqual(await s.page.$$eval(".chainPanel .gtitle", (ts) => ts.map((t) => t.textContent)), ["Every (loops)", "List"]);
  await s.page.click(pill); // chain off, and the panel closed: opened again, no slot is current
  await s.runFor(50);
  await s.page.click("#slotTools .chainPanelBtn");
  assert.deepEqual(await list(), [["1", ""], ["3", ""], ["2", "empty"]]);
  await s.close();
});

test("the recall panel sets launch, morph and the crossfade's slots; the fader shows only between two slots", async () => {
  const s = await openPage(browser, { init: withSlots() });
  await s.runFor(300);
  const fader = () => s.page.evaluate(() => {
    const f = document.querySelector("#slotTools .xfader");
    return { shown: f.getClientRects().length > 0, sides: [...f.querySelectorAll(".xfSide")].map((e) => e.textContent) };
  });
  const dotted = () => s.page.evaluate(() => document.querySelector("#slotTools .recallBtn").classList.contains("dotted"));
  assert.deepEqual(await fader(), { shown: false, sides: ["", ""] });
  assert.equal(await dotted(), false);

  await s.page.click("#slotTools .recallBtn");
  assert.deepEqual(await s.page.$$eval(".recallPanel .gtitle", (ts) => ts.map((t) => t.textContent)), ["Launch", "Morph", "Crossfade A \u2194 B"]);
  assert.deepEqual(await s.page.$$eval('.recallPanel [data-target="k:xfA"] option', (os) => os.map((o) => o.textContent)),
    ["\u2013", "slot 1", "slot 2", "slot 3", "slot 4", "slot 5", "slot 6", "slot 7", "slot 8"]);
  // Each change, what it sends, whether the dot shows and the fader after it.
  const steps = [
    [() => s.page.click('.recallPanel [data-target="k:trigger"] [data-v="bar"]'), [["trigger", 1]], true, { shown: false, sides: ["", ""] }],
    [() => s.page.click('.recallPanel [data-target="k:trigger"] [data-v="loop"]'), [["trigger", 0]], false, { shown: false, sides: ["", ""] }],
    [() => s.page.click('.recallPanel [data-target="k:morph"] [data-v="4"]'), [["morph", 3]], true, { shown: false, sides: ["", ""] }],
    [() => s.page.selectOption('.recallPanel [data-target="k:xfA"]', "3"), [["xfA", 3]], true, { shown: false, sides: ["", ""] }],
    [() => s.page.selectOption('.recallPanel [data-target="k:xfB"]', "1"), [["xfB", 1]], true, { shown: true, sides: ["3", "1"] }],
    [() => s.page.selectOption('.recallPanel [data-target="k:xfA"]', "0"), [["xfA", 0]], true, { shown: false, sides: ["", ""] }],
    [() => s.page.selectOption('.recallPanel [data-target="k:xfA"]', "8"), [["xfA", 8]], true, { shown: true, sides: ["8", "1"] }],
  ];
  for (const [act, sent, dot, shown] of steps) {
    const p0 = (await s.sentNamed("param")).length;
    await act();
    await s.runFor(50);
    assert.deepEqual(await params(s, p0), sent);
    assert.equal(await dotted(), dot, JSON.stringify(sent));
    assert.deepEqual(await fader(), shown, JSON.stringify(sent));
  }
  await s.page.mouse.click(500, 300);

  // The fader sets only the host parameter, in thousandths; a double click takes it back to 0.
  const p0 = (await s.sentNamed("param")).length;
  const a0 = (await s.sentNamed("action")).length;
  await s.page.locator("#slotTools .xfSlider").fill("0.625");
  await s.runFor(50);
  assert.deepEqual(await params(s, p0), [["xfade", 0.625]]);
  await s.page.dblclick("#slotTools .xfSlider");
  await s.runFor(50);
  const sent = await params(s, p0);
  assert.deepEqual(sent[sent.length - 1], ["xfade", 0]);
  assert.equal(await s.page.inputValue("#slotTools .xfSlider"), "0");
  assert.deepEqual(await actionsFrom(s, a0), [], "the processor does the crossfade");
  await s.close();
});
