// Where every control sits: the hero cards, the voice cards, the Perform row, the header's Beat
// panel and Master knob, as data. layout/build.js turns it into elements; a test reads the learn
// targets each container holds, in order, without a page.
//
// Items: { knob, size } a knob (size names in KNOB_SIZES); { seg, opts } segments (opts: the
// option values to show, in their order, with labels, when they differ from the table's);
// { switch, label } a switch with its caption; { combo, small } a pill opening the option list; { flip } a two-state button; { toggle } a text
// toggle; { text } a title's words; { voice, name } a card title that switches its voice; { action, label } a named action's
// button; { place } an empty element another part of the page fills ({ place, target }: with an
// element of that learn target); { link } the mark joining
// two knobs; { group, items } a titled group; { cell, items } a small titled cell inside a group;
// { panel, label, sections, dotted } a pill opening a panel of sections [{ title, items }].
// dim(p): the item is dimmed while it has no effect. Classes: "no-midi" hides an item in the MIDI view; "midi-cc" shows a sound knob there only
// while CC out is on; "only-standalone" only in the app; "acid1" and "acid2" the rows of each acid
// line; "studio-lfo" the LFO button's rule.

import { round4 } from "../model/numbers.js";

// Diameter of the drawing and stroke width in pixels; the first three are the "big" knobs,
// which take a longer drag and a larger cap.
export const KNOB_SIZES = Object.freeze({
  macro: { d: 84, stroke: 6, big: true },
  large: { d: 72, stroke: 5.5, big: true },
  medium: { d: 52, stroke: 4.5, big: true },
  card: { d: 48, stroke: 3.5, big: false },
  normal: { d: 38, stroke: 3, big: false },
  header: { d: 26, stroke: 2.5, big: false },
});

const k = (key, size = "normal", cls) => (cls ? { knob: key, size, cls } : { knob: key, size });
const group = (title, items, cls) => (cls ? { group: title, items, cls } : { group: title, items });
// Within a hundredth, as the values are kept (four decimals), so 0.36 is near 0.35.
const near = (a, b) => round4(Math.abs(a - b)) <= 0.01;

// The three sends, each beside its throw pad.
const sends = (size) => [
  k("acidSend", size), { place: "throwAcid", target: "a:throwAcid" },
  k("dubSend", size), { place: "throwDub", target: "a:throwDub" },
  k("beatSend", size), { place: "beatThrow" },
];

const FEEL_PANEL = {
  panel: "feelPanel", label: "Feel",
  sections: [{ title: "Feel", items: [{ seg: "feel" }, { seg: "dubFeel" }, { flip: "idiom" }] }],
  dotted: (p) => p.feel !== "straight" || p.dubFeel !== "classic",
};

const CHORD_PANEL = {
  panel: "chordPanel", labelKey: "chord",
  sections: [
    { title: "Chord", items: [{ seg: "chord" }, k("dubSpread")] },
    { title: "Stab", items: [k("dubReso"), k("dubEnv"), k("dubAttack")] },
  ],
  dotted: (p) => p.dubSpread > 0 || !near(p.dubReso, 0.35) || !near(p.dubEnv, 0.5) || !near(p.dubAttack, 0),
};

const SUB_PANEL = {
  panel: "subPanel", label: "\u25be",
  sections: [
    { title: "Sound", items: [{ flip: "subFollow" }, k("bassDecay")] },
    { title: "Out", items: [{ seg: "bassMode", opts: [["on", "On"], ["auto", "Auto"], ["off", "MIDI"]] }] },
  ],
  dotted: (p) => p.subFollow === true || !near(p.bassDecay, 0.35) || p.bassMode !== "auto",
};

export const DELAY_KEYS = ["dly", "dlyLow", "dlyAge", "dlyPing", "dlyFreeze", "verbSize", "verbDark", "noise", "lineSend"];
const DELAY_PANEL = {
  panel: "delayPanel", labelKey: "dly", prefix: "delay ",
  sections: [
    { title: "Delay", items: [{ seg: "dly" }] },
    { title: "Echo", items: [k("dlyLow"), k("dlyAge"), { cell: "Stereo", items: [{ flip: "dlyPing" }] }, { cell: "Freeze", items: [{ flip: "dlyFreeze" }] }] },
    { title: "Reverb", items: [k("verbSize"), k("verbDark")] },
    { title: "Floor", items: [k("noise")] },
    { title: "Line in", items: [k("lineSend")], cls: "only-standalone" },
  ],
  // A key the app alone has counts only there: the plug-in has no line input to send.
  dotted: (p, defaults, standalone) =>
    DELAY_KEYS.some((key) => (key !== "lineSend" || standalone) && p[key] !== defaults[key]),
};

const BEAT_PANEL = {
  panel: "beatPanel", label: "\u25be",
  sections: [
    { title: "Kick", items: [
      { cell: "Pitch", items: [{ flip: "beatKey" }] },
      { ...k("beatTune"), dim: (p) => p.beatKey === true }, k("beatClick"), k("beatDecay"), k("beatBoom"), k("beatRumble"), k("beatDuck"), k("beatLevel"),
    ] },
    { title: "Snare \u00b7 Rim \u00b7 Hat \u2192 Space", items: [k("beatSnareTune"), k("beatSnareDecay"), k("beatRimTune"), k("beatHatSend")] },
    { title: "Tom \u00b7 Ride", items: [k("beatTomTune"), k("beatTomDecay"), k("beatZapTone")] },
    { title: "Groove", items: [k("swing"), k("jitter")] },
    { title: "Auto fill", items: [{ seg: "beatFillEvery" }] },
  ],
  dotted: (p) => p.swing > 0 || p.jitter > 0,
};

export const PANELS = Object.freeze({
  feelPanel: FEEL_PANEL, chordPanel: CHORD_PANEL, subPanel: SUB_PANEL, delayPanel: DELAY_PANEL, beatPanel: BEAT_PANEL,
});

// Each container: its title row (items), then its rows, each a list of items.
export const CARDS = Object.freeze({
  hdrBeat: { rows: [[{ toggle: "beatOn" }, BEAT_PANEL]] },
  hdrMaster: { rows: [[k("volume", "header", "no-midi"), { switch: "sound", label: "Sound", cls: "only-midi" }]] },
  heroPattern: {
    title: [{ seg: "algo" }, FEEL_PANEL],
    rows: [[k("density", "macro"), { link: "density-color" }, k("color", "macro"), { link: "color-dubDensity" }, k("dubDensity", "macro")]],
  },
  heroDrift: {
    title: [{ text: "Evolve" }, { place: "driftPips" }, { combo: "every" }, { place: "lfoBtn", cls: "studio-lfo" }],
    rows: [[k("drift", "large"), { link: "drift-gravity" }, k("gravity", "large"), k("sway", "medium"), k("energy", "medium")]],
  },
  cAcid: {
    title: [
      { voice: "acidOn", name: "Acid" }, { place: "acidTabs", cls: "acid2-shown" },
      { text: "New", cls: "layerLabel" },
      { action: "regenRhythm", label: "Rhythm" }, { action: "regenNotes", label: "Notes" },
      { action: "regenAcid2", label: "2", cls: "acid2-shown" },
      { place: "acidDest", cls: "only-midi" },
    ],
    rows: [
      [group("", [k("steps"), k("acidOffset"), { ...k("cell"), dim: (p) => p.algo !== "motif" }], "acid1"), group("", [k("accent"), k("slide"), k("gate")], "acid1"), group("", [k("range"), k("acidOct")], "acid1"),
        group("", [k("acid2Density")], "acid2"), group("", [k("acid2Slide")], "acid2"), group("", [k("acid2Oct")], "acid2")],
      [
        group("Filter", [k("cutoff", "card", "midi-cc"), k("reso", "normal", "midi-cc"), k("envmod", "card"), k("decay")], "acid1"),
        group("Character", [k("drive"), k("warm"), { cell: "Wave \u00b7 Filter", items: [{ seg: "wave" }, { seg: "filt" }] }], "acid1"),
        group("Mix", [k("acidLevel")], "acid1"),
        group("Filter", [k("acid2Cutoff", "card"), k("acid2Reso"), k("acid2Env", "card"), k("acid2Decay")], "acid2"),
        group("Mix", [k("acid2Level")], "acid2"),
      ],
    ],
  },
  cDub: {
    title: [
      { voice: "dubOn", name: "Chords" }, { text: "New", cls: "layerLabel" },
      { action: "regenDubRhythm", label: "Rhythm" }, { action: "regenDubChords", label: "Chords" },
      { place: "dubDest", cls: "only-midi" },
    ],
    rows: [
      [CHORD_PANEL, k("dubSteps"), k("dubOffset"), { combo: "dubRate" }, k("dubOct")],
      [group("Tone", [k("dubCutoff"), k("dubDecay"), k("ens")]), group("Mix", [k("padLevel", "normal", "keep-midi"), k("dubLevel")])],
    ],
  },
  cSub: {
    title: [{ voice: "bassOn", name: "Sub" }, { place: "subDest", cls: "only-midi" }, { flip: "bassWave", cls: "no-midi" }, SUB_PANEL],
    rows: [
      [{ cell: "Style", items: [{ combo: "bassStyle" }] }, k("bassDensity")],
      [group("Sound", [k("bassTone"), k("bassLevel")], "no-midi")],
    ],
  },
  cSpace: {
    title: [DELAY_PANEL],
    rows: [[k("fb"), k("tone"), k("verb")], [group("Sends", sends("normal"))]],
  },
  cPerf: {
    rows: [[
      group("Acid", [k("cutoff", "card"), k("reso"), k("envmod", "card"), k("decay"), k("drive")]),
      group("Chords", [k("dubCutoff", "card"), k("dubDecay"), k("padLevel")]),
      group("Sub", [k("bassLevel")]),
      group("Sends", sends("normal")),
    ]],
  },
  // The LFO panel, which takes the Evolve knobs' place while it is open: a row per LFO.
  lfoPanel: {
    rows: [1, 2].map((n) => [
      k(`lfo${n}Depth`), { place: `lfoGraph${n}` },
      group("", [{ seg: `lfo${n}Shape` }, { cell: "Rate", items: [{ select: `lfo${n}Rate` }] }, { cell: "Dest", items: [{ select: `lfo${n}Dest` }] }], "lfoCtl"),
    ]),
  },
  seqVoices: { rows: [[{ toggle: "acidOn" }, { toggle: "dubOn" }, { toggle: "bassOn" }]] },
});

// The learn target of an item, or null for one without.
function targetOf(item) {
  for (const kind of ["knob", "seg", "combo", "flip", "toggle", "voice", "switch", "select"]) {
    if (typeof item[kind] === "string") return "k:" + item[kind];
  }
  if (typeof item.action === "string") return "a:" + item.action;
  // A place another part fills with a learnable element.
  if (typeof item.target === "string") return item.target;
  return null;
}

function collect(items, out, withPanels) {
  for (const item of items) {
    const target = targetOf(item);
    if (target) out.push(target);
    if (item.items) collect(item.items, out, withPanels);
    if (item.panel && withPanels) for (const section of item.sections) collect(section.items, out, withPanels);
  }
  return out;
}

// The learn targets of a container in the order its elements come, with every panel open (a
// panel's contents follow its button).
export function cardTargets(id, withPanels = true) {
  const card = CARDS[id];
  if (!card) return [];
  const out = [];
  collect(card.title || [], out, withPanels);
  for (const row of card.rows) collect(row, out, withPanels);
  return out;
}
