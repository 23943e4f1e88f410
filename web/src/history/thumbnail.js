// A history row's thumbnail: the acid line's bars over the chord steps', drawn for the device's
// pixels at the page's scale so they stay sharp however the page is shown.
import { THUMB_W, THUMB_H, thumbBars } from "./historyRows.js";

function pill(ctx, bar) {
  ctx.beginPath();
  if (typeof ctx.roundRect === "function") ctx.roundRect(bar.x, bar.y, bar.w, bar.h, bar.h / 2);
  else ctx.rect(bar.x, bar.y, bar.w, bar.h);
  ctx.fill();
}

// canvas: the row's canvas; lines: {acid, dub}; colours: {acid, dub}; ratio: device pixels per
// page pixel.
export function drawThumb(canvas, lines, colours, ratio) {
  canvas.style.width = THUMB_W + "px";
  canvas.style.height = THUMB_H + "px";
  canvas.width = Math.round(THUMB_W * ratio);
  canvas.height = Math.round(THUMB_H * ratio);
  const ctx = canvas.getContext("2d");
  if (!ctx) return;
  ctx.setTransform(ratio, 0, 0, ratio, 0, 0);
  ctx.clearRect(0, 0, THUMB_W, THUMB_H);
  const bars = thumbBars(lines.acid, lines.dub);
  ctx.fillStyle = colours.acid;
  bars.acid.forEach((bar) => pill(ctx, bar));
  ctx.fillStyle = colours.dub;
  bars.dub.forEach((bar) => pill(ctx, bar));
}
