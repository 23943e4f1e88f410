// The page's layout in Chromium: the views' heights and the window's size timing, the fit to
// the window, every theme token as an element in the panel sees it, the keys, the seed and
// tempo fields, and the app's header drag and Rec button; stills of every view in every theme.
import { after, before, test } from "node:test";
import assert from "node:assert/strict";
import { launchBrowser, openPage, initWithStore } from "./harness/index.mjs";
import { THEMES, COLOR_TOKENS, themeAttribute } from "../../web/src/layout/themes.js";
import { VIEWS } from "../../web/src/layout/views.js";
import { cardTargets } from "../../web/src/layout/cards.js";
import { tokensFor } from "./support/cssTokens.mjs";

let browser;
before(async () => {
  browser = await launchBrowser();
});
after(async () => {
  await browser.close();
});

const open = (store = {}, more = {}) =>
  openPage(browser, { init: initWithStore(store, more.standalone ? "standalone" : "plugin"), view: store["talv.view"] || "full", ...more });
const appHeight = (s) => s.page.evaluate(() => document.getElementById("app").getBoundingClientRect().height);
const sentAfter = async (s, t, name) => (await s.sentNamed(name)).filter((e) => e.t >= t).map((e) => [e.t - t, e.payload]);

test("each view's height, and the window told at once of a taller view, 260 ms later of a shorter one", async () => {
  const s = await open();
  await s.runFor(300);
  assert.equal(await appHeight(s), 700);
  const t0 = await s.now();
  await s.page.keyboard.press("v"); // Studio → MIDI: shorter
  assert.equal(await appHeight(s), 616);
  await s.runFor(259);
  assert.deepEqual(await sentAfter(s, t0, "window"), []);
  await s.runFor(1);
  assert.deepEqual(await sentAfter(s, t0, "window"), [[260, { op: "size", view: "midi" }]]);
  await s.runFor(1);
  const t1 = await s.now();
  await s.page.keyboard.press("v"); // MIDI → Perform: shorter
  assert.equal(await appHeight(s), 604);
  await s.runFor(100);
  await s.page.keyboard.press("v"); // Perform → Studio before the shrink went: taller, at once
  assert.equal(await appHeight(s), 700);
  await s.runFor(500);
  assert.deepEqual(await sentAfter(s, t1, "window"), [[100, { op: "size", view: "full" }]], "the waiting shrink is dropped");
  const stores = (await s.sentNamed("store")).filter((e) => e.payload.key === "talv.view").map((e) => e.payload.value);
  assert.deepEqual(stores, ["midi", "mini", "full"]);
  await s.close();
});

test("the fit: the panel scaled to the window within 0.5..2, maximised stretched and tall", async () => {
  const cases = [
    // width, height, view, scale
    [560, 700, "full", 0.5],
    [1120, 700, "full", 1],
    [840, 700, "full", 0.75],
    [300, 300, "full", 0.5],
    [2240, 1232, "midi", 2],
    [3000, 3000, "mini", 2],
  ];
  for (const [w, h, view, scale] of cases) {
    const s = await open({ "talv.view": view });
    await s.page.setViewportSize({ width: w, height: h });
    await s.runFor(50);
    const got = await s.page.evaluate(() => {
      const app = document.getElementById("app");
      return { s: Number(getComputedStyle(app).getPropertyValue("--s")), width: app.getBoundingClientRect().width };
    });
    assert.equal(got.s, scale, `${w} × ${h} ${view}`);
    assert.ok(Math.abs(got.width - 1120 * scale) < 0.01, `${w} × ${h}: ${got.width} wide`);
    await s.close();
  }

  const m = await open({}, { standalone: true, height: 1600 });
  await m.runFor(300);
  await m.push("window", { maximized: true });
  const look = await m.page.evaluate(() => {
    const app = document.getElementById("app");
    return { tall: app.classList.contains("tall"), h: app.offsetHeight, radius: getComputedStyle(app).borderTopLeftRadius };
  });
  assert.deepEqual(look, { tall: true, h: 1540, radius: "0px" });
  await m.shot("standalone-maximized");
  await m.push("window", { maximized: false });
  assert.equal(await m.page.evaluate(() => document.getElementById("app").offsetHeight), 700);
  await m.close();
});

// A colour as channels [r, g, b, a]: "#rrggbb" from the style sheet, "rgb(…)" or "rgba(…)" as
// the browser computes it.
function channels(value) {
  const hex = /^#([0-9a-f]{2})([0-9a-f]{2})([0-9a-f]{2})$/i.exec(value);
  if (hex) return [...hex.slice(1).map((h) => parseInt(h, 16)), 1];
  const m = /^rgba?\(([^)]*)\)$/.exec(value);
  if (!m) return null;
  const [r, g, b, a = 1] = m[1].split(",").map(Number);
  return [r, g, b, a];
}

// The browser keeps an alpha in 8 bits: 0.028 comes back as 0.027.
function sameColour(seen, written) {
  const a = channels(seen);
  const b = channels(written);
  return a !== null && b !== null && a.slice(0, 3).every((c, i) => c === b[i]) && Math.abs(a[3] - b[3]) <= 1 / 255;
}

test("each theme's tokens as an element in the panel sees them; an unknown id is the default", async () => {
  for (const id of [...THEMES.map((t) => t.id), "sepia"]) {
    const s = await open({ "talv.theme": id });
    const seen = await s.page.evaluate((tokens) => {
      const probe = document.createElement("div");
      document.getElementById("app").append(probe);
      const out = {};
      for (const t of tokens) {
        probe.style.color = `var(${t})`;
        out[t] = getComputedStyle(probe).color;
      }
      return { out, attr: document.documentElement.getAttribute("data-theme") };
    }, COLOR_TOKENS.filter((t) => t !== "--hi"));
    const want = tokensFor(themeAttribute(id));
    assert.equal(seen.attr, themeAttribute(id), `${id} attribute`);
    for (const [token, colour] of Object.entries(seen.out)) {
      assert.ok(sameColour(colour, want[token]), `${id || "default"} ${token}: ${colour}, not ${want[token]}`);
    }
    await s.close();
  }
});

test("a swatch picks its theme and stores it; the knobs are drawn in its colours", async () => {
  const s = await open();
  await s.runFor(300);
  await s.page.click("#gear");
  await s.page.click('#setTheme .swatch[data-theme="paper"]');
  assert.equal(await s.page.evaluate(() => document.documentElement.getAttribute("data-theme")), "paper");
  const stored = (await s.sentNamed("store")).filter((e) => e.payload.key === "talv.theme").map((e) => e.payload.value);
  assert.deepEqual(stored, ["paper"]);
  await s.page.click('#setTheme .swatch[data-theme=""]');
  assert.equal(await s.page.evaluate(() => document.documentElement.hasAttribute("data-theme")), false);
  await s.close();
});

test("the keys act on the page, never in a field, nor with Ctrl, Meta or Alt but Ctrl+Z", async () => {
  const s = await open();
  await s.runFor(300);
  const actions = async (run) => {
    const before = (await s.sentNamed("action")).length;
    await run();
    return (await s.sentNamed("action")).slice(before).map((e) => e.payload.op);
  };
  const dispatch = (key, mods) => s.page.evaluate(([k, m]) => document.body.dispatchEvent(new KeyboardEvent("keydown", { key: k, bubbles: true, ...m })), [key, mods]);
  assert.deepEqual(await actions(async () => {
    for (const k of ["r", "Shift+R", "n", "d", "c", "m", "b", "l", "h", "s", "a", "Space"]) await s.page.keyboard.press(k);
  }), ["regen", "regenRhythm", "regenNotes", "regenDubRhythm", "regenDubChords", "mutate", "back", "lock", "home", "sethome", "play"]);
  assert.deepEqual(await actions(async () => {
    await dispatch("z", { ctrlKey: true });
    await dispatch("z", { metaKey: true });
    await dispatch("z", { ctrlKey: true, shiftKey: true });
    for (const mod of ["ctrlKey", "metaKey", "altKey"]) await dispatch("r", { [mod]: true });
  }), ["back", "back"]);
  assert.deepEqual(await actions(async () => {
    await s.page.click("#seed");
    for (const k of ["r", "m", "b"]) await s.page.keyboard.press(k);
    await s.page.keyboard.press("Escape");
  }), []);
  await s.page.keyboard.press("3");
  await s.runFor(17); // the controls repaint on the next frame
  assert.equal(await s.page.textContent("#heroPattern .seg .segBtn.on"), "Arp");
  await s.close();
});

test("the seed field sends a typed seed once, never one above 4,294,967,295", async () => {
  const s = await open();
  await s.runFor(300);
  const current = await s.page.inputValue("#seed");
  const seeds = async () => (await s.sentNamed("action")).filter((e) => e.payload.op === "seed").map((e) => e.payload.seed);
  await s.page.click("#seed");
  await s.page.keyboard.type("z-z");
  assert.equal(await s.page.inputValue("#seed"), "ZZ");
  await s.page.keyboard.press("Enter");
  assert.deepEqual(await seeds(), [1295]);
  await s.page.click("#seed");
  await s.page.keyboard.type("1z141z4");
  await s.page.keyboard.press("Enter");
  assert.equal(await s.page.inputValue("#seed"), current);
  await s.page.click("#seed");
  await s.page.keyboard.type(current);
  await s.page.keyboard.press("Enter");
  assert.deepEqual(await seeds(), [1295], "neither the seed above the largest nor the current one");
  await s.push("engine", { ...initWithStore({}).engine, seed: 4294967295 });
  await s.runFor(500);
  assert.equal(await s.page.inputValue("#seed"), "1Z141Z3");
  await s.close();
});

test("a held stepper moves the tempo at the press, after 420 ms and every 70 ms, within 60..200", async () => {
  const s = await open();
  await s.runFor(300);
  const box = await s.page.locator("#bpmUp").boundingBox();
  const start = Number(await s.page.inputValue("#bpm"));
  const t0 = await s.now();
  await s.page.mouse.move(box.x + box.width / 2, box.y + box.height / 2);
  await s.page.mouse.down();
  await s.runFor(420 + 70 * 2);
  await s.page.mouse.up();
  await s.runFor(500);
  const bpm = (await s.sentNamed("action")).filter((e) => e.payload.op === "bpm").map((e) => [e.t - t0, e.payload.value]);
  assert.deepEqual(bpm, [[0, start + 1], [420, start + 2], [490, start + 3], [560, start + 4]]);
  await s.close();
});

test("the app's header moves its window in screen coordinates, not while maximised", async () => {
  const s = await open({}, { standalone: true });
  await s.runFor(300);
  const box = await s.page.locator("#hdr .brand").boundingBox();
  const windowOps = async () => (await s.sentNamed("window")).map((e) => e.payload).filter((p) => p.op !== "size");
  const drag = async () => {
    await s.page.mouse.move(box.x + 5, box.y + 5);
    await s.page.mouse.down();
    await s.page.mouse.move(box.x + 25, box.y + 15);
    await s.page.mouse.move(box.x + 45, box.y + 25);
    await s.page.mouse.up();
  };
  await drag();
  const ops = await windowOps();
  assert.deepEqual(ops.map((p) => p.op), ["drag-start", "drag", "drag"]);
  assert.ok(ops.every((p) => Number.isFinite(p.x) && Number.isFinite(p.y)));
  assert.equal(ops[2].x - ops[0].x, 40);
  assert.equal(ops[2].y - ops[0].y, 20);
  // A press on a control is the control's; a double click on the bare header maximises.
  await s.page.click("#regen");
  assert.equal((await windowOps()).length, 3);
  await s.page.dblclick("#hdr .brand");
  assert.deepEqual((await windowOps()).slice(3).map((p) => p.op), ["drag-start", "drag-start", "maximize"]);
  await s.push("window", { maximized: true });
  await drag();
  assert.equal((await windowOps()).length, 6, "nothing while maximised");
  await s.close();
});

test("Rec: a toggle out, the running time and a status line back", async () => {
  const s = await open({}, { standalone: true });
  await s.runFor(300);
  await s.page.click("#rec");
  assert.deepEqual((await s.sentNamed("record")).map((e) => e.payload), [{ op: "toggle" }]);
  const rec = () => s.page.evaluate(() => {
    const b = document.getElementById("rec");
    return [b.textContent, b.classList.contains("on")];
  });
  await s.push("record", { sec: 65 });
  assert.deepEqual(await rec(), ["1:05", true]);
  await s.push("record", { sec: -1 });
  assert.deepEqual(await rec(), ["Rec", false]);
  await s.push("record", { text: "Recording saved." });
  assert.equal(await s.page.textContent("#status"), "Recording saved.");
  await s.close();
});

test("the plug-in has no Rec, window buttons or audio settings", async () => {
  const s = await open();
  for (const id of ["rec", "audioBtn", "maxBtn", "close"]) assert.equal(await s.page.isVisible("#" + id), false, id);
  await s.close();
});

test("each container's learn targets in the page, in order", async () => {
  const s = await open();
  for (const id of ["heroPattern", "heroDrift", "cAcid", "cDub", "cSub", "cSpace", "cPerf"]) {
    const targets = await s.page.evaluate((c) => [...document.getElementById(c).querySelectorAll("[data-target]")].map((e) => e.dataset.target), id);
    assert.deepEqual(targets, cardTargets(id, false), id);
  }
  const help = await s.page.getAttribute('[data-target="k:energy"]', "data-help");
  assert.equal(help, "Energy — Up builds, down dissolves into ambient. The knobs stay where they are. Double-click for 0.");
  await s.close();
});

test("stills: three views in five themes, the default at scale 2, the app, the drawer and the panels", async () => {
  for (const view of VIEWS) {
    for (const theme of THEMES) {
      const s = await open({ "talv.view": view.id, "talv.theme": theme.id });
      const path = await s.shot(`layout-${view.id}-${theme.id || "default"}`);
      console.log(`still: ${path}`);
      await s.close();
    }
  }
  const big = await open({}, { scale: 2 });
  console.log(`still: ${await big.shot("layout-full-default")}`);
  await big.close();
  const app = await open({}, { standalone: true });
  console.log(`still: ${await app.shot("layout-standalone")}`);
  await app.page.click("#gear");
  console.log(`still: ${await app.shot("layout-drawer")}`);
  await app.close();
  for (const panel of ["feelPanel", "chordPanel", "subPanel", "delayPanel", "beatPanel"]) {
    const s = await open();
    await s.page.click(`#${panel}Btn`);
    assert.equal(await s.page.locator(".popup").count(), 1, panel);
    console.log(`still: ${await s.shot(`layout-${panel}`)}`);
    await s.close();
  }
  const c = await open();
  await c.page.click('#cDub [data-target="k:dubRate"]');
  console.log(`still: ${await c.shot("layout-combo")}`);
  await c.page.click('.comboList .comboOpt >> text="1/4"');
  assert.equal(await c.page.locator(".popup").count(), 0, "picking closes the list");
  await c.runFor(17);
  assert.equal(await c.page.textContent('#cDub [data-target="k:dubRate"] .cval'), "1/4");
  await c.close();
});

test("what each view shows", async () => {
  const visible = (s, selectors) => Promise.all(selectors.map((sel) => s.page.isVisible(sel)));
  const probes = ["#cSpace", "#cPerf", '[data-target="k:volume"]', '[data-target="k:sound"]', '#cSub [data-target="k:bassWave"]',
    '#cSub [data-target="k:bassTone"]', '#cAcid [data-target="k:cutoff"]', '#cAcid [data-target="k:drive"]', '#cDub [data-target="k:padLevel"]',
    '#cAcid [data-target="k:steps"]', '#seqVoices [data-target="k:acidOn"]'];
  const cases = [
    // store, visible per probe
    [{ "talv.view": "full" }, [true, false, true, false, true, true, true, true, true, true, false]],
    [{ "talv.view": "midi" }, [false, false, false, true, false, false, false, false, true, true, false]],
    [{ "talv.view": "mini" }, [false, true, true, false, false, false, false, false, false, false, true]],
  ];
  for (const [store, want] of cases) {
    const s = await open(store);
    assert.deepEqual(await visible(s, probes), want, store["talv.view"]);
    await s.close();
  }
  // With CC out on, the MIDI view keeps the acid filter's cutoff and resonance, which it sends.
  const init = initWithStore({ "talv.view": "midi", "talv.params": JSON.stringify({ ccOut: true }) });
  init.params.ccOut = 1;
  const s = await openPage(browser, { init, view: "midi" });
  assert.deepEqual(await visible(s, ['#cAcid [data-target="k:cutoff"]', '#cAcid [data-target="k:reso"]', '#cAcid [data-target="k:envmod"]']), [true, true, false]);
  await s.close();
});

test("reduced motion: the stored choice, else the system's wish", async () => {
  const cases = [[{}, true], [{ "talv.motion": "full" }, false], [{ "talv.motion": "reduce" }, true]];
  for (const [store, reduced] of cases) {
    const s = await open(store);
    assert.equal(await s.page.evaluate(() => document.documentElement.classList.contains("reduce")), reduced, JSON.stringify(store));
    await s.close();
  }
  const s = await open();
  await s.page.click("#gear");
  await s.page.click("#motionSwitch");
  assert.equal(await s.page.evaluate(() => document.documentElement.classList.contains("reduce")), false);
  const stored = (await s.sentNamed("store")).filter((e) => e.payload.key === "talv.motion").map((e) => e.payload.value);
  assert.deepEqual(stored, ["full"]);
  await s.close();
});

test("the drawer: the gear opens and closes it, so do ×, Escape and a press outside", async () => {
  const s = await open();
  const isOpen = () => s.page.evaluate(() => document.getElementById("drawer").classList.contains("open"));
  const closers = [
    () => s.page.click("#gear"),
    () => s.page.click("#drawerClose"),
    () => s.page.keyboard.press("Escape"),
    () => s.page.mouse.click(100, 300),
  ];
  for (const close of closers) {
    await s.page.click("#gear");
    assert.equal(await isOpen(), true);
    await s.page.click('#setView .segBtn[data-view="full"]'); // a press inside keeps it open
    assert.equal(await isOpen(), true);
    await close();
    assert.equal(await isOpen(), false, String(close));
  }
  await s.close();
});

test("a pop-up stays inside the page at scale 0.5", async () => {
  const s = await open();
  await s.page.setViewportSize({ width: 560, height: 350 });
  await s.runFor(50);
  for (const panel of ["beatPanel", "delayPanel", "subPanel"]) {
    await s.page.click(`#${panel}Btn`);
    const [pop, app] = await s.page.evaluate(() => [document.querySelector(".popup"), document.getElementById("app")].map((e) => {
      const r = e.getBoundingClientRect();
      return { left: r.left, top: r.top, right: r.right, bottom: r.bottom };
    }));
    for (const side of ["left", "top"]) assert.ok(pop[side] >= app[side] + 4 - 0.01, `${panel} ${side}`);
    for (const side of ["right", "bottom"]) assert.ok(pop[side] <= app[side] - 4 + 0.01, `${panel} ${side}`);
    await s.page.keyboard.press("Escape");
    assert.equal(await s.page.locator(".popup").count(), 0, `${panel}: Escape closes it`);
  }
  await s.close();
});

test("the tempo field: a double press opens it for typing, Enter or leaving applies, 126 for no number", async () => {
  const s = await open();
  await s.runFor(300);
  const bpm = async () => (await s.sentNamed("action")).filter((e) => e.payload.op === "bpm").map((e) => e.payload.value);
  const type = async (text, end) => {
    await s.page.dblclick("#bpm");
    await s.page.keyboard.press("Control+A");
    await s.page.keyboard.type(text);
    if (end === "Enter") await s.page.keyboard.press("Enter");
    else await s.page.click("#heroDrift .ctitleText");
  };
  await type("140", "Enter");
  await type("250", "leave");
  await type("abc", "Enter");
  await type("59", "Enter");
  assert.deepEqual(await bpm(), [140, 200, 126, 60]);
  // Typed keys stayed in the field: no action from B, C or the digits.
  assert.deepEqual((await s.sentNamed("action")).map((e) => e.payload.op).filter((op) => op !== "bpm"), []);
  await s.close();
});
