// A knob's value under the hand: drags, fine mode and the wheel. Pure numbers, so the widget
// only measures the pointer.
import { clamp, round4 } from "../model/numbers.js";

// Pixels of drag across a knob's whole range; a big (hero) knob takes a longer drag.
export const DRAG_SPAN_BIG = 240;
export const DRAG_SPAN = 170;
// Fine mode (shift, or a second finger) moves a fifth as far.
export const FINE = 0.2;

// A value the knob can hold: inside its range, on its step, four decimals.
export function settle(entry, x) {
  const inRange = clamp(x, entry.min, entry.max);
  const onStep = entry.min + Math.round((inRange - entry.min) / entry.step) * entry.step;
  return round4(clamp(onStep, entry.min, entry.max));
}

// The drag distance in page pixels: up and right increase, right counting half. scale is the
// page's zoom, so a drag covers the same part of the range at every window size.
export function dragPixels(press, now, scale) {
  return (press.y - now.y + (now.x - press.x) * 0.5) / scale;
}

// The value after dragging px page pixels from the value at the press (or at the last change
// of fine mode, where the drag starts again).
export function dragValue(entry, startValue, px, { big = false, fine = false } = {}) {
  const span = big ? DRAG_SPAN_BIG : DRAG_SPAN;
  return settle(entry, startValue + (px / span) * (entry.max - entry.min) * (fine ? FINE : 1));
}

// One wheel notch: a fiftieth of the range on a knob of many steps, else one step.
export function wheelStep(entry) {
  const steps = Math.round((entry.max - entry.min) / entry.step);
  return steps > 40 ? (entry.max - entry.min) / 50 : entry.step;
}

// The value after one notch; a positive wheel delta (scrolling down) turns the knob down.
export function wheelValue(entry, value, deltaY) {
  if (deltaY === 0) return value;
  return settle(entry, value + (deltaY > 0 ? -1 : 1) * wheelStep(entry));
}
