// The drawings on the real page: the step-condition gesture on the sequence, one recorded frame
// of it (home's ghost, the chords' own cursor, the change flash), the voice dots, the orb's click
// and its circles, the LFO graph's drawing surface and rows, the drift pips, and a drawing that
// throws.
import { after, before, test } from "node:test";
import assert from "node:assert/strict";
import { spawnSync } from "node:child_process";
import { mkdtempSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { launchBrowser } from "./harness/browser.mjs";
import { initData } from "./harness/native.mjs";
import { openPage } from "./harness/session.mjs";
import { lastFrame } from "./harness/canvas-recorder.mjs";
import { hostPath } from "./harness/paths.mjs";
import { orbGeometry, farPoint, gravityRadius } from "../../web/src/orb/orbGeometry.js";
import { DEFAULT_SHAPE } from "../../web/src/model/engineView.js";

let browser;
before(async () => {
  browser = await launchBrowser();
});
after(async () => {
  await browser.close();
});

const dir = mkdtempSync(join(tmpdir(), "talvek-seqpage-"));
// A playing engine view of seed 9 with these knobs, from the headless host.
function playingView(knobs = {}) {
  const script = join(dir, `v-${Object.entries(knobs).flat().join("-") || "plain"}.json`);
  writeFileSync(script, JSON.stringify({ seed: 9, knobs, events: [{ at: 0, transport: "play" }, { at: 0.5, view: true }] }));
  const r = spawnSync(hostPath, ["view", "--script", script], { encoding: "utf8", maxBuffer: 1 << 26 });
  assert.equal(r.status, 0, r.stderr);
  return JSON.parse(r.stdout.split("\n")[0]);
}

// The page with that view and the knobs' values, the store and further parameters as given.
function init(knobs = {}, store = {}, params = {}) {
  const data = initData("plugin");
  data.engine = playingView(knobs);
  Object.assign(data.params, knobs, params);
  data.store = { ...store };
  return data;
}

const actionsSince = async (s, from) => (await s.sentNamed("action")).slice(from).map((e) => e.payload);

async function displayBox(s) {
  return s.page.evaluate(() => {
    const c = document.getElementById("display");
    const r = c.getBoundingClientRect();
    return { x: r.left, y: r.top, w: c.clientWidth, h: c.clientHeight };
  });
}

test("alt-click or a long press on a step sends its condition's cycle; the margins and the drum view send none", async () => {
  for (const [knobs, poly] of [[{}, false], [{ steps: 12, dubSteps: 16 }, true]]) {
    const s = await openPage(browser, { init: init(knobs) });
    await s.runFor(200);
    const box = await displayBox(s);
    const n = poly ? 12 : 16, dn = poly ? 16 : 16;
    const inner = box.w - 44 - 12;
    const acidX = (i) => box.x + 44 + (inner / n) * (i + 0.5);
    const chordX = (i) => box.x + 44 + (inner / dn) * (i + 0.5);
    const acidY = box.y + 40;
    const chordY = box.y + box.h - 13 - 14;
    const cases = [
      // what, press, expected
      ["alt-click on the acid", { x: acidX(5), y: acidY, alt: true }, [{ op: "cond", i: 5, dub: false }]],
      ["alt-click on the chords row", { x: chordX(poly ? 14 : 3), y: chordY, alt: true }, [{ op: "cond", i: poly ? 14 : 3, dub: true }]],
      ["a press held 500 ms", { x: acidX(n - 1), y: acidY, hold: 520 }, [{ op: "cond", i: n - 1, dub: false }]],
      ["a press let go at 300 ms", { x: acidX(2), y: acidY, hold: 300 }, []],
      ["alt-click on the left margin", { x: box.x + 20, y: acidY, alt: true }, []],
      ["alt-click on the right margin", { x: box.x + box.w - 4, y: acidY, alt: true }, []],
      ["alt-click in the drum view", { x: acidX(5), y: acidY, alt: true, focus: "beat" }, []],
    ];
    for (const [what, press, expected] of cases) {
      await s.page.evaluate((f) => window.talvPage.store.setItem("talv.seqFocus", f), press.focus || "acid");
      const from = (await s.sentNamed("action")).length;
      await s.page.mouse.move(press.x, press.y);
      if (press.alt) await s.page.keyboard.down("Alt");
      await s.page.mouse.down();
      await s.runFor(press.hold || 20);
      await s.page.mouse.up();
      if (press.alt) await s.page.keyboard.up("Alt");
      await s.runFor(20);
      assert.deepEqual(await actionsSince(s, from), expected, `${what}${poly ? " (poly)" : ""}`);
      assert.equal(await s.page.evaluate(() => window.talvPage.store.getItem("talv.seqFocus")), press.focus || "acid", what);
    }
    // A plain click on the margin turns to the chords in detail, and back.
    await s.page.evaluate(() => window.talvPage.store.setItem("talv.seqFocus", "acid"));
    await s.runFor(40); // the drum view steps aside on the next frame
    for (const focus of ["dub", "acid"]) {
      await s.page.mouse.click(box.x + 20, acidY);
      assert.equal(await s.page.evaluate(() => window.talvPage.store.getItem("talv.seqFocus")), focus);
    }
    await s.close();
  }
});

// Shapes drawn on the sequence canvas in its last frame, in page pixels of the canvas.
async function frame(s, ms = 20) {
  const ratio = await s.page.evaluate(() => document.getElementById("display").width / document.getElementById("display").clientWidth);
  return lastFrame(await s.canvasFrame(() => s.runFor(ms)), "display").map((n) => ({ ...n, at: n.at.map(([x, y]) => [x / ratio, y / ratio]) }));
}
const colour = (s, token) => s.page.evaluate((t) => {
  const c = document.createElement("canvas").getContext("2d");
  c.fillStyle = getComputedStyle(document.getElementById("app")).getPropertyValue(t).trim();
  return c.fillStyle;
}, token);

test("one frame: home's ghost only where a step left home, the chords' own cursor in poly, the flash only after a change", async () => {
  const plain = init();
  const e = plain.engine;
  e.step = 4;
  e.dubStep = 4;
  // Home differs from the pattern at acid step 0 and chord step 2 only.
  e.homePat = { acid: e.pat.acid.map((s) => [...s]), dub: e.pat.dub.map((s) => [s[0], s[1]]) };
  e.homePat.acid[0] = [1, e.pat.acid[0][1] + 2, 0, 0, 0];
  e.homePat.dub[2] = [1, 3];
  const s = await openPage(browser, { init: plain, canvas: true });
  await s.runFor(200);
  const box = await displayBox(s);
  const cw = (box.w - 56) / 16;
  // A frame's ghosts, by column (the recorder may see two frames).
  const ghosts = (notes) => [...new Set(notes.filter((n) => n.op === "moveTo" && n.at[0][0] > 3000).map((n) => Math.floor((n.at[0][0] - 4000 - 44) / cw)))];
  const sage = await colour(s, "--sage");
  const drift = await colour(s, "--drift");
  // The cursor dots in sage, by place (the recorder may see two frames).
  const sageCursors = (notes) => new Set(notes.filter((n) => n.op === "arc" && n.args[2] === 2.5 && n.fill === sage).map((n) => Math.round(n.at[0][0]))).size;
  let notes = await frame(s);
  assert.deepEqual(ghosts(notes).sort((a, b) => a - b), [0, 2]);
  assert.equal(sageCursors(notes), 0, "no second cursor with the chords on the acid's grid");

  // The flash: a changed step lights up only when its change counter moved, and only for 400 ms.
  const flashes = (list) => [...new Set(list.filter((n) => n.op === "fillRect" && n.fill === drift && n.alpha > 0).map((n) => Math.round((n.at[0][0] - 44.5) / cw)))];
  const next = structuredClone(e);
  next.pat.acid[6] = [1, 3, 0, 1, 0];
  next.pat.acid[7] = [1, 5, 0, 0, 0];
  next.mut = e.mut.map((m, i) => (i === 6 || i === 7 ? m + 1 : m));
  await s.push("engine", next);
  notes = await frame(s);
  assert.deepEqual(flashes(notes).sort((a, b) => a - b), [6, 7], "the changed columns");
  await s.runFor(450);
  const later = structuredClone(next);
  later.pat.acid[9] = [1, 1, 0, 0, 0]; // drawn differently, but no counter moved since
  await s.push("engine", later);
  notes = await frame(s);
  assert.ok(!flashes(notes).includes(9), "no flash without a change counter, or after 400 ms");
  await s.close();

  const poly = init({ steps: 12, dubSteps: 16 });
  poly.engine.step = 3;
  poly.engine.dubStep = 9;
  const p = await openPage(browser, { init: poly, canvas: true });
  await p.runFor(200);
  notes = await frame(p);
  assert.equal(sageCursors(notes), 1, "the chords' cursor in poly");
  const texts = notes.filter((n) => n.text !== undefined).map((n) => n.text);
  assert.ok(texts.includes("chd 16"), texts.join());
  await p.close();
});

test("a played note lights its voice's title dot for 350 ms", async () => {
  const data = init();
  const e = data.engine;
  const on = e.pat.acid.findIndex((st) => st[0] === 1);
  e.step = (on + 15) % 16;
  const s = await openPage(browser, { init: data });
  await s.runFor(200);
  const lit = () => s.page.evaluate(() => document.querySelector("#cAcid .vdot").classList.contains("flash"));
  assert.equal(await lit(), false);
  await s.push("engine", { ...e, step: on });
  await s.runFor(40);
  assert.equal(await lit(), true);
  await s.runFor(400);
  assert.equal(await lit(), false);
  await s.close();
});

test("the orb: a click mutates, not while learning; after the spring, the far point and gravity's circle", async () => {
  const data = init({}, { "talv.motion": "full" }, { gravity: 0.5 });
  data.engine.dist = 9;
  const s = await openPage(browser, { init: data, canvas: true });
  await s.runFor(4000);
  const notes = lastFrame(await s.canvasFrame(() => s.runFor(20)), "orb");
  const g = orbGeometry(176);
  const ratio = await s.page.evaluate(() => document.getElementById("orb").width / 176);
  const dashed = notes.filter((n) => n.op === "arc" && Math.abs(n.args[0] - g.c) < 1e-9 && Math.abs(n.args[2] - gravityRadius(g, 0.5)) < 1e-6);
  assert.equal(dashed.length, 1, "gravity's circle");
  const far = farPoint(g, 9);
  const trail = notes.filter((n) => (n.op === "lineTo" || n.op === "moveTo") && n.lineWidth > 0.3 && n.lineWidth <= 2.1)
    .map((n) => Math.hypot(n.at[0][0] / ratio - g.c, n.at[0][1] / ratio - g.c));
  const most = Math.max(...trail);
  assert.ok(most <= far + 0.01 && most > far - 1.5, `${most} against ${far}`);

  for (const [learning, expected] of [[false, [{ op: "mutate" }]], [true, []]]) {
    await s.page.evaluate((on) => { window.talvPage.learning = () => on; }, learning);
    const from = (await s.sentNamed("action")).length;
    await s.page.click("#orb");
    assert.deepEqual(await actionsSince(s, from), expected, `learning ${learning}`);
  }
  await s.close();
});

test("the LFO graph: a press takes the shape's points and draws, a fast drag fills between, a quick second press resets", async () => {
  const s = await openPage(browser, { init: init({}, { "talv.lfo": "1" }) });
  await s.runFor(200);
  const g = await s.page.evaluate(() => {
    const c = document.querySelector("#lfoGraph1 canvas");
    const r = c.getBoundingClientRect();
    return { x: r.left, y: r.top, w: r.width, h: r.height };
  });
  const xAt = (i) => g.x + ((i + 0.5) / 16) * g.w;
  const yAt = (v) => g.y + ((1 - v) / 2) * g.h;
  const draws = async (from) => (await actionsSince(s, from)).filter((a) => a.op === "lfoDraw");
  const from = (await s.sentNamed("action")).length;
  const p0 = (await s.sentNamed("param")).length;
  await s.page.mouse.move(xAt(1), yAt(1));
  await s.page.mouse.down();
  const first = await draws(from);
  const sine = DEFAULT_SHAPE.map((v) => Math.round(v * 100) / 100);
  assert.equal(first.length, 1);
  assert.deepEqual(first[0], { op: "lfoDraw", n: 0, pts: sine.map((v, i) => (i === 1 ? 1 : v)), steps: false });
  assert.deepEqual((await s.sentNamed("param")).slice(p0).map((e) => e.payload), [{ id: "lfo1Shape", value: 4 }]);

  // While drawing, an arriving view leaves this shape alone and takes the other.
  const EN = await s.page.evaluate(() => window.talvPage.S.EN);
  await s.push("engine", { ...EN, lfoDraw: [{ pts: Array(16).fill(0.5), steps: true }, { pts: Array(16).fill(-0.5), steps: true }] });
  await s.page.mouse.move(xAt(11), yAt(-1), { steps: 1 });
  const dragged = (await draws(from)).at(-1).pts;
  assert.deepEqual(dragged.slice(1, 12), [1, 0.8, 0.6, 0.4, 0.2, 0, -0.2, -0.4, -0.6, -0.8, -1]);
  const n0 = (await draws(from)).length;
  await s.page.mouse.up();
  assert.equal((await draws(from)).length, n0 + 1, "the release sends the shape once more");
  const shapes = await s.page.evaluate(() => window.talvPage.S.shapes);
  assert.deepEqual(shapes[0].pts, dragged);
  assert.deepEqual(shapes[1], { pts: Array(16).fill(-0.5), steps: true });

  // The button beside the graph plays the drawn points as steps, and sends the shape.
  await s.runFor(40);
  assert.equal(await s.page.textContent("#lfoGraph1 .lfoSteps"), "smooth");
  await s.page.click("#lfoGraph1 .lfoSteps");
  assert.deepEqual((await draws(from)).at(-1), { op: "lfoDraw", n: 0, pts: dragged, steps: true });
  await s.runFor(40);
  assert.equal(await s.page.textContent("#lfoGraph1 .lfoSteps"), "steps");
  assert.equal(await s.page.isVisible("#lfoGraph2 .lfoSteps"), false, "only for a drawn shape");

  await s.runFor(400);
  await s.page.mouse.move(xAt(5), yAt(0));
  await s.page.mouse.down();
  await s.page.mouse.up();
  await s.runFor(100);
  await s.page.mouse.down();
  await s.page.mouse.up();
  const reset = (await draws(from)).at(-1);
  assert.deepEqual(reset, { op: "lfoDraw", n: 0, pts: [...DEFAULT_SHAPE], steps: true }, "the steps setting stays");
  assert.equal(await s.page.textContent("#status"), "LFO 1: drawing reset.");
  await s.close();
});

test("an LFO row lights its destination's knobs, and a new destination moves the light; the drift pips", async () => {
  const data = init({}, { "talv.lfo": "1" });
  data.engine.lfoLoops = 0.5;
  const s = await openPage(browser, { init: data });
  await s.runFor(200);
  const lit = () => s.page.evaluate(() => [...document.querySelectorAll(".knob.linked")].map((e) => e.dataset.key).sort());
  await s.page.hover('[data-lfo-row="1"] .lfoCtl');
  assert.deepEqual(await lit(), ["cutoff", "cutoff"]); // the Acid card's and the Perform row's
  await s.page.selectOption('[data-lfo-row="1"] select[data-key="lfo1Dest"]', "reso");
  assert.deepEqual(await lit(), ["reso", "reso"]);
  await s.page.mouse.move(2, 2);
  assert.deepEqual(await lit(), []);
  await s.page.hover('[data-lfo-row="2"] .lfoCtl');
  assert.deepEqual(await lit(), ["acidSend", "acidSend", "dubSend", "dubSend"]);

  const pips = () => s.page.evaluate(() => [...document.querySelectorAll("#driftPips .pip")].map((p) => (p.classList.contains("on") ? 1 : 0)));
  assert.deepEqual(await pips(), [1, 1], "every 2 at 0.5 loops: the next loop drifts");
  await s.push("engine", { ...data.engine, lfoLoops: 1.5 });
  await s.runFor(40);
  assert.deepEqual(await pips(), [1, 0]);
  await s.close();
});

test("a drawing that throws is logged once and the loop goes on", async () => {
  const s = await openPage(browser, { init: init(), canvas: true, declared: ["the sequence drawing failed: broken"] });
  await s.runFor(200);
  await s.page.evaluate(() => {
    const task = window.talvDrawings().sequence.task;
    task.fine = task.run;
    task.run = () => { throw new Error("broken"); };
  });
  const errors = [];
  s.page.on("console", (m) => m.type() === "error" && errors.push(m.text()));
  const notes = await s.canvasFrame(() => s.runFor(200));
  assert.equal(errors.length, 1, errors.join("\n"));
  assert.ok(notes.some((n) => n.canvas === "orb"), "the orb drew on");
  await s.page.evaluate(() => {
    const task = window.talvDrawings().sequence.task;
    task.run = task.fine;
  });
  const again = await s.canvasFrame(() => s.runFor(40));
  assert.ok(again.some((n) => n.canvas === "display"), "the sequence draws again");
  await s.close();
});

test("an empty pattern still draws its step dots and an octave line; a new theme's colours are drawn at once", async () => {
  const data = init();
  data.engine.pat.acid = data.engine.pat.acid.map(() => [0, 0, 0, 0, 0]);
  data.engine.homePat.acid = data.engine.pat.acid.map((s) => [...s]);
  const s = await openPage(browser, { init: data, canvas: true });
  await s.runFor(200);
  const box = await displayBox(s);
  const separator = box.h - 13 - 14 - 17 + 9;
  let notes = await frame(s);
  const dots = new Set(notes.filter((n) => n.op === "arc" && Math.abs(n.at[0][1] - separator) < 0.01).map((n) => Math.round(n.at[0][0])));
  assert.equal(dots.size, 16);
  // The root A at the acid's octave (note 45): A2 at the range's foot, A3 an octave up.
  const labels = notes.filter((n) => n.text !== undefined).map((n) => n.text);
  assert.ok(labels.includes("A2") && labels.includes("A3"), labels.join());
  const labelColours = (list) => new Set(list.filter((n) => n.op === "fillText" && n.text === "A2").map((n) => n.fill));
  assert.deepEqual([...labelColours(notes)], [await colour(s, "--faint")]);
  await s.page.evaluate(() => document.getElementById("gear").click());
  await s.page.click('#setTheme [data-theme="paper"]');
  notes = await frame(s);
  assert.deepEqual([...labelColours(notes)], [await colour(s, "--faint")]);
  assert.notEqual(await colour(s, "--faint"), "#6a736c");
  await s.close();
});

test("the LFO button opens the panel, shows a dot while a depth is set, and exists only where the view has the LFOs", async () => {
  const cases = [
    // view, params, open after a click, dot
    ["full", {}, true, false],
    ["full", { lfo2Depth: -0.2 }, true, true],
    ["midi", { ccOut: 1 }, true, false],
    ["midi", { ccOut: 0 }, false, false],
  ];
  for (const [view, params, opens, dot] of cases) {
    const data = initData("plugin");
    Object.assign(data.params, params);
    data.store = { "talv.view": view };
    const s = await openPage(browser, { init: data, view });
    await s.runFor(300);
    const visible = await s.page.isVisible("#lfoBtn");
    if (visible) await s.page.click("#lfoBtn");
    await s.runFor(40);
    const state = await s.page.evaluate(() => ({
      open: document.getElementById("app").classList.contains("lfo-open"),
      panel: document.getElementById("lfoPanel").getClientRects().length > 0,
      dot: document.getElementById("lfoBtn").classList.contains("active"),
    }));
    assert.deepEqual(state, { open: opens, panel: opens, dot }, `${view} ${JSON.stringify(params)}`);
    assert.equal(visible, opens, `${view}: the button`);
    if (opens) assert.deepEqual((await s.sentNamed("store")).filter((e) => e.payload.key === "talv.lfo").map((e) => e.payload.value), ["1"]);
    await s.close();
  }
});

test("the help lines of the sequence and the drift pips", async () => {
  const s = await openPage(browser, { init: init() });
  await s.runFor(100);
  assert.equal(await s.page.getAttribute("#display", "data-help"),
    "Sequence. Alt-click a step (top: acid, chords row: chords) to cycle its condition: always \u2192 1:2 (plays every other loop) \u2192 2:2 \u2192 1:4 \u2192 fill (only with Fill).");
  assert.equal(await s.page.getAttribute("#driftPips", "data-help"),
    "Loops until the next drift. When every dot is lit, the pattern drifts at the start of the next loop.");
  await s.close();
});
