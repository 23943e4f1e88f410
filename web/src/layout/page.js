// The page's layout, put together: the controls in their cards, the header, the views, the fit
// to the window, the themes, reduced motion, the keys and the settings drawer's shell. The
// control model and the bridge plug in through deps; nothing here keeps a control value.
import { DEFAULTS } from "../controls/defs.js";
import { buildControls } from "./build.js";
import { forgetKnobColors } from "./widgetEls.js";
import { showView } from "./viewState.js";
import { nextView, viewId } from "./views.js";
import { makeFit } from "./fitPage.js";
import { makeTheme } from "./themeState.js";
import { makeMotion } from "./motionState.js";
import { makeDrawer } from "./drawer.js";
import { closePopup, popupRefresh, bindPopupDismiss } from "./popupHost.js";
import { makeHeader } from "../header/header.js";
import { bindKeys } from "../header/keyBindings.js";

const byId = (id) => document.getElementById(id);

// deps: { p() the control model, set(key, value), action(name) a named action, emit(name,
// payload), store { getItem, setItem }, engine() the last engine view, status(text),
// setView(v, keep) the model's (it stores the view, sizes the window and calls applyView),
// standalone, learning(), escape() what else Escape ends (learn), onTheme(id) the canvases'
// colours, onMutateKey() the orb's ripple, hold(command) a key holding a pad or a throw (down
// true or false), keys: further key rows, bindKnob(el, entry, options)
// a knob's behaviour, voiceKey(key) and layerAction(name) the Acid card's line (layout/widgetEls.js) }.
export function buildPage(deps) {
  const app = byId("app");
  const root = document.documentElement;
  const noop = () => {};
  const learning = deps.learning || (() => false);
  if (deps.standalone) {
    root.classList.add("standalone");
    document.body.classList.add("standalone");
  }
  const coarse = typeof window.matchMedia === "function" && window.matchMedia("(pointer: coarse)").matches;

  let drawer = { refresh: noop, close: () => false };
  let header = null;
  // Knobs drawn for the device's pixels at the page's scale stay sharp.
  const pixelRatio = () => (window.devicePixelRatio || 1) * Math.max(1, fitter.scale());
  const controls = buildControls({
    p: deps.p, set: deps.set, action: deps.action, coarse, defaults: DEFAULTS, standalone: deps.standalone === true, pixelRatio,
    bindKnob: deps.bindKnob, voiceKey: deps.voiceKey, layerAction: deps.layerAction,
  });
  let shown = null;
  const fitter = makeFit(app, () => shown || viewId(deps.store.getItem("talv.view")));
  // A view's look: the panel's class and height, every refresher, and the fit while maximised.
  // The model's setView stores the view, calls this and sizes the window.
  function applyView(v) {
    shown = showView(app, v);
    refreshAll();
    if (fitter.maximized()) fitter.fit();
  }
  const setView = deps.setView;
  const currentView = () => shown || viewId(deps.store.getItem("talv.view"));
  const theme = makeTheme(deps.store, (id) => {
    forgetKnobColors();
    if (header) refreshAll();
    (deps.onTheme || noop)(id);
  });
  const motion = makeMotion(deps.store, () => drawer.refresh());
  header = makeHeader({
    engine: deps.engine, p: deps.p, set: deps.set, action: deps.action, emit: deps.emit,
    scale: fitter.scale, maximized: fitter.maximized, standalone: deps.standalone === true,
  });
  drawer = makeDrawer({
    view: currentView, setView, theme: theme.theme, setTheme: theme.setTheme,
    reducedMotion: motion.reducedMotion, setMotion: motion.setMotion, learning,
  });

  // What the page's classes say about the model: CC out (the MIDI view's filter knobs, the LFO
  // button) and the Acid 2 voice.
  function paintModes(p) {
    if (!app) return;
    app.classList.toggle("cc-out", p.ccOut === true);
    app.classList.toggle("acid2-on", deps.store.getItem("talv.acid2") === "1");
  }

  // Every widget but the header, which the model refreshes after them.
  function refreshControls() {
    const p = deps.p();
    paintModes(p);
    controls.refresh(p);
    popupRefresh(p);
    drawer.refresh();
  }

  function refreshAll() {
    refreshControls();
    header.refresh();
  }

  function run(command) {
    if (command.action) {
      if (command.ripple) (deps.onMutateKey || noop)();
      deps.action(command.action);
    } else if (command.view) {
      setView(nextView(currentView()), true);
    } else if (command.set) {
      deps.set(command.set[0], command.set[1]);
    } else if (command.hold) {
      (deps.hold || noop)(command);
    } else if (command.call) {
      command.call();
    } else if (command.escape) {
      (deps.escape || noop)();
      closePopup();
      drawer.close();
    }
  }
  bindKeys(run, () => ({ acid2: deps.store.getItem("talv.acid2") === "1" }), deps.keys || []);
  bindPopupDismiss();
  window.addEventListener("resize", () => {
    const before = fitter.scale();
    fitter.fit();
    if (fitter.scale() !== before) refreshAll();
  });

  return {
    refreshAll,
    refreshControls,
    refreshHeader: header.refresh,
    setView,
    // The look alone, for a model that sizes the window itself.
    applyView,
    view: currentView,
    setTheme: theme.setTheme,
    setMotion: motion.setMotion,
    applyMotion: motion.apply,
    reducedMotion: motion.reducedMotion,
    fit: fitter.fit,
    scale: fitter.scale,
    // "window" {maximized} from the native side.
    setMaximized(on) {
      header.setMaximized(on === true);
      fitter.setMaximized(on);
    },
    record: (payload) => header.record(payload, deps.status || noop),
    drawer,
    closePopup,
  };
}

// The layout as a page model's DOM hooks: the model stores views and sizes the window, and asks
// the layout for the look of a view, a theme, the motion setting, the fit, the maximised look
// and the header.
export function layoutHooks(layout) {
  return {
    view: (id) => layout.applyView(id),
    theme: (id) => layout.setTheme(id, false),
    motion: () => layout.applyMotion(),
    acid2: () => layout.refreshAll(),
    fit: () => layout.fit(),
    maximized: (on) => layout.setMaximized(on),
    header: () => layout.refreshHeader(),
    play: () => layout.refreshHeader(),
  };
}
