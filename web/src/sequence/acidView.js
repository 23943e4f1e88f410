// The standard sequence view: the acid notes over the loop, the chord stabs and the sub bars
// under them, the play cursor, the home ghost, the step conditions and the change flash.
import {
  LEFT, RIGHT, TOP, CONDITION_LABELS, rowsOf, isPoly, pitchRange, noteWidth, noteHeight, acidDiffers, chordDiffers,
} from "./geometry.js";
import { pitchOf, DEGREE_LABELS, noteLabel } from "./pattern.js";
import { pill, dot, line, blurred } from "./shapes.js";

const FLASH_WINDOW_MS = 400;
const FLASH_FADE_MS = 1400;
const HIT_MS = 360;
const WAKE_PX = 60;
const COMET_STEPS = 4;
const OFF_ALPHA = 0.35;

const mod = (a, n) => ((a % n) + n) % n;

// One step's animated look: where it is drawn and how strongly.
const newNote = () => ({ y: null, h: 0, a: 0, w: 0, hitAt: -1e9 });

export function createAcidAnimation() {
  return {
    n: null, dn: null, lo: null, hi: null,
    acid: [], acid2: [], dub: [], bass: [],
    step: null, stepAt: 0, dubStep: null, dubStepAt: 0,
    flashUntil: -1, boxes: new Map(), sig: new Map(),
  };
}

function notesOf(list, count) {
  while (list.length < count) list.push(newNote());
  return list;
}

// A new note starts at its place; a vanishing note fades where it was; notes glide to new
// pitches.
function animate(note, on, y, h, w, clock) {
  if (note.y === null || (note.a < 0.02 && on)) note.y = y;
  note.y = clock.glide(note.y, y, 0.07);
  note.a = clock.glide(note.a, on ? 1 : 0, on ? 0.06 : 0.12);
  if (on) {
    note.h = h;
    note.w = w;
  }
}

// The fraction of the step gone by since it began, for a cursor that glides within its step.
function stepFraction(anim, key, atKey, step, stepMs, clock) {
  if (anim[key] !== step) {
    anim[key] = step;
    anim[atKey] = clock.t;
  }
  if (clock.reduced) return 0;
  return Math.min(1, (clock.t - anim[atKey]) / stepMs);
}

// v: { ctx, w, h, pat, home, P, S, EN, clock, anim, col, acid2Shown, preview, stepMs }
export function drawAcidView(v) {
  const { ctx, w, h, pat, P, S, clock, anim, col } = v;
  const rows = rowsOf(h);
  const inner = w - LEFT - RIGHT;
  const poly = isPoly(pat, P);
  const home = v.preview ? null : v.home;

  anim.n = clock.glide(anim.n === null ? pat.n : anim.n, pat.n, 0.12);
  anim.dn = clock.glide(anim.dn === null ? pat.dn : anim.dn, pat.dn, 0.12);
  const cw = inner / anim.n;
  const dcw = poly ? inner / anim.dn : cw;
  const xOf = (i) => LEFT + i * cw;
  const dxOf = (i) => LEFT + i * dcw;

  const range = pitchRange(pat, v.home, v.acid2Shown);
  anim.lo = clock.glide(anim.lo === null ? range.lo : anim.lo, range.lo, 0.25);
  anim.hi = clock.glide(anim.hi === null ? range.hi : anim.hi, range.hi, 0.25);
  const span = Math.max(1, anim.hi - anim.lo);
  const yOf = (pitch) => rows.acidBottom - ((pitch - anim.lo) / span) * (rows.acidBottom - TOP);

  const playing = S.playing && S.step >= 0;
  const step = mod(S.step, pat.n);
  const frac = stepFraction(anim, "step", "stepAt", S.step, v.stepMs, clock);
  const dubStep = poly ? mod(S.dubStep, pat.dn) : step;
  const dubFrac = poly ? stepFraction(anim, "dubStep", "dubStepAt", S.dubStep, v.stepMs * v.divisor, clock) : frac;

  background(v, rows, cw, xOf, yOf, playing ? step : -1, poly);
  flash(v, rows, cw, dcw, xOf, dxOf, poly);
  if (playing) wake(ctx, col, xOf(step + frac), rows, cw);
  if (playing && poly) wake(ctx, col, dxOf(dubStep + dubFrac), { acidBottom: rows.chord + 6 }, dcw, rows.chord - 8, col.sage);

  // Acid notes, their slides first.
  const acid = notesOf(anim.acid, pat.n);
  if (playing && pat.acid[step].on && acid[step].hitStep !== S.step) {
    acid[step].hitStep = S.step;
    acid[step].hitAt = clock.t;
  }
  const voiceAlpha = P.acidOn === false ? OFF_ALPHA : 1;
  for (let i = 0; i < pat.n; i++) {
    const s = pat.acid[i];
    const hgt = noteHeight(s);
    animate(acid[i], s.on, yOf(pitchOf(s, pat.S)), hgt, noteWidth(pat, i, cw, v.P.gate, hgt), clock);
  }
  ctx.fillStyle = col.ember;
  for (let i = 0; i < pat.n; i++) {
    const s = pat.acid[i];
    const next = (i + 1) % pat.n;
    if (!s.on || !s.sl || !pat.acid[next].on || next === 0) continue;
    const a = acid[i], b = acid[next];
    const x0 = xOf(i) + 1.5 + a.w, x1 = xOf(next) + 1.5;
    const t = 0.55 * Math.min(a.h, b.h);
    ctx.globalAlpha = 0.5 * Math.min(a.a, b.a) * voiceAlpha;
    ctx.beginPath();
    ctx.moveTo(x0 - 2, a.y - t / 2);
    ctx.bezierCurveTo((x0 + x1) / 2, a.y - t / 2, (x0 + x1) / 2, b.y - t / 2, x1 + 2, b.y - t / 2);
    ctx.lineTo(x1 + 2, b.y + t / 2);
    ctx.bezierCurveTo((x0 + x1) / 2, b.y + t / 2, (x0 + x1) / 2, a.y + t / 2, x0 - 2, a.y + t / 2);
    ctx.closePath();
    ctx.fill();
  }
  for (let i = 0; i < pat.n; i++) {
    const note = acid[i];
    if (note.a < 0.01) continue;
    const s = pat.acid[i];
    const age = playing ? mod(step - i, pat.n) / COMET_STEPS : 2;
    let a = s.acc ? 1 : 0.55;
    if (age < 1) a = Math.max(a, 0.6 + 0.4 * (1 - age));
    const sinceHit = clock.t - note.hitAt;
    const hit = !clock.reduced && sinceHit >= 0 && sinceHit < HIT_MS ? 1 - sinceHit / HIT_MS : 0;
    const grow = 1 + 0.3 * hit;
    const nh = note.h * grow;
    const nw = note.w * grow;
    ctx.globalAlpha = a * note.a * voiceAlpha;
    ctx.fillStyle = col.ember;
    if (hit > 0) {
      ctx.shadowColor = col.ember;
      ctx.shadowBlur = 10 * hit;
    }
    pill(ctx, xOf(i) + 1.5 - (nw - note.w) / 2, note.y - nh / 2, nw, nh);
    ctx.fill();
    ctx.shadowBlur = 0;
    if (s.acc && s.on) {
      ctx.fillStyle = col.text;
      dot(ctx, xOf(i) + 1.5 + nh / 2, note.y, 1.4);
      ctx.fill();
    }
  }
  ctx.globalAlpha = 1;

  chordsAndSub(v, rows, dcw, dxOf, playing ? dubStep : -1);
  if (v.acid2Shown) acid2(v, cw, xOf, yOf);
  if (home) ghosts(v, rows, cw, dcw, xOf, dxOf, yOf);
  conditions(v, rows, cw, dcw, xOf, dxOf, yOf);
  if (v.preview) preview(v, rows, cw, dcw, xOf, dxOf, yOf);

  if (playing) cursorLine(ctx, col.ember, xOf(step + frac), TOP - 6, rows.separator);
  if (playing && poly) cursorLine(ctx, col.sage, dxOf(dubStep + dubFrac), rows.chord - 8, rows.sub + 4);
}

function background(v, rows, cw, xOf, yOf, playingStep, poly) {
  const { ctx, w, pat, P, col } = v;
  ctx.lineWidth = 1;
  ctx.strokeStyle = col.track;
  ctx.fillStyle = col.faint;
  ctx.font = `500 9px ${col.mono}`;
  ctx.textAlign = "left";
  ctx.textBaseline = "alphabetic";
  for (let s = 16; s < pat.n; s += 16) {
    line(ctx, xOf(s) + 0.5, TOP - 4, xOf(s) + 0.5, rows.sub + 4);
    ctx.stroke();
    ctx.fillText(String(s / 16 + 1), xOf(s) + 3, TOP - 8);
  }
  // Octave lines of the root, with the note they stand for.
  const size = pat.S.length;
  const base = 36 + ((Math.trunc(P.root) % 12) + 12) % 12 + 12 * Math.trunc(P.acidOct || 0);
  ctx.textBaseline = "middle";
  for (let k = Math.ceil(v.anim.lo / size); k * size <= v.anim.hi; k++) {
    const y = Math.round(yOf(k * size)) + 0.5;
    if (y < TOP - 2 || y > rows.acidBottom + 2) continue;
    ctx.globalAlpha = 0.6;
    line(ctx, LEFT, y, w - RIGHT, y);
    ctx.stroke();
    ctx.globalAlpha = 1;
    ctx.fillText(noteLabel(base + 12 * k), 8, y);
  }
  // The separator's dots: larger on beats and bars, the playing step in ember.
  for (let i = 0; i < pat.n; i++) {
    const r = i % 16 === 0 ? 2 : i % 4 === 0 ? 1.5 : 1;
    ctx.fillStyle = i === playingStep ? col.ember : col.faint;
    dot(ctx, xOf(i + 0.5), rows.separator, r);
    ctx.fill();
  }
  ctx.fillStyle = col.muted;
  ctx.fillText(poly ? "chd " + pat.dn : "chords", 8, rows.chord);
  ctx.fillText("sub", 8, rows.sub);
  ctx.textBaseline = "alphabetic";
}

// What each column draws, as text, so a frame can tell the columns that changed.
function signatures(v) {
  const { pat } = v;
  const out = new Map();
  pat.acid.forEach((s, i) => out.set("a" + i, s.on ? [s.deg, s.oct, s.acc, s.sl].join() : "-"));
  pat.dub.forEach((s, i) => out.set("d" + i, s.on ? String(s.deg) + "," + s.oct : "-"));
  pat.bass.forEach((s, i) => out.set("b" + i, s.on ? [s.deg, s.len, s.oct].join() : "-"));
  return out;
}

// For a while after the engine said steps changed, every column drawn differently from the
// previous frame lights up, and fades.
function flash(v, rows, cw, dcw, xOf, dxOf) {
  const { ctx, anim, clock, col } = v;
  const sig = signatures(v);
  if (clock.t <= anim.flashUntil) {
    for (const [key, text] of sig) if (anim.sig.has(key) && anim.sig.get(key) !== text) anim.boxes.set(key, clock.t);
  }
  anim.sig = sig;
  ctx.fillStyle = col.drift;
  for (const [key, born] of anim.boxes) {
    const age = clock.t - born;
    if (age >= FLASH_FADE_MS || age < 0) {
      anim.boxes.delete(key);
      continue;
    }
    const i = Number(key.slice(1));
    ctx.globalAlpha = 0.16 * (1 - age / FLASH_FADE_MS);
    if (key[0] === "a") ctx.fillRect(xOf(i) + 0.5, TOP - 4, cw - 1, rows.acidBottom - TOP + 8);
    else if (key[0] === "d") ctx.fillRect(dxOf(i) + 0.5, rows.chord - 6, dcw - 1, 12);
    else ctx.fillRect(dxOf(i) + 0.5, rows.sub - 4, dcw - 1, 8);
  }
  ctx.globalAlpha = 1;
}

function wake(ctx, col, x, rows, cw, top = TOP - 4, color = col.ember) {
  const len = Math.min(WAKE_PX, 1.6 * cw);
  const g = ctx.createLinearGradient(x - len, 0, x, 0);
  g.addColorStop(0, "rgba(0,0,0,0)");
  g.addColorStop(1, color);
  ctx.globalAlpha = 0.14;
  ctx.fillStyle = g;
  ctx.fillRect(x - len, top, len, rows.acidBottom - top + 4);
  ctx.globalAlpha = 1;
}

function cursorLine(ctx, color, x, top, bottom) {
  ctx.strokeStyle = color;
  ctx.lineWidth = 1;
  line(ctx, x, top, x, bottom);
  ctx.stroke();
  ctx.fillStyle = color;
  dot(ctx, x, top, 2.5);
  ctx.fill();
}

function chordsAndSub(v, rows, dcw, dxOf, playingStep) {
  const { ctx, pat, P, clock, anim, col } = v;
  const dub = notesOf(anim.dub, pat.dn);
  const bass = notesOf(anim.bass, pat.dn);
  const dubAlpha = P.dubOn === false ? OFF_ALPHA : 1;
  const bassAlpha = P.bassOn === false ? OFF_ALPHA : 1;
  const sw = Math.max(8, 0.8 * dcw);
  if (playingStep >= 0 && dub[playingStep].hitStep !== v.S.dubStep) {
    dub[playingStep].hitStep = v.S.dubStep;
    dub[playingStep].hitAt = clock.t;
    bass[playingStep].hitAt = clock.t;
  }
  ctx.font = `600 8px ${col.mono}`;
  ctx.textAlign = "center";
  ctx.textBaseline = "middle";
  for (let i = 0; i < pat.dn; i++) {
    const s = pat.dub[i];
    animate(dub[i], s.on, rows.chord, 8, sw, clock);
    const note = dub[i];
    if (note.a < 0.01) continue;
    const glow = hitGlow(note, clock);
    ctx.globalAlpha = (0.7 + 0.3 * glow) * note.a * dubAlpha;
    ctx.fillStyle = col.sage;
    const x = dxOf(i) + (dcw - sw) / 2;
    pill(ctx, x, rows.chord - 4, sw, 8);
    ctx.fill();
    if (sw >= 14 && s.on) {
      ctx.fillStyle = col.bg;
      ctx.fillText(DEGREE_LABELS[mod(s.deg, 7)], x + sw / 2, rows.chord + 0.5);
    }
  }
  for (let i = 0; i < pat.dn; i++) {
    const s = pat.bass[i];
    const len = Math.min(Math.max(1, s.len) * 0.92, pat.dn - i);
    animate(bass[i], s.on, rows.sub, 5, len * dcw, clock);
    const note = bass[i];
    if (note.a < 0.01) continue;
    const glow = hitGlow(note, clock);
    ctx.globalAlpha = (0.65 + 0.35 * glow) * note.a * bassAlpha;
    ctx.fillStyle = col.sub;
    pill(ctx, dxOf(i) + 1, rows.sub - 2.5, Math.max(5, note.w - 1), 5);
    ctx.fill();
  }
  ctx.globalAlpha = 1;
  ctx.textAlign = "left";
  ctx.textBaseline = "alphabetic";
}

function hitGlow(note, clock) {
  const since = clock.t - note.hitAt;
  return !clock.reduced && since >= 0 && since < HIT_MS ? 1 - since / HIT_MS : 0;
}

function acid2(v, cw, xOf, yOf) {
  const { ctx, pat, P, clock, anim, col } = v;
  const notes = notesOf(anim.acid2, pat.n);
  ctx.strokeStyle = col.ember;
  ctx.lineWidth = 1.2;
  for (let i = 0; i < pat.n; i++) {
    const s = pat.acid2[i];
    const hgt = noteHeight(s);
    animate(notes[i], s.on, yOf(pitchOf(s, pat.S)), hgt, Math.max(hgt, P.gate * (cw - 3)), clock);
    const note = notes[i];
    if (note.a < 0.01) continue;
    ctx.globalAlpha = note.a * (P.acid2On === true ? 0.9 : OFF_ALPHA);
    pill(ctx, xOf(i) + 1.5, note.y - note.h / 2, note.w, note.h);
    ctx.stroke();
  }
  ctx.globalAlpha = 1;
}

// Where the pattern has left home: home's note as a soft shape behind each step that differs,
// and a small dot over a note home did not have.
function ghosts(v, rows, cw, dcw, xOf, dxOf, yOf) {
  const { ctx, pat, home, col } = v;
  const marks = [];
  for (let i = 0; i < pat.n; i++) {
    const s = pat.acid[i];
    const hs = home.acid[i];
    if (!acidDiffers(s, hs)) continue;
    if (hs.on) {
      const hgt = noteHeight(hs);
      const y = yOf(pitchOf(hs, pat.S));
      blurred(ctx, col.drift, 6, () => pill(ctx, xOf(i) + 1.5, y - hgt / 2, noteWidth({ ...pat, acid: home.acid }, i, cw, v.P.gate, hgt), hgt));
    } else if (s.on) marks.push([xOf(i) + 1.5 + 2, yOf(pitchOf(s, pat.S)) - 7]);
  }
  const sw = Math.max(8, 0.8 * dcw);
  for (let i = 0; i < pat.dn; i++) {
    const s = pat.dub[i];
    const hs = home.dub[i];
    if (!chordDiffers(s, hs)) continue;
    if (hs.on) blurred(ctx, col.drift, 6, () => pill(ctx, dxOf(i) + (dcw - sw) / 2, rows.chord - 4, sw, 8));
    else if (s.on) marks.push([dxOf(i) + dcw / 2, rows.chord - 8]);
  }
  ctx.fillStyle = col.drift;
  ctx.globalAlpha = 0.8;
  for (const [x, y] of marks) {
    dot(ctx, x, y, 1.3);
    ctx.fill();
  }
  ctx.globalAlpha = 1;
}

function conditions(v, rows, cw, dcw, xOf, dxOf, yOf) {
  const { ctx, pat, EN, col } = v;
  const cond = Array.isArray(EN.cond) ? EN.cond : [];
  const condDub = Array.isArray(EN.condDub) ? EN.condDub : [];
  ctx.font = `500 8px ${col.mono}`;
  ctx.textAlign = "center";
  ctx.textBaseline = "alphabetic";
  ctx.fillStyle = col.ember;
  for (let i = 0; i < pat.n; i++) {
    const label = CONDITION_LABELS[cond[i]];
    if (!label) continue;
    const s = pat.acid[i];
    const y = s.on ? yOf(pitchOf(s, pat.S)) - 6 : TOP - 6;
    ctx.fillText(label, xOf(i + 0.5), Math.max(TOP - 6, y));
  }
  ctx.fillStyle = col.sage;
  for (let i = 0; i < pat.dn; i++) {
    const label = CONDITION_LABELS[condDub[i]];
    if (label) ctx.fillText(label, dxOf(i + 0.5), rows.chord - 6);
  }
  ctx.textAlign = "left";
}

// What a layer button would change, while the mouse is on it: rings on the notes it would
// replace, and dots where a new rhythm could put one.
function preview(v, rows, cw, dcw, xOf, dxOf, yOf) {
  const { ctx, pat, col, clock } = v;
  const kind = v.preview;
  const pulse = clock.reduced ? 1 : 0.6 + 0.4 * Math.sin(clock.t / 160);
  ctx.globalAlpha = pulse;
  ctx.lineWidth = 1;
  const ring = (x, y, r, color) => {
    ctx.strokeStyle = color;
    dot(ctx, x, y, r);
    ctx.stroke();
  };
  const spot = (x, y, color) => {
    ctx.fillStyle = color;
    dot(ctx, x, y, 1.5);
    ctx.fill();
  };
  if (kind === "regenRhythm" || kind === "regenNotes" || kind === "regenAcid2") {
    const list = kind === "regenAcid2" ? pat.acid2 : pat.acid;
    list.forEach((s, i) => {
      if (s.on) ring(xOf(i) + 1.5 + 3, yOf(pitchOf(s, pat.S)), 6, col.ember);
      else if (kind === "regenRhythm") spot(xOf(i + 0.5), rows.acidBottom, col.ember);
    });
  } else if (kind === "regenDubChords" || kind === "regenDubRhythm") {
    pat.dub.forEach((s, i) => {
      if (s.on) ring(dxOf(i + 0.5), rows.chord, Math.max(6, 0.45 * dcw), col.sage);
      else if (kind === "regenDubRhythm") spot(dxOf(i + 0.5), rows.chord, col.sage);
    });
  }
  ctx.globalAlpha = 1;
}
