// The settings drawer on the real page: each tab's rows in the plug-in and the app, the tab it
// opens on, the app's MIDI out rows from its engine view (a channel change sends voiceChan and
// no param; the rows are built again only when their lists change), the update and install
// count rows, the gear's dots, the "i" boxes, the footer's help; stills of every tab.
import { after, before, test } from "node:test";
import assert from "node:assert/strict";
import { launchBrowser } from "./harness/browser.mjs";
import { initData, initWithStore, view } from "./harness/native.mjs";
import { openPage } from "./harness/session.mjs";
import { HINT, HELP_OFF_TEXT } from "../../web/src/drawer/statusLine.js";
import { GEAR_HELP } from "../../web/src/drawer/settings.js";

let browser;
before(async () => {
  browser = await launchBrowser();
});
after(async () => {
  await browser.close();
});

const open = (mode = "plugin", more = {}) => openPage(browser, { init: initData(mode), ...more });
const actions = async (s, from) => (await s.sentNamed("action")).slice(from).map((e) => e.payload);

// A pane's section titles, row labels and notes, in order, as the user reads them.
const paneText = (s, tab) => s.page.evaluate((t) => {
  const pane = document.querySelector(`[data-pane="${t}"]`);
  return [...pane.querySelectorAll(".intro, h4, .slabel, .note")]
    .filter((e) => e.getClientRects().length > 0)
    .map((e) => (e.tagName === "H4" ? "# " : "") + e.firstChild.textContent.trim());
}, tab);

const openTab = async (s, tab) => {
  if (!(await s.page.evaluate(() => document.getElementById("drawer").classList.contains("open")))) await s.page.click("#gear");
  await s.page.click(`#setTabs [data-tab="${tab}"]`);
};

const ROWS = {
  general: ["How TALVEK looks, and your project file.", "# View", "# Theme", "Reduce motion", "Send anonymous install count", "# Project"],
  play: ["Play TALVEK from a keyboard, a clip or the Launchpad.", "# Modes", "Root In", "MIDI In", "Launchpad", "Acid 2 voice"],
  cc: ["TALVEK's movement as MIDI CC.", "CC out", "CC channel", "LFO 1", "LFO 2", "Density", "Color", "Cutoff", "Reso"],
};

test("each tab's rows, in the plug-in and in the app; stills of every tab in two themes", async () => {
  const cases = [
    ["plugin", ["general", "play", "midi", "cc"], {
      ...ROWS, midi: ["Notes and clock to other gear.", "In a DAW, TALVEK follows the host: tempo, transport and MIDI routing come from the track."],
    }],
    ["standalone", ["general", "play", "midi", "cc", "audio"], {
      ...ROWS,
      midi: ["Notes and clock to other gear.", "# MIDI out", "Main port", "Notes to port · 0 sent", "Slide CC", "Sync", "Offset", "# MIDI in", "No MIDI inputs"],
      audio: ["Hear an external synth through the app.", "Line in", "Level", "Channels"],
    }],
  ];
  for (const [mode, tabs, rows] of cases) {
    for (const theme of ["", "paper"]) {
      const s = await openPage(browser, { init: initWithStore({ "talv.theme": theme }, mode) });
      await s.runFor(300);
      await s.page.click("#gear");
      assert.deepEqual(await s.page.evaluate(() => [...document.querySelectorAll("#setTabs .tab")].map((b) => b.dataset.tab)), tabs, mode);
      for (const tab of tabs) {
        await openTab(s, tab);
        if (theme === "") assert.deepEqual(await paneText(s, tab), rows[tab], `${mode} ${tab}`);
        console.log(`still: ${await s.shot(`drawer-${mode}-${tab}-${theme || "default"}`)}`);
      }
      await s.close();
    }
  }
});

test("the drawer opens on the tab chosen last; one hidden or unknown opens General", async () => {
  const cases = [["plugin", "cc", "cc"], ["plugin", "audio", "general"], ["standalone", "audio", "audio"], ["plugin", "sound", "general"]];
  for (const [mode, stored, shown] of cases) {
    const s = await openPage(browser, { init: initWithStore({ "talv.setTab": stored }, mode) });
    await s.page.click("#gear");
    const seen = await s.page.evaluate(() => [document.querySelector("#setTabs .tab.on").dataset.tab,
      [...document.querySelectorAll(".pane")].filter((p) => !p.hidden).map((p) => p.dataset.pane)]);
    assert.deepEqual(seen, [shown, [shown]], `${mode} ${stored}`);
    await s.close();
  }
  const s = await open();
  await openTab(s, "play");
  assert.deepEqual((await s.sentNamed("store")).filter((e) => e.payload.key === "talv.setTab").map((e) => e.payload.value), ["play"]);
  await s.close();
});

// The app with two ports, one voice on a port that went, an input filtered and notes sent.
function portedInit() {
  const init = initData("standalone");
  init.params.portNotes = 1;
  init.engine = {
    ...view("standalone"),
    clockPorts: ["IAC", "Volca"], clockPort: "auto", clockOpen: "IAC", voicePorts: ["", "-", "Volca", "TD-3"],
    midiSetup: { chans: [1, 9, 3, 6], slideCc: 65, inputs: { Keys: 5 } }, midiIns: ["Keys", "Pads"], portSent: 12,
  };
  return init;
}

test("the app's MIDI out rows: ports, channels, slide, inputs; a channel change sends voiceChan and no param", async () => {
  const s = await openPage(browser, { init: portedInit() });
  await s.runFor(300);
  await openTab(s, "midi");
  const state = () => s.page.evaluate(() => {
    const opts = (sel) => [...sel.options].map((o) => o.textContent);
    const voices = [...document.querySelectorAll(".voiceRows .setRow")].map((r) => [
      r.querySelector(".slabel").textContent, r.querySelector(".voicePort").value, r.querySelector(".voiceChan").value]);
    return {
      main: [opts(document.getElementById("mainPort")), document.getElementById("mainPort").value],
      voices,
      voicePorts: opts(document.querySelector('.voiceRows [data-voice="0"] .voicePort')),
      slide: document.getElementById("slideCc").selectedOptions[0].textContent,
      inputs: [...document.querySelectorAll(".inputRow")].map((r) => [r.dataset.input, ...[...r.querySelectorAll(".segBtn")].map((b) => b.classList.contains("on"))]),
      sent: document.querySelector("#setMidiOut .switchRow .slabel").textContent,
    };
  });
  assert.deepEqual(await state(), {
    main: [["Auto \u00b7 IAC \u2713", "IAC \u2713", "Volca"], ""],
    voices: [["Acid", "", "1"], ["Chords", "-", "9"], ["Sub", "Volca", "3"]],
    voicePorts: ["Main", "Off", "IAC", "Volca"],
    slide: "CC 65 (porta)",
    inputs: [["Keys", true, false, true], ["Pads", true, true, true]],
    sent: "Notes to port \u00b7 12 sent",
  });
  console.log(`still: ${await s.shot("drawer-standalone-midi-ports")}`);

  const a0 = (await s.sentNamed("action")).length;
  const p0 = (await s.sentNamed("param")).length;
  await s.page.selectOption('.voiceRows [data-voice="1"] .voiceChan', "4");
  await s.page.selectOption('.voiceRows [data-voice="2"] .voicePort', "-");
  await s.page.selectOption("#mainPort", "Volca");
  await s.page.selectOption("#slideCc", "-1");
  await s.page.click('.inputRow[data-input="Keys"] .segBtn >> text="CC"');
  await s.page.click('.inputRow[data-input="Pads"] .segBtn >> text="Clock"');
  assert.deepEqual(await actions(s, a0), [
    { op: "voiceChan", v: 1, ch: 4 }, { op: "voicePort", v: 2, name: "-" }, { op: "clockPort", name: "Volca" }, { op: "slideCc", cc: -1 },
    { op: "midiInFilter", name: "Keys", mask: 7 }, { op: "midiInFilter", name: "Pads", mask: 3 },
  ]);
  assert.deepEqual((await s.sentNamed("param")).slice(p0), [], "the voice channels are the page's own");
  assert.equal(await s.page.evaluate(() => window.talvPage.P.dubCh), 4);

  // The same lists with other values: the rows stay and take the values within a second.
  const tag = () => s.page.evaluate(() => document.querySelectorAll(".voiceRows .setRow, .inputRow").forEach((r) => (r.dataset.kept = "1")));
  const kept = () => s.page.evaluate(() => [...document.querySelectorAll(".voiceRows .setRow, .inputRow")].map((r) => r.dataset.kept === "1"));
  await tag();
  const EN = portedInit().engine;
  await s.push("engine", { ...EN, step: 5, portSent: 40, midiSetup: { ...EN.midiSetup, chans: [1, 4, 3, 6], inputs: { Keys: 7, Pads: 3 } } });
  await s.runFor(1000);
  assert.deepEqual(await kept(), [true, true, true, false, false], "the port rows kept; the inputs' masks are what their rows show");
  assert.equal((await state()).sent, "Notes to port \u00b7 40 sent");
  await tag();
  await s.push("engine", { ...EN, clockPorts: ["IAC"], midiSetup: { ...EN.midiSetup, inputs: { Keys: 7, Pads: 3 } } });
  await s.runFor(20);
  assert.deepEqual(await kept(), [false, false, false, true, true], "a port list that moved builds the port rows again");
  assert.deepEqual((await state()).voices.at(2), ["Sub", "Volca", "3"]);
  assert.deepEqual((await state()).main[0], ["Auto \u00b7 IAC \u2713", "IAC \u2713"]);

  // Notes to port off hides the voices' rows; the Acid 2 voice adds its row.
  await s.page.click("#setMidiOut .switchRow .switch");
  await s.runFor(20);
  assert.equal(await s.page.isVisible(".voiceRows"), false);
  await s.close();

  const init = portedInit();
  init.store = { "talv.acid2": "1" };
  const a2 = await openPage(browser, { init });
  await a2.runFor(300);
  await openTab(a2, "midi");
  assert.deepEqual(await a2.page.evaluate(() => [...document.querySelectorAll(".voiceRows .slabel")].map((e) => e.textContent)), ["Acid", "Chords", "Sub", "Acid 2"]);
  await a2.close();
});

test("General: the update row, the install count, the feedback pill, the build stamp; the gear's dots", async () => {
  const s = await open();
  await s.runFor(300);
  await s.page.click("#gear");
  assert.equal(await s.page.isVisible("#setUpdate"), false);
  assert.match(await s.page.textContent("#build"), /^TALVEK \d+\.\d+\.\d+ · \w+\+? · \d{4}-\d\d-\d\d \d\d:\d\d$/);
  await s.push("engine", { ...view("plugin"), update: { v: "0.3.0", url: "https://example.invalid/", note: "New drums." }, stats: false });
  await s.runFor(500);
  assert.equal(await s.page.textContent("#setUpdate .updateText"), "TALVEK 0.3.0 is available. New drums.");
  assert.match(await s.page.getAttribute("#gear", "class"), /\bupdate\b/);
  assert.equal(await s.page.evaluate(() => document.getElementById("statsSwitch").classList.contains("on")), false);
  const a0 = (await s.sentNamed("action")).length;
  await s.page.click("#setUpdate .pill");
  await s.page.click("#statsSwitch");
  await s.page.click("#feedback");
  assert.deepEqual(await actions(s, a0), [{ op: "openUpdate" }, { op: "stats", on: true }, { op: "feedback" }]);
  await s.push("engine", { ...view("plugin"), update: null, stats: true });
  await s.runFor(500);
  assert.equal(await s.page.isVisible("#setUpdate"), false);
  assert.doesNotMatch(await s.page.getAttribute("#gear", "class"), /\bupdate\b/);
  assert.equal(await s.page.evaluate(() => document.getElementById("statsSwitch").classList.contains("on")), true);

  // A play mode on: the grey dot and the help naming it.
  assert.equal(await s.page.getAttribute("#gear", "data-help"), GEAR_HELP);
  await openTab(s, "play");
  await s.page.click('[data-target="k:rootIn"] .switch');
  await s.runFor(20);
  assert.match(await s.page.getAttribute("#gear", "class"), /\bdotted\b/);
  assert.equal(await s.page.getAttribute("#gear", "data-help"), GEAR_HELP + " On now: Root In.");
  assert.deepEqual((await s.sentNamed("param")).map((e) => e.payload).filter((p) => p.id === "rootIn"), [{ id: "rootIn", value: 1 }]);
  await s.close();
});

test("every row of the drawer but a voice's channel has its 'i'", async () => {
  const s = await open("standalone");
  await s.runFor(300);
  const missing = await s.page.evaluate(() => [...document.querySelectorAll("#drawer .setRow, #drawer .switchRow")]
    .filter((r) => !r.classList.contains("inputRow") && !r.querySelector(".info"))
    .map((r) => r.querySelector(".slabel").textContent));
  assert.deepEqual(missing, []);
  const tips = await s.page.evaluate(() => document.querySelectorAll("#drawer .info").length);
  assert.ok(tips >= 25, `${tips} "i" buttons`);
  await s.close();
});

test("an 'i' shows its text in a box inside the drawer, under it or above; a click elsewhere hides it", async () => {
  const s = await open("standalone");
  await s.runFor(300);
  await openTab(s, "midi");
  const box = () => s.page.evaluate(() => {
    const b = document.querySelector(".infoBox");
    const d = document.getElementById("drawer").getBoundingClientRect();
    const r = b.getBoundingClientRect();
    return { hidden: b.hidden, text: b.textContent, inside: r.left >= d.left + 8 - 0.5 && r.right <= d.right - 8 + 0.5 && r.top >= d.top + 8 - 0.5 && r.bottom <= d.bottom - 8 + 0.5 };
  });
  const cases = [
    ["#setMidiOut h4 .info", "Acid ch 1, chords 2, sub 3, pad 5, Acid 2 6."],
    ['[data-target="k:clockMode"]', "Internal, or send or follow MIDI clock."],
    ["#setMidiIn h4 .info", "What each input may drive. Turn off what a device should not control."],
  ];
  for (const [sel, text] of cases) {
    const info = sel.endsWith(".info") ? sel : `.setRow:has(${sel}) .info`;
    await s.page.hover(info);
    assert.deepEqual(await box(), { hidden: false, text, inside: true }, sel);
  }
  await s.page.click(".drawerTitle");
  assert.equal((await box()).hidden, true);
  await s.close();
});

test("the footer: the hint under nothing, a help strip under the hand, ? turns help off", async () => {
  const s = await open();
  await s.runFor(300);
  await s.runFor(4000);
  assert.equal(await s.page.textContent("#status"), HINT);
  await s.page.hover('#cAcid [data-target="k:cutoff"]');
  assert.deepEqual(await s.page.evaluate(() => {
    const strip = document.getElementById("helpStrip");
    return [strip.hidden, strip.querySelector("b").textContent, strip.querySelector("span").textContent, document.getElementById("status").textContent];
  }), [false, "Cutoff", "Base filter frequency.", ""]);
  await s.page.click("#helpBtn");
  assert.equal(await s.page.textContent("#status"), HELP_OFF_TEXT);
  assert.deepEqual((await s.sentNamed("store")).filter((e) => e.payload.key === "talv.help").map((e) => e.payload.value), ["0"]);
  await s.page.hover('#cAcid [data-target="k:reso"]');
  assert.equal(await s.page.isVisible("#helpStrip"), false);
  await s.runFor(4000);
  assert.equal(await s.page.textContent("#status"), "");
  await s.close();
});
