// The harness itself: the bridge in JUCE's order with events as JSON text both ways and times on
// the page clock, every kind of problem failing the test unless declared, and the canvas
// recorder reading what a frame drew.
import { after, before, test } from "node:test";
import assert from "node:assert/strict";
import { launchBrowser } from "./harness/browser.mjs";
import { frameColours, frameShapes, frameTexts } from "./harness/canvas-recorder.mjs";
import { initText } from "./harness/native.mjs";
import { openPage } from "./harness/session.mjs";

let browser;
before(async () => {
  browser = await launchBrowser();
});
after(async () => {
  await browser.close();
});

test("the bridge is JUCE's, with the init data as written and the platform", async () => {
  // A number as the native side writes it reaches the page as that number.
  const text = initText("plugin").replace(/^\{/, '{"probe": 5.90266121e8, ');
  const s = await openPage(browser, { init: text });
  const seen = await s.page.evaluate(() => {
    const j = window.__JUCE__;
    return {
      platform: j.initialisationData.__juce__platform,
      events: j.initialisationData.__juce__registeredGlobalEventIds,
      probe: j.initialisationData.talv[0].probe,
      count: j.initialisationData.talv.length,
      backend: j.backend.constructor.name,
      emitByBackend: typeof j.backend.emitByBackend,
    };
  });
  assert.deepEqual(seen, {
    platform: ["linux"],
    events: ["param", "gesture", "store", "window", "action", "learn", "midi", "project", "record"],
    probe: 590266121,
    count: 1,
    backend: "Backend",
    emitByBackend: "function",
  });
  await s.close();
});

test("sends are JSON text timed by the page clock; pushes go in as JSON text", async () => {
  const s = await openPage(browser, { init: initText("plugin") });
  await s.runFor(1000);
  await s.page.evaluate(() => window.__JUCE__.backend.emitEvent("store", { key: "k", value: "v" }));
  await s.runFor(25);
  await s.page.evaluate(() => window.__JUCE__.backend.emitEvent("action", { op: "play" }));
  const raw = await s.page.evaluate(() => window.__talvHarness.sent.map((e) => e.text));
  assert.ok(raw.every((t) => typeof t === "string"));
  const sent = (await s.sent()).filter((e) => e.t >= 1000); // the page's own start-up before
  assert.deepEqual(sent.map((e) => [e.t, e.name, e.payload]), [
    [1000, "store", { key: "k", value: "v" }],
    [1025, "action", { op: "play" }],
  ]);
  await s.page.evaluate(() => {
    window.__JUCE__.backend.addEventListener("probe", (p) => (window.probed = p));
  });
  await s.push("probe", '{"a": [1, 2.5], "b": "it\'s"}');
  assert.deepEqual(await s.page.evaluate(() => window.probed), { a: [1, 2.5], b: "it's" });
  await s.close();
});

test("every kind of problem fails the test unless declared", async () => {
  const provoke = async (s) => {
    await s.page.evaluate(async () => {
      await fetch("https://elsewhere.invalid/x.js").catch(() => {});
      await fetch("/nothing.js").catch(() => {});
      await fetch("/favicon.ico").catch(() => {});
      console.error("boom");
      setTimeout(() => {
        throw new Error("thrown late");
      }, 10);
      Promise.reject(new Error("nobody caught"));
    });
    await s.runFor(20);
    await s.page.evaluate(() => 0); // the error events arrive before this answer
  };

  const loud = await openPage(browser, { init: initText("plugin") });
  await provoke(loud);
  const expected = [
    "request off the page's origin: https://elsewhere.invalid/x.js",
    "not found: /nothing.js",
    "console error: boom",
    "uncaught: thrown late",
    "uncaught: nobody caught",
  ];
  for (const p of expected) assert.ok(loud.problems.some((q) => q.startsWith(p)), `${p} in ${loud.problems.join(" | ")}`);
  assert.ok(!loud.problems.some((q) => q.includes("favicon")), "the browser's icon request is no problem");
  await assert.rejects(loud.close(), /the page had problems/);

  const declared = await openPage(browser, {
    init: initText("plugin"),
    declared: ["elsewhere.invalid", "/nothing.js", "boom", /thrown late|nobody caught/],
  });
  await provoke(declared);
  await declared.close();
});

test("the canvas recorder reads one frame's texts, colours and shapes", async () => {
  const s = await openPage(browser, { init: initText("plugin"), canvas: true, scale: 2 });
  const draw = (label) =>
    s.page.evaluate((text) => {
      let c = document.getElementById("probe");
      if (!c) {
        c = document.createElement("canvas");
        c.id = "probe";
        c.width = 100;
        c.height = 50;
        document.body.append(c);
      }
      const g = c.getContext("2d");
      g.setTransform(1, 0, 0, 1, 0, 0);
      g.translate(5, 5);
      g.fillStyle = "#ff0000";
      g.fillRect(0, 0, 4, 4);
      g.font = "12px sans-serif";
      g.fillText(text, 10, 20);
      g.strokeStyle = "#00ff00";
      g.beginPath();
      g.moveTo(1, 2);
      g.lineTo(30, 2);
      g.stroke();
      return Array.from(g.getImageData(6, 5, 1, 1).data);
    }, label);

  await draw("before"); // not in the frame
  let pixel;
  const notes = await s.canvasFrame(async () => {
    pixel = await draw("abc");
  });
  assert.deepEqual(pixel, [255, 0, 0, 255], "drawing goes on while it is noted");
  assert.deepEqual(frameTexts(notes), [{ canvas: "probe", text: "abc", at: [15, 25], fill: "#ff0000", font: "12px sans-serif" }]);
  assert.deepEqual(frameColours(notes), ["#ff0000", "#00ff00"]);
  assert.deepEqual(frameShapes(notes, "fillRect").map((n) => n.at), [[[5, 5]]]);
  assert.deepEqual(frameShapes(notes, "lineTo").map((n) => n.at), [[[35, 7]]]);
  assert.deepEqual(await s.canvasFrame(async () => {}), [], "nothing drawn, nothing noted");
  await s.close();
});
