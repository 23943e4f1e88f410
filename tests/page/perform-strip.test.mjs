// The perform pads, the throws and the key panel on the real page: one action per press,
// release, cancel or lost capture, whichever pill or key holds it; the window's blur lets go of
// everything; the Filter pad's ghost dots; the strip's toggle; the key button and the root
// sequence; and stills of the Perform view with pads held.
import { after, before, test } from "node:test";
import assert from "node:assert/strict";
import { launchBrowser } from "./harness/browser.mjs";
import { initData, view } from "./harness/native.mjs";
import { openPage } from "./harness/session.mjs";
import { openLive } from "./harness/live.mjs";

let browser;
before(async () => {
  browser = await launchBrowser();
});
after(async () => {
  await browser.close();
});

async function open(store = {}, options = {}) {
  const init = initData("plugin");
  init.engine = view("plugin", "actions");
  init.store = { "talv.perform": "1", ...store };
  const s = await openPage(browser, { init, ...options });
  await s.runFor(300);
  return s;
}

// What run() sent: the actions, and the param ids when asked.
async function sentBy(s, run, names = ["action"]) {
  const from = (await s.sent()).length;
  await run();
  return (await s.sent()).slice(from).filter((e) => names.includes(e.name)).map((e) => (e.name === "action" ? e.payload : [e.name, e.payload.id, e.payload.value]));
}

const PAD = (i) => `#performStrip [data-pad="${i}"]`;
const SPACE_THROW = (part) => `#cSpace [data-throw="${part}"]`;

async function downOn(s, selector) {
  const box = await s.page.locator(selector).boundingBox();
  await s.page.mouse.move(box.x + box.width / 2, box.y + box.height / 2);
  await s.page.mouse.down();
}
// The pointer's end other than a release, on the element the mouse holds (pointer 1).
const cancel = (s, selector) => s.page.$eval(selector, (e) => e.dispatchEvent(new PointerEvent("pointercancel", { pointerId: 1, bubbles: true })));
const loseCapture = (s, selector) => s.page.$eval(selector, (e) => e.releasePointerCapture(1));
const blur = (s) => s.page.evaluate(() => window.dispatchEvent(new Event("blur")));

test("each pad and throw sends once per press and once per release, cancel or lost capture", async () => {
  const down = (i) => ({ op: "mom", i, down: true });
  const up = (i) => ({ op: "mom", i, down: false });
  // [what, run(s), actions]
  const cases = [
    ["a pad pressed and released", async (s) => {
      await downOn(s, PAD(2));
      await s.runFor(200);
      await s.page.mouse.up();
    }, [down(2), up(2)]],
    ["a pad's press cancelled, then the mouse let go", async (s) => {
      await downOn(s, PAD(0));
      await cancel(s, PAD(0));
      await s.page.mouse.up();
    }, [down(0), up(0)]],
    ["a pad's capture lost, then the mouse let go", async (s) => {
      await downOn(s, PAD(4));
      await loseCapture(s, PAD(4));
      await s.page.mouse.up();
    }, [down(4), up(4)]],
    ["a pad held by its key and the pointer: the second hold and the first release send nothing", async (s) => {
      await s.page.keyboard.down("Shift");
      await s.page.keyboard.down("Digit3");
      await downOn(s, PAD(2));
      await s.page.mouse.up();
      await s.page.keyboard.up("Digit3");
      await s.page.keyboard.up("Shift");
    }, [down(2), up(2)]],
    ["shift with each digit key, shift let go before the digit", async (s) => {
      for (const n of [1, 2, 3, 4, 5, 6]) {
        await s.page.keyboard.down("Shift");
        await s.page.keyboard.down("Digit" + n);
        await s.page.keyboard.up("Shift");
        await s.page.keyboard.up("Digit" + n);
      }
    }, [0, 1, 2, 3, 4, 5].flatMap((i) => [down(i), up(i)])],
    ["a pad's key held: its repeats send nothing", async (s) => {
      await s.page.keyboard.down("Shift");
      await s.page.keyboard.down("Digit6");
      await s.page.keyboard.down("Digit6");
      await s.page.keyboard.down("Digit6");
      await s.page.keyboard.up("Digit6");
      await s.page.keyboard.up("Shift");
    }, [down(5), up(5)]],
    ["shift with a digit and Ctrl or Alt holds nothing", async (s) => {
      for (const mod of ["Control", "Alt"]) {
        await s.page.keyboard.down(mod);
        await s.page.keyboard.press("Shift+Digit1");
        await s.page.keyboard.up(mod);
      }
    }, []],
    ["the acid throw pill", async (s) => {
      await downOn(s, SPACE_THROW("acid"));
      await s.page.mouse.up();
    }, [{ op: "throwAcid", down: true }, { op: "throwAcid", down: false }]],
    ["the beat throw pill, its capture lost", async (s) => {
      await downOn(s, SPACE_THROW("beat"));
      await loseCapture(s, SPACE_THROW("beat"));
      await s.page.mouse.up();
    }, [{ op: "beatThrow", down: true }, { op: "beatThrow", down: false }]],
    ["E and W hold the throws; E's repeats send nothing", async (s) => {
      await s.page.keyboard.down("e");
      await s.page.keyboard.down("e");
      await s.page.keyboard.down("w");
      await s.page.keyboard.up("e");
      await s.page.keyboard.up("w");
    }, [{ op: "throwAcid", down: true }, { op: "throwDub", down: true }, { op: "throwAcid", down: false }, { op: "throwDub", down: false }]],
    ["E held while the chords throw pill is pressed and let go", async (s) => {
      await s.page.keyboard.down("e");
      await downOn(s, SPACE_THROW("dub"));
      await s.page.mouse.up();
      await s.page.keyboard.up("e");
    }, [{ op: "throwAcid", down: true }, { op: "throwDub", down: true }, { op: "throwDub", down: false }, { op: "throwAcid", down: false }]],
    ["E, W and shift-1 typed into the seed field", async (s) => {
      await s.page.focus("#seed");
      await s.page.keyboard.press("e");
      await s.page.keyboard.press("w");
      await s.page.keyboard.press("Shift+Digit1");
    }, []],
    ["a blur lets go of a pad, a throw and a key, once", async (s) => {
      await s.page.keyboard.down("w");
      await s.page.keyboard.down("Shift");
      await s.page.keyboard.down("Digit1");
      await downOn(s, PAD(5));
      await blur(s);
      await blur(s);
      await s.page.mouse.up();
      await s.page.keyboard.up("Digit1");
      await s.page.keyboard.up("Shift");
      await s.page.keyboard.up("w");
    }, [{ op: "throwDub", down: true }, down(0), down(5), up(0), up(5), { op: "throwDub", down: false }]],
    ["a pad and a throw pill while learning", async (s) => {
      await s.page.click("#learn");
      await downOn(s, PAD(1));
      await s.page.mouse.up();
      await downOn(s, SPACE_THROW("beat"));
      await s.page.mouse.up();
    }, []],
  ];
  for (const [what, run, expected] of cases) {
    const s = await open();
    assert.deepEqual(await sentBy(s, () => run(s)), expected, what);
    await s.close();
  }
});

test("every pill of a part lights while it is down, and so does a held pad", async () => {
  const s = await open({ "talv.view": "mini" });
  const lit = () => s.page.evaluate(() => ({
    acid: [...document.querySelectorAll('[data-throw="acid"]')].map((b) => b.classList.contains("on")),
    dub: [...document.querySelectorAll('[data-throw="dub"]')].map((b) => b.classList.contains("on")),
    pads: [...document.querySelectorAll("#performStrip .pad")].map((b) => b.classList.contains("on")),
  }));
  await downOn(s, '#cPerf [data-throw="acid"]');
  await s.page.keyboard.down("Shift");
  await s.page.keyboard.down("Digit2");
  assert.deepEqual(await lit(), { acid: [true, true], dub: [false, false], pads: [false, true, false, false, false, false] });
  await s.page.mouse.up();
  await s.page.keyboard.up("Digit2");
  await s.page.keyboard.up("Shift");
  assert.deepEqual(await lit(), { acid: [false, false], dub: [false, false], pads: [false, false, false, false, false, false] });
  // Their places: each pill under its send knob, with its learn target and help.
  const pills = await s.page.evaluate(() => [...document.querySelectorAll("#cPerf .sendCol")].map((c) => [
    c.firstElementChild.dataset.target, c.querySelector(".throw").dataset.target || null, c.querySelector(".throw").textContent,
  ]));
  assert.deepEqual(pills, [["k:acidSend", "a:throwAcid", "throw"], ["k:dubSend", "a:throwDub", "throw"], ["k:beatSend", null, "throw"]]);
  assert.deepEqual(await s.page.$$eval("#performStrip .pad", (pads) => pads.map((p) => p.textContent)),
    ["Fill\u21e71", "Break\u21e72", "Repeat\u21e73", "Half\u21e74", "Echo\u21e75", "Filter\u21e76"]);
  await s.close();
});

test("the perform toggle shows the strip and stores it", async () => {
  const s = await open({ "talv.perform": "0" });
  const shown = () => s.page.evaluate(() => [!document.getElementById("performStrip").hidden, document.querySelector(".performToggle").classList.contains("on")]);
  assert.deepEqual(await shown(), [false, false]);
  await s.page.click(".performToggle");
  assert.deepEqual(await shown(), [true, true]);
  await s.page.click(".performToggle");
  assert.deepEqual(await shown(), [false, false]);
  const stored = (await s.sentNamed("store")).filter((e) => e.payload.key === "talv.perform").map((e) => e.payload.value);
  assert.deepEqual(stored, ["1", "0"]);
  await s.close();
});

test("the held Filter pad lifts the three filters' ghost dots by 0.35", async () => {
  const s = await open();
  const ghosts = () => s.page.evaluate(() => ["cutoff", "dubCutoff", "reso"].map((k) => {
    const e = document.querySelector(`#cAcid [data-target="k:${k}"], #cDub [data-target="k:${k}"]`);
    return e.dataset.ghost === undefined ? null : Number(e.dataset.ghost);
  }));
  const P = await s.page.evaluate(() => [window.talvPage.P.cutoff, window.talvPage.P.dubCutoff]);
  assert.deepEqual(await ghosts(), [null, null, null]);
  await s.page.keyboard.down("Shift");
  await s.page.keyboard.down("Digit6");
  const held = await ghosts();
  assert.deepEqual(held.map((v) => (v === null ? null : Math.round(v * 1000) / 1000)),
    [Math.min(1, Math.round((P[0] + 0.35) * 1000) / 1000), Math.min(1, Math.round((P[1] + 0.35) * 1000) / 1000), null]);
  await s.page.keyboard.up("Digit6");
  await s.page.keyboard.up("Shift");
  assert.deepEqual(await ghosts(), [null, null, null]);
  await s.close();
});

test("the key button, its keyboard and the root sequence", async () => {
  const s = await open();
  const button = () => s.page.evaluate(() => {
    const b = document.getElementById("keyBtn");
    return [b.querySelector(".plabel").textContent, b.title, b.classList.contains("dotted")];
  });
  // The dump's sequence holds five roots, and is off.
  assert.deepEqual(await button(), ["A minor", "A Minor", false]);
  await s.page.click("#keyBtn");
  assert.deepEqual(await s.page.$$eval(".keyRow", (rows) => rows.map((r) => [...r.children].map((k) => k.textContent))),
    [["C#", "D#", "", "F#", "G#", "A#"], ["C", "D", "E", "F", "G", "A", "B"]]);
  assert.deepEqual(await s.page.$$eval(".rootEntry", (list) => list.map((e) => e.selectedOptions[0].textContent)),
    ["C", "F", "\u2013", "G", "D#", "\u2013", "\u2013", "A#"]);
  assert.deepEqual(await sentBy(s, () => s.page.click('.keyRow [data-pc="2"]'), ["param"]), [["param", "root", 2]]);
  assert.deepEqual(await sentBy(s, () => s.page.selectOption('.rootEntry[data-entry="2"]', "11")),
    [{ op: "rootSeq", list: [0, 5, 11, 7, 3, -1, -1, 10] }]);
  assert.deepEqual(await sentBy(s, () => s.page.selectOption('.rootEntry[data-entry="0"]', "-1")),
    [{ op: "rootSeq", list: [-1, 5, 11, 7, 3, -1, -1, 10] }]);
  await s.page.click(".keyPanel .switch");
  await s.runFor(40);
  assert.deepEqual(await button(), ["D minor", "D Minor \u00b7 root sequence of 5", true]);

  // The engine's list and position arrive with its views.
  const e = view("plugin", "actions");
  e.rootSeq = [2, -1, -1, -1, -1, -1, -1, 9];
  e.rootSeqPos = 7;
  await s.push("engine", e);
  await s.runFor(40);
  assert.deepEqual(await button(), ["D minor", "D Minor \u00b7 root sequence of 2", true]);
  assert.deepEqual(await s.page.$$eval(".rootEntry", (list) => list.map((x) => [x.selectedOptions[0].textContent, x.classList.contains("playing")])),
    [["D", false], ["\u2013", false], ["\u2013", false], ["\u2013", false], ["\u2013", false], ["\u2013", false], ["\u2013", false], ["A", true]]);
  await s.close();
});

test("the beat throw held and let go on the live instrument", async () => {
  const live = await openLive(browser, { args: ["--seed", "7"] });
  await live.runFor(300);
  const thrown = () => live.named("native", "engine").at(-1).payload.beat.throw;
  await downOn(live.session, SPACE_THROW("beat"));
  await live.pump();
  await live.runFor(100);
  const held = thrown();
  await live.page.mouse.up();
  await live.pump();
  await live.runFor(100);
  assert.deepEqual([held, thrown()], [true, false]);
  assert.deepEqual(live.named("page", "action").map((e) => e.payload), [{ op: "beatThrow", down: true }, { op: "beatThrow", down: false }]);
  await live.close();
});

test("stills of the Perform view with pads and a throw held", async () => {
  for (const theme of ["", "paper"]) {
    const s = await open({ "talv.view": "mini", "talv.theme": theme });
    await s.page.keyboard.down("Shift");
    await s.page.keyboard.down("Digit1");
    await s.page.keyboard.down("Digit6");
    await s.page.keyboard.down("e");
    await s.runFor(40);
    await s.shot(theme ? "perform-pads-" + theme : "perform-pads");
    await s.close();
  }
});
