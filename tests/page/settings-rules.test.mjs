// The settings drawer's rules without a browser: the tab it opens on, the app's MIDI out lists
// from an engine view, the "i" texts, the footer's line and help strip, and the project names
// and dates (in a fixed time zone against a fixed clock).
process.env.TZ = "Europe/Berlin";

import test from "node:test";
import assert from "node:assert/strict";
import { openingTab, tabsShown } from "../../web/src/drawer/tabs.js";
import {
  mainPortOptions, voicePortOptions, slideCcOptions, slideCcOf, inputRows, portRowsKey, channelOptions,
} from "../../web/src/drawer/midiOutRows.js";
import { rowTip, firstSentence } from "../../web/src/drawer/infoTips.js";
import { infoPlace } from "../../web/src/drawer/infoBox.js";
import { lineState, HINT, HINT_COARSE } from "../../web/src/drawer/statusLine.js";
import { gearHelp } from "../../web/src/drawer/settings.js";
import { saveName, renameTarget, projectDate } from "../../web/src/projects/projectTexts.js";
import { projectList } from "../../web/src/projects/projectSection.js";
import { DEFAULTS } from "../../web/src/controls/defs.js";
import { view } from "./harness/native.mjs";

test("the tab the drawer opens on: the stored one where it is shown, else General", () => {
  assert.deepEqual(tabsShown(false).map((t) => t.label), ["General", "Play", "MIDI", "CC out"]);
  assert.deepEqual(tabsShown(true).map((t) => t.label), ["General", "Play", "MIDI", "CC out", "Audio"]);
  const cases = [
    [null, false, "general"], ["play", false, "play"], ["cc", true, "cc"], ["audio", true, "audio"],
    ["audio", false, "general"], ["nope", true, "general"], ["", false, "general"],
  ];
  for (const [stored, standalone, tab] of cases) assert.equal(openingTab(stored, standalone), tab, `${stored} ${standalone}`);
});

test("the main port list: Auto with the port it opened, the open port checked, a chosen port gone", () => {
  const cases = [
    // clockPorts, clockPort, clockOpen, labels, value
    [[], "auto", "", ["Auto"], ""],
    [["IAC", "Volca"], "auto", "Volca", ["Auto \u00b7 Volca \u2713", "IAC", "Volca \u2713"], ""],
    [["IAC", "Volca"], "IAC", "IAC", ["Auto", "IAC \u2713", "Volca"], "IAC"],
    [["IAC"], "TD-3", "", ["Auto", "IAC", "TD-3 (not connected)"], "TD-3"],
    [undefined, undefined, undefined, ["Auto"], ""],
  ];
  for (const [clockPorts, clockPort, clockOpen, labels, value] of cases) {
    const got = mainPortOptions({ clockPorts, clockPort, clockOpen });
    assert.deepEqual(got.opts.map((o) => o.l), labels, JSON.stringify([clockPorts, clockPort, clockOpen]));
    assert.equal(got.value, value);
    assert.equal(got.opts[0].v, "", "Auto goes out as the empty name");
  }
  // The real dump of the app: no ports, Auto.
  assert.deepEqual(mainPortOptions(view("standalone")).opts, [{ v: "", l: "Auto" }]);
});

test("a voice's port list: Main, Off, every port, the chosen one when gone", () => {
  const EN = { clockPorts: ["IAC", "Volca"], voicePorts: ["", "-", "Volca", "TD-3"] };
  const cases = [
    [0, ["Main", "Off", "IAC", "Volca"], ""],
    [1, ["Main", "Off", "IAC", "Volca"], "-"],
    [2, ["Main", "Off", "IAC", "Volca"], "Volca"],
    [3, ["Main", "Off", "IAC", "Volca", "TD-3 (not connected)"], "TD-3"],
  ];
  for (const [v, labels, value] of cases) {
    const got = voicePortOptions(EN, v);
    assert.deepEqual(got.opts.map((o) => o.l), labels, `voice ${v}`);
    assert.equal(got.value, value, `voice ${v}`);
  }
  assert.deepEqual(channelOptions().map((o) => o.l), Array.from({ length: 16 }, (_, i) => "ch " + (i + 1)));
});

test("the slide controller: Off and CC 0 to 127, 65 the porta; the engine's value read safely", () => {
  const opts = slideCcOptions();
  assert.equal(opts.length, 129);
  assert.deepEqual(opts.slice(0, 2), [{ v: -1, l: "Off" }, { v: 0, l: "CC 0" }]);
  assert.deepEqual(opts.slice(65, 68).map((o) => o.l), ["CC 64", "CC 65 (porta)", "CC 66"]);
  const cases = [[undefined, -1], [-1, -1], [65, 65], [127, 127], [128, -1], ["5", -1]];
  for (const [cc, want] of cases) assert.equal(slideCcOf({ midiSetup: { slideCc: cc } }), want, String(cc));
  assert.equal(slideCcOf(view("standalone")), -1);
});

test("the MIDI inputs with their masks, everything passing without one; the rebuild key", () => {
  const EN = { midiIns: ["Keys", "Pads", "Clock"], midiSetup: { inputs: { Pads: 5, Clock: 0, Gone: 3 } } };
  assert.deepEqual(inputRows(EN), [{ name: "Keys", mask: 7 }, { name: "Pads", mask: 5 }, { name: "Clock", mask: 0 }]);
  assert.deepEqual(inputRows(view("standalone")), []);
  // Only what the rows are made of moves the key: a step or the sent count does not.
  const base = { clockPorts: ["IAC"], clockPort: "auto", clockOpen: "", voicePorts: ["", "", "", ""], step: 3, portSent: 1 };
  assert.equal(portRowsKey({ ...base, step: 9, portSent: 40 }, false), portRowsKey(base, false));
  assert.notEqual(portRowsKey({ ...base, clockPorts: ["IAC", "Volca"] }, false), portRowsKey(base, false));
  assert.notEqual(portRowsKey(base, true), portRowsKey(base, false), "the Acid 2 row comes and goes");
});

test("an 'i' text: the row's own tip, else the first sentence of its help line", () => {
  const cases = [
    ["CC channel", "", "Channel for the CCs (apart from the notes)."],
    ["Sync", "Sync — Tempo source in the app. Int: its own clock.", "Internal, or send or follow MIDI clock."],
    ["LFO 1", "LFO 1 CC — CC number for LFO 1 (wave × depth), 64 = centre.", "CC number for LFO 1 (wave × depth), 64 = centre."],
    ["Keys", "", ""],
  ];
  for (const [label, help, tip] of cases) assert.equal(rowTip(label, help), tip, label);
  assert.equal(firstSentence("Level — line in level. More here."), "Line in level.");
  assert.equal(firstSentence("Mono L: the first input (e.g. a TD-3). Then more"), "Mono L: the first input (e.g.");
});

test("an 'i' box stays 8 pixels inside the drawer, under its button or else above it", () => {
  const drawer = { width: 440, height: 600 };
  const cases = [
    [{ left: 100, top: 100, width: 16, height: 16 }, { width: 200, height: 40 }, { left: 100, top: 120 }],
    [{ left: 400, top: 100, width: 16, height: 16 }, { width: 200, height: 40 }, { left: 232, top: 120 }],
    [{ left: 2, top: 100, width: 16, height: 16 }, { width: 200, height: 40 }, { left: 8, top: 120 }],
    [{ left: 100, top: 560, width: 16, height: 16 }, { width: 200, height: 40 }, { left: 100, top: 516 }],
  ];
  for (const [button, box, place] of cases) assert.deepEqual(infoPlace(button, box, drawer), place, JSON.stringify(button));
});

test("the footer line and the help strip, as a table", () => {
  const help = "Cutoff \u2014 Base filter frequency.";
  const cases = [
    // message, hover, help on, coarse, {line, title, body}
    [null, null, true, false, { line: HINT, title: null, body: "" }],
    [null, null, true, true, { line: HINT_COARSE, title: null, body: "" }],
    [null, null, false, false, { line: "", title: null, body: "" }],
    ["Saved.", null, true, false, { line: "Saved.", title: null, body: "" }],
    [null, help, true, false, { line: "", title: "Cutoff", body: "Base filter frequency." }],
    ["Saved.", help, true, false, { line: "Saved.", title: "Cutoff", body: "Base filter frequency." }],
    [null, help, false, false, { line: "", title: null, body: "" }],
    [null, "No dash here.", true, false, { line: "", title: "", body: "No dash here." }],
  ];
  for (const [message, hover, on, coarse, want] of cases) {
    assert.deepEqual(lineState({ message, hover, on, coarse }), want, JSON.stringify([message, hover, on, coarse]));
  }
});

test("the gear's help names the play modes and CC out that are on", () => {
  assert.doesNotMatch(gearHelp(DEFAULTS), /On now/);
  assert.match(gearHelp({ ...DEFAULTS, rootIn: true, ccOut: true }), / On now: Root In, CC out\.$/);
  assert.match(gearHelp({ ...DEFAULTS, launchpad: true, midiPlay: true }), / On now: MIDI In, Launchpad\.$/);
});

test("the name a save suggests, and when a rename goes out", () => {
  const cases = [
    [{ root: 9, scale: "Minor", seed: 12345 }, "TALVEK A Minor 12345"],
    [{ root: 1, scale: "Dorian #4", seed: 7 }, "TALVEK Cs Dorian s4 7"],
    [{ root: 6, scale: "Phrygian dom.", seed: 4294967295 }, "TALVEK Fs Phrygian dom. 4294967295"],
  ];
  for (const [P, name] of cases) assert.equal(saveName({ ...DEFAULTS, ...P }), name);
  const renames = [["Night set", "Day set", "Night set"], ["  Night set  ", "Day set", "Night set"], ["Day set", "Day set", null],
    ["   ", "Day set", null], ["", "Day set", null], ["day set", "Day set", "day set"]];
  for (const [typed, current, to] of renames) assert.equal(renameTarget(typed, current), to, JSON.stringify(typed));
});

test("project dates in local time against a fixed clock", () => {
  // 4 Mar 2026 09:30 in Berlin (UTC+1).
  const now = Date.UTC(2026, 2, 4, 8, 30);
  const cases = [
    [Date.UTC(2026, 2, 3, 23, 0), "Today 00:00"],
    [Date.UTC(2026, 2, 4, 8, 29), "Today 09:29"],
    [Date.UTC(2026, 2, 3, 22, 59), "Yesterday 23:59"],
    [Date.UTC(2026, 2, 2, 23, 0), "Yesterday 00:00"],
    [Date.UTC(2026, 2, 2, 22, 59), "2 Mar 23:59"],
    [Date.UTC(2025, 2, 3, 13, 0), "3 Mar 2025 14:00"],
    [Date.UTC(2026, 0, 1, 0, 5), "1 Jan 01:05"],
    [0, "1 Jan 1970 01:00"],
  ];
  for (const [ms, text] of cases) assert.equal(projectDate(ms, now), text, new Date(ms).toISOString());
  // Across the clock change (29 Mar 2026) yesterday is still the calendar day before.
  assert.equal(projectDate(Date.UTC(2026, 2, 28, 23, 30), Date.UTC(2026, 2, 30, 6, 0)), "Yesterday 00:30");
  // New Year: yesterday was last year, and says so only by the word.
  assert.equal(projectDate(Date.UTC(2025, 11, 31, 22, 59), Date.UTC(2025, 11, 31, 23, 10)), "Yesterday 23:59");
});

test("a projects event's list: entries with a text name, a missing time read as 0", () => {
  assert.deepEqual(projectList({ current: "A", list: [{ name: "A", modified: 5 }, { name: "B" }, { modified: 3 }, "C", null] }),
    [{ name: "A", modified: 5 }, { name: "B", modified: 0 }]);
  assert.deepEqual(projectList({ current: "A" }), []);
  assert.deepEqual(projectList(null), []);
});
