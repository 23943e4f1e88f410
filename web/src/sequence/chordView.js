// The chords in detail: each stab as a stack of its notes at their pitches, the sub under them
// at its own pitches, the acid as a row of dots, and the chords' cursor.
import { LEFT, RIGHT, TOP } from "./geometry.js";
import { chordNotes, subNote, DEGREE_LABELS, noteLabel } from "./pattern.js";
import { pill, dot, line } from "./shapes.js";

const SUB_TOP = 46; // the sub's band, in px above the bottom
const SUB_BOTTOM = 12;

const mod = (a, n) => ((a % n) + n) % n;

// A pitch scale over notes: at least span semitones, two of room each side, from base when
// there are none.
export function semitoneRange(notes, base, span, room) {
  if (notes.length === 0) return { lo: base - room, hi: base - room + span };
  const lo = Math.min(...notes) - room;
  return { lo, hi: Math.max(lo + span, Math.max(...notes) + room) };
}

// v as the acid view takes it.
export function drawChordView(v) {
  const { ctx, w, h, pat, P, S, col } = v;
  const inner = w - LEFT - RIGHT;
  const dcw = inner / pat.dn;
  const xOf = (i) => LEFT + i * dcw;
  const chordTop = TOP + 10;
  const chordBottom = h - SUB_TOP - 10;
  const subTop = h - SUB_TOP;
  const subBottom = h - SUB_BOTTOM - 6;

  const stabs = pat.dub.map((s) => (s.on ? chordNotes(s, P, pat.S) : null));
  const all = stabs.flatMap((n) => n || []);
  const cr = semitoneRange(all, 60, 14, 2);
  const cy = (m) => chordBottom - ((m - cr.lo) / (cr.hi - cr.lo)) * (chordBottom - chordTop);
  const subs = pat.bass.map((s) => (s.on ? subNote(s, P, pat.S) : null));
  const sr = semitoneRange(subs.filter((m) => m !== null), 36, 7, 1);
  const sy = (m) => subBottom - ((m - sr.lo) / (sr.hi - sr.lo)) * (subBottom - subTop);

  // Lines at the root's octaves, named.
  ctx.lineWidth = 1;
  ctx.font = `500 9px ${col.mono}`;
  ctx.textBaseline = "middle";
  const root = mod(Math.trunc(P.root), 12);
  const rootLines = (r, y, top, bottom) => {
    for (let m = Math.ceil((r.lo - root) / 12) * 12 + root; m <= r.hi; m += 12) {
      const yy = Math.round(y(m)) + 0.5;
      if (yy < top - 1 || yy > bottom + 1) continue;
      ctx.strokeStyle = col.track;
      line(ctx, LEFT, yy, w - RIGHT, yy);
      ctx.stroke();
      ctx.fillStyle = col.faint;
      ctx.fillText(noteLabel(m), 8, yy);
    }
  };
  rootLines(cr, cy, chordTop, chordBottom);
  rootLines(sr, sy, subTop, subBottom);

  const dubAlpha = P.dubOn === false ? 0.35 : 1;
  const sw = Math.max(6, Math.min(0.8 * dcw, 28));
  ctx.textAlign = "center";
  stabs.forEach((notes, i) => {
    if (!notes) return;
    const x = xOf(i) + (dcw - sw) / 2;
    ctx.globalAlpha = dubAlpha;
    ctx.strokeStyle = col.sage;
    line(ctx, x + sw / 2, cy(Math.max(...notes)), x + sw / 2, cy(Math.min(...notes)));
    ctx.stroke();
    ctx.fillStyle = col.sage;
    for (const m of notes) {
      pill(ctx, x, cy(m) - 3, sw, 6);
      ctx.fill();
    }
    ctx.fillStyle = col.muted;
    ctx.fillText(DEGREE_LABELS[mod(pat.dub[i].deg, 7)], x + sw / 2, cy(Math.max(...notes)) - 10);
  });
  ctx.globalAlpha = P.bassOn === false ? 0.35 : 1;
  ctx.fillStyle = col.sub;
  subs.forEach((m, i) => {
    if (m === null) return;
    const len = Math.min(Math.max(1, pat.bass[i].len) * 0.92, pat.dn - i);
    pill(ctx, xOf(i) + 1, sy(m) - 2.5, Math.max(5, len * dcw - 1), 5);
    ctx.fill();
  });
  ctx.globalAlpha = 1;

  // The acid, as a row of dots at the bottom.
  const acw = inner / pat.n;
  const ay = h - 8;
  ctx.fillStyle = col.ember;
  pat.acid.forEach((s, i) => {
    if (!s.on) return;
    dot(ctx, LEFT + (i + 0.5) * acw, ay, s.acc ? 2 : 1.4);
    ctx.fill();
  });
  ctx.textAlign = "left";
  ctx.fillStyle = col.muted;
  ctx.fillText("sub", 8, (subTop + subBottom) / 2);
  ctx.fillText("acid", 8, ay);
  ctx.textBaseline = "alphabetic";

  if (S.playing && S.dubStep >= 0) {
    const x = xOf(mod(S.dubStep, pat.dn) + 0.5);
    ctx.strokeStyle = col.sage;
    line(ctx, x, TOP - 4, x, subBottom + 4);
    ctx.stroke();
  }
}
