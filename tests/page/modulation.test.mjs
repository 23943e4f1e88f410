// Where the sway or an LFO moves a knob: the source beside its label and the end of its help.
import test from "node:test";
import assert from "node:assert/strict";
import { DEFAULTS } from "../../web/src/controls/defs.js";
import { sourceLabel, modulationHelp } from "../../web/src/controls/modulation.js";

const MINUS = "\u2212";
const model = (changes) => ({ ...DEFAULTS, ...changes });
const bothOnCutoff = model({ lfo1Depth: 0.4, lfo1Dest: "cutoff", lfo2Depth: -0.2, lfo2Dest: "cutoff" });
const lfo2OnSend = model({ lfo2Depth: -0.2, lfo2Dest: "send" });

// [key, model, source label, help suffix].
const CASES = [
  ["cutoff", bothOnCutoff, "L1 L2", ` Moved by LFO 1 +20 % and LFO 2 ${MINUS}10 %.`],
  ["reso", bothOnCutoff, "", ""],
  ["acidSend", lfo2OnSend, "L2", ` Moved by LFO 2 ${MINUS}10 %.`],
  ["dubSend", lfo2OnSend, "L2", ` Moved by LFO 2 ${MINUS}10 %.`],
  ["tone", model({ lfo1Depth: 1, lfo1Dest: "tone" }), "L1", " Moved by LFO 1 +50 %."],
  ["acid2Cutoff", model({ lfo1Depth: 0.01, lfo1Dest: "acid2Cutoff" }), "L1", " Moved by LFO 1 +1 %."], // 0.5 rounds up
  ["cutoff", model({ lfo1Depth: 0, lfo1Dest: "cutoff" }), "", ""], // depth 0 moves nothing
  ["cutoff", DEFAULTS, "", ""], // both LFOs start at depth 0
  ["density", model({ sway: 0.5 }), "~", " Swaying with Sway (\u00b19 %)."],
  ["color", model({ sway: 0.5 }), "~", " Swaying with Sway (\u00b113 %)."], // 12.5
  ["color", model({ sway: 1 }), "~", " Swaying with Sway (\u00b125 %)."],
  ["density", model({ sway: 0 }), "", ""],
  ["drift", model({ sway: 1 }), "", ""],
  ["gate", model({ lfo1Depth: 1, lfo1Dest: "cutoff", sway: 1 }), "", ""],
];

test("source label and help suffix of a moved knob", () => {
  for (const [key, p, label, help] of CASES) {
    assert.equal(sourceLabel(key, p), label, `${key} label`);
    assert.equal(modulationHelp(key, p), help, `${key} help`);
  }
});
