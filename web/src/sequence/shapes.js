// The drawings' few shapes, as paths on a 2D context.

// A rounded bar whose ends are half circles (a "pill"); x, y its top left.
export function pill(ctx, x, y, w, h) {
  const r = Math.max(0, Math.min(h, w) / 2);
  ctx.beginPath();
  ctx.moveTo(x + r, y);
  ctx.lineTo(x + w - r, y);
  ctx.arc(x + w - r, y + r, r, -Math.PI / 2, Math.PI / 2);
  ctx.lineTo(x + r, y + h);
  ctx.arc(x + r, y + r, r, Math.PI / 2, (3 * Math.PI) / 2);
  ctx.closePath();
}

export function dot(ctx, x, y, r) {
  ctx.beginPath();
  ctx.arc(x, y, r, 0, 2 * Math.PI);
}

export function line(ctx, x0, y0, x1, y1) {
  ctx.beginPath();
  ctx.moveTo(x0, y0);
  ctx.lineTo(x1, y1);
}

// A soft shape that shows only its blur: drawn far off the canvas with its shadow brought back,
// so the blur has no hard edge inside it.
export const GHOST_OFFSET = 4000;
export function blurred(ctx, color, blur, draw) {
  ctx.save();
  ctx.shadowColor = color;
  ctx.shadowBlur = blur;
  ctx.shadowOffsetX = -GHOST_OFFSET * ctx.getTransform().a;
  ctx.translate(GHOST_OFFSET, 0);
  ctx.fillStyle = color;
  draw();
  ctx.fill();
  ctx.restore();
}
