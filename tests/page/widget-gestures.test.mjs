// Change gestures through the knobs' own elements under random hands: presses by mouse and
// fingers, moves with and without shift, releases, cancels, lost captures, the page losing
// focus, second presses and double clicks on random knobs. Every "gesture" on gets one off for
// its id, and a knob's "param" goes out only between them, but for a reset (a double click or
// a double tap), which is a change of its own.
import { after, before, test } from "node:test";
import assert from "node:assert/strict";
import { launchBrowser } from "./harness/browser.mjs";
import { openWidgets, pointer } from "./support/widgetFixture.mjs";

let browser;
before(async () => {
  browser = await launchBrowser();
});
after(async () => {
  await browser.close();
});

const KNOBS = ["cutoff", "steps", "density", "energy", "reso"];

function xorshift(seed) {
  let x = seed >>> 0 || 1;
  return () => {
    x ^= x << 13;
    x >>>= 0;
    x ^= x >>> 17;
    x ^= x << 5;
    x >>>= 0;
    return x / 4294967296;
  };
}

// One random hand on one knob, mostly the one last pressed, as a held hand goes on with it;
// returns whether it may reset the knob.
let lastPressed = KNOBS[0];
let lastHand = { id: 1, touch: false };
async function act(s, rand) {
  const pick = (list) => list[Math.floor(rand() * list.length)];
  const key = rand() < 0.7 ? lastPressed : pick(KNOBS);
  const same = rand() < 0.7;
  const touch = same ? lastHand.touch : rand() < 0.4;
  const id = same ? lastHand.id : touch ? 10 + Math.floor(rand() * 3) : 1;
  const o = { id, touch, dx: Math.round((rand() - 0.5) * 120), dy: Math.round((rand() - 0.5) * 160), shift: rand() < 0.3 };
  const kind = pick(["down", "down", ...Array(7).fill("move"), "up", "cancel", "lost", "blur", "dblclick"]);
  if (kind === "down") {
    lastPressed = key;
    lastHand = { id, touch };
    await pointer(s, key, "pointerdown", o);
  }
  else if (kind === "move") await pointer(s, key, "pointermove", o);
  else if (kind === "up") await pointer(s, key, "pointerup", o);
  else if (kind === "cancel") await pointer(s, key, "pointercancel", o);
  else if (kind === "lost") await pointer(s, key, "lostpointercapture", o);
  else if (kind === "blur") await s.page.evaluate(() => window.dispatchEvent(new Event("blur")));
  else await s.page.evaluate((k) => document.getElementById("w-" + k).dispatchEvent(new MouseEvent("dblclick", { bubbles: true, cancelable: true })), key);
  if (rand() < 0.3) await s.runFor(Math.floor(rand() * 500));
  return kind === "dblclick" || (kind === "down" && touch);
}

for (const seed of [1, 2, 3, 4]) {
  test(`random hands on the knobs pair their gestures (seed ${seed})`, async () => {
    const s = await openWidgets(browser);
    const rand = xorshift(seed * 2654435761);
    const count = () => s.page.evaluate(() => window.__talvHarness.sent.length);
    const resets = []; // [from, to) indices of what a reset sent
    const start = await count();
    for (let i = 0; i < 250; i++) {
      const from = await count();
      if (await act(s, rand)) resets.push([from, await count()]);
    }
    // Focus lost at the end lets every hand go.
    await s.page.evaluate(() => window.dispatchEvent(new Event("blur")));

    const sent = (await s.sent()).slice(start);
    const open = new Set();
    let params = 0;
    let gestures = 0;
    sent.forEach((e, i) => {
      const at = start + i;
      if (e.name === "gesture") {
        gestures++;
        const { id, on } = e.payload;
        assert.equal(open.has(id), !on, `gesture ${on ? "on" : "off"} for ${id} at ${at} pairs`);
        if (on) open.add(id);
        else open.delete(id);
      } else if (e.name === "param") {
        params++;
        const reset = resets.some(([a, b]) => at >= a && at < b);
        assert.ok(open.has(e.payload.id) || reset, `param ${e.payload.id} at ${at} inside a gesture or a reset`);
      }
    });
    assert.deepEqual([...open], [], "every gesture ended");
    assert.ok(gestures > 10 && params > 10, `the hands did something (${gestures} gestures, ${params} params)`);
    await s.close();
  });
}
