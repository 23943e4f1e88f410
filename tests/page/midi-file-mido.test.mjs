// The exported files read back by an independent reader, mido, over engine views of the real
// instrument: several seeds, every scale, 1 to 32 steps, each chord rate, swing 0 and 0.6, many
// slides, polymeter and octaves high enough to push notes past 127. A small reference written
// here in Python, apart from the page's code, says which note-ons each file must hold.
import { test } from "node:test";
import assert from "node:assert/strict";
import { execFileSync, spawnSync } from "node:child_process";
import { mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { delimiter, join } from "node:path";
import { hostPath } from "./harness/paths.mjs";
import { DEFAULTS, defOf } from "../../web/src/controls/defs.js";
import { toPlain } from "../../web/src/model/plainValue.js";
import { createEngineState, takeEngine } from "../../web/src/model/engineView.js";
import { midiExport } from "../../web/src/midifile/midiFile.js";

// The first python3 that can import mido: Debian's python3-mido belongs to Debian's python3,
// which another python3 earlier on PATH does not see.
function midoPython() {
  const candidates = (process.env.PATH || "").split(delimiter).filter((d) => d !== "").map((d) => join(d, "python3"));
  candidates.push("/usr/bin/python3");
  for (const python of new Set(candidates)) {
    const r = spawnSync(python, ["-c", "import mido; print(mido.__version__)"], { encoding: "utf8" });
    if (r.status === 0) return { python, version: r.stdout.trim() };
  }
  return null;
}

const SCALES = ["Minor", "Dorian", "Phrygian", "Dorian #4", "Harmonic minor", "Phrygian dom.", "Minor pent."];
const RATES = ["1/16", "1/8", "1/4"];
const CHORDS = ["7th", "9th", "sus", "triad"];

// One case per loop length; the other settings turn over at other periods so that every scale,
// rate, swing, chord shape and octave meets several others.
function settings(i) {
  return {
    seed: 1000 + 37 * i,
    standalone: i % 2 === 0,
    generator: {
      steps: i,
      scale: SCALES[i % 7],
      root: i % 12,
      slide: i % 4 < 2 ? 0.9 : 0.2,
      dubSteps: i % 5 === 0 ? ((7 * i) % 32) + 1 : 0,
      acidOct: [-1, 0, 1, 2, 3][i % 5],
      dubOct: [-1, 0, 1, 2][i % 4],
      chord: CHORDS[(i >> 2) % 4],
      // Spread stabs over octaves and chords that move off the root reach past 127 high up.
      dubSpread: i % 4,
      color: i % 3 === 2 ? 1 : 0.4,
      gate: Math.round((0.1 + (i % 10) * 0.1) * 100) / 100,
    },
    page: { dubRate: RATES[i % 3], swing: i % 2 === 1 || i % 6 === 4 ? 0.6 : 0, dubDecay: (i % 6) / 5 },
    bpm: 90 + 3 * i,
  };
}

// Chords as high as they go: B, "Dorian #4", chords two octaves up, stabs spread two more and
// moved to the fourth degree (+6), "sus" (+17): 48 + 11 + 48 + 6 + 17 = 130 on this seed.
const HIGHEST = {
  seed: 43,
  standalone: false,
  generator: { steps: 16, scale: "Dorian #4", root: 11, dubOct: 2, chord: "sus", dubSpread: 3, dubDensity: 1, color: 1 },
  page: { dubRate: "1/16", swing: 0, dubDecay: 0.35 },
  bpm: 126,
};

// The engine view after the script: the pattern of that seed and those knobs at that tempo.
function dump(dir, c) {
  const knobs = Object.fromEntries(Object.entries(c.generator).map(([k, v]) => [k, toPlain(defOf(k), v)]));
  const script = join(dir, "script.json");
  writeFileSync(script, JSON.stringify({ seed: c.seed, knobs, events: [{ sample: 0, bpm: c.bpm }] }));
  const args = ["view", ...(c.standalone ? ["--standalone"] : []), "--script", script];
  const lines = execFileSync(hostPath, args, { encoding: "utf8" }).trim().split("\n");
  return JSON.parse(lines[lines.length - 1]);
}

const REFERENCE = String.raw`
import json, sys, mido

SCALES = {"Minor": [0, 2, 3, 5, 7, 8, 10], "Dorian": [0, 2, 3, 5, 7, 9, 10],
          "Phrygian": [0, 1, 3, 5, 7, 8, 10], "Dorian #4": [0, 2, 3, 6, 7, 9, 10],
          "Harmonic minor": [0, 2, 3, 5, 7, 8, 11], "Phrygian dom.": [0, 1, 4, 5, 7, 8, 10],
          "Minor pent.": [0, 3, 5, 7, 10]}
SHAPES = {"7th": [0, 7, 10, 15], "9th": [0, 7, 10, 14, 15], "sus": [0, 7, 10, 17], "triad": [0, 7, 15]}
DIVS = {"1/16": 1, "1/8": 2, "1/4": 4}

def half_up(x):
    return int(x + 0.5) if x >= 0 else -int(-x + 0.5)

def semis(row, d):
    return row[d % len(row)] + 12 * (d // len(row))

def shift(row, d):
    pc = semis(row, d) % 12
    return pc - 12 if pc > 6 else pc

def pad(rows, n, empty):
    return [rows[i] if i < len(rows) else empty for i in range(n)]

left_out = 0

# A note the file can hold; the others are counted.
def playable(n):
    global left_out
    if 0 <= n <= 127:
        return True
    left_out += 1
    return False

# The note-ons a part must hold: (tick, note, velocity, channel from 0), and the loop end.
def reference(case):
    k, view, part = case["knobs"], case["view"], case["part"]
    row = SCALES[k["scale"]]
    chans = (view.get("midiSetup") or {}).get("chans") or [1, 2, 3]
    steps = k["steps"]
    dub_n = min(k["dubSteps"], 32) if k["dubSteps"] > 0 else steps
    dv = DIVS[k["dubRate"]]
    swing = half_up(k["swing"] * 12) if dv == 1 else 0
    late = lambda i: swing if i % 2 == 1 else 0
    ons = []
    if part == "acid":
        swing = half_up(k["swing"] * 12)
        held = None
        for i, (on, deg, oct_, acc, sl) in enumerate(pad(view["pat"]["acid"], steps, [0, 0, 0, 0, 0])):
            if not on:
                held = None
                continue
            n = 36 + k["root"] + 12 * k["acidOct"] + semis(row, deg) + 12 * oct_
            if n != held and playable(n):
                ons.append((24 * i + (swing if i % 2 else 0), n, 120 if acc else 80, chans[0] - 1))
            held = n if sl else None
        return ons, 24 * steps
    if part == "dub":
        for i, (on, deg, oct_) in enumerate(pad(view["pat"]["dub"], dub_n, [0, 0, 0])):
            if on:
                base = 48 + k["root"] + 12 * (k["dubOct"] + oct_) + shift(row, deg)
                ons += [(24 * dv * i + late(i), base + c, 96, chans[1] - 1) for c in SHAPES[k["chord"]] if playable(base + c)]
    else:
        for i, (on, deg, length, oct_) in enumerate(pad(view["pat"]["bass"], dub_n, [0, 0, 1, 0])):
            n = 24 + k["root"] + shift(row, deg) + 12 * oct_
            if on and playable(n):
                ons.append((24 * dv * i + late(i), n, 100, chans[2] - 1))
    return ons, 24 * dv * dub_n

def check(case):
    problems = []
    say = lambda text: problems.append(case["path"].split("/")[-1] + ": " + text)
    mid = mido.MidiFile(case["path"])
    if mid.type != 0 or len(mid.tracks) != 1 or mid.ticks_per_beat != 96:
        say("format %d, %d tracks, %d ticks" % (mid.type, len(mid.tracks), mid.ticks_per_beat))
        return problems
    track, t, timed = mid.tracks[0], 0, []
    for m in track:
        t += m.time
        timed.append((t, m))
    metas = [m for _, m in timed[:3]]
    if [m.type for m in metas] != ["track_name", "set_tempo", "time_signature"] or any(x for x, _ in timed[:3]):
        say("the metas: %s" % metas)
        return problems
    if metas[0].name != "TALVEK " + case["part"]:
        say("track name %r" % metas[0].name)
    if metas[1].tempo != half_up(60000000 / case["view"]["bpm"]):
        say("tempo %d at %r bpm" % (metas[1].tempo, case["view"]["bpm"]))
    ts = metas[2]
    if (ts.numerator, ts.denominator, ts.clocks_per_click, ts.notated_32nd_notes_per_beat) != (4, 4, 24, 8):
        say("time signature %s" % ts)
    want, end = reference(case)
    last_t, last = timed[-1]
    if last.type != "end_of_track" or last_t != end:
        say("end %s at %d, the loop ends at %d" % (last.type, last_t, end))
    sounding, ons = {}, []
    slide_cc = (case["view"].get("midiSetup") or {}).get("slideCc", -1)
    for t, m in timed[3:-1]:
        if m.type == "note_on" and m.velocity > 0:
            if not 0 <= m.note <= 127:
                say("note %d" % m.note)
            if (m.channel, m.note) in sounding:
                say("note %d on channel %d starts again at %d while it sounds" % (m.note, m.channel, t))
            sounding[(m.channel, m.note)] = t
            ons.append((t, m.note, m.velocity, m.channel))
        elif m.type == "note_off":
            start = sounding.pop((m.channel, m.note), None)
            if start is None or start >= t or m.velocity != 64:
                say("note-off %s at %d after an on at %s" % (m, t, start))
        elif m.type == "control_change":
            if case["part"] != "acid" or m.control != slide_cc or m.value not in (0, 127):
                say("controller %s" % m)
        else:
            say("unexpected %s" % m)
    if sounding:
        say("notes never ended: %s" % sorted(sounding))
    if ons != want:
        say("note-ons %s, the reference %s" % (ons, want))
    return problems

cases = json.load(open(sys.argv[1]))
problems = [p for c in cases for p in check(c)]
print(json.dumps({"checked": len(cases), "leftOut": left_out, "version": mido.__version__, "problems": problems}))
`;

test("mido reads every exported part of real engine views as the reference says", () => {
  const found = midoPython();
  assert.ok(found, "no python3 on PATH (nor /usr/bin/python3) can import mido: scripts/deps.sh installs Debian's python3-mido");
  const dir = mkdtempSync(join(tmpdir(), "talvek-mido-"));
  try {
    const cases = [];
    let slides = 0;
    const all = [...Array.from({ length: 32 }, (_, i) => settings(i + 1)), HIGHEST];
    all.forEach((c, i) => {
      const view = dump(dir, c);
      assert.equal(view.pat.acid.length, c.generator.steps, `the view of ${c.generator.steps} steps`);
      if (c.standalone) {
        // The app's setup: a slide controller on every other one, and voice channels of its own.
        view.midiSetup = { ...view.midiSetup, slideCc: i % 4 === 0 ? 65 : -1, chans: [(i % 16) + 1, ((i + 5) % 16) + 1, ((i + 9) % 16) + 1, 6] };
      }
      // The page's way to its values: the defaults, the host's values, then the view.
      const P = { ...DEFAULTS, ...c.generator, ...c.page };
      takeEngine(createEngineState(), P, view, {}, c.standalone);
      slides += view.pat.acid.filter((s) => s[0] === 1 && s[4] === 1).length;
      for (const part of ["acid", "dub", "bass"]) {
        const file = midiExport(part, P, view);
        const path = join(dir, `${i}-${part}.mid`);
        writeFileSync(path, file.bytes);
        cases.push({ path, part, knobs: { ...P, ...c.generator, ...c.page }, view: { pat: view.pat, bpm: view.bpm, midiSetup: view.midiSetup } });
      }
    });
    assert.ok(slides >= 40, `only ${slides} sliding steps`);
    const manifest = join(dir, "cases.json");
    writeFileSync(manifest, JSON.stringify(cases));
    const script = join(dir, "reference.py");
    writeFileSync(script, REFERENCE);
    const out = execFileSync(found.python, [script, manifest], { encoding: "utf8", maxBuffer: 64 << 20 });
    const result = JSON.parse(out);
    console.log(`mido ${result.version} (${found.python}) read ${result.checked} files, ${result.leftOut} notes out of range left out`);
    assert.equal(result.checked, 3 * all.length);
    assert.deepEqual(result.problems, []);
    // The octaves reached notes past 127, which the files left out.
    assert.ok(result.leftOut > 0, "no note reached past 127");
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
});
