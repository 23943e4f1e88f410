// MIDI learn's rules without a browser: how targets are named in messages, which ones the
// native map can hold, the learned text, and what a press while learning sends and shows.
import test from "node:test";
import assert from "node:assert/strict";
import { targetName, canMap, learnedText, mappedTargets, MAPPABLE_ACTIONS } from "../../web/src/learn/learnNames.js";
import { createLearn, LEARN_ON_TEXT, LEARN_ON_TEXT_COARSE } from "../../web/src/learn/learnModel.js";
import { ACTIONS } from "../../web/src/model/actions.js";
import { TABLE } from "./support/controlTable.mjs";

// A host parameter as the control table marks it, independent of the page's model.
const isHostKey = (k) => TABLE.some((row) => row.k === k && row.host === true);

test("a target's name in messages", () => {
  const cases = [
    ["k:cutoff", "Cutoff"],
    ["k:acidCh", "Acid channel"],
    ["k:noSuchKey", "noSuchKey"],
    ["s:0", "Slot 1"],
    ["s:7", "Slot 8"],
    ["a:throwAcid", "Throw acid"],
    ["a:throwDub", "Throw chords"],
    ["a:regenRhythm", "RegenRhythm"],
    ["a:mutate", "Mutate"],
    ["a:seed", "Seed"],
  ];
  for (const [target, name] of cases) assert.equal(targetName(target), name, target);
});

test("what the native map can hold: host parameters, its sixteen actions, slots 0 to 7", () => {
  const cases = [
    ["k:cutoff", true],
    ["k:midiOut", false],
    ["k:acidCh", false],
    ["a:regenAcid2", true],
    ["a:throwDub", true],
    ["a:seed", false],
    ["a:dice", false],
    ["s:0", true],
    ["s:7", true],
    ["s:8", false],
    ["s:", false],
    ["x:1", false],
    ["cutoff", false],
  ];
  for (const [target, ok] of cases) assert.equal(canMap(target, isHostKey), ok, target);
  // Every named action of the page but the typed seed is one the processor knows.
  assert.deepEqual(ACTIONS.filter((a) => !MAPPABLE_ACTIONS.includes(a)), ["seed"]);
});

test("the learned text as the page shows it; anything of another shape shows nothing", () => {
  const cases = [
    ["k:cutoff|cc|1|74", "Cutoff \u2190 CC 74 (channel 1)"],
    ["k:reso|r2|16|71", "Reso \u2190 relative CC 71 (channel 16)"],
    ["a:regen|rb|2|10", "Regen \u2190 relative CC 10 (channel 2)"],
    ["s:2|n|10|36", "Slot 3 \u2190 note 36 (channel 10)"],
    ["", null],
    ["k:cutoff|cc|1", null],
    ["k:cutoff|xx|1|74", null],
    [undefined, null],
  ];
  for (const [learned, text] of cases) assert.equal(learnedText(learned), text, String(learned));
  assert.deepEqual([...mappedTargets({ "cc|1|74": "k:cutoff", "n|10|36": "s:2", bad: 5 })], ["k:cutoff", "s:2"]);
  assert.deepEqual([...mappedTargets(null)], []);
});

function rig() {
  const sent = [];
  const shown = [];
  let changes = 0;
  const learn = createLearn({
    emit: (name, payload) => sent.push([name, payload]),
    status: (text) => shown.push(text),
    isHostKey,
    onChange: () => changes++,
  });
  return { learn, sent, shown, changes: () => changes };
}

test("learning on and off: the texts, one off event, the selection gone", () => {
  const r = rig();
  r.learn.toggle();
  assert.equal(r.learn.learning(), true);
  r.learn.press("k:cutoff");
  assert.equal(r.learn.selected(), "k:cutoff");
  r.learn.toggle();
  assert.equal(r.learn.learning(), false);
  assert.equal(r.learn.selected(), null);
  assert.deepEqual(r.shown, [LEARN_ON_TEXT, "Cutoff: now move a control on your controller\u2026", "Learn off."]);
  assert.deepEqual(r.sent, [["learn", { op: "target", target: "k:cutoff" }], ["learn", { op: "off" }]]);
  r.learn.setLearning(false);
  assert.equal(r.sent.length, 2, "ending learning that is off sends nothing");
  r.learn.setLearning(true, true);
  assert.equal(r.shown.at(-1), LEARN_ON_TEXT_COARSE);
});

test("a press while learning, as a table: what goes out and what the line says", () => {
  const cases = [
    // target, press options, events, text, still learning, selected after
    ["k:cutoff", {}, [["learn", { op: "target", target: "k:cutoff" }]], "Cutoff: now move a control on your controller\u2026", true, "k:cutoff"],
    ["s:3", {}, [["learn", { op: "target", target: "s:3" }]], "Slot 4: now move a control on your controller\u2026", true, "s:3"],
    ["a:seed", {}, [], "Seed can't be mapped in the plugin.", true, null],
    ["k:midiOut", {}, [], "MIDI out can't be mapped in the plugin.", true, null],
    ["k:midiOut", { remove: true }, [], "MIDI out can't be mapped in the plugin.", true, null],
    ["k:cutoff", { remove: true }, [["learn", { op: "clear", target: "k:cutoff" }]], "Cutoff mapping removed.", true, null],
    ["a:throwAcid", { remove: true, long: true },
      [["learn", { op: "clear", target: "a:throwAcid" }], ["learn", { op: "off" }]], "Throw acid mapping removed.", false, null],
  ];
  for (const [target, options, events, text, still, selected] of cases) {
    const r = rig();
    r.learn.setLearning(true);
    r.sent.length = 0;
    r.learn.press(target, options);
    assert.deepEqual(r.sent, events, `${target} ${JSON.stringify(options)}`);
    assert.equal(r.shown.at(-1), text, target);
    assert.equal(r.learn.learning(), still, target);
    assert.equal(r.learn.selected(), selected, target);
  }
});

test("a map event: a learned text shows and ends the selection; a map alone changes neither", () => {
  const r = rig();
  r.learn.setLearning(true);
  r.learn.press("k:cutoff");
  const before = r.shown.length;
  r.learn.takeMap({ map: { "cc|1|74": "k:cutoff" }, learned: "" });
  assert.equal(r.shown.length, before);
  assert.equal(r.learn.selected(), "k:cutoff");
  r.learn.takeMap({ map: { "cc|1|74": "k:cutoff" }, learned: "k:cutoff|cc|1|74" });
  assert.equal(r.shown.at(-1), "Cutoff \u2190 CC 74 (channel 1)");
  assert.equal(r.learn.selected(), null);
  assert.equal(r.learn.learning(), true, "learning goes on for the next control");
});
