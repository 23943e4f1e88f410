// The table of every control on the page: its key, widget kind, range or options, label, default,
// display format and help text. The widgets, the value encoding, MIDI learn and the presets all
// read it. Every host parameter has a row under its own id, its options in the parameter's own
// order, so a choice's plain value is its position in the list; the rest are the page's own
// (MIDI channels, ports and clock of the standalone app).
//
// Entry fields: k key; t kind ("range" a knob or counted value, "seg" a row of segments,
// "select" a drop-down, "switch" on/off); min, max, step for "range"; label; opts, a list of
// {v, l} (value and label); d the default; fmt the display format of a knob (hundredths when
// absent); h the help text, as a fine pointer reads it; dyn "out" or "in" for the two port
// lists, whose options are the ports present; values, the option values in order of a choice
// or a switch.
import {
  number, signed, signedHundred, energy, offset, spread, chordSteps, subPattern, inUnit, semitones,
} from "./valueFormats.js";

// Option lists from [value, label] pairs, from values that are their own labels, or from numbers.
const pairs = (list) => list.map(([v, l]) => ({ v, l }));
const same = (...values) => values.map((v) => ({ v, l: v }));
const numbered = (...values) => values.map((v) => ({ v, l: String(v) }));
const upTo = (first, last) => numbered(...Array.from({ length: last - first + 1 }, (_, i) => first + i));

const CHANNELS = upTo(1, 16);
const CONTROLLERS = upTo(0, 127);

function knob(k, label, d, h, more = {}) {
  return { k, t: "range", min: 0, max: 1, step: 0.01, label, d, h, ...more };
}
function counted(k, label, min, max, d, h, more = {}) {
  return { k, t: "range", min, max, step: 1, label, d, h, ...more };
}
function segments(k, label, opts, d, h) {
  return { k, t: "seg", label, opts: Array.isArray(opts[0]) ? pairs(opts) : opts, d, h };
}
function select(k, label, opts, d, h) {
  return { k, t: "select", label, opts: Array.isArray(opts[0]) ? pairs(opts) : opts, d, h };
}
// A switch, with the labels of its two states when a flip button shows them.
function toggle(k, label, d, h, off, on) {
  const entry = { k, t: "switch", label, d, h };
  if (off !== undefined) entry.opts = [{ v: false, l: off }, { v: true, l: on }];
  return entry;
}
function ports(k, label, dyn, h) {
  return { k, t: "select", label, dyn, d: "", h };
}

// The lane densities: one row per lane the pattern can add hits to.
const DENSITY_LANES = [["Kick", "kick"], ["Hat", "hat"], ["Open", "open hat"], ["Rim", "rim"], ["Snare", "snare"]];
const laneDensities = () =>
  DENSITY_LANES.map(([lane, name]) =>
    knob(`beat${lane}Dens`, "Dens", 0,
      "Density of the " + name + " lane: adds hits from the lane's own DNA on top of the pattern (↻ for new DNA). Turning it up only adds hits."));

export const LFO_SHAPES = pairs([["sine", "Sin"], ["tri", "Tri"], ["ramp", "Ramp"], ["sh", "S&H"], ["draw", "Draw"]]);
// Loops of the pattern per cycle.
export const LFO_RATES = [0.25, 0.5, 1, 2, 4, 8].map((v) => ({
  v, l: ({ 0.25: "¼", 0.5: "½" }[v] || String(v)) + (v <= 1 ? " loop" : " loops"),
}));
// What an LFO moves, in the order of the engine view's "lfo" offsets.
export const LFO_DESTS = pairs([
  ["cutoff", "Cutoff"], ["reso", "Reso"], ["decay", "Decay"], ["envmod", "Env"], ["dubCutoff", "Chords cutoff"],
  ["send", "Delay send"], ["fb", "Delay feedback"], ["drive", "Drive"], ["acid2Cutoff", "Acid 2 cutoff"], ["tone", "Echo tone"],
]);
// LFO 1 starts as a sine on the cutoff, LFO 2 as a triangle on the delay send; both at depth 0.
const LFO_STARTS = [["sine", 2, "cutoff"], ["tri", 4, "send"]];
const lfoRows = () =>
  LFO_STARTS.flatMap(([shape, rate, dest], i) => {
    const n = i + 1;
    return [
      segments(`lfo${n}Shape`, "Shape", LFO_SHAPES, shape,
        "LFO " + n + " shape: sine, triangle, ramp, sample & hold (4 random steps per cycle) or Draw (16 points you draw on the graph)."),
      select(`lfo${n}Rate`, "Rate", LFO_RATES, rate, "LFO " + n + " cycle, in loops of the pattern (it restarts on Play)."),
      select(`lfo${n}Dest`, "Dest", LFO_DESTS, dest, "What LFO " + n + " moves. The lilac dot on that knob shows the value in use."),
      knob(`lfo${n}Depth`, "LFO " + n, 0,
        "LFO " + n + " depth, up or down from the knob (±50 % of its range at full). Double-click for 0.",
        { min: -1, max: 1, fmt: signedHundred }),
    ];
  });

// The controller numbers of the CC output.
const CC_ROWS = [
  ["ccLfo1", "LFO 1 CC", 20, "LFO 1 (wave × depth), 64 = centre."],
  ["ccLfo2", "LFO 2 CC", 21, "LFO 2 (wave × depth), 64 = centre."],
  ["ccDensity", "Density CC", 22, "Density as the generator uses it (with Sway)."],
  ["ccColor", "Color CC", 23, "Color as the generator uses it (with Sway)."],
  ["ccCutoff", "Cutoff CC", 74, "Acid cutoff with the LFO."],
  ["ccReso", "Reso CC", 71, "Acid resonance with the LFO."],
];
const ccRows = () => CC_ROWS.map(([k, label, d, what]) => select(k, label, CONTROLLERS, d, "CC number for " + what));

const ROWS = [
  segments("algo", "Generator", [["pulse", "Pulse"], ["walk", "Walk"], ["arp", "Arp"], ["call", "Call"], ["motif", "Motif"]], "pulse", "How the acid line is built: Pulse sits on the root · Walk wanders · Arp plays chord tones · Call asks and answers · Motif repeats a short cell. Keys 1–5."),
  segments("feel", "Acid feel", [["straight", "Straight"], ["offbeat", "Offbeat"], ["332", "3-3-2"], ["gallop", "Gallop"], ["rolling", "Rolling"], ["broken", "Broken"]], "straight", "Where the acid notes like to fall. Straight: on the beats · Offbeat: between them · 3-3-2: the tresillo · Gallop: da-da-dum · Rolling: even 16ths · Broken: a broken-beat bar. Density still only adds notes."),
  segments("dubFeel", "Chords feel", [["classic", "Classic"], ["bar", "Bar"], ["push", "Push"], ["sparse", "Sparse"]], "classic", "Where the chord stabs fall. Classic: on the offbeat · Bar: one stab per bar · Push: just before the beat · Sparse: spread out."),
  counted("cell", "Cell", 2, 8, 5, "Motif length: 3, 5 or 7 against the bar gives the rolling, hypnotic acid. Motif only.", { fmt: number }),
  segments("bassStyle", "Style", [["pedal", "Pedal"], ["offbeat", "Offbeat"], ["roll", "Roll"], ["gallop", "Gallop"], ["gen", "Gen"], ["psy", "Psy"]], "pedal", "Sub rhythm. Pedal holds long notes; the others play between the kicks so the low end rolls (Psy is the trance K-B bassline)."),
  knob("bassTone", "Tone", 0, "From a round sine (0) to a saturated bass you can hear on small speakers."),
  knob("bassDecay", "Decay", 0.35, "Length of each note in the groove styles: short and plucky to long and rolling. Pedal holds each note to the next."),
  segments("bassWave", "Wave", [["sine", "Sine"], ["saw", "Saw"]], "sine", "Sine: the round sub. Saw: a plucky trance bass that rolls with the kick."),
  toggle("subFollow", "Note", false, "Sub note. Root: stays on the tonic (a pedal) while the chords move over it, the glue under everything. Chord: follows the root of each chord.", "Root", "Chord"),
  toggle("idiom", "303 idiom", true, "303 idiom: accents fall more on the off-16ths, slides more before big jumps and less on repeated notes, like a played 303 line. Off: accents and slides land anywhere."),
  select("root", "Root", [[0, "C"], [1, "C#"], [2, "D"], [3, "D#"], [4, "E"], [5, "F"], [6, "F#"], [7, "G"], [8, "G#"], [9, "A"], [10, "A#"], [11, "B"]], 9, "Root note."),
  select("scale", "Scale", same("Minor", "Dorian", "Phrygian", "Dorian #4", "Harmonic minor", "Phrygian dom.", "Minor pent."), "Minor", "Scale or mode."),
  knob("density", "Acid density", 0.65, "How many acid notes play. Turning it up adds notes without reshuffling the ones already playing."),
  knob("color", "Color", 0.4, "Both voices: how far the acid line strays from the root, and how far the chords (and, with Note = Chord, the sub) move from the i."),
  knob("drift", "Drift", 0.3, "How many notes change every few loops. 0 = the pattern stays."),
  knob("gravity", "Gravity", 0.35, "How hard home pulls the pattern back. High stays close, 0 lets it wander off."),
  knob("sway", "Sway", 0, "Density and Color sway slowly around their knobs (24- and 40-loop cycles). The green dot on the knobs shows the value in use. Stops with Lock."),
  segments("every", "Every", numbered(1, 2, 4, 8), 2, "How often drift acts, in loops (1, 2, 4 or 8)."),
  counted("steps", "Steps", 1, 32, 16, "Loop length, in 16th notes.", { fmt: number }),
  knob("accent", "Accent", 0.3, "Accent probability: louder, with a more open filter."),
  knob("slide", "Slide", 0.2, "Probability of a slide (legato) into the next note."),
  knob("range", "Octaves", 0.4, "Probability of octave jumps."),
  knob("gate", "Gate", 0.55, "Note length.", { min: 0.1, max: 1 }),
  counted("acidOct", "Transp", -1, 3, 0, "Transposes the acid line by octaves, from −1 to +3: up high it becomes a bright top line.", { fmt: signed }),
  knob("swing", "Swing", 0, "Delays the even 16th notes.", { max: 0.6 }),
  toggle("acidOn", "Acid", true, "Turns the acid line on or off (sound and MIDI)."),
  segments("wave", "Wave", [["sawtooth", "Saw"], ["square", "Sqr"]], "sawtooth", "Saw: the classic 303 bite. Square: hollower."),
  segments("filt", "Filter", [["303", "303"], ["ladder", "Ladder"]], "303", "303: acid diode ladder. Ladder: transistor filter, rounder and warmer."),
  knob("warm", "Warm", 0, "Saturation before the filter, a detuned 2nd oscillator, unstable tuning and softer highs."),
  knob("cutoff", "Cutoff", 0.35, "Base filter frequency."),
  knob("reso", "Reso", 0.7, "Filter resonance."),
  knob("envmod", "Env", 0.55, "How far the envelope opens the filter on each note."),
  knob("decay", "Decay", 0.3, "How long the filter takes to close."),
  knob("drive", "Drive", 0.35, "Saturation after the filter."),
  knob("acidLevel", "Level", 0.7, "Acid line volume."),
  toggle("dubOn", "Chords", true, "Turns the chords (the stabs and the pad) on or off, sound and MIDI. The sub has its own switch."),
  counted("dubSpread", "Spread", 0, 3, 0, "Spreads the stabs over octaves: each stab jumps up or down, so the chords move more. The pad stays put.", { fmt: spread }),
  counted("dubOct", "Transp", -1, 2, 0, "Transposes the chords by octaves, from −1 to +2 (sound and MIDI). The sub stays down low.", { fmt: signed }),
  segments("chord", "Chord", same("7th", "9th", "sus", "triad"), "7th", "Chord shape: always an open dub chord (m7, m9, 7sus4, minor), whatever the scale. Color decides if it moves away from i (to iv, v, VII or VI) for half the loop."),
  toggle("percOn", "Perc", false, "Turns the perc on or off (sound and MIDI, channel 5): hats and rim from the same DNA, for the hypnotic groove."),
  knob("percDensity", "Perc dens", 0.5, "How many hats and rims. Low: offbeat hats only; up: 16ths and syncopated rims. Like the acid Density, turning it up only adds hits."),
  knob("percOpen", "Open", 0.25, "How many offbeat hats open up (open hat instead of closed)."),
  knob("percLevel", "Level", 0.5, "Perc volume (the built-in hats and rim; MIDI always goes out)."),
  knob("xfade", "A ↔ B", 0, "Morph between slot A and slot B. Pick the slots on each side."),
  counted("xfA", "A", 0, 8, 0, "Slot on the left of the crossfader."),
  counted("xfB", "B", 0, 8, 0, "Slot on the right of the crossfader."),
  segments("dubRate", "Rate", same("1/16", "1/8", "1/4"), "1/16", "Chords and sub speed: 1/16 like the acid, 1/8 half-time, 1/4 slow chords."),
  toggle("rootSeqOn", "Roots", false, "Root sequence: every Every loops the key moves to the next root in the list — a progression without touching anything. Play restarts it at the first."),
  segments("rootSeqEvery", "Every", numbered(1, 2, 4, 8), 4, "How many loops each root lasts."),
  knob("energy", "Energy", 0, "Up builds, down dissolves into ambient. The knobs stay where they are. Double-click for 0.", { min: -1, max: 1, fmt: energy }),
  toggle("lineIn", "Line in", false, "Line in (app) — hear the audio input of your interface (inputs 1–2, e.g. a TD-3) through the app, mixed with the TALVEK sound. The first time, the system asks for microphone access."),
  knob("lineLevel", "Level", 0.7, "Line in level."),
  knob("lineSend", "Line", 0, "Line in send: how much of the audio input (e.g. the TD-3) goes into the Space (the delay and the reverb). Only in the app, with Line in on."),
  segments("lineMode", "Channels", [["monoL", "Mono L"], ["monoR", "Mono R"], ["stereo", "Stereo"]], "monoL", "Line in channels. Mono L: the first active input on both sides (a mono synth like the TD-3 on the left input) · Mono R: the second · Stereo: left and right as they come."),
  knob("jitter", "Jitter", 0, "Human timing: every voice lands a little late, at random (up to 12 ms), a different amount on each step. Less machine, more hands. 0 = on the grid."),
  counted("acidOffset", "Offset", 0, 31, 0, "Shifts the acid line by N steps: the same notes on other beats.", { fmt: offset }),
  counted("dubOffset", "Offset", 0, 31, 0, "Rotates the chord stabs by N steps without changing them (the sub stays on the 1). Shift the chords against the acid for a new groove.", { fmt: offset }),
  counted("dubSteps", "Steps", 0, 32, 0, "Chords loop length, for polymeter against the acid. =acid follows the acid.", { fmt: chordSteps }),
  knob("dubDensity", "Chords density", 0.35, "How many dub chord stabs. They land mostly on the offbeats."),
  knob("dubCutoff", "Cutoff", 0.45, "Stab brightness."),
  knob("dubDecay", "Decay", 0.35, "Stab length."),
  knob("dubReso", "Reso", 0.35, "Stab filter resonance: from a soft round stab to a ringing, whistling one that sings into the delay."),
  knob("dubEnv", "Env", 0.5, "How far the stab filter opens and closes on each hit: flat (0), the classic pluck (50), a sharp bright pluck that snaps shut (100)."),
  knob("dubAttack", "Attack", 0, "Stab attack: a short hit (0) to a slow swell that blooms into the chord, for the foggy, washed style."),
  knob("ens", "Chorus", 0, "Chorus on the chords: three slowly moving copies spread left to right, like a string machine. Makes the stabs wide and warm."),
  knob("dubLevel", "Level", 0.55, "Stab volume."),
  toggle("beatOn", "Beat", false, "A small drum machine with sidechain on the sub and chords. Edit it in the beat view of the sequence."),
  segments("beatPattern", "Pattern", [["four", "Four"], ["rolling", "Rolling"], ["half", "Half"], ["broken", "Broken"], ["dub", "Dub"], ["hypno", "Hypno"], ["psy", "Psy"]], "four", "The starting groove for every lane. Your edits and Density go on top."),
  knob("beatHatSend", "Hat", 0, "Sends the hats (closed and open) to the Space, so they smear into the echo like on the classic dub techno records."),
  knob("beatClick", "Click", 0.5, "Kick attack: round and soft (0, the deep dub techno kick, no click and almost no pitch drop), the usual kick (50), hard and clicky (100)."),
  knob("beatBoom", "Boom", 0, "Kick tail: a long tonal boom after each kick (the wom wom of a rolling kick-bass), cut by the next kick. Turn on Key so it sits in the song key; add Rumble for the dark roll around it."),
  toggle("beatKey", "Key", false, "Kick pitch. Tune: the Tune knob (40–65 Hz). Key: the root of the song, so the kick and its Boom are in tune with the acid, the chords and the sub (follows root changes).", "Tune", "Key"),
  knob("beatTune", "Tune", 0.5, "Kick pitch, 40–65 Hz.", { fmt: inUnit((v) => 40 + 25 * v, "Hz") }),
  knob("beatDecay", "Decay", 0.4, "Kick tail: short and tight to long and boomy.", { fmt: inUnit((v) => (0.08 + 0.5 * v ** 1.3) * 1000, "ms") }),
  knob("beatDuck", "Duck", 0.35, "Sidechain: how far the kick pushes down the sub and the chords (dry; the delay and reverb tails keep breathing)."),
  knob("beatLevel", "Level", 0.8, "Beat volume: kick, hat and clap together (MIDI always goes out on channel 10)."),
  knob("beatHat", "Level", 0.4, "Closed hat level (MIDI note 42). Energy up adds 16ths, Fill rolls them. 0 = lane off."),
  knob("beatClap", "Clap", 0, "Retired."),
  knob("beatOpen", "Level", 0, "Open hat level (MIDI note 46). The closed hat chokes it. 0 = lane off."),
  knob("beatRim", "Level", 0.5, "Rim level (MIDI note 37): a short dry click, half of it into the Space. 0 = lane off."),
  knob("beatSnare", "Level", 0, "Dub snare level (MIDI note 38): dark noise and a falling tone, into the Space. 0 = lane off."),
  ...laneDensities(),
  knob("beatSend", "Space", 0.35, "How much of the rim, the dub snare and the tom goes into the delay and reverb."),
  knob("beatSnareTune", "Tune", 0.5, "Dub snare pitch (±¾ octave).", { fmt: inUnit((v) => 185 * 2 ** ((v - 0.5) * 1.5), "Hz") }),
  knob("beatSnareDecay", "Decay", 0.5, "Dub snare tail: a short crack to a long wash of noise.", { fmt: inUnit((v) => 130 * 2 ** ((v - 0.5) * 3), "ms") }),
  knob("beatRumble", "Rumble", 0, "Rumble — the kick through a dark reverb, saturated and cut by the next kick: the low roll between the kicks of hypnotic techno."),
  segments("beatFillEvery", "Auto fill", [[0, "Off"], [4, "4"], [8, "8"], [16, "16"]], 0, "Auto fill — the last bar of every 4, 8 or 16 bars plays the Beat Fill by itself (kick and hat roll; steps set to \"fill\" play there). Off = only the Perform Fill."),
  knob("beatTom", "Level", 0, "Dub tom level: a low conga tuned to the root. 0 = lane off."),
  knob("beatZap", "Level", 0, "Ride level: a metallic ride on the 8ths. 0 = lane off."),
  knob("beatShaker", "Level", 0, "Shaker level: soft 16ths under the hats. 0 = lane off."),
  knob("beatTomDens", "Dens", 0, "Tom density: adds hits on the syncopations, talking to the kick. Only adds, never moves the ones already there."),
  knob("beatZapDens", "Dens", 0, "Ride density: fills the 8ths, the offbeat first."),
  knob("beatShakerDens", "Dens", 0, "Shaker density: fills the 16ths, the offbeat first."),
  knob("beatTomTune", "Tom", 0.5, "Tom pitch around the TALVEK root (±1 octave).", { fmt: semitones }),
  knob("beatTomDecay", "Decay", 0.5, "Tom tail: a dry knock to a long, round boom.", { fmt: inUnit((v) => 1000 * (0.06 + 0.44 * v ** 1.5), "ms") }),
  knob("beatZapTone", "Ride", 0.5, "Ride: dark and short (0) to bright and long, with more bell (1)."),
  knob("beatRimTune", "Rim", 0.5, "Rim pitch (±¾ octave).", { fmt: inUnit((v) => 500 * 2 ** ((v - 0.5) * 1.5), "Hz") }),
  knob("padLevel", "Pad", 0, "The chord held underneath, like a key down with sustain. 0 = no pad."),
  knob("bassDensity", "Pattern", 0.3, "How full the sub plays. It never drifts, so the low end holds. 0 = off.", { fmt: subPattern }),
  knob("bassLevel", "Level", 0, "Sub volume (dry, centred)."),
  ...lfoRows(),
  segments("bassMode", "Out", [["off", "Off"], ["on", "On"], ["auto", "Auto"]], "auto", "Sub sound. Auto: Pedal only plays while the acid is off or nearly silent; the groove styles keep playing under it as a pure sine. MIDI on the bass channel always goes out."),
  toggle("bassOn", "Sub", true, "Turns the sub on or off (sound and MIDI): the low line that holds everything together."),
  segments("dly", "Delay", same("1/8", "3/16", "1/4", "3/8", "1/2", "3/4", "1 bar"), "3/16", "Delay time, synced to the BPM."),
  knob("fb", "Feedback", 0.55, "How long the echoes keep going. Above 80 it self-oscillates."),
  knob("tone", "Tone", 0.45, "Dark ↔ bright delay repeats."),
  knob("acidSend", "Acid", 0.12, "Acid send: how much of the acid goes into the Space (the delay and the reverb). 0 = the acid stays dry."),
  knob("dubSend", "Chords", 0.55, "Chords send: how much of the stabs goes into the Space (the delay and the reverb). 0 = dry chords."),
  knob("dlyLow", "Low cut", 0, "High-pass inside the echo loop: each repeat loses more low end and fades into the distance. With Tone it makes a band you can sweep, the classic dub move."),
  knob("dlyAge", "Age", 0, "Tape age: saturation and wow/flutter inside the echo loop. Repeats smear, wobble and get dirtier; with high Feedback it runs away and holds on its own, like a worn tape echo."),
  toggle("dlyFreeze", "Freeze", false, "Freeze the echo: nothing new goes in and the repeats keep looping, unfiltered. Play over it, change the delay time to bend it, release to let it fade.", "Off", "Hold"),
  toggle("dlyPing", "Ping", false, "Echo stereo. Wide: one echo spread a little. Ping: repeats bounce left and right.", "Wide", "Ping"),
  knob("verbSize", "Size", 0.413, "Reverb length: a small room (1.2 s) to a huge hall (almost 8 s)."),
  knob("verbDark", "Dark", 0.155, "Reverb colour: bright (0) to a dark, muffled tail where only the low mids stay."),
  knob("noise", "Floor", 0, "The background: tape hiss and vinyl crackle under everything, also into the reverb. The dust that glues dub techno together."),
  knob("verb", "Reverb", 0.3, "Reverb amount: how much of what is sent (and of the delay echoes) comes back as reverb. Works even with Feedback at 0."),
  toggle("acid2On", "Acid 2", false, "Turns Acid 2 on or off (sound and MIDI, channel 6)."),
  knob("acid2Density", "Density", 0.5, "Acid 2: how many notes. Its own DNA, so it plays a different line over the same key, scale and algo."),
  knob("acid2Slide", "Slide", 0.2, "Acid 2: slides. At 0 every note retriggers the filter (the wo-wo-wo); up, the line glides."),
  counted("acid2Oct", "Transp", -1, 3, 2, "Acid 2 octave, from −1 to +3: high for a bright top line, low for a line behind.", { fmt: signed }),
  knob("acid2Cutoff", "Cutoff", 0.45, "Acid 2 filter cutoff."),
  knob("acid2Reso", "Reso", 0.75, "Acid 2 resonance."),
  knob("acid2Env", "Env", 0.6, "Acid 2 filter envelope amount."),
  knob("acid2Decay", "Decay", 0.25, "Acid 2 envelope decay."),
  knob("acid2Level", "Level", 0.5, "Acid 2 volume (MIDI always goes out on channel 6)."),
  select("acid2Ch", "Acid 2 channel", CHANNELS, 6, "MIDI channel for Acid 2."),
  segments("clockMode", "Sync", [["internal", "Int"], ["in", "In"], ["out", "Out"], ["inout", "In + out"]], "internal", "Tempo source in the app. Int: its own clock. In: follows MIDI clock (and Start/Stop) from the MIDI inputs with Clock on. Out: sends MIDI clock and Start/Stop to the main port (e.g. a Volca through the Launchpad DIN out). In + out: follows the incoming clock and forwards it to the main port — never send it back to the device it comes from (MIDI loop)."),
  toggle("portNotes", "Notes to port", false, "Notes to port — the notes of each voice (on its channel, below) and CC out also go to the MIDI ports, timed with the clock. Use it to play a TD-3, a Volca or any synth from the app; turning it off releases every note there."),
  select("clockOffset", "Offset", [[-40, "-40 ms"], [-35, "-35 ms"], [-30, "-30 ms"], [-25, "-25 ms"], [-20, "-20 ms"], [-15, "-15 ms"], [-10, "-10 ms"], [-5, "-5 ms"], [0, "0 ms"], [5, "+5 ms"], [10, "+10 ms"], [15, "+15 ms"], [20, "+20 ms"], [25, "+25 ms"], [30, "+30 ms"], [35, "+35 ms"], [40, "+40 ms"]], 0, "Port timing in ms (clock and notes): positive sends later, negative earlier — line up the external machine with the app sound."),
  knob("tape", "Tape (retired)", 0, "Tape delay: each repeat gets darker and softly saturated, and the delay time wobbles (wow and flutter), so the echoes smear and melt into each other. 0 = clean digital delay."),
  toggle("pumpAcid", "Acid pump", false, "The Pump also ducks the dry acid on every beat, so the 303 swells between kicks (rubbery). Off: only dub, sub, delay and reverb breathe."),
  knob("pump", "Pump (retired)", 0, "Built-in sidechain: on every beat the dub, the sub, the delay and the reverb duck and swell back — the dub techno breathing, no kick needed. The acid stays put."),
  knob("volume", "Master", 0.8, "Overall volume of everything (all voices and effects), before the output compressor."),
  toggle("midiPlay", "MIDI In", false, "Plays the voices from external MIDI (a DAW clip or a keyboard) instead of the generator. Channel 2 → chords, the others → acid (legato = slide, velocity ≥ 100 = accent)."),
  toggle("rootIn", "Root In", false, "Every incoming note (not mapped in learn) becomes the root, at the start of the next loop. Steer the line with a bass clip or a keyboard."),
  segments("trigger", "Launch", [["loop", "Loop"], ["bar", "Bar"], ["beat", "Beat"], ["now", "Now"]], "loop", "When Regen, Home, slots, presets, Back and Root In come in while playing: at the start of the next loop, on the next bar, the next beat, or right away (next step). A slot with Morph always waits for the loop."),
  segments("morph", "Morph", [[0, "Off"], [1, "1"], [2, "2"], [4, "4"], [8, "8"]], 0, "A slot recalled while playing (by hand or by the chain) glides there over 1, 2, 4 or 8 loops instead of jumping: notes fade in and out as the pattern DNA moves, the pattern knobs slide, and algo, key, scale, steps and chord switch halfway."),
  toggle("chainOn", "Chain", false, "Slot chain — every Every loops the next slot in the list comes in. ⌘/ctrl-click a slot to add it to the chain; ⌘/ctrl-click here to clear it."),
  segments("chainEvery", "Every", numbered(1, 2, 4, 8, 16), 4, "How many loops each chained slot lasts."),
  toggle("launchpad", "Launchpad", false, "Launchpad Pro mk3 in Programmer mode. TALVEK opens its port itself: set the track monitor to Off. Grid: 32 steps (hard hit = accent, Shift = chords), root keyboard, algorithms and chords, slots. F1/F2 hold = faders, top = Steps and mutes, bottom = Fill/Break/Repeat/Half/Echo/Filter while held, last row = Dice, Motif, Feel, Launch, A, B, Roots, Chords transp. Last white key = scale."),
  toggle("sound", "Internal audio", true, "Browser sound. Turn off to use MIDI only."),
  ports("midiOut", "MIDI out", "out", "MIDI output port (e.g. IAC Driver → Ableton/Bitwig)."),
  select("acidCh", "Acid channel", CHANNELS, 1, "MIDI channel for the acid line."),
  select("percCh", "Perc channel", CHANNELS, 5, "MIDI channel for the perc (GM notes: closed hat 42, open hat 46, rim 37)."),
  select("bassCh", "Sub channel", CHANNELS, 3, "MIDI channel for the sub."),
  toggle("ccOut", "CC out", false, "Sends the LFOs, Density, Color, Cutoff and Reso as MIDI CC, for an external synth."),
  select("ccCh", "CC channel", CHANNELS, 4, "MIDI channel for CC out (4 by default, apart from the notes)."),
  ...ccRows(),
  select("padCh", "Pad channel", CHANNELS, 5, "MIDI channel for the pad (long held chords)."),
  select("dubCh", "Chords channel", CHANNELS, 2, "MIDI channel for the stabs."),
  segments("sync", "Sync", [["internal", "Internal"], ["midi", "MIDI clock"]], "internal", "Internal: TALVEK sets the tempo. MIDI clock: follows the DAW."),
  ports("midiIn", "Clock in", "in", "Port the DAW MIDI clock comes from."),
  toggle("clockOut", "Send clock", false, "Sends MIDI clock and start/stop on the output port."),
];

function withValues(entry) {
  if (entry.t === "switch") entry.values = [false, true];
  else if (entry.opts) entry.values = entry.opts.map((o) => o.v);
  return Object.freeze(entry);
}

// Keyed by control key, in the table's order; no prototype, so a key such as "constructor" that
// arrives from outside finds nothing.
export const DEFS = Object.freeze(
  ROWS.reduce((defs, entry) => {
    defs[entry.k] = withValues(entry);
    return defs;
  }, Object.create(null)),
);

export const CONTROL_KEYS = Object.freeze(ROWS.map((entry) => entry.k));

// The entry of a control key, or undefined for anything else.
export function defOf(key) {
  return typeof key === "string" && Object.prototype.hasOwnProperty.call(DEFS, key) ? DEFS[key] : undefined;
}

// The page's values that are not controls: the tempo field, the seed and the lock.
export const EXTRA_DEFAULTS = Object.freeze({ bpm: 126, seed: 0, lock: false });

// Every control's default, then the tempo, the seed and the lock.
export const DEFAULTS = Object.freeze({
  ...Object.fromEntries(ROWS.map((entry) => [entry.k, entry.d])),
  ...EXTRA_DEFAULTS,
});
