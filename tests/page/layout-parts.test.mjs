// Reduced motion's rule, where a pop-up opens, and where every control sits: each container's
// learn targets in order, with every panel open, all of them keys of the control table.
import test from "node:test";
import assert from "node:assert/strict";
import { motionReduced } from "../../web/src/layout/motion.js";
import { popupPlace } from "../../web/src/layout/popup.js";
import { CARDS, PANELS, cardTargets, KNOB_SIZES } from "../../web/src/layout/cards.js";
import { DEFS, DEFAULTS, defOf } from "../../web/src/controls/defs.js";

test("a stored choice of motion wins; without one the system decides", () => {
  const cases = [
    ["reduce", false, true], ["reduce", true, true],
    ["full", true, false], ["full", false, false],
    [null, true, true], [null, false, false],
    ["", true, true], ["junk", false, false],
  ];
  for (const [stored, system, reduced] of cases) assert.equal(motionReduced(stored, system), reduced, `${stored} / ${system}`);
});

test("a pop-up opens under its button, else above, else from the top with a scroll", () => {
  const page = { width: 1120, height: 700 };
  const cases = [
    // button, pop-up size, place
    [{ left: 100, top: 50, width: 60, height: 24 }, { width: 200, height: 300 }, { left: 100, top: 80, minWidth: 72, maxHeight: null }],
    [{ left: 100, top: 500, width: 90, height: 24 }, { width: 200, height: 300 }, { left: 100, top: 194, minWidth: 90, maxHeight: null }],
    [{ left: 100, top: 300, width: 60, height: 24 }, { width: 200, height: 500 }, { left: 100, top: 8, minWidth: 72, maxHeight: 684 }],
    [{ left: 1050, top: 50, width: 60, height: 24 }, { width: 200, height: 100 }, { left: 912, top: 80, minWidth: 72, maxHeight: null }], // kept 8 inside
    [{ left: 2, top: 50, width: 60, height: 24 }, { width: 40, height: 100 }, { left: 8, top: 80, minWidth: 72, maxHeight: null }],
    [{ left: 100, top: 600, width: 60, height: 24 }, { width: 100, height: 62 }, { left: 100, top: 630, minWidth: 72, maxHeight: null }], // exactly fits below
  ];
  for (const [button, size, place] of cases) assert.deepEqual(popupPlace(button, size, page), place, JSON.stringify(button));
});

test("every control placed is in the control table", () => {
  for (const id of Object.keys(CARDS)) {
    for (const target of cardTargets(id)) {
      if (target.startsWith("k:")) assert.ok(defOf(target.slice(2)), `${id}: ${target}`);
    }
  }
});

test("each container's learn targets in order, with every panel open", () => {
  const k = (...keys) => keys.map((key) => "k:" + key);
  const cases = {
    hdrBeat: k("beatOn", "beatKey", "beatTune", "beatClick", "beatDecay", "beatBoom", "beatRumble", "beatDuck", "beatLevel",
      "beatSnareTune", "beatSnareDecay", "beatRimTune", "beatHatSend", "beatTomTune", "beatTomDecay", "beatZapTone", "swing", "jitter", "beatFillEvery"),
    hdrMaster: k("volume", "sound"),
    heroPattern: k("algo", "feel", "dubFeel", "idiom", "density", "color", "dubDensity"),
    heroDrift: k("every", "drift", "gravity", "sway", "energy"),
    cAcid: ["k:acidOn", "a:regenRhythm", "a:regenNotes", "a:regenAcid2",
      ...k("steps", "acidOffset", "cell", "accent", "slide", "gate", "range", "acidOct", "acid2Density", "acid2Slide", "acid2Oct",
        "cutoff", "reso", "envmod", "decay", "drive", "warm", "wave", "filt", "acidLevel", "acid2Cutoff", "acid2Reso", "acid2Env", "acid2Decay", "acid2Level")],
    cDub: ["k:dubOn", "a:regenDubRhythm", "a:regenDubChords",
      ...k("chord", "dubSpread", "dubReso", "dubEnv", "dubAttack", "dubSteps", "dubOffset", "dubRate", "dubOct", "dubCutoff", "dubDecay", "ens", "padLevel", "dubLevel")],
    cSub: k("bassOn", "bassWave", "subFollow", "bassDecay", "bassMode", "bassStyle", "bassDensity", "bassTone", "bassLevel"),
    // The acid and chords throw pills beside their sends are learn targets too.
    cSpace: [...k("dly", "dlyLow", "dlyAge", "dlyPing", "dlyFreeze", "verbSize", "verbDark", "noise", "lineSend", "fb", "tone", "verb", "acidSend"),
      "a:throwAcid", "k:dubSend", "a:throwDub", "k:beatSend"],
    cPerf: [...k("cutoff", "reso", "envmod", "decay", "drive", "dubCutoff", "dubDecay", "padLevel", "bassLevel", "acidSend"),
      "a:throwAcid", "k:dubSend", "a:throwDub", "k:beatSend"],
    seqVoices: k("acidOn", "dubOn", "bassOn"),
    lfoPanel: k("lfo1Depth", "lfo1Shape", "lfo1Rate", "lfo1Dest", "lfo2Depth", "lfo2Shape", "lfo2Rate", "lfo2Dest"),
  };
  assert.deepEqual(Object.keys(CARDS).sort(), Object.keys(cases).sort());
  for (const [id, targets] of Object.entries(cases)) assert.deepEqual(cardTargets(id), targets, id);
  // Closed, a panel's controls are not there yet.
  assert.deepEqual(cardTargets("cSub", false), k("bassOn", "bassWave", "bassStyle", "bassDensity", "bassTone", "bassLevel"));
});

test("knob sizes: diameter and stroke, the hero's counting as big", () => {
  assert.deepEqual(Object.entries(KNOB_SIZES).map(([n, s]) => [n, s.d, s.stroke, s.big]), [
    ["macro", 84, 6, true], ["large", 72, 5.5, true], ["medium", 52, 4.5, true],
    ["card", 48, 3.5, false], ["normal", 38, 3, false], ["header", 26, 2.5, false],
  ]);
});

test("a panel button shows a dot while its settings differ from the usual ones", () => {
  const p = (more) => ({ ...DEFAULTS, ...more });
  const cases = [
    ["feelPanel", {}, false], ["feelPanel", { feel: "gallop" }, true], ["feelPanel", { dubFeel: "push" }, true], ["feelPanel", { idiom: false }, false],
    ["chordPanel", {}, false], ["chordPanel", { dubSpread: 1 }, true], ["chordPanel", { dubReso: 0.36 }, false], ["chordPanel", { dubReso: 0.37 }, true],
    ["chordPanel", { dubEnv: 0.52 }, true], ["chordPanel", { dubAttack: 0.01 }, false], ["chordPanel", { chord: "9th" }, false],
    ["subPanel", {}, false], ["subPanel", { subFollow: true }, true], ["subPanel", { bassDecay: 0.34 }, false], ["subPanel", { bassDecay: 0.3 }, true],
    ["subPanel", { bassMode: "on" }, true], ["subPanel", { bassWave: "saw" }, false],
    ["delayPanel", {}, false], ["delayPanel", { dly: "1/4" }, true], ["delayPanel", { dlyPing: true }, true], ["delayPanel", { noise: 0.1 }, true],
    ["delayPanel", { fb: 0.9 }, false],
    ["beatPanel", {}, false], ["beatPanel", { swing: 0.1 }, true], ["beatPanel", { jitter: 0.2 }, true], ["beatPanel", { beatTune: 0.9 }, false],
  ];
  for (const [panel, more, dotted] of cases) assert.equal(PANELS[panel].dotted(p(more), DEFAULTS, false), dotted, `${panel} ${JSON.stringify(more)}`);
  // The line input's send is the app's alone.
  assert.equal(PANELS.delayPanel.dotted(p({ lineSend: 0.5 }), DEFAULTS, false), false);
  assert.equal(PANELS.delayPanel.dotted(p({ lineSend: 0.5 }), DEFAULTS, true), true);
});

test("the Sub panel's Out segments read On, Auto, MIDI for on, auto and off", () => {
  const out = PANELS.subPanel.sections.find((s) => s.title === "Out").items[0];
  assert.deepEqual(out.opts, [["on", "On"], ["auto", "Auto"], ["off", "MIDI"]]);
  assert.deepEqual([...DEFS.bassMode.values].sort(), out.opts.map(([v]) => v).sort());
});

test("a knob with no effect is dimmed: Cell outside Motif, Tune while the kick follows the key", () => {
  const find = (items, key) => {
    for (const item of items) {
      if (item.knob === key) return item;
      const inner = item.items ? find(item.items, key) : item.sections ? find(item.sections.flatMap((s) => s.items), key) : null;
      if (inner) return inner;
    }
    return null;
  };
  const cell = find(CARDS.cAcid.rows.flat(), "cell");
  const tune = find(CARDS.hdrBeat.rows.flat(), "beatTune");
  const cases = [
    [cell, { algo: "motif" }, false], [cell, { algo: "pulse" }, true], [cell, { algo: "walk" }, true],
    [tune, { beatKey: true }, true], [tune, { beatKey: false }, false],
  ];
  for (const [item, p, dim] of cases) assert.equal(item.dim({ ...DEFAULTS, ...p }), dim, `${item.knob} ${JSON.stringify(p)}`);
});
