// The page's start in the browser: the DOM side of the page model. The model sets the order
// (listeners first, then the controls, then the first engine view, and last the window size);
// this file hands it the bridge, the clock and what the elements show.
import { juceBackend, initialisationData } from "./bridge.js";
import { createPage } from "./page.js";
import { showBuild, showStatus, showEngine } from "./view.js";
import { bindDensity } from "./density.js";

// The web view's own menu only where text is edited.
function keepTextMenus() {
  document.addEventListener("contextmenu", (ev) => {
    const t = ev.target;
    const text = t instanceof HTMLTextAreaElement || (t instanceof HTMLInputElement && (t.type === "text" || t.type === "number"));
    if (!text) ev.preventDefault();
  });
}

keepTextMenus();

const byId = (id) => document.getElementById(id);
let statusText = null;
const showView = () => showEngine(page.S.EN, statusText);

const page = createPage({
  bridge: juceBackend(),
  initialisationData: initialisationData(),
  timers: {
    setTimeout: (fn, ms) => window.setTimeout(fn, ms),
    clearTimeout: (id) => window.clearTimeout(id),
    setInterval: (fn, ms) => window.setInterval(fn, ms),
    requestFrame: (fn) => window.requestAnimationFrame(fn),
  },
  warn: (text) => console.warn(text),
  hooks: {
    body(standalone) {
      document.body.classList.add("plugin");
      if (standalone) {
        document.body.classList.add("standalone");
        document.documentElement.classList.add("standalone");
      }
    },
    build(p) {
      byId("play")?.addEventListener("click", () => p.runAction("play"));
      byId("regen")?.addEventListener("click", () => p.runAction("regen"));
      bindDensity(p, byId("density"), byId("density-value"));
      showBuild(p.HOST.build);
    },
    status(text) {
      statusText = text;
      if (text !== null) showStatus(text);
      else showView();
    },
    play: showView,
    header: showView,
  },
});

// What a test of the running page reads back.
window.talvPage = page;

// The script is the body's last element, so the elements exist already; a page that loads it
// earlier still starts once they do.
if (document.readyState === "loading") {
  document.addEventListener("DOMContentLoaded", () => page.start());
} else {
  page.start();
}
