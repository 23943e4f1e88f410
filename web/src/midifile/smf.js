// A Standard MIDI File of one track (format 0): the track name, the tempo, 4/4, the events and
// the end of track at the loop end. Every number big-endian; every event written whole (no
// running status), so any reader takes it.
import { TICKS_PER_QUARTER } from "./parts.js";

const ascii = (text) => Array.from(text, (c) => c.charCodeAt(0));
const u16 = (n) => [(n >>> 8) & 0xff, n & 0xff];
const u32 = (n) => [(n >>> 24) & 0xff, (n >>> 16) & 0xff, (n >>> 8) & 0xff, n & 0xff];

// A variable-length quantity: seven bits a byte, the most significant group first, the high bit
// on every byte but the last.
export function vlq(n) {
  const out = [n & 0x7f];
  for (let rest = Math.floor(n / 128); rest > 0; rest = Math.floor(rest / 128)) out.unshift((rest & 0x7f) | 0x80);
  return out;
}

// Microseconds a quarter note, in the three bytes a tempo meta event holds.
export function tempoMicros(bpm) {
  return Math.min(0xffffff, Math.max(1, Math.round(60000000 / bpm)));
}

// name: the track name (each character cut to 7 bits); events: { t, bytes } in file order;
// endT: the loop end in ticks.
export function smfBytes(name, bpm, events, endT) {
  const nameBytes = Array.from(name, (c) => c.charCodeAt(0) & 0x7f);
  const us = tempoMicros(bpm);
  const track = [
    0x00, 0xff, 0x03, ...vlq(nameBytes.length), ...nameBytes,
    0x00, 0xff, 0x51, 0x03, (us >>> 16) & 0xff, (us >>> 8) & 0xff, us & 0xff,
    0x00, 0xff, 0x58, 0x04, 0x04, 0x02, 0x18, 0x08,
  ];
  let last = 0;
  for (const e of events) {
    track.push(...vlq(e.t - last), ...e.bytes);
    last = e.t;
  }
  track.push(...vlq(Math.max(0, endT - last)), 0xff, 0x2f, 0x00);
  return Uint8Array.from([
    ...ascii("MThd"), ...u32(6), ...u16(0), ...u16(1), ...u16(TICKS_PER_QUARTER),
    ...ascii("MTrk"), ...u32(track.length), ...track,
  ]);
}
