// The page's start in the browser: the DOM side of the page model. The model sets the order
// (listeners first, then the controls, then the first engine view, and last the window size);
// this file hands it the bridge, the clock and the layout that shows it all.
import { juceBackend, initialisationData } from "./bridge.js";
import { createPage } from "./page.js";
import { showBuild, showStatus } from "./view.js";
import { buildPage, layoutHooks } from "./layout/page.js";
import { bindKnob } from "./widgets/knob.js";
import { wireVoiceExtras, bindLinks } from "./layout/voiceExtras.js";
import { bindMidiExport } from "./midifile/menu.js";
import { wireDrums } from "./drums/wireDrums.js";
import { buildFooterSlots } from "./slots/footer.js";
import { bindPresets } from "./presets/presetMenu.js";
import { bindHistory } from "./history/historyPanel.js";
import { wireDrawings } from "./sequence/drawings.js";
import { bindLearn } from "./learn/learnDom.js";
import { makeSettings } from "./drawer/settings.js";
import { bindStatusLine } from "./drawer/statusLine.js";
import { makeProjects } from "./projects/projectSection.js";
import { projectKeyRows } from "./projects/projectKeys.js";

// The web view's own menu only where text is edited.
function keepTextMenus() {
  document.addEventListener("contextmenu", (ev) => {
    const t = ev.target;
    const text = t instanceof HTMLTextAreaElement || (t instanceof HTMLInputElement && (t.type === "text" || t.type === "number"));
    if (!text) ev.preventDefault();
  });
}

keepTextMenus();

let layout = null;
let extras = null;
let beat = null;
let drawings = null;
let learn = null;
let settings = null;
let projects = null;
let statusLine = null;
const knobs = [];
const coarse = typeof window.matchMedia === "function" && window.matchMedia("(pointer: coarse)").matches;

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
      // A control's change repaints every widget on the next frame.
      const set = (key, value) => {
        p.set(key, value);
        p.scheduleRefresh();
      };
      // Every knob, in the cards or the drum view: its behaviour, its links, and the ghost dot
      // that shows the Filter pad held.
      const bindKnobHere = (el, entry, options) => {
        const filterHeld = () => beat !== null && beat.perform.filterHeld();
        const knob = bindKnob(el, entry, p, { ...options, filterHeld, scale: () => layout.scale() });
        bindLinks(el, "k:" + entry.k, p);
        knobs.push(knob);
        return knob;
      };
      layout = buildPage({
        p: () => p.P,
        set,
        action: (name) => p.runAction(name),
        emit: p.emit,
        store: p.store,
        engine: () => p.S.EN,
        status: p.status,
        standalone: p.standalone,
        setView: p.setView,
        bindKnob: bindKnobHere,
        hold: (command) => beat && beat.perform.key(command),
        voiceKey: (key) => (extras ? extras.voiceKey(key) : key),
        layerAction: (name) => (extras ? extras.layerAction(name) : name),
        onTheme: () => drawings && drawings.themeChanged(),
        onMutateKey: () => drawings && drawings.ripple(),
        learning: () => p.learning(),
        escape: () => learn && learn.stop(),
        keys: projectKeyRows({ save: () => projects && projects.save(), open: () => projects && projects.open() }),
      });
      statusLine = bindStatusLine(p, { coarse });
      settings = makeSettings(p, { drawer: layout.drawer, set, coarse, acid2: () => p.store.getItem("talv.acid2") === "1" });
      projects = makeProjects(p, document.getElementById("setProject"));
      // A voice's destination opens Settings › MIDI.
      extras = wireVoiceExtras(p, { openMidi: () => (settings ? settings.openTab("midi") : layout.drawer.open()) });
      learn = bindLearn(p, { coarse });
      Object.assign(p.hooks, layoutHooks(layout));
      // The orb, the sequence, the drift pips and the LFO panel, and the loop that draws them.
      drawings = wireDrawings(p, layout, { bindLinks: (el, place) => bindLinks(el, place, p) });
      // The ghost dots follow the engine view's sway values and LFO offsets.
      const ghosts = () => knobs.forEach((k) => k.refreshGhost());
      p.hooks.swayDots = ghosts;
      p.hooks.lfoDots = ghosts;
      beat = wireDrums(p, {
        bindKnob: bindKnobHere,
        pixelRatio: () => (window.devicePixelRatio || 1) * Math.max(1, layout.scale()),
        coarse: typeof window.matchMedia === "function" && window.matchMedia("(pointer: coarse)").matches,
        learning: () => p.learning(),
        onFilter: ghosts,
        timers: {
          requestFrame: (fn) => window.requestAnimationFrame(fn),
          setTimeout: (fn, ms) => window.setTimeout(fn, ms),
          clearTimeout: (id) => window.clearTimeout(id),
          now: () => performance.now(),
        },
      });
      p.addRefresher(() => layout.refreshControls());
      // The settings' rows and the learn marks repaint with the controls; the app's port and
      // input rows and the update row follow the engine view.
      if (settings) {
        p.addRefresher(() => settings.refresh());
        p.hooks.portRow = () => settings.ports();
        p.hooks.midiInputs = () => settings.inputs();
        p.hooks.update = (u) => settings.update(u);
      }
      p.addRefresher(() => learn.marks());
      p.hooks.learnMarks = () => learn.marks();
      p.hooks.map = () => learn.marks();
      p.on("record", (payload) => layout.record(payload));
      bindMidiExport(p);
      // Slots, presets, dice and history; MIDI learn tells them when it is on.
      const learning = () => p.learning();
      const footer = buildFooterSlots(p, { set, learning, coarse });
      p.hooks.slots = () => footer.refresh();
      bindPresets(p, { learning });
      const history = bindHistory(p, { learning, pixelRatio: () => (window.devicePixelRatio || 1) * Math.max(1, layout.scale()) });
      const header = p.hooks.header;
      p.hooks.header = () => {
        header();
        history.refresh();
      };
      showBuild(p.HOST.build);
    },
    status(text) {
      if (statusLine) statusLine.show(text);
      else showStatus(text === null ? "" : text);
    },
  },
});

// What a test of the running page reads back.
window.talvPage = page;
window.talvDrawings = () => drawings;

// The script is the body's last element, so the elements exist already; a page that loads it
// earlier still starts once they do.
if (document.readyState === "loading") {
  document.addEventListener("DOMContentLoaded", () => page.start());
} else {
  page.start();
}
