// The script added before any of the page's own, in the order the plug-in's web view runs its
// parts: a window.__JUCE__ whose postMessage records instead of reaching a native side, JUCE's
// bridge, then the initialisation data, the platform and the editor's event names as JUCE writes
// them. Last comes what only the tests add: a note of every listener the page registers, with
// its place among the sends.
//
// The page's clock is the one page.clock drives, so a time noted here is the page's own time.
import { juceBridgeScript } from "./juce-bridge.mjs";

// The events the editor listens to, in the order it registers them.
export const PAGE_EVENTS = ["param", "gesture", "store", "window", "action", "learn", "midi", "project", "record"];

function recorder() {
  return `(() => {
  const harness = { seq: 0, sent: [], listens: [] };
  Object.defineProperty(window, "__talvHarness", { value: harness });
  window.__JUCE__ = {
    postMessage(text) {
      harness.sent.push({ seq: harness.seq++, t: Date.now(), text: String(text) });
    },
  };
})();`;
}

function listenerNotes() {
  return `(() => {
  const harness = window.__talvHarness;
  const backend = window.__JUCE__.backend;
  const add = backend.addEventListener.bind(backend);
  backend.addEventListener = (name, fn) => {
    harness.listens.push({ seq: harness.seq++, t: Date.now(), name: String(name) });
    return add(name, fn);
  };
})();`;
}

// init: what is handed over as the first element of "talv", an object or its JSON text as the
// native side wrote it (kept as it is, numbers and all).
export function bridgeScript(init) {
  const text = typeof init === "string" ? init : JSON.stringify(init);
  return [
    recorder(),
    juceBridgeScript(),
    `window.__JUCE__.initialisationData.talv = [${text}];`,
    `window.__JUCE__.initialisationData.__juce__platform = ["linux"];`,
    `window.__JUCE__.initialisationData.__juce__registeredGlobalEventIds = [${PAGE_EVENTS.map((n) => JSON.stringify(n)).join(",")}];`,
    listenerNotes(),
  ].join("\n");
}
