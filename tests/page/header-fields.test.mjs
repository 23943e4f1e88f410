// The header's numbers: the tempo field's drags, typing and held steppers, the Rec button's
// time and what the buttons show for an engine view.
import test from "node:test";
import assert from "node:assert/strict";
import { dragTempo, typedTempo, tempoText, clampTempo, stepsHeld } from "../../web/src/header/tempo.js";
import { recText } from "../../web/src/header/record.js";
import { headerState } from "../../web/src/header/headerState.js";

test("a drag moves the tempo one per 4 pixels, one per 12 when fine, within 60..200", () => {
  const cases = [
    // start, dx, dy (screen down is positive), fine, tempo
    [126, 0, 0, false, 126],
    [126, 3, 0, false, 126],
    [126, 4, 0, false, 127],
    [126, 0, -4, false, 127], // up
    [126, 0, 8, false, 124], // down
    [126, 40, 0, false, 136],
    [126, 40, 0, true, 129],
    [126, 11, 0, true, 126],
    [126, -12, 0, true, 125],
    [126, 4, -4, false, 128], // right and up add
    [126, 1000, 0, false, 200],
    [126, -1000, 0, false, 60],
  ];
  for (const [start, dx, dy, fine, bpm] of cases) assert.equal(dragTempo(start, dx, dy, fine), bpm, `${dx},${dy}${fine ? " fine" : ""}`);
});

test("a typed tempo is its number, 126 when none, clamped to 60..200", () => {
  const cases = [["128", 128], ["  90 ", 90], ["128.6", 129], ["", 126], ["abc", 126], ["12x", 126], ["20", 60], ["300", 200], ["-5", 60], ["1e2", 100]];
  for (const [text, bpm] of cases) assert.equal(typedTempo(text), bpm, JSON.stringify(text));
});

test("the field shows the engine's tempo rounded; the page keeps 60..200 though the native side takes 20..300", () => {
  assert.equal(tempoText(124.6), "125");
  assert.equal(tempoText(undefined), "");
  assert.deepEqual([20, 59.4, 60, 200, 200.4, 300].map(clampTempo), [60, 60, 60, 200, 200, 200]);
});

test("a held stepper moves at the press, after 420 ms and every 70 ms after", () => {
  const cases = [[0, 1], [419, 1], [420, 2], [489, 2], [490, 3], [560, 4], [1120, 12]];
  for (const [ms, steps] of cases) assert.equal(stepsHeld(ms), steps, `${ms} ms`);
});

test("Rec shows minutes and two-digit seconds while recording", () => {
  const cases = [[-1, "Rec"], [0, "0:00"], [5.9, "0:05"], [65, "1:05"], [600, "10:00"], [undefined, "Rec"], [NaN, "Rec"]];
  for (const [sec, text] of cases) assert.equal(recText(sec), text, String(sec));
});

test("what the header's buttons show for an engine view", () => {
  const off = { playLit: false, playArmed: false, lockLit: false, backPulse: false, homePulse: false };
  const cases = [
    [null, { ...off, backDim: true, setHomeDim: true, homeDim: true }],
    [{ playing: true, armed: false, undo: 0, dist: 0, pending: "" }, { ...off, playLit: true, backDim: true, setHomeDim: true, homeDim: true }],
    [{ playing: true, armed: true }, { ...off, playArmed: true, backDim: true, setHomeDim: true, homeDim: true }],
    [{ playing: false, armed: true }, { ...off, playArmed: true, backDim: true, setHomeDim: true, homeDim: true }],
    [{ lock: true, undo: 3, dist: 5 }, { ...off, lockLit: true, backDim: false, setHomeDim: false, homeDim: false }],
    [{ undo: 1, dist: 0, pending: "Home" }, { ...off, homePulse: true, backDim: false, setHomeDim: true, homeDim: false }],
    [{ undo: 1, dist: 2, pending: "Back 2" }, { ...off, backPulse: true, backDim: false, setHomeDim: false, homeDim: false }],
    [{ undo: 1, dist: 0, pending: "Regen" }, { ...off, backDim: false, setHomeDim: true, homeDim: true }],
  ];
  for (const [en, want] of cases) assert.deepEqual(headerState(en), want, JSON.stringify(en));
});
