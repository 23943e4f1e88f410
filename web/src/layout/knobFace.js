// A knob's drawing: a 270° track from −135° to +135° (0° up, clockwise), the value arc from the
// start, or from 0 for a range either side of it, a filled cap and a tick along the value.
// knobGeometry is pure numbers; drawKnob paints it on a 2D canvas.

export const ARC_START = -135;
export const ARC_END = 135;
// A value this close to the arc's start (as a part of the range) draws no value arc.
const NO_ARC = 0.004;

const part = (entry, v) => (v - entry.min) / (entry.max - entry.min);
const angle = (entry, v) => ARC_START + (ARC_END - ARC_START) * Math.min(1, Math.max(0, part(entry, v)));

// size: {d, stroke, big}. Angles in degrees; radii in pixels from the centre.
export function knobGeometry(entry, v, size) {
  const spansZero = entry.min < 0 && entry.max > 0;
  const from = spansZero ? 0 : entry.min;
  const r = size.d / 2 - size.stroke / 2 - 1;
  const ri = r - size.stroke - (size.big ? 5 : 2);
  const a = angle(entry, v);
  const arc = Math.abs(part(entry, v) - part(entry, from)) <= NO_ARC ? null : { from: angle(entry, from), to: a };
  return { r, ri, angle: a, arc, tick: [0.35 * ri, 0.9 * ri] };
}

const rad = (deg) => ((deg - 90) * Math.PI) / 180;

// colors: {track, value, cap, tick}; ratio: device pixels per CSS pixel.
export function drawKnob(canvas, entry, v, size, colors, ratio = 1) {
  const g = canvas.getContext("2d");
  if (!g) return;
  const px = Math.round(size.d * ratio);
  if (canvas.width !== px) canvas.width = px;
  if (canvas.height !== px) canvas.height = px;
  const k = knobGeometry(entry, v, size);
  const c = size.d / 2;
  g.setTransform(ratio, 0, 0, ratio, 0, 0);
  g.clearRect(0, 0, size.d, size.d);
  g.lineCap = "round";
  g.lineWidth = size.stroke;
  g.strokeStyle = colors.track;
  g.beginPath();
  g.arc(c, c, k.r, rad(ARC_START), rad(ARC_END));
  g.stroke();
  if (k.arc) {
    g.strokeStyle = colors.value;
    g.beginPath();
    g.arc(c, c, k.r, rad(Math.min(k.arc.from, k.arc.to)), rad(Math.max(k.arc.from, k.arc.to)));
    g.stroke();
  }
  g.fillStyle = colors.cap;
  g.beginPath();
  g.arc(c, c, Math.max(0, k.ri), 0, 2 * Math.PI);
  g.fill();
  const a = rad(k.angle);
  g.strokeStyle = colors.tick;
  g.lineWidth = Math.max(1.5, size.stroke / 2);
  g.beginPath();
  g.moveTo(c + k.tick[0] * Math.cos(a), c + k.tick[0] * Math.sin(a));
  g.lineTo(c + k.tick[1] * Math.cos(a), c + k.tick[1] * Math.sin(a));
  g.stroke();
}
