// The momentary controls and the key without a page: each pad and throw sends only a change,
// the keys that hold them (E, W and shift with the digit keys by their place), their help
// texts, and the key button's words for the root, the scale and the root sequence.
import test from "node:test";
import assert from "node:assert/strict";
import { createHolds, PADS, THROWS, padLabel, padHelp, throwHelp } from "../../web/src/perform/holds.js";
import { keyText, keyTitle, sequenceActive, withEntry, entryLabel } from "../../web/src/perform/rootSeq.js";
import { keyCommand } from "../../web/src/header/keys.js";

function holds() {
  const sent = [];
  let changes = 0;
  const h = createHolds((p) => sent.push(p), () => { changes += 1; });
  return { h, sent, changes: () => changes };
}

test("a pad or a throw sends only when it changes", () => {
  const { h, sent, changes } = holds();
  const steps = [
    () => h.pad(0, true), () => h.pad(0, true), () => h.pad(5, true), () => h.pad(0, false), () => h.pad(0, false),
    () => h.throw("acid", true), () => h.throw("acid", true), () => h.throw("dub", true), () => h.throw("beat", true),
    () => h.throw("acid", false), () => h.pad(6, true), () => h.pad(-1, true), () => h.throw("perc", true),
  ];
  assert.deepEqual(steps.map((step) => step()), [true, false, true, true, false, true, false, true, true, true, false, false, false]);
  assert.deepEqual(sent, [
    { op: "mom", i: 0, down: true }, { op: "mom", i: 5, down: true }, { op: "mom", i: 0, down: false },
    { op: "throwAcid", down: true }, { op: "throwDub", down: true }, { op: "beatThrow", down: true }, { op: "throwAcid", down: false },
  ]);
  assert.equal(changes(), sent.length);
  assert.deepEqual([h.padDown(5), h.padDown(0), h.filterHeld(), h.thrown("dub"), h.thrown("acid")], [true, false, true, true, false]);

  // The window lost the focus: what is down goes up, once.
  h.releaseAll();
  assert.deepEqual(sent.slice(7), [{ op: "mom", i: 5, down: false }, { op: "throwDub", down: false }, { op: "beatThrow", down: false }]);
  h.releaseAll();
  assert.equal(sent.length, 10);
});

test("the pads' and throws' names, keys and help texts", () => {
  assert.deepEqual(PADS.map((name, i) => [name, padLabel(i)]), [
    ["Fill", "\u21e71"], ["Break", "\u21e72"], ["Repeat", "\u21e73"], ["Half", "\u21e74"], ["Echo", "\u21e75"], ["Filter", "\u21e76"],
  ]);
  assert.equal(padHelp(0), "Fill \u2014 hold: more acid notes (density +35 %) while held. Key: Shift+1.");
  assert.equal(padHelp(5), "Filter \u2014 hold: opens the acid and chords filters (+35 %). Key: Shift+6.");
  assert.equal(throwHelp("acid"),
    "Throw acid (hold E) \u2014 while held, the acid goes fully into the delay with high feedback; let go and it ramps back.");
  assert.equal(throwHelp("dub"),
    "Throw chords (hold W) \u2014 while held, the chords go fully into the delay with high feedback; let go and it ramps back.");
  assert.equal(throwHelp("beat"),
    "Throw the snare (hold) \u2014 while held, the dub snare and the rim go fully into the delay with high feedback; let go and it ramps back.");
  assert.deepEqual(Object.values(THROWS).map((t) => [t.target, t.name]),
    [["a:throwAcid", "Throw acid"], ["a:throwDub", "Throw chords"], [null, "Throw the snare"]]);
});

const press = (key, code, mods = {}) => ({ key, code, shiftKey: false, ctrlKey: false, metaKey: false, altKey: false, ...mods });

test("E and W hold the throws and shift with a digit key a pad, by the key's place", () => {
  const cases = [
    [press("e", "KeyE"), { hold: "throw", part: "acid" }],
    [press("E", "KeyE", { shiftKey: true }), { hold: "throw", part: "acid" }],
    [press("w", "KeyW"), { hold: "throw", part: "dub" }],
    [press("!", "Digit1", { shiftKey: true }), { hold: "pad", i: 0 }],
    [press("\"", "Digit2", { shiftKey: true }), { hold: "pad", i: 1 }],
    [press("1", "Digit1", { shiftKey: true }), { hold: "pad", i: 0 }], // a layout whose digits need shift (AZERTY)
    [press("^", "Digit6", { shiftKey: true }), { hold: "pad", i: 5 }],
    [press("&", "Digit7", { shiftKey: true }), null],
    [press("!", "Numpad1", { shiftKey: true }), null],
    [press("1", "Digit1"), { set: ["algo", "pulse"] }], // without shift the algorithms keep the digits
    [press("!", "Digit1", { shiftKey: true, ctrlKey: true }), null],
    [press("!", "Digit1", { shiftKey: true, metaKey: true }), null],
    [press("!", "Digit1", { shiftKey: true, altKey: true }), null],
    [press("e", "KeyE", { ctrlKey: true }), null],
    [press("w", "KeyW", { altKey: true }), null],
  ];
  for (const [e, command] of cases) assert.deepEqual(keyCommand(e, {}), command, JSON.stringify(e));
  assert.equal(keyCommand(press("e", "KeyE"), { editable: true }), null, "in a field");
  assert.equal(keyCommand(press("!", "Digit1", { shiftKey: true }), { editable: true }), null, "in a field");
});

test("the key button's text, title and dot", () => {
  const P = { root: 9, scale: "Minor", rootSeqOn: false };
  const empty = Array(8).fill(-1);
  const three = [0, 5, -1, 7, -1, -1, -1, -1];
  const cases = [
    [P, three, "A minor", "A Minor", false],
    [{ ...P, rootSeqOn: true }, three, "A minor", "A Minor \u00b7 root sequence of 3", true],
    [{ ...P, rootSeqOn: true }, empty, "A minor", "A Minor", false],
    [{ root: 1, scale: "Dorian #4", rootSeqOn: true }, [11, ...empty.slice(1)], "C# dorian #4", "C# Dorian #4 \u00b7 root sequence of 1", true],
    [{ ...P, scale: "Harmonic minor" }, empty, "A harm min", "A Harmonic minor", false],
    [{ ...P, scale: "Phrygian dom." }, empty, "A phryg dom", "A Phrygian dom.", false],
    [{ ...P, scale: "Minor pent." }, empty, "A min pent", "A Minor pent.", false],
    [{ ...P, scale: "Phrygian" }, empty, "A phrygian", "A Phrygian", false],
    [{ ...P, scale: "Dorian" }, empty, "A dorian", "A Dorian", false],
  ];
  for (const [p, list, text, title, dot] of cases) {
    assert.deepEqual([keyText(p), keyTitle(p, list), sequenceActive(p, list)], [text, title, dot], JSON.stringify([p, list]));
  }
});

test("a root sequence entry changes one of eight", () => {
  assert.deepEqual(withEntry([0, 5, -1, 7, 3, -1, -1, 10], 2, 11), [0, 5, 11, 7, 3, -1, -1, 10]);
  assert.deepEqual(withEntry([], 7, 0), [-1, -1, -1, -1, -1, -1, -1, 0]);
  assert.deepEqual([-1, 0, 1, 11].map(entryLabel), ["\u2013", "C", "C#", "B"]);
});
