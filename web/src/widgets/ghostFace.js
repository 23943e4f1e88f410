// The ghost dot on a knob's drawing: a small dot on the arc where the value in use sits, drawn
// over the knob after it is painted (the canvas keeps the knob's transform), a ring when only
// LFO 2 moves the knob.
import { knobGeometry } from "../layout/knobFace.js";

const rad = (deg) => ((deg - 90) * Math.PI) / 180;

// Where the dot goes: its centre on the knob's arc, in the knob's own pixels.
export function ghostPoint(entry, dot, size) {
  const k = knobGeometry(entry, dot.value, size);
  const c = size.d / 2;
  const a = rad(k.angle);
  return { x: c + k.r * Math.cos(a), y: c + k.r * Math.sin(a) };
}

// canvas: the knob's dial, just drawn; dot: from ghostDot (null draws nothing); colour: the
// LFO colour, or the drift colour for a sway dot.
export function drawGhost(canvas, entry, dot, size, colour) {
  if (dot === null) return;
  const g = canvas.getContext("2d");
  if (!g) return;
  const { x, y } = ghostPoint(entry, dot, size);
  g.fillStyle = colour;
  g.strokeStyle = colour;
  g.lineWidth = 1.2;
  g.beginPath();
  g.arc(x, y, dot.radius, 0, 2 * Math.PI);
  if (dot.ring) g.stroke();
  else g.fill();
}
