// The widgets' rules that need no DOM: a knob's colour under the hand, the value its ghost dot
// shows and where it sits, where a pop-up opens at the page's edges, to the pixel, and where a
// voice's notes go, and what lights up with a control under the mouse.
import test from "node:test";
import assert from "node:assert/strict";
import { DEFAULTS, DEFS } from "../../web/src/controls/defs.js";
import { KNOB_SIZES } from "../../web/src/layout/cards.js";
import { ghostPoint } from "../../web/src/widgets/ghostFace.js";
import { voiceDestination } from "../../web/src/widgets/voiceDestination.js";
import { linkedNames } from "../../web/src/widgets/hoverLinks.js";
import { knobColour } from "../../web/src/widgets/knobColour.js";
import { effectiveValue, energyOffset, ghostDot } from "../../web/src/widgets/ghost.js";
import { popupPlace } from "../../web/src/layout/popup.js";

test("a knob's colour under the hand", () => {
  const CASES = [
    ["lfo1Depth", "var(--mod)"], ["lfo2Rate", "var(--mod)"],
    ["drift", "var(--drift)"], ["gravity", "var(--drift)"], ["sway", "var(--drift)"], ["every", "var(--drift)"],
    ["color", "var(--hi)"], ["swing", "var(--hi)"], ["jitter", "var(--hi)"], ["energy", "var(--hi)"],
    ["cutoff", "var(--ember)"], ["acid2Decay", "var(--ember)"], ["density", "var(--ember)"],
    ["padLevel", "var(--sage)"], ["dubSteps", "var(--sage)"], // chords and sub: the chords'
    ["bassTone", "var(--sub)"], ["percLevel", "var(--perc)"], ["beatKickDens", "var(--perc)"],
    ["volume", "var(--hi)"], ["fb", "var(--hi)"], // no voice's own
  ];
  for (const [key, colour] of CASES) assert.equal(knobColour(key), colour, key);
});

const view = (lfo, more = {}) => ({ lfo, swayDensity: 0.7, swayColor: 0.2, ...more });
const LFO = [0.1, 0, 0, 0, -0.05, 0.05, 0, 0, 0.2, 0]; // cutoff, reso, decay, envmod, dubCutoff, send, fb, drive, acid2Cutoff, tone
const p = (more) => ({ ...DEFAULTS, ...more });

test("the value in use: knob, LFO offset, Filter pad and energy, within 0..1", () => {
  // [key, model, view, filter pad held, value].
  const CASES = [
    ["cutoff", p({ cutoff: 0.35 }), view(LFO), false, 0.45],
    ["cutoff", p({ cutoff: 0.35 }), view(LFO), true, 0.8],
    ["cutoff", p({ cutoff: 0.35, energy: 0.5 }), view(LFO), false, 0.6],
    ["cutoff", p({ cutoff: 0.35, energy: -0.5 }), view(LFO), false, 0.3],
    ["dubSend", p({ dubSend: 0.55, energy: -1 }), view(LFO), false, 0.9],
    ["acid2Cutoff", p({ acid2Cutoff: 0.9 }), view(LFO), true, 1],
    ["dubCutoff", p({ dubCutoff: 0.02 }), view(LFO), false, 0],
    ["reso", p({ reso: 0.7, energy: 1 }), null, false, 0.82],
    ["verb", p({ verb: 0.3, energy: 1 }), null, false, 0.3], // no build weight
  ];
  for (const [key, model, v, held, value] of CASES) {
    assert.ok(Math.abs(effectiveValue(key, model, v, held) - value) < 1e-9, `${key}: ${effectiveValue(key, model, v, held)} is not ${value}`);
  }
  assert.equal(energyOffset("padLevel", -0.5), 0.15);
  assert.equal(energyOffset("padLevel", 0.5), 0);
});

test("the ghost dot: sway for the macros, the LFO offset for the rest", () => {
  const one = { lfo1Depth: 0.5, lfo1Dest: "cutoff" };
  // [key, model, view, options, value or null, radius, ring, sway].
  const CASES = [
    ["density", p({ sway: 0.5 }), view(LFO), { big: true }, 0.7, 3.5, false, true],
    ["color", p({ sway: 0.5 }), view(LFO), {}, 0.2, 2, false, true],
    ["density", p({ sway: 0 }), view(LFO), {}, null],
    ["density", p({ sway: 0.5 }), { lfo: LFO }, {}, null], // no sway value told
    ["cutoff", p(one), view(LFO), {}, 0.45, 2, false, false],
    ["cutoff", p({ lfo2Depth: -0.3, lfo2Dest: "cutoff" }), view(LFO), { big: true }, 0.45, 3.9, true, false],
    ["cutoff", p({ ...one, lfo2Depth: -0.3, lfo2Dest: "cutoff" }), view(LFO), {}, 0.45, 2, false, false],
    ["reso", p(one), view(LFO), {}, null], // its offset is 0
    ["acidSend", p({ acidSend: 0.12 }), view(LFO), {}, 0.17, 2, false, false],
    ["gate", p(one), view(LFO), {}, null], // no LFO reaches it
    ["cutoff", p(one), null, {}, null],
  ];
  for (const [key, model, v, options, value, radius, ring, sway] of CASES) {
    const dot = ghostDot(key, model, v, options);
    if (value === null) {
      assert.equal(dot, null, key);
      continue;
    }
    assert.ok(Math.abs(dot.value - value) < 1e-9, `${key}: ${dot.value}`);
    assert.deepEqual([dot.radius, dot.ring, dot.sway], [radius, ring, sway], key);
  }
});

test("where a pop-up opens, in page pixels", () => {
  const page = { width: 1120, height: 700 };
  const b = (left, top, width = 60, height = 20) => ({ left, top, width, height });
  // [button, pop-up size, place].
  const CASES = [
    [b(100, 100), { width: 90, height: 200 }, { left: 100, top: 126, minWidth: 72, maxHeight: null }],
    [b(100, 100, 120), { width: 50, height: 200 }, { left: 100, top: 126, minWidth: 120, maxHeight: null }],
    [b(1100, 100), { width: 90, height: 200 }, { left: 1022, top: 126, minWidth: 72, maxHeight: null }],
    [b(1100, 100), { width: 40, height: 200 }, { left: 1040, top: 126, minWidth: 72, maxHeight: null }], // 72 wide
    [b(2, 100), { width: 90, height: 200 }, { left: 8, top: 126, minWidth: 72, maxHeight: null }],
    [b(100, 466), { width: 90, height: 200 }, { left: 100, top: 492, minWidth: 72, maxHeight: null }], // 692 exactly
    [b(100, 467), { width: 90, height: 200 }, { left: 100, top: 261, minWidth: 72, maxHeight: null }],
    [b(100, 514), { width: 90, height: 500 }, { left: 100, top: 8, minWidth: 72, maxHeight: null }], // 8 above exactly
    [b(100, 513), { width: 90, height: 500 }, { left: 100, top: 8, minWidth: 72, maxHeight: 684 }],
  ];
  for (const [button, size, place] of CASES) assert.deepEqual(popupPlace(button, size, page), place, JSON.stringify(button));
});

test("the ghost dot sits on the knob's arc at the value in use", () => {
  const normal = KNOB_SIZES.normal; // 38 across, stroke 3: the arc's radius is 16.5
  const r = normal.d / 2 - normal.stroke / 2 - 1;
  const c = normal.d / 2;
  const diag = r * Math.SQRT1_2;
  // [key, value, x, y].
  const CASES = [
    ["cutoff", 0.5, c, c - r], // straight up
    ["cutoff", 0, c - diag, c + diag], // the arc's start, down left
    ["cutoff", 1, c + diag, c + diag],
    ["energy", 0, c, c - r], // a range either side of 0: 0 is up
    ["energy", -1, c - diag, c + diag],
    ["steps", 32, c + diag, c + diag],
  ];
  for (const [key, value, x, y] of CASES) {
    const at = ghostPoint(DEFS[key], { value }, normal);
    assert.ok(Math.abs(at.x - x) < 1e-9 && Math.abs(at.y - y) < 1e-9, `${key} ${value}: ${JSON.stringify(at)}`);
  }
});

test("where a voice's notes go, as its title reads", () => {
  const SENT = "Where these notes go. Click to change.";
  const NOWHERE = "These notes go nowhere. Click to choose a port.";
  const on = p({ portNotes: true, dubCh: 9 });
  const ports = { voicePorts: ["", "-", "TD-3", ""], clockOpen: "USB MIDI" };
  // [voice, model, view, standalone, text, title].
  const CASES = [
    ["acid", p({}), null, false, "MIDI out \u00b7 ch 1", SENT],
    ["sub", p({ bassCh: 12 }), ports, false, "MIDI out \u00b7 ch 12", SENT], // a plug-in ignores the ports
    ["acid", p({ portNotes: false }), ports, true, "not sent", NOWHERE],
    ["acid", on, ports, true, "USB MIDI \u00b7 ch 1", SENT], // the open main port
    ["chords", on, ports, true, "off", NOWHERE],
    ["sub", on, ports, true, "TD-3 \u00b7 ch 3", SENT],
    ["acid2", on, ports, true, "USB MIDI \u00b7 ch 6", SENT],
    ["acid", on, { voicePorts: [""], clockOpen: "" }, true, "Main \u00b7 ch 1", SENT],
    ["chords", on, {}, true, "Main \u00b7 ch 9", SENT],
  ];
  for (const [voice, model, v, standalone, text, title] of CASES) {
    assert.deepEqual(voiceDestination(voice, model, v, standalone), { text, title }, `${voice} ${text}`);
  }
});

test("what lights up with a control under the mouse", () => {
  const both = p({ lfo1Depth: 0.5, lfo1Dest: "cutoff", lfo2Depth: -0.2, lfo2Dest: "send" });
  // [place, model, LFO panel open, names lit].
  const CASES = [
    ["k:cutoff", both, true, ["lfo:1"]],
    ["k:cutoff", both, false, ["lfoBtn"]],
    ["k:dubSend", both, true, ["lfo:2"]],
    ["k:cutoff", p({ lfo1Depth: 0.5, lfo2Depth: 0.5, lfo2Dest: "cutoff" }), false, ["lfoBtn"]], // the button once
    ["k:reso", both, true, []],
    ["lfo:2", both, true, ["k:acidSend", "k:dubSend"]],
    ["lfo:1", both, true, ["k:cutoff"]],
    ["k:sway", p({ sway: 0.4 }), false, ["k:density", "k:color"]],
    ["k:sway", p({ sway: 0 }), false, []],
    ["k:density", p({ sway: 0.4 }), false, ["k:sway"]],
    ["k:color", p({ sway: 0 }), false, ["link:density-color", "link:color-dubDensity"]],
    ["k:color", p({ sway: 0.4 }), false, ["k:sway", "link:density-color", "link:color-dubDensity"]],
  ];
  for (const [place, model, lfoOpen, names] of CASES) assert.deepEqual(linkedNames(place, model, { lfoOpen }), names, place);
});
