// The slot strip's rules without a page: a slot's help line for either pointer, the chain's
// list as shown, when the crossfader shows and when the recall button carries its dot.
import test from "node:test";
import assert from "node:assert/strict";
import { slotHelp, chainList, crossfadeShown, recallDotted, slotLooks } from "../../web/src/slots/slotGestures.js";
import { createEngineState } from "../../web/src/model/engineView.js";

test("a slot's help line names its number and what each gesture does, for a mouse and for a finger", () => {
  assert.equal(slotHelp(0, false),
    "Slot 1 \u2014 click recalls on the next loop \u00b7 shift-click saves \u00b7 alt-click clears \u00b7 \u2318/ctrl-click adds to the chain \u00b7 right-click or long-press: export or import a .talvekslot file");
  assert.equal(slotHelp(7, true),
    "Slot 8 \u2014 tap recalls on the next loop (empty: saves) \u00b7 long-press: save, clear, export or import a .talvekslot file, add to the chain");
});

test("the chain's list: slot numbers in chain order, the current entry only while the chain runs, empty slots marked", () => {
  const S = { ...createEngineState(), chain: [3, 0, 3, 6], chainPos: 2 };
  S.slotFlags = [true, false, false, true, false, false, false, false];
  const cases = [
    [true, [[4, false, false], [1, false, false], [4, true, false], [7, false, true]]],
    [false, [[4, false, false], [1, false, false], [4, false, false], [7, false, true]]],
  ];
  for (const [chainOn, expected] of cases) {
    assert.deepEqual(chainList(S, chainOn).map((e) => [e.n, e.current, e.empty]), expected, `chain on ${chainOn}`);
  }
  assert.deepEqual(chainList({ ...S, chainPos: -1 }, true).map((e) => e.current), [false, false, false, false], "before play");
});

test("the crossfader needs a slot on both sides; the recall dot shows a launch off the loop or a morph", () => {
  const cases = [
    [{ xfA: 0, xfB: 0, trigger: "loop", morph: 0 }, false, false],
    [{ xfA: 2, xfB: 0, trigger: "loop", morph: 0 }, false, false],
    [{ xfA: 0, xfB: 5, trigger: "now", morph: 0 }, false, true],
    [{ xfA: 1, xfB: 1, trigger: "loop", morph: 1 }, true, true],
    [{ xfA: 8, xfB: 3, trigger: "beat", morph: 8 }, true, true],
  ];
  for (const [P, shown, dotted] of cases) {
    assert.equal(crossfadeShown(P), shown, JSON.stringify(P));
    assert.equal(recallDotted(P), dotted, JSON.stringify(P));
  }
});

test("only the active slot fills while a morph runs, never past full", () => {
  const S = { ...createEngineState(), activeSlot: 4, pendingSlot: 1 };
  assert.deepEqual([0.25, 1.5, -1, 0].map((m) => slotLooks(4, S, m).fill), [0.25, 1, null, 0]);
  assert.equal(slotLooks(1, S, 0.5).fill, null);
  assert.equal(slotLooks(1, S, 0.5).pending, true);
});
