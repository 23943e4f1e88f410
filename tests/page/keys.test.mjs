// The keyboard shortcuts: each key's command, none in a field or a drop-down, none with Ctrl,
// Meta or Alt but Ctrl+Z (and Meta+Z) for Back.
import test from "node:test";
import assert from "node:assert/strict";
import { keyCommand, KEY_TABLE } from "../../web/src/header/keys.js";

const press = (key, mods = {}) => ({ key, code: "", shiftKey: false, ctrlKey: false, metaKey: false, altKey: false, ...mods });

test("each key's command", () => {
  const cases = [
    [press(" "), { action: "play" }],
    [press("r"), { action: "regen" }],
    [press("R", { shiftKey: true }), { action: "regenRhythm" }],
    [press("R"), { action: "regen" }], // caps lock, no shift
    [press("v"), { view: "next" }],
    [press("n"), { action: "regenNotes" }],
    [press("d"), { action: "regenDubRhythm" }],
    [press("c"), { action: "regenDubChords" }],
    [press("m"), { action: "mutate", ripple: true }],
    [press("b"), { action: "back" }],
    [press("l"), { action: "lock" }],
    [press("h"), { action: "home" }],
    [press("s"), { action: "sethome" }],
    [press("Escape"), { escape: true }],
    [press("1"), { set: ["algo", "pulse"] }],
    [press("2"), { set: ["algo", "walk"] }],
    [press("3"), { set: ["algo", "arp"] }],
    [press("4"), { set: ["algo", "call"] }],
    [press("5"), { set: ["algo", "motif"] }],
    [press("&", { code: "Digit1" }), { set: ["algo", "pulse"] }], // a layout whose digits need shift
    [press("6"), null],
    [press("z", { ctrlKey: true }), { action: "back" }],
    [press("z", { metaKey: true }), { action: "back" }],
    [press("Z", { ctrlKey: true, shiftKey: true }), null], // redo is not Back
    [press("z", { ctrlKey: true, altKey: true }), null],
    [press("z"), null],
    [press("q"), null],
    [press("Enter"), null],
    [press("N", { shiftKey: true }), null],
  ];
  for (const [e, command] of cases) assert.deepEqual(keyCommand(e, {}), command, JSON.stringify(e));
});

test("A makes a new Acid 2 line only while the Acid 2 voice is shown", () => {
  assert.equal(keyCommand(press("a"), { acid2: false }), null);
  assert.deepEqual(keyCommand(press("a"), { acid2: true }), { action: "regenAcid2" });
});

test("no key acts in a field or a drop-down, or with Ctrl, Meta or Alt but Ctrl+Z", () => {
  for (const row of KEY_TABLE) {
    const key = row.key === "Escape" ? "Escape" : row.key.toUpperCase() === row.key ? row.key : row.key;
    const base = { shiftKey: row.shift === true };
    const state = { acid2: true };
    assert.equal(keyCommand(press(key, base), { ...state, editable: true }), null, `${key} in a field`);
    for (const mod of ["ctrlKey", "metaKey", "altKey"]) {
      const got = keyCommand(press(key, { ...base, [mod]: true }), state);
      if (row.cmd && mod !== "altKey") assert.deepEqual(got, row.run, `${mod}+${key}`);
      else assert.equal(got, null, `${mod}+${key}`);
    }
  }
});

test("rows a page part adds come first and may take a key over", () => {
  const extra = [{ key: "x", shift: false, run: { action: "dice" } }, { key: "s", cmd: true, shift: false, run: { save: true } }];
  const table = [...extra, ...KEY_TABLE];
  assert.deepEqual(keyCommand(press("x"), {}, table), { action: "dice" });
  assert.deepEqual(keyCommand(press("s", { ctrlKey: true }), {}, table), { save: true });
  assert.deepEqual(keyCommand(press("s"), {}, table), { action: "sethome" });
  assert.equal(keyCommand(press("x"), {}), null);
});
