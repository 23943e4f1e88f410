// The widgets under the hand in the browser, bound to a small panel against the page's model:
// what each gesture does to the value and what reaches the host, a knob's colour under the
// mouse and the marks of what moves it.
import { after, before, test } from "node:test";
import assert from "node:assert/strict";
import { launchBrowser } from "./harness/browser.mjs";
import { frameShapes } from "./harness/canvas-recorder.mjs";
import { openWidgets, valueOf, setValue, centre, pointer, freshView } from "./support/widgetFixture.mjs";

let browser;
before(async () => {
  browser = await launchBrowser();
});
after(async () => {
  await browser.close();
});

const MINUS = "\u2212";
// What reached the host from an index on: [name, id, on or value], stores left out.
async function hostEvents(s, from) {
  return (await s.sent()).slice(from).filter((e) => e.name === "gesture" || e.name === "param")
    .map((e) => [e.name, e.payload.id, e.name === "gesture" ? e.payload.on : e.payload.value]);
}
const sentCount = async (s) => (await s.sent()).length;

// A mouse drag on the screen: press at the knob's centre, then each step [dx, dy, shift] in
// screen pixels from there, then release; the value after each step.
// shiftAtPress: shift is held from before the press.
async function mouseDrag(s, key, steps, { shiftAtPress = false } = {}) {
  const c = await centre(s, key);
  await s.page.mouse.move(c.x, c.y);
  if (shiftAtPress) await s.page.keyboard.down("Shift");
  await s.page.mouse.down();
  const values = [];
  for (const [dx, dy, shift] of steps) {
    if (shift) await s.page.keyboard.down("Shift");
    else await s.page.keyboard.up("Shift");
    await s.page.mouse.move(c.x + dx, c.y + dy);
    values.push(await valueOf(s, key));
  }
  await s.page.mouse.up();
  await s.page.keyboard.up("Shift");
  return values;
}

// [widget, gesture, scale, run(s) giving what it shows, expected, host events or null].
const CASES = [
  ["cutoff", "85 px up, a normal knob's half range", 1, (s) => mouseDrag(s, "cutoff", [[0, -85]]), [0.85],
    [["gesture", "cutoff", true], ["param", "cutoff", 0.85], ["gesture", "cutoff", false]]],
  ["density", "240 px up, a big knob's whole range", 1, (s) => mouseDrag(s, "density", [[0, -120], [0, -240]]), [1, 1], null],
  ["density", "with shift, a fifth of it", 1, (s) => mouseDrag(s, "density", [[0, -120, true], [0, -240, true]], { shiftAtPress: true }), [0.75, 0.85], null],
  ["density", "shift pressed after the press: the drag starts again there", 1,
    (s) => mouseDrag(s, "density", [[0, 0, true], [0, -120, true]]), [0.65, 0.75], null],
  ["cutoff", "no jump when shift changes mid-drag", 1,
    (s) => mouseDrag(s, "cutoff", [[0, -34], [0, -34, true], [0, -68, true], [0, -68], [0, -85]]), [0.55, 0.55, 0.59, 0.59, 0.69], null],
  ["cutoff", "right counts half", 1, (s) => mouseDrag(s, "cutoff", [[34, 0]]), [0.45], null],
  ["cutoff", "at page scale 0.5 the same page pixels", 0.5, (s) => mouseDrag(s, "cutoff", [[0, -42.5]]), [0.85], null],
  ["steps", "a wheel notch down", 1, async (s) => {
    const c = await centre(s, "steps");
    await s.page.mouse.move(c.x, c.y);
    await s.page.mouse.wheel(0, 100);
    const one = await valueOf(s, "steps");
    await s.page.mouse.wheel(0, -100);
    await s.page.mouse.wheel(0, -100);
    return [one, await valueOf(s, "steps")];
  }, [15, 17], [["param", "steps", 15], ["param", "steps", 16], ["param", "steps", 17]]],
  ["cutoff", "a wheel notch up", 1, async (s) => {
    const c = await centre(s, "cutoff");
    await s.page.mouse.move(c.x, c.y);
    await s.page.mouse.wheel(0, -100);
    return [await valueOf(s, "cutoff")];
  }, [0.37], [["param", "cutoff", 0.37]]],
  ["cutoff", "a double click resets", 1, async (s) => {
    await setValue(s, "cutoff", 0.8);
    const c = await centre(s, "cutoff");
    const from = await sentCount(s);
    await s.page.mouse.dblclick(c.x, c.y);
    return [await valueOf(s, "cutoff"), (await hostEvents(s, from)).filter((e) => e[0] === "param")];
  }, [0.35, [["param", "cutoff", 0.35]]], null],
  ["energy", "two touches 320 ms apart reset to 0", 1, async (s) => {
    await setValue(s, "energy", 0.5);
    await pointer(s, "energy", "pointerdown", { id: 7, touch: true });
    await pointer(s, "energy", "pointerup", { id: 7, touch: true });
    await s.runFor(319);
    await pointer(s, "energy", "pointerdown", { id: 8, touch: true });
    return [await valueOf(s, "energy")];
  }, [0], null],
  ["energy", "two touches 330 ms apart do not", 1, async (s) => {
    await setValue(s, "energy", 0.5);
    await pointer(s, "energy", "pointerdown", { id: 7, touch: true });
    await pointer(s, "energy", "pointerup", { id: 7, touch: true });
    await s.runFor(330);
    await pointer(s, "energy", "pointerdown", { id: 8, touch: true });
    await pointer(s, "energy", "pointerup", { id: 8, touch: true });
    return [await valueOf(s, "energy")];
  }, [0.5], null],
  ["reso", "a second finger makes the drag fine, from where it is", 1, async (s) => {
    await pointer(s, "reso", "pointerdown", { id: 7, touch: true });
    await pointer(s, "reso", "pointermove", { id: 7, touch: true, dy: -34 });
    const one = await valueOf(s, "reso");
    // Later than a double tap's second touch.
    await s.runFor(400);
    await pointer(s, "reso", "pointerdown", { id: 8, touch: true, dx: 20 });
    await pointer(s, "reso", "pointermove", { id: 7, touch: true, dy: -34 });
    await pointer(s, "reso", "pointermove", { id: 8, touch: true, dx: 20, dy: -200 });
    await pointer(s, "reso", "pointermove", { id: 7, touch: true, dy: -68 });
    const two = await valueOf(s, "reso");
    await pointer(s, "reso", "pointerup", { id: 7, touch: true });
    return [one, two];
  }, [0.9, 0.94], [["gesture", "reso", true], ["param", "reso", 0.9], ["param", "reso", 0.94], ["gesture", "reso", false]]],
  ["bassOn", "a click toggles", 1, async (s) => {
    await s.page.click("#w-bassOn button");
    await s.runFor(20);
    return [await valueOf(s, "bassOn"), await s.page.locator("#w-bassOn button.on").count()];
  }, [false, 0], [["param", "bassOn", 0]]],
  ["every", "a click on a segment; the lit one compared as text", 1, async (s) => {
    await setValue(s, "every", "4");
    const lit = () => s.page.$$eval("#w-every button.on", (bs) => bs.map((b) => b.textContent));
    const asText = await lit();
    await s.page.click("#w-every button[data-v='8']");
    await s.runFor(20);
    return [asText, await valueOf(s, "every"), await lit()];
  }, [["4"], 8, ["8"]], null],
];

for (const [key, what, scale, run, expected, events] of CASES) {
  test(`${key}: ${what}`, async () => {
    const s = await openWidgets(browser, { scale });
    const from = await sentCount(s);
    assert.deepEqual(await run(s), expected);
    if (events !== null) assert.deepEqual(await hostEvents(s, from), events);
    await s.close();
  });
}

test("the knob takes its colour while the mouse is on it", async () => {
  const s = await openWidgets(browser);
  const colour = (k) => s.page.evaluate((key) => document.getElementById("w-" + key).style.getPropertyValue("--kc"), k);
  const c = await centre(s, "cutoff");
  await s.page.mouse.move(c.x, c.y);
  assert.equal(await colour("cutoff"), "var(--ember)");
  const e = await centre(s, "energy");
  await s.page.mouse.move(e.x, e.y);
  assert.deepEqual([await colour("cutoff"), await colour("energy")], ["", "var(--hi)"]);
  await s.close();
});

test("modulation marks: the source beside the label, the help's end and the ghost dot", async () => {
  const s = await openWidgets(browser);
  const marks = (k) => s.page.evaluate((key) => {
    const e = document.getElementById("w-" + key);
    return [e.querySelector(".ksrc").textContent, e.dataset.help, e.dataset.ghost ?? null];
  }, k);
  assert.deepEqual(await marks("cutoff"), ["", "Cutoff \u2014 Base filter frequency.", null]);

  await s.page.evaluate(() => {
    const p = window.talvPage;
    p.set("lfo1Depth", 0.4);
    p.set("lfo2Depth", -0.2);
    p.set("lfo2Dest", "cutoff");
    p.refreshAll();
  });
  const [source, help] = await marks("cutoff");
  assert.equal(source, "L1 L2");
  assert.ok(help.endsWith(` Moved by LFO 1 +20 % and LFO 2 ${MINUS}10 %.`), help);
  assert.equal(help, `Cutoff \u2014 Base filter frequency. Moved by LFO 1 +20 % and LFO 2 ${MINUS}10 %.`);

  // The engine view's offsets bring the dot: cutoff is the first destination.
  const view = freshView();
  view.lfo = [0.1, 0, 0, 0, 0, 0.05, 0, 0, 0, 0];
  await s.push("engine", view);
  const near = (text, x) => text !== null && Math.abs(Number(text) - x) < 1e-9;
  assert.ok(near((await marks("cutoff"))[2], 0.45), "0.35 and the offset 0.1");
  assert.equal((await marks("reso"))[2], null, "an offset of 0 shows no dot");
  await s.page.evaluate(() => {
    window.talvPage.set("lfo2Dest", "send");
    window.talvPage.refreshAll();
  });
  const [sendSource, sendHelp, sendDot] = await marks("acidSend");
  assert.equal(sendSource, "L2");
  assert.ok(sendHelp.endsWith(`. Moved by LFO 2 ${MINUS}10 %.`), sendHelp);
  const sendAt = await valueOf(s, "acidSend");
  assert.ok(near(sendDot, sendAt + 0.05), "the send's offset, the sixth");
  assert.equal(await s.page.evaluate(() => window.talvBound.acidSend.ghost().ring), true, "only LFO 2: a ring");

  // Sway moves the macros: the dot at the engine's swayed value, "~" by the label.
  await s.page.evaluate(() => {
    window.talvPage.set("sway", 0.5);
    window.talvPage.refreshAll();
  });
  view.swayDensity = 0.7;
  await s.push("engine", view);
  const [sway, swayHelp, dot] = await marks("density");
  assert.equal(sway, "~");
  assert.ok(near(dot, 0.7));
  assert.ok(swayHelp.endsWith(" Swaying with Sway (\u00b19 %)."), swayHelp);
  await s.close();
});

test("the ghost dot drawn over the knob: a dot on the arc, a ring for LFO 2 alone, at device pixel ratio 2", async () => {
  const s = await openWidgets(browser, { places: [], canvas: true });
  const draw = (dot, ratio) => s.canvasFrame(() => s.page.evaluate(([d, r]) => {
    const W = window.talvWidgets;
    const c = document.createElement("canvas");
    c.id = "ghostDial";
    document.getElementById("wroot").append(c);
    const entry = W.defOf("cutoff");
    const colours = { track: "#111111", value: "#eeeeee", cap: "#333333", tick: "#eeeeee" };
    W.drawKnob(c, entry, 0.35, W.KNOB_SIZES.normal, colours, r);
    W.drawGhost(c, entry, d, W.KNOB_SIZES.normal, "#aa88ff");
    c.remove();
  }, [dot, ratio]));
  // The last arc is the dot: at the top of the arc for 0.5 (19, 2.5), in device pixels.
  const last = (notes) => frameShapes(notes, "arc").filter((n) => n.canvas === "ghostDial").pop();
  const dot = last(await draw({ value: 0.5, radius: 2, ring: false, sway: false }, 1));
  assert.deepEqual([dot.at, dot.args[2], dot.fill], [[[19, 2.5]], 2, "#aa88ff"]);
  const fills = (notes) => notes.filter((n) => n.canvas === "ghostDial" && n.op === "fill").length;
  const ringNotes = await draw({ value: 0.5, radius: 2.4, ring: true, sway: false }, 2);
  const ring = last(ringNotes);
  assert.deepEqual([ring.at, ring.args[2]], [[[38, 5]], 2.4]);
  assert.equal(fills(ringNotes), 1, "only the cap is filled: the ring is stroked");
  await s.close();
});

test("hover links: lit while the mouse is on the knob, for 1.4 s after a touch", async () => {
  const s = await openWidgets(browser);
  await s.page.evaluate(() => {
    const btn = document.createElement("button");
    btn.id = "w-lfoBtn";
    btn.style.cssText = "position:absolute;left:700px;top:20px;width:30px;height:20px;";
    document.getElementById("wroot").append(btn);
    const find = (name) => document.querySelectorAll(name === "lfoBtn" ? "#w-lfoBtn" : "#w-" + name.slice(2));
    for (const key of ["cutoff", "density"]) window.talvWidgets.bindHoverLinks(document.getElementById("w-" + key), "k:" + key, window.talvPage, { find });
    window.talvPage.set("lfo1Depth", 0.5);
    window.talvPage.set("sway", 0.3);
  });
  const lit = () => s.page.$$eval(".linked", (es) => es.map((e) => e.id));
  const c = await centre(s, "cutoff");
  await s.page.mouse.move(c.x, c.y);
  assert.deepEqual(await lit(), ["w-lfoBtn"]);
  const d = await centre(s, "density");
  await s.page.mouse.move(d.x, d.y);
  assert.deepEqual(await lit(), [], "the sway knob is not in this panel");
  await s.page.mouse.move(5, 690);
  await pointer(s, "cutoff", "pointerdown", { id: 9, touch: true });
  await pointer(s, "cutoff", "pointerup", { id: 9, touch: true });
  await s.runFor(1399);
  assert.deepEqual(await lit(), ["w-lfoBtn"]);
  await s.runFor(1);
  assert.deepEqual(await lit(), []);
  await s.close();
});
