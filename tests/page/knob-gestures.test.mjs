// A knob under the hand, through the page model: the value a drag, a wheel notch or a reset
// gives, and the change gestures around it, down to random sequences of presses and releases.
import test from "node:test";
import assert from "node:assert/strict";
import { startPage } from "./support/fakePage.mjs";
import { tableInit, HOST_KEYS } from "./support/hostInit.mjs";
import { DEFS } from "../../web/src/controls/defs.js";
import { createKnobDrag, DOUBLE_TAP_MS } from "../../web/src/controls/knobDrag.js";

function knobOn(key, { big = false, scale = 1 } = {}) {
  const s = startPage(tableInit());
  s.clock.runFor(1000);
  s.bridge.clear();
  const knob = createKnobDrag({ entry: DEFS[key], big, model: s.page, gestures: s.page.gestures, scale: () => scale });
  return { ...s, knob };
}
const events = (bridge) => bridge.sent.filter((e) => e.name !== "store").map((e) => [e.name, e.payload.on ?? e.payload.value]);

// [what, key, options, steps, value after, events sent but the stores].
const at = (x, y, more = {}) => ({ x, y, ...more });
const CASES = [
  ["240 px up across a big knob's range", "density", { big: true }, [["press", at(0, 240)], ["move", at(0, 0)], ["release"]], 1,
    [["gesture", true], ["param", 1], ["gesture", false]]],
  ["a fifth of it with shift", "density", { big: true }, [["press", at(0, 240, { shift: true })], ["move", at(0, 0, { shift: true })], ["release"]], 0.85,
    [["gesture", true], ["param", 0.85], ["gesture", false]]],
  ["170 px on a normal knob, right counting half", "reso", {}, [["press", at(0, 0)], ["move", at(-340, 0)], ["cancel"]], 0,
    [["gesture", true], ["param", 0], ["gesture", false]]],
  ["page scale 0.5: half the pixels", "reso", { scale: 0.5 }, [["press", at(0, 100)], ["move", at(0, 83)]], 0.9,
    [["gesture", true], ["param", 0.9]]],
  ["no jump when shift changes mid-drag", "density", { big: true }, [["press", at(0, 100)], ["move", at(0, 76)], ["move", at(0, 76, { shift: true })], ["move", at(0, 52, { shift: true })]], 0.77,
    [["gesture", true], ["param", 0.75], ["param", 0.77]]],
  ["a second finger goes fine the same way", "density", { big: true }, [["press", at(0, 100, { touch: true, time: 0 })], ["move", at(0, 76, { touches: 2 })], ["move", at(0, 52, { touches: 2 })]], 0.67,
    [["gesture", true], ["param", 0.67]]],
  ["a move that rounds to the same value sends nothing", "density", {}, [["press", at(0, 0)], ["move", at(0, -0.5)], ["release"]], 0.65,
    [["gesture", true], ["gesture", false]]],
  ["a wheel notch moves steps by 1", "steps", {}, [["wheel", -1]], 17, [["param", 17]]],
  ["and cutoff by 0.02, down for a positive delta", "cutoff", {}, [["wheel", 3]], 0.33, [["param", 0.33]]],
  ["two touches within 320 ms reset", "reso", {}, [["press", at(0, 0, { touch: true, time: 0 })], ["move", at(0, 17)], ["release"], ["press", at(0, 0, { touch: true, time: DOUBLE_TAP_MS - 1 })]], 0.7,
    [["gesture", true], ["param", 0.6], ["gesture", false], ["param", 0.7]]],
  ["330 ms apart they drag", "reso", {}, [["press", at(0, 0, { touch: true, time: 0 })], ["move", at(0, 17)], ["release"], ["press", at(0, 0, { touch: true, time: 330 })], ["release"]], 0.6,
    [["gesture", true], ["param", 0.6], ["gesture", false], ["gesture", true], ["gesture", false]]],
  ["a double click resets outside the gestures", "reso", {}, [["press", at(0, 0)], ["move", at(0, 17)], ["release"], ["press", at(0, 17)], ["release"], ["doubleClick"]], 0.7,
    [["gesture", true], ["param", 0.6], ["gesture", false], ["gesture", true], ["gesture", false], ["param", 0.7]]],
  ["a second press while held opens no second gesture", "reso", {}, [["press", at(0, 0)], ["press", at(5, 5)], ["lostCapture"], ["release"], ["blur"]], 0.7,
    [["gesture", true], ["gesture", false]]],
  ["the range's end holds", "energy", {}, [["press", at(0, 0)], ["move", at(0, 1000)]], -1, [["gesture", true], ["param", -1]]],
];

test("a knob's value and the events of each gesture", () => {
  for (const [what, key, opts, steps, value, sent] of CASES) {
    const { page, bridge, knob } = knobOn(key, opts);
    for (const [op, arg] of steps) knob[op](arg);
    assert.equal(page.P[key], value, what);
    assert.deepEqual(events(bridge), sent, what);
  }
});

// mulberry32: a small seeded generator, so a failing sequence can be run again.
function random(seed) {
  let a = seed >>> 0;
  return () => {
    a = (a + 0x6d2b79f5) >>> 0;
    let t = Math.imul(a ^ (a >>> 15), 1 | a);
    t = (t + Math.imul(t ^ (t >>> 7), 61 | t)) ^ t;
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

const KNOBS = HOST_KEYS.filter((k) => DEFS[k].t === "range");
const OPS = ["press", "press", "move", "move", "move", "shift", "release", "cancel", "lostCapture", "blur", "doubleClick", "tap", "host"];

test("random hands on random knobs: every gesture on gets its off, and params only between", () => {
  for (let seed = 1; seed <= 40; seed++) {
    const rnd = random(seed);
    const pick = (list) => list[Math.floor(rnd() * list.length)];
    const { page, bridge } = knobOn("density");
    const keys = Array.from({ length: 4 }, () => pick(KNOBS));
    const knobs = keys.map((key) => createKnobDrag({ entry: DEFS[key], big: rnd() < 0.5, model: page, gestures: page.gestures }));
    const hands = keys.map(() => ({ x: 0, y: 0, shift: false }));
    let time = 0;
    const open = new Set();
    const log = [];

    // Each event an operation sent, against the gestures open so far.
    function check(from, op, where, resets) {
      for (const e of bridge.sent.slice(from).filter((e) => e.name !== "store")) {
        log.push(`${where} ${op} ${e.name} ${JSON.stringify(e.payload)}`);
        const tail = log.slice(-12).join("\n");
        if (e.name === "gesture" && e.payload.on) {
          assert.ok(!open.has(e.payload.id), `a second on\n${tail}`);
          open.add(e.payload.id);
        } else if (e.name === "gesture") {
          assert.ok(open.delete(e.payload.id), `an off without its on\n${tail}`);
        } else if (e.name === "param") {
          assert.notEqual(op, "host", `an echo\n${tail}`);
          assert.ok(resets || open.has(e.payload.id), `a param outside its gesture\n${tail}`);
          const d = DEFS[e.payload.id];
          assert.ok(e.payload.value >= d.min && e.payload.value <= d.max, `out of range\n${tail}`);
        }
      }
    }

    for (let step = 0; step < 300; step++) {
      const i = Math.floor(rnd() * knobs.length);
      const knob = knobs[i];
      const hand = hands[i];
      const op = pick(OPS);
      time += Math.floor(rnd() * 400);
      const from = bridge.sent.length;
      let resets = op === "doubleClick" || op === "tap";
      switch (op) {
        case "press":
          // A touch soon after the last one is a double tap.
          resets = knob.press({ ...hand, touch: rnd() < 0.3, time }) === "reset";
          break;
        case "move":
          hand.x += Math.round((rnd() - 0.5) * 80);
          hand.y += Math.round((rnd() - 0.5) * 80);
          knob.move(hand);
          break;
        case "shift":
          hand.shift = !hand.shift;
          knob.move(hand);
          break;
        case "blur":
          knobs.forEach((k) => k.blur());
          break;
        case "tap":
          knob.press({ ...hand, touch: true, time });
          knob.release();
          knob.press({ ...hand, touch: true, time: time + 100 });
          break;
        case "host":
          bridge.push("param", { id: keys[i], value: DEFS[keys[i]].min });
          break;
        default:
          knob[op]();
      }
      check(from, op, `${seed}/${step}`, resets);
    }
    const from = bridge.sent.length;
    knobs.forEach((k) => k.release());
    check(from, "release", `${seed}/end`, false);
    assert.deepEqual([...open], [], `seed ${seed}: gestures left open`);
  }
});

test("one control in two places: one gesture from the first press to the last release", () => {
  const { page, bridge } = knobOn("reso");
  const [a, b] = [0, 1].map(() => createKnobDrag({ entry: DEFS.reso, model: page, gestures: page.gestures }));
  a.press(at(0, 0));
  b.press(at(0, 0));
  a.release();
  b.move(at(0, 17));
  b.release();
  b.release();
  assert.deepEqual(events(bridge), [["gesture", true], ["param", 0.6], ["gesture", false]]);
});

test("a page-only control has no gesture; an end without a begin sends nothing", () => {
  const { page, bridge } = knobOn("reso");
  page.gestures.begin("acidCh");
  page.gestures.end("acidCh");
  page.gestures.end("reso");
  assert.deepEqual(bridge.sent, []);
});
