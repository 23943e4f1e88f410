// The exported parts against the instrument playing them: one loop rendered by talvek-host from
// a saved state with the timing jitter, the drift and the LFOs at 0 (so each loop plays the
// same notes at the same times) sends on channels 1 to 3 the notes of the files, on the same
// steps with the same velocities; the acid notes last as long within a tick, and so do the
// sub's in the Pedal style (the other styles set their own lengths, which the file does not
// follow).
import { test } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { hostPath } from "./harness/paths.mjs";
import { DEFAULTS, defOf } from "../../web/src/controls/defs.js";
import { toPlain } from "../../web/src/model/plainValue.js";
import { createEngineState, takeEngine } from "../../web/src/model/engineView.js";
import { midiExport } from "../../web/src/midifile/midiFile.js";

const SR = 48000;
const CHANNEL_OF = { acid: 0, dub: 1, bass: 2 };

// The state chunk with some parameters set: its XML text holds one PARAM element a parameter;
// the header's length and the closing 0 byte follow the new text.
function withParams(chunk, values) {
  const length = chunk.readUInt32LE(4);
  let xml = chunk.subarray(8, 8 + length).toString("utf8");
  for (const [id, value] of Object.entries(values)) {
    const element = new RegExp(`<PARAM id="${id}" value="[^"]*"/>`);
    assert.match(xml, element, `the chunk has no parameter ${id}`);
    xml = xml.replace(element, `<PARAM id="${id}" value="${value}"/>`);
  }
  const text = Buffer.from(xml, "utf8");
  const header = Buffer.alloc(8);
  chunk.copy(header, 0, 0, 4);
  header.writeUInt32LE(text.length, 4);
  return Buffer.concat([header, text, Buffer.from([0])]);
}

// Notes of a file or a MIDI trace: { t, end, note, velocity, channel } in order of their starts,
// each ended by the first note-off of its channel and pitch after it.
function notesOf(messages) {
  const open = new Map();
  const notes = [];
  for (const { t, bytes } of messages) {
    const [status, note, velocity] = bytes;
    const kind = status & 0xf0;
    const channel = status & 0x0f;
    const key = channel * 128 + note;
    if (kind === 0x90 && velocity > 0) {
      const n = { t, end: null, note, velocity, channel };
      notes.push(n);
      open.set(key, n);
    } else if (kind === 0x80 || (kind === 0x90 && velocity === 0)) {
      const n = open.get(key);
      if (n) n.end = t;
      open.delete(key);
    }
  }
  return notes;
}

// The track's messages with their ticks (the file holds no running status).
function fileMessages(bytes) {
  const out = [];
  let i = 22;
  let t = 0;
  while (i < bytes.length) {
    let delta = 0;
    for (;;) {
      const b = bytes[i++];
      delta = delta * 128 + (b & 0x7f);
      if (b < 0x80) break;
    }
    t += delta;
    if (bytes[i] === 0xff) {
      i += 3 + bytes[i + 2];
      continue;
    }
    out.push({ t, bytes: [...bytes.subarray(i, i + 3)] });
    i += 3;
  }
  return out;
}

// The render's trace: "sample<TAB>hex bytes" a line, in ticks of 96 a quarter at bpm.
function traceMessages(text, bpm) {
  const samplesPerTick = (SR * 60) / bpm / 96;
  return text.trim().split("\n").filter((l) => l !== "").map((line) => {
    const [sample, hex] = line.split("\t");
    return { t: Number(sample) / samplesPerTick, bytes: hex.split(" ").map((h) => parseInt(h, 16)) };
  });
}

// [what, seed, page values]: each state starts from the fresh instrument's defaults.
const CASES = [
  ["16 steps, slides, Pedal", 7, { steps: 16, slide: 0.6, accent: 0.5, gate: 0.55 }],
  ["12 steps, swing 0.6, long gate, Pedal", 21, { steps: 12, swing: 0.6, gate: 1, slide: 0.4, dubDecay: 0.8 }],
  ['"1/8", swing, a groove style', 33, { steps: 16, dubRate: "1/8", swing: 0.4, bassStyle: "roll", dubDensity: 0.7, bassDensity: 0.7 }],
  ['32 steps at "1/4", Pedal', 45, { steps: 32, dubRate: "1/4", dubDecay: 0.2, gate: 0.3, slide: 0.3, bassDensity: 0.6 }],
];

test("one rendered loop plays the notes of the exported files", () => {
  const dir = mkdtempSync(join(tmpdir(), "talvek-midi-live-"));
  const host = (...args) => execFileSync(hostPath, args, { cwd: dir, encoding: "utf8" });
  try {
    host("state", "save", "fresh.chunk");
    const fresh = readFileSync(join(dir, "fresh.chunk"));
    for (const [what, seed, values] of CASES) {
      const page = { ...values, jitter: 0, drift: 0, lfo1Depth: 0, lfo2Depth: 0 };
      const plain = Object.fromEntries(Object.entries(page).map(([k, v]) => [k, toPlain(defOf(k), v)]));
      writeFileSync(join(dir, "state.chunk"), withParams(fresh, plain));
      const view = JSON.parse(host("view", "--state", "state.chunk", "--seed", String(seed)));
      const P = { ...DEFAULTS, ...page };
      takeEngine(createEngineState(), P, view, {}, false);

      const files = Object.fromEntries(["acid", "dub", "bass"].map((part) => {
        const file = midiExport(part, P, view);
        const messages = fileMessages(file.bytes);
        return [part, { notes: notesOf(messages) }];
      }));
      // Each part's loop: the acid's steps, or the chord row of its rate.
      const dv = { "1/16": 1, "1/8": 2, "1/4": 4 }[P.dubRate];
      const loops = { acid: 24 * P.steps, dub: 24 * dv * P.steps, bass: 24 * dv * P.steps };
      const longest = Math.max(...Object.values(loops));
      const seconds = ((longest + 96) * 60) / view.bpm / 96;
      host("render", "--state", "state.chunk", "--seed", String(seed), "--seconds", seconds.toFixed(3),
        "--out", "loop.wav", "--midi-out", "loop.txt");
      const live = notesOf(traceMessages(readFileSync(join(dir, "loop.txt"), "utf8"), view.bpm));

      let compared = 0;
      for (const part of ["acid", "dub", "bass"]) {
        const endT = loops[part];
        const stepTicks = part === "acid" ? 24 : 24 * dv;
        const played = live.filter((n) => n.channel === CHANNEL_OF[part] && n.t < endT - 0.5);
        const exported = files[part].notes;
        const row = (n) => [Math.floor((n.t + 0.5) / stepTicks), n.note, n.velocity];
        assert.deepEqual(played.map(row), exported.map(row), `${what}: ${part} notes, steps and velocities`);
        exported.forEach((n, i) => {
          const p = played[i];
          assert.ok(Math.abs(p.t - n.t) < 1, `${what}: ${part} note ${i} starts at ${p.t.toFixed(2)}, the file ${n.t}`);
          const lengths = part === "acid" || (part === "bass" && P.bassStyle === "pedal");
          if (!lengths) return;
          // A live note that rings past the loop end stops there in the file.
          const liveEnd = Math.min(p.end === null ? endT : p.end, endT);
          assert.ok(Math.abs(liveEnd - n.end) <= 1, `${what}: ${part} note ${i} ends at ${liveEnd.toFixed(2)}, the file ${n.end}`);
        });
        compared += exported.length;
      }
      assert.ok(compared > 10, `${what}: only ${compared} notes`);
      console.log(`${what}: ${compared} notes compared`);
    }
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
});
