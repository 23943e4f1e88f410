// One page under test: its own browser context at the view's size, the page's files on one fixed
// origin, the bridge script before any page script, the page clock installed and paused before
// navigation, and every problem noted (a request off the origin, a name not found, a console
// error, an uncaught exception or an unhandled rejection). close() fails the test on any problem
// it was not told to expect.
import { mkdirSync } from "node:fs";
import { join } from "node:path";
import { bridgeScript } from "./bridge-script.mjs";
import { canvasRecorderScript } from "./canvas-recorder.mjs";
import { provide } from "./resources.mjs";
import { shotsDir } from "./paths.mjs";

export const ORIGIN = "https://juce.backend";

// The window is 1120 wide; its height follows the view.
export const PAGE_WIDTH = 1120;
export const VIEW_HEIGHTS = { full: 700, midi: 616, mini: 604 };

// The page's time zero: a fixed date, so every run sees the same clock. The clock is paused
// there; only runFor moves it.
export const PAGE_EPOCH = Date.UTC(2026, 0, 1, 12, 0, 0);

// Chromium asks for an icon of its own accord; the page never names one.
const IGNORED_PATHS = new Set(["/favicon.ico"]);

export class PageSession {
  constructor(context, page, options) {
    this.context = context;
    this.page = page;
    this.options = options;
    this.problems = [];
    this.requested = [];
  }

  note(kind, text) {
    const declared = this.options.declared.some((d) => (d instanceof RegExp ? d.test(text) : text.includes(d)));
    if (!declared) this.problems.push(`${kind}: ${text}`);
  }

  // The page clock's time since the epoch, in ms.
  async now() {
    return (await this.page.evaluate(() => Date.now())) - PAGE_EPOCH;
  }

  // Moves the page clock; a timer that throws meanwhile is the page's uncaught exception (the
  // clock hands it to us instead of the page's error event).
  async runFor(ms) {
    try {
      await this.page.clock.runFor(ms);
    } catch (e) {
      const text = String(e.message || e).replace(/^clock\.runFor: (Error: )?/, "");
      this.note("uncaught", text.split("\n")[0]);
    }
  }

  // Every event the page sent, in order: { seq, t (page ms since the epoch), name, payload }.
  // The text is JSON, as JUCE's bridge posts it; a text that is not fails the test.
  async sent() {
    const raw = await this.page.evaluate(() => window.__talvHarness.sent.slice());
    return raw.map(({ seq, t, text }) => {
      const message = JSON.parse(text);
      return { seq, t: t - PAGE_EPOCH, name: message.eventId, payload: message.payload };
    });
  }

  async sentNamed(name) {
    return (await this.sent()).filter((e) => e.name === name);
  }

  // Every listener the page registered: { seq, t, name }, seq counted with the sends.
  async listens() {
    const raw = await this.page.evaluate(() => window.__talvHarness.listens.slice());
    return raw.map((l) => ({ ...l, t: l.t - PAGE_EPOCH }));
  }

  // A native event, as the editor sends it: the payload as JSON text to emitByBackend.
  async push(name, payload) {
    const text = typeof payload === "string" ? payload : JSON.stringify(payload);
    await this.page.evaluate(([n, t]) => window.__JUCE__.backend.emitByBackend(n, t), [name, text]);
  }

  // The notes of what the canvases drew while run() went on (needs { canvas: true }).
  async canvasFrame(run) {
    await this.page.evaluate(() => window.__talvCanvas.start());
    await run();
    return this.page.evaluate(() => window.__talvCanvas.stop());
  }

  // The mouse held on the middle of an element for ms of the page clock, then let go.
  async holdOn(selector, ms) {
    const box = await this.page.locator(selector).boundingBox();
    await this.page.mouse.move(box.x + box.width / 2, box.y + box.height / 2);
    await this.page.mouse.down();
    await this.runFor(ms);
    await this.page.mouse.up();
  }

  // A still for review, after the fonts are ready: build/page-shots/NAME@Nx.png. Returns its path.
  async shot(name) {
    await this.page.evaluate(() => document.fonts.ready.then(() => undefined));
    mkdirSync(shotsDir, { recursive: true });
    const path = join(shotsDir, `${name}@${this.options.scale}x.png`);
    await this.page.screenshot({ path });
    return path;
  }

  // Throws with every problem not declared; the context closes either way.
  async close() {
    await this.context.close();
    if (this.problems.length > 0) throw new Error("the page had problems:\n  " + this.problems.join("\n  "));
  }
}

// Opens the page. Options: init (the "talv" data, object or JSON text), view (its height) or
// height, scale (device pixel ratio), path (the request path), declared (texts or RegExps of
// problems the test expects), canvas (add the canvas recorder), initScripts (more, after those),
// timezoneId (the page's local time zone, for dates shown in local time).
export async function openPage(browser, options = {}) {
  const o = {
    init: {},
    view: "full",
    scale: 1,
    path: "/",
    declared: [],
    canvas: false,
    initScripts: [],
    ...options,
  };
  o.height = o.height || VIEW_HEIGHTS[o.view] || VIEW_HEIGHTS.full;
  const context = await browser.newContext({
    viewport: { width: PAGE_WIDTH, height: o.height },
    deviceScaleFactor: o.scale,
    reducedMotion: "reduce",
    ...(o.timezoneId ? { timezoneId: o.timezoneId } : {}),
  });
  const page = await context.newPage();
  const session = new PageSession(context, page, o);

  await context.route("**/*", (route) => {
    const url = new URL(route.request().url());
    if (url.origin !== ORIGIN) {
      session.note("request off the page's origin", url.href);
      return route.abort("blockedbyclient");
    }
    const path = url.pathname + url.search;
    session.requested.push(path);
    if (IGNORED_PATHS.has(url.pathname)) return route.fulfill({ status: 404, body: "" });
    const resource = provide(path);
    if (!resource) {
      session.note("not found", path);
      return route.fulfill({ status: 404, body: "" });
    }
    return route.fulfill({ status: 200, contentType: resource.mimeType, body: resource.body });
  });
  // Chromium logs every failed load as a console error; the route has judged that request.
  page.on("console", (m) => {
    if (m.type() === "error" && !m.text().startsWith("Failed to load resource:")) session.note("console error", m.text());
  });
  page.on("pageerror", (e) => session.note("uncaught", e.message));

  await page.addInitScript({ content: bridgeScript(o.init) });
  if (o.canvas) await page.addInitScript({ content: canvasRecorderScript() });
  for (const script of o.initScripts) await page.addInitScript({ content: script });

  await page.clock.install({ time: PAGE_EPOCH - 1000 });
  await page.clock.pauseAt(PAGE_EPOCH);
  await page.goto(ORIGIN + o.path);
  return session;
}
