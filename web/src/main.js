// The page's start: listeners first, then the controls, then the first look at what the native
// side handed over, and last the window size.
import { emit, listen, hostData, hasNative } from "./bridge.js";
import { NATIVE_EVENTS } from "./events.js";
import { showBuild, showStatus, showEngine } from "./view.js";
import { bindDensity, DENSITY_ID } from "./density.js";

// The window's height follows the stored view; the native side sizes it once the page has laid
// itself out.
const SIZE_DELAY_MS = 260;

// How many events of each name arrived, and the last payload: what a test of the running page
// reads back.
const received = {};
const last = {};
window.talvPage = { received, last };

let host = hostData();
let density = { take() {} };

function storedView(h) {
  const store = h && h.store && typeof h.store === "object" ? h.store : {};
  return typeof store["talv.view"] === "string" && store["talv.view"] !== "" ? store["talv.view"] : "full";
}

function takeHost(h) {
  host = h && typeof h === "object" ? h : {};
  showBuild(host.build);
  const params = host.params && typeof host.params === "object" ? host.params : {};
  density.take(params[DENSITY_ID]);
  showEngine(host.engine);
}

const handlers = {
  engine: (e) => showEngine(e),
  param: (p) => {
    if (p && p.id === DENSITY_ID) density.take(p.value);
  },
  state: (s) => {
    takeHost(s);
    showStatus("Project state loaded.");
  },
  project: (p) => {
    if (p && typeof p.text === "string") showStatus(p.text);
  },
  slotfile: (p) => {
    if (p && typeof p.text === "string") showStatus(p.text);
  },
  record: (p) => {
    if (p && typeof p.text === "string") showStatus(p.text);
  },
};

for (const name of NATIVE_EVENTS) {
  received[name] = 0;
  listen(name, (payload) => {
    received[name] += 1;
    last[name] = payload;
    const handler = handlers[name];
    if (handler) handler(payload);
  });
}

function start() {
  const byId = (id) => document.getElementById(id);
  byId("play")?.addEventListener("click", () => emit("action", { op: "play" }));
  byId("regen")?.addEventListener("click", () => emit("action", { op: "regen" }));
  density = bindDensity(byId("density"), byId("density-value"));

  takeHost(host);
  if (!hasNative()) showStatus("No native side: nothing is sent.");

  setTimeout(() => emit("window", { op: "size", view: storedView(host) }), SIZE_DELAY_MS);
}

// The script is the body's last element, so the elements exist already; a page that loads it
// earlier still starts once they do.
if (document.readyState === "loading") {
  document.addEventListener("DOMContentLoaded", start);
} else {
  start();
}
