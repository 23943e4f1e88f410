// A stand-in for the page's surroundings in node: a clock whose timers and animation frames run
// only when a test moves it, and the page-side bridge's backend recording every event the page
// sends (with the clock's time) and pushing native events to the page's listeners. Payloads
// cross as JSON text both ways, as they do in the web view.
import { createPage } from "../../../web/src/page.js";

export const FRAME_MS = 16;

export function fakeClock() {
  let now = 0;
  let next = 1;
  const timers = new Map(); // id -> {at, fn, every}
  const add = (fn, ms, every) => {
    const id = next++;
    timers.set(id, { at: now + Math.max(0, ms), fn, every });
    return id;
  };
  return {
    get now() {
      return now;
    },
    setTimeout: (fn, ms) => add(fn, ms, 0),
    setInterval: (fn, ms) => add(fn, ms, ms),
    clearTimeout: (id) => timers.delete(id),
    requestFrame: (fn) => add(() => fn(now), FRAME_MS - (now % FRAME_MS) || FRAME_MS, 0),
    // Runs every timer due within ms, in time order (the order of setting at the same time).
    runFor(ms) {
      const end = now + ms;
      for (;;) {
        let first = null;
        for (const [id, t] of timers) if (t.at <= end && (first === null || t.at < timers.get(first).at)) first = id;
        if (first === null) break;
        const t = timers.get(first);
        now = t.at;
        if (t.every > 0) t.at += t.every;
        else timers.delete(first);
        t.fn();
      }
      now = end;
    },
  };
}

export function fakeBridge(clock) {
  const listeners = new Map();
  const sent = [];
  const log = []; // listens and sends in order
  return {
    sent,
    log,
    emitEvent(name, payload) {
      const entry = { t: clock.now, name, payload: JSON.parse(JSON.stringify(payload)) };
      sent.push(entry);
      log.push({ send: name });
    },
    addEventListener(name, fn) {
      if (!listeners.has(name)) listeners.set(name, []);
      listeners.get(name).push(fn);
      log.push({ listen: name });
    },
    push(name, payload) {
      for (const fn of listeners.get(name) || []) fn(JSON.parse(JSON.stringify(payload)));
    },
    named: (name) => sent.filter((e) => e.name === name),
    clear() {
      sent.length = 0;
    },
  };
}

// A started page on init data ({params, store, standalone, ...}), with its bridge, clock, the
// warnings it gave and the hooks' calls.
export function startPage(init, hooks = {}) {
  const clock = fakeClock();
  const bridge = fakeBridge(clock);
  const warnings = [];
  const calls = [];
  const counting = new Proxy(hooks, {
    get(target, name) {
      if (typeof name !== "string") return target[name];
      return (...args) => {
        calls.push([name, ...args]);
        return target[name] ? target[name](...args) : undefined;
      };
    },
  });
  const page = createPage({
    bridge,
    initialisationData: { talv: [init] },
    timers: clock,
    warn: (text) => warnings.push(text),
    hooks: counting,
  });
  page.start();
  return { page, bridge, clock, warnings, calls };
}
