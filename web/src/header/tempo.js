// The tempo field's numbers: drags, typing and the held steppers. The page's tempo stays within
// 60..200 beats per minute, a narrower span than the native side takes.
import { clamp } from "../model/numbers.js";

export const TEMPO_MIN = 60;
export const TEMPO_MAX = 200;
export const TEMPO_DEFAULT = 126;

// Pixels of drag per beat per minute; fine (shift or a second finger) needs three times as far.
export const PIXELS_PER_BPM = 4;
export const PIXELS_PER_BPM_FINE = 12;

// A stepper moves once at the press, again after the first wait and then at every repeat.
export const STEP_FIRST_MS = 420;
export const STEP_REPEAT_MS = 70;

// A second press this soon after the first opens the field for typing.
export const DOUBLE_PRESS_MS = 350;

export function clampTempo(bpm) {
  return clamp(Math.round(bpm), TEMPO_MIN, TEMPO_MAX);
}

// The tempo after dragging from the value at the press: right and up increase, so a drag either
// way works; dx, dy in page pixels.
export function dragTempo(startBpm, dx, dy, fine = false) {
  const per = fine ? PIXELS_PER_BPM_FINE : PIXELS_PER_BPM;
  return clampTempo(startBpm + Math.trunc((dx - dy) / per));
}

// The tempo a typed text gives: its number, 126 when it is none.
export function typedTempo(text) {
  const trimmed = String(text).trim();
  const n = trimmed === "" ? NaN : Number(trimmed);
  return clampTempo(Number.isFinite(n) ? n : TEMPO_DEFAULT);
}

// What the field shows when not typed in: the engine's tempo, rounded.
export function tempoText(bpm) {
  return typeof bpm === "number" && Number.isFinite(bpm) ? String(Math.round(bpm)) : "";
}

// How many stepper moves a press held for ms has made, counting the one at the press.
export function stepsHeld(ms) {
  if (ms < STEP_FIRST_MS) return 1;
  return 2 + Math.floor((ms - STEP_FIRST_MS) / STEP_REPEAT_MS);
}
