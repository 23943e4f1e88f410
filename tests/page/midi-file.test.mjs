// The exported MIDI file, byte for byte, from small hand-made patterns. Every expected byte was
// worked out by hand: 96 ticks a quarter, 24 a sixteenth, deltas as variable-length quantities.
import test from "node:test";
import assert from "node:assert/strict";
import { midiExport, midiFileName } from "../../web/src/midifile/midiFile.js";
import { exportSource } from "../../web/src/midifile/source.js";
import { chordTicks } from "../../web/src/midifile/parts.js";
import { vlq, tempoMicros } from "../../web/src/midifile/smf.js";
import { base64 } from "../../web/src/midifile/base64.js";
import { createHandOver, SAVED_TEXT } from "../../web/src/midifile/handover.js";

const hex = (bytes) => Buffer.from(bytes).toString("hex");
const clean = (text) => text.replace(/\s+/g, "").toLowerCase();

// A small key of C minor at 120 bpm (500000 µs a quarter, 07 a1 20): gate 0.5 is 12 ticks.
const BASE_P = {
  root: 0, scale: "Minor", steps: 4, dubSteps: 0, gate: 0.5, swing: 0, acidOct: 0, dubOct: 0,
  chord: "7th", dubRate: "1/16", dubDecay: 0.35, acidCh: 1, dubCh: 2, bassCh: 3, bpm: 120,
};
const fixture = (p = {}, pat = {}, e = {}) => [{ ...BASE_P, ...p }, { bpm: p.bpm || 120, pat, ...e }];

// Acid steps [on, deg, oct, acc, sl]; C2 is 36 (0x24), degree 2 of the minor scale 39 (0x27).
const ON = (deg = 0, more = {}) => [1, deg, more.oct || 0, more.acc ? 1 : 0, more.sl ? 1 : 0];
const OFF = [0, 0, 0, 0, 0];

const META_TEMPO_120 = "00ff5103 07a120";
const META_4_4 = "00ff5804 04021808";
const trackName = (name) => "00ff03" + hex([name.length]) + hex(Buffer.from(name, "ascii"));

// The events after the three metas, checking the metas and the chunk lengths on the way.
function events(file, name, tempo = META_TEMPO_120) {
  const h = hex(file.bytes);
  const head = clean("4d546864 00000006 0000 0001 0060 4d54726b");
  assert.equal(h.slice(0, head.length), head, "header");
  const trackLength = file.bytes.length - 22;
  assert.equal(h.slice(head.length, head.length + 8), hex([0, 0, trackLength >> 8, trackLength & 0xff]), "track length");
  const metas = clean(trackName(name) + tempo + META_4_4);
  const body = h.slice(head.length + 8);
  assert.equal(body.slice(0, metas.length), metas, "metas");
  return body.slice(metas.length);
}

test("an empty acid pattern: the whole file, the end of track at the loop end", () => {
  const [P, EN] = fixture({}, { acid: [OFF, OFF, OFF, OFF] });
  const file = midiExport("acid", P, EN);
  assert.equal(hex(file.bytes), clean(`
    4d546864 00000006 0000 0001 0060
    4d54726b 00000022
    00ff030b 54414c56454b2061636964
    00ff5103 07a120
    00ff5804 04021808
    60ff2f00`));
  // 32 steps end at 768 ticks, two bytes of delta.
  const [P32, EN32] = fixture({ steps: 32 }, { acid: [] });
  assert.equal(events(midiExport("acid", P32, EN32), "TALVEK acid"), "8600ff2f00");
});

test("acid lines: slides, the slide controller, swing and notes out of range", () => {
  // [what, control values, view keys, acid steps, events]
  const cc65 = { midiSetup: { chans: [1, 2, 3, 6], slideCc: 65, inputs: {} } };
  const cases = [
    ["a slide into another note starts it a tick before the old one ends", {}, {},
      [ON(0, { sl: true }), ON(2, { acc: true }), OFF, OFF],
      "00902450 18902778 01802440 0b802740 3cff2f00"],
    ["a slide into the same note keeps one note over both steps", {}, {},
      [ON(0, { sl: true }), ON(0), OFF, OFF],
      "00902450 24802440 3cff2f00"],
    ["the slide controller: 127 after the sliding note-on, 0 before the next note after a release", {}, cc65,
      [ON(0, { sl: true }), ON(2), OFF, ON(0)],
      "00902450 00b0417f 18902750 01802440 0b802740 24b04100 00902450 0c802440 0cff2f00"],
    ["a slide held at the loop end ends there, its controller after it", { steps: 2 }, cc65,
      [ON(0, { sl: true }), ON(0, { sl: true })],
      "00902450 00b0417f 30802440 00b04100 00ff2f00"],
    ["without a slide controller no controller is sent", {}, {},
      [ON(0, { sl: true }), ON(2), OFF, ON(0)],
      "00902450 18902750 01802440 0b802740 24902450 0c802440 0cff2f00"],
    // swing 0.5 puts the odd steps 6 ticks late; gate 1 (24 ticks) from step 1 reaches into
    // step 2, whose note-on pulls that note-off to its own tick; step 3's off stops at the end.
    ["swing with a long gate: the overlapping note-off moves to the next note-on", { swing: 0.5, gate: 1 }, {},
      [ON(0), ON(0), ON(0), ON(2)],
      "00902450 18802440 06902450 12802440 00902450 18802440 06902750 12802740 00ff2f00"],
    // degree -1 of the minor scale is -2 semitones: 36 - 12 - 2 - 24 = -2, no MIDI note; the
    // next step is 36 - 12 + 12 = 36.
    ["a note below 0 is left out, its note-on and its note-off", { steps: 2, acidOct: -1 }, {},
      [ON(-1, { oct: -2, sl: true }), ON(0, { oct: 1 })],
      "18902450 0c802440 0cff2f00"],
  ];
  for (const [what, p, e, acid, expected] of cases) {
    const [P, EN] = fixture(p, { acid }, e);
    assert.equal(events(midiExport("acid", P, EN), "TALVEK acid"), clean(expected), what);
  }
});

test("chords: the notes of each shape and key, a note past 127 left out", () => {
  // [what, control values, chord steps [on, deg, oct], events]
  const cases = [
    // C minor, degree 0: 48 + 0, 7, 10, 15 on channel 2 at velocity 96, decay 0.35 at 120 bpm
    // lasting four steps (96 ticks).
    ["a 7th on the root", {}, [[1, 0, 0], [0, 0, 0], [0, 0, 0], [0, 0, 0]],
      "00913060 00913760 00913a60 00913f60 60813040 00813740 00813a40 00813f40 00ff2f00"],
    // degree 4 is 7 semitones, taken down to -5, and the step's oct adds 12: 55 + 0, 7, 10, 14,
    // 15; decay 0 lasts 0.9 of a step (21.6 → 22 ticks), from 24 to 46.
    ["a 9th on the fifth, below the root", { chord: "9th", dubDecay: 0 }, [[0, 0, 0], [1, 4, 1], [0, 0, 0], [0, 0, 0]],
      "18913760 00913e60 00914160 00914560 00914660 16813740 00813e40 00814140 00814540 00814640 32ff2f00"],
    // B, "Dorian #4" degree 3 (+6), dubOct 2 and the step's oct 2: 48 + 11 + 48 + 6 = 113, and
    // "sus" reaches 113 + 17 = 130, which is left out.
    ["a note past 127 is left out", { root: 11, scale: "Dorian #4", chord: "sus", dubOct: 2 },
      [[1, 3, 2], [0, 0, 0], [0, 0, 0], [0, 0, 0]],
      "00917160 00917860 00917b60 60817140 00817840 00817b40 00ff2f00"],
  ];
  for (const [what, p, dub, expected] of cases) {
    const [P, EN] = fixture(p, { dub });
    assert.equal(events(midiExport("dub", P, EN), "TALVEK dub"), clean(expected), what);
  }
});

test('chords at "1/4": no swing, and a length between 0.9 × 4 and 4 × 4 steps', () => {
  // Decay d = 0.08 + 1.4 × dubDecay s against a sixteenth of 60 / bpm / 4 s:
  // [dubDecay, bpm, ticks] 0.08 / 0.125 = 0.64 steps → 3.6 steps → 86.4; 1.48 / 0.125 = 11.84
  // → 284.16; at 240 bpm 1.48 / 0.0625 = 23.68 → 16 steps → 384.
  const lengths = [
    [0, 120, 86],
    [1, 120, 284],
    [1, 240, 384],
  ];
  for (const [dubDecay, bpm, ticks] of lengths) {
    const [P, EN] = fixture({ dubRate: "1/4", dubDecay, bpm });
    assert.equal(chordTicks(exportSource(P, EN)), ticks, `${dubDecay} at ${bpm}`);
  }
  // Triads (48, 55, 63) on steps 0 and 1 of a four-step row, 96 ticks a step, swing 0.6 ignored.
  // The second stab's note-ons pull the first one's note-offs that lie later to tick 96.
  const triad = "00913060 00913760 00913f60";
  const offs = "81304000 81374000 813f40";
  const cases = [
    [0, 120, META_TEMPO_120, `${triad} 56${offs} 0a913060 00913760 00913f60 56${offs} 814aff2f00`],
    [1, 120, META_TEMPO_120, `${triad} 60${offs} 00913060 00913760 00913f60 821c${offs} 04ff2f00`],
    // 250000 µs a quarter (03 d0 90); the second stab's off at 480 stops at the end, 384.
    [1, 240, "00ff5103 03d090", `${triad} 60${offs} 00913060 00913760 00913f60 8220${offs} 00ff2f00`],
  ];
  for (const [dubDecay, bpm, tempo, expected] of cases) {
    const [P, EN] = fixture({ dubRate: "1/4", dubDecay, bpm, swing: 0.6, chord: "triad" }, { dub: [[1, 0, 0], [1, 0, 0]] });
    assert.equal(events(midiExport("dub", P, EN), "TALVEK dub", tempo), clean(expected), `${dubDecay} at ${bpm}`);
  }
});

test("the sub: notes from degree and octave, lengths of 0.92 of their steps, cut at the loop end", () => {
  // [what, control values, sub steps [on, deg, len, oct], events]
  const cases = [
    // degree 4 (7 semitones) goes down to -5: 24 - 5 + 12 = 31 for 22 ticks (0.92 × 24 = 22.08);
    // step 2's four steps (88.32 ticks) stop at the loop end, 96.
    ["a note cut at the loop end", {},
      [[1, 4, 1, 1], [0, 0, 1, 0], [1, 0, 4, 0], [0, 0, 1, 0]],
      "00921f64 16821f40 1a921864 30821840 00ff2f00"],
    // At "1/8" a step is 48 ticks and the row's four steps end at 192; two steps last 88.32 → 88
    // ticks; no swing.
    ['"1/8": two-step note on the second step', { dubRate: "1/8", swing: 0.6 },
      [[0, 0, 1, 0], [1, 0, 2, 0]],
      "30921864 58821840 38ff2f00"],
    ["the sub channel from the control", { bassCh: 16 },
      [[1, 0, 1, 0]],
      "009f1864 168f1840 4aff2f00"],
  ];
  for (const [what, p, bass, expected] of cases) {
    const [P, EN] = fixture({ steps: 4, ...p }, { bass });
    assert.equal(events(midiExport("bass", P, EN), "TALVEK bass"), clean(expected), what);
  }
});

test("file names: the part, the root with s for #, the scale and the whole tempo", () => {
  // [part, control values, view bpm, name]
  const cases = [
    ["acid", { root: 1 }, 120, "TALVEK acid Cs Minor 120.mid"],
    ["acid", { root: 10 }, 126, "TALVEK acid As Minor 126.mid"],
    ["dub", { root: 9, scale: "Dorian #4" }, 125.6, "TALVEK dub A Dorian s4 126.mid"],
    ["bass", { root: 6, scale: "Phrygian dom." }, 90.4, "TALVEK bass Fs Phrygian dom. 90.mid"],
    ["bass", { root: 0, scale: "no such scale" }, 140, "TALVEK bass C Minor 140.mid"],
  ];
  for (const [part, p, bpm, name] of cases) {
    const [P, EN] = fixture(p, {}, { bpm });
    const file = midiExport(part, P, EN);
    assert.equal(file.name, name);
    assert.equal(midiFileName(part, exportSource(P, EN)), name);
    // The track name is always "TALVEK " and the part.
    const h = hex(file.bytes);
    assert.equal(h.slice(44, 52 + 2 * ("TALVEK " + part).length), clean(trackName("TALVEK " + part)), part);
  }
  assert.equal(midiExport("perc", ...fixture()), null);
});

test("the tempo comes from the engine view, the page's own field only without one", () => {
  // [view bpm, page bpm, µs a quarter] 60000000 / 126 = 476190.48 → 07 44 1e.
  const cases = [
    [126, 90, "07441e"],
    [undefined, 120, "07a120"],
    [0, 120, "07a120"],
  ];
  for (const [viewBpm, pageBpm, micros] of cases) {
    const [P, EN] = fixture({ bpm: pageBpm }, { acid: [] });
    EN.bpm = viewBpm;
    // After the 22 bytes of the headers, the 15 of the track name and FF 51 03.
    assert.equal(hex(midiExport("acid", P, EN).bytes).slice(82, 88), micros, String(viewBpm));
  }
  assert.equal(tempoMicros(126), 476190);
});

test("the pattern read from the view: missing steps, the chord length, the slide controller", () => {
  const [P, EN] = fixture({ steps: 16, dubSteps: 12 }, { acid: [[1, 3, 0, 1, 1]], dub: [[1, -2, 1]], bass: [[1, 2]] });
  const src = exportSource(P, EN);
  assert.equal(src.acid.length, 16);
  assert.deepEqual(src.acid[0], { on: true, deg: 3, oct: 0, acc: true, sl: true });
  assert.deepEqual(src.acid[15], { on: false, deg: 0, oct: 0, acc: false, sl: false });
  assert.equal(src.chordSteps, 12);
  assert.equal(src.dub.length, 12);
  assert.deepEqual(src.dub[0], { on: true, deg: -2, oct: 1 });
  // A sub step without its length lasts one step; a missing one is silent and one step long.
  assert.deepEqual(src.bass[0], { on: true, deg: 2, len: 1, oct: 0 });
  assert.deepEqual(src.bass[11], { on: false, deg: 0, len: 1, oct: 0 });
  assert.equal(src.slideCc, -1);
  // [dubSteps, steps, chord length]
  for (const [dubSteps, steps, n] of [[0, 12, 12], [12, 16, 12], [40, 16, 32]]) {
    assert.equal(exportSource({ ...P, dubSteps, steps }, EN).chordSteps, n, `${dubSteps}/${steps}`);
  }
  // [slideCc in the setup, taken]
  for (const [cc, taken] of [[74, 74], [-1, -1], [128, -1], ["65", -1]]) {
    assert.equal(exportSource(P, { ...EN, midiSetup: { slideCc: cc } }).slideCc, taken, String(cc));
  }
});

test("variable-length quantities and Base64", () => {
  // [number, bytes]
  const quantities = [
    [0, "00"], [0x7f, "7f"], [0x80, "8100"], [0x2000, "c000"], [0x3fff, "ff7f"], [0x4000, "818000"],
    [0x1fffff, "ffff7f"], [0x200000, "81808000"], [0x0fffffff, "ffffff7f"],
  ];
  for (const [n, bytes] of quantities) assert.equal(hex(vlq(n)), bytes, String(n));
  // [bytes, text] the fill at one and two bytes short of a group, and every character of the
  // alphabet's end.
  const texts = [
    [[], ""],
    [[0x4d], "TQ=="],
    [[0x4d, 0x54], "TVQ="],
    [[0x4d, 0x54, 0x68, 0x64], "TVRoZA=="],
    [[0xfb, 0xff, 0xbf], "+/+/"],
  ];
  for (const [bytes, text] of texts) assert.equal(base64(Uint8Array.from(bytes)), text, text);
  const file = midiExport("acid", ...fixture({}, { acid: [ON(0, { sl: true }), ON(2), OFF, ON(5)] })).bytes;
  assert.equal(base64(file), Buffer.from(file).toString("base64"));
});

test("the hand-over: a 4 px move drags once a press, a release without one saves, the answer sets the status", () => {
  const sent = [];
  const shown = [];
  const [P, EN] = fixture({}, { acid: [ON(0)] });
  const hand = createHandOver({ P: () => P, EN: () => EN, emit: (name, payload) => sent.push([name, payload]), status: (t) => shown.push(t) });
  const file = midiExport("acid", P, EN);
  const data = Buffer.from(file.bytes).toString("base64");

  // [what, the gesture, ops sent]
  const gestures = [
    ["a release where it was pressed", (h) => { h.press("acid", 10, 10); h.release(); }, ["save"]],
    ["3 px is no move", (h) => { h.press("acid", 10, 10); h.move(13, 10); h.move(10, 7); h.release(); }, ["save"]],
    ["4 px drags, once", (h) => { h.press("acid", 10, 10); h.move(14, 10); h.move(30, 30); h.move(10, 10); h.release(); }, ["drag"]],
    ["a diagonal of 2.9 px each way drags", (h) => { h.press("acid", 0, 0); h.move(2.9, 2.9); h.release(); }, ["drag"]],
    ["a cancelled press sends nothing", (h) => { h.press("acid", 0, 0); h.move(1, 0); h.cancel(); h.release(); }, []],
    ["two presses, two saves", (h) => { h.press("acid", 0, 0); h.release(); h.press("acid", 0, 0); h.release(); }, ["save", "save"]],
    ["a move with no press sends nothing", (h) => { h.move(50, 50); h.release(); }, []],
  ];
  for (const [what, gesture, ops] of gestures) {
    sent.length = 0;
    gesture(hand);
    assert.deepEqual(sent.map(([name, p]) => [name, p.op]), ops.map((op) => ["midi", op]), what);
    for (const [, p] of sent) assert.deepEqual(p, { op: p.op, name: file.name, data }, what);
  }
  // Nothing is said to be saved before the native side answers.
  assert.deepEqual(shown, []);

  // [what, answer, status shown]
  const answers = [
    ["a stored file", { ok: true, text: "stored" }, [file.name + SAVED_TEXT]],
    ["a failure shows the native text", { ok: false, text: "Could not save the MIDI file." }, ["Could not save the MIDI file."]],
    ["a failure without a text shows nothing", { ok: false }, []],
    ["an answer that is no object", "ok", []],
  ];
  for (const [what, answer, status] of answers) {
    shown.length = 0;
    hand.press("acid", 0, 0);
    hand.release();
    hand.answer(answer);
    assert.deepEqual(shown, status, what);
  }
  // An "ok" without a save waiting (the answer to a drag) says nothing.
  shown.length = 0;
  hand.answer({ ok: true });
  assert.deepEqual(shown, []);
  assert.equal(file.name, "TALVEK acid C Minor 120.mid");
});
