// The page's side of the bridge, without the DOM: the knob model, the UI store, the engine view,
// the native events and the start-up order. The DOM lives in the hooks, which the builders fill;
// a test hands in a stand-in bridge and clock and reads what was sent.
import { createStore } from "./model/store.js";
import { createKnobModel, PARAMS_KEY } from "./model/knobModel.js";
import { createGestures } from "./model/gestures.js";
import { createStatus } from "./model/status.js";
import { createViewSizer, knownView } from "./model/viewSize.js";
import { createRefresher } from "./model/refresh.js";
import { createEngineState, takeEngine } from "./model/engineView.js";
import { actionPayload } from "./model/actions.js";
import { finiteOr } from "./model/numbers.js";
import { createLearn } from "./learn/learnModel.js";

import { NATIVE_EVENTS } from "./events.js";

export const HEADER_REFRESH_MS = 500;

const isObject = (v) => v !== null && typeof v === "object" && !Array.isArray(v);
const objectOr = (v) => (isObject(v) ? v : {});

// What the native side hands the page at load: the first element of "talv", else {}.
export function hostDataOf(initialisationData) {
  const talv = isObject(initialisationData) ? initialisationData.talv : undefined;
  return Array.isArray(talv) ? objectOr(talv[0]) : {};
}

// bridge: the page-side bridge's backend (emitEvent, addEventListener), null without a native
// side; initialisationData: its initialisation data; timers: setTimeout, clearTimeout,
// setInterval and requestFrame; warn: the console's warning; hooks: the DOM side, each one
// optional and looked up when called, so a builder may fill it later (page.hooks):
//   body(standalone), build(page), status(text, or null when the message ran out), view(id),
//   theme(id), motion(setting or null), acid2(shown), fit(), loop(), header(), learnMarks(),
//   map({map, learned}), maximized(on), modulation(), and the engine view's ENGINE_HOOKS.
export function createPage({ bridge = null, initialisationData = {}, timers, warn = () => {}, hooks = {} }) {
  const HOST = hostDataOf(initialisationData);
  const standalone = HOST.standalone === true;
  const hook = (name) => hooks[name] || (() => {});

  const emit = (name, payload) => {
    if (bridge) bridge.emitEvent(name, payload);
  };
  const store = createStore(emit, HOST.store);
  const refresher = createRefresher(timers.requestFrame, () => hook("header")());
  const model = createKnobModel({ emit, store, warn, onModulation: () => hook("modulation")() });
  const P = model.P;
  const gestures = createGestures(emit, model.isHostKey);
  const { status } = createStatus((text) => hook("status")(text), timers);
  const S = createEngineState();
  S.map = objectOr(HOST.midimap);
  S.levels = { lo: 0, hi: 0 };
  const sizeFor = createViewSizer(emit, timers);
  // MIDI learn: other parts of the page ask page.learning() before a press of theirs acts.
  const learn = createLearn({ emit, status: (text) => status(text), isHostKey: model.isHostKey, onChange: () => hook("learnMarks")() });
  // Handlers the builders add for the events they own ("record", "projects", ...).
  const owners = Object.create(null);
  let projectText = null;

  // The builders may fill hooks after this, so the engine's hooks look them up at each call.
  const engineHooks = Object.create(hooks);
  engineHooks.status = (text) => status(text);
  const applyEngine = (e) => takeEngine(S, P, e, engineHooks, standalone);

  function storedView() {
    return knownView(store.getItem("talv.view"));
  }

  // The view: its looks come from the layout (hooks.view), the window's size from here.
  function setView(view, keep) {
    const v = knownView(view);
    if (keep) store.setItem("talv.view", v);
    hook("view")(v);
    sizeFor(v);
  }

  // The percussion voice is never shown, nor played.
  function hidePerc() {
    store.setItem("talv.perc", "0");
    if (P.percOn) model.set("percOn", false);
  }

  function applyStoredLooks() {
    hook("theme")(store.getItem("talv.theme") || "");
    hook("motion")(store.getItem("talv.motion"));
    hook("acid2")(store.getItem("talv.acid2") === "1");
  }

  function takeState(data) {
    const d = objectOr(data);
    store.replace(d.store);
    model.load(store.getItem(PARAMS_KEY));
    P.sync = "internal";
    model.takeHostParams(objectOr(d.params));
    S.map = objectOr(d.midimap);
    S.activeSlot = -1;
    S.pendingSlot = -1;
    applyEngine(d.engine);
    refresher.refreshAll();
    hook("slots")();
    hook("learnMarks")();
    setView(storedView(), false);
    applyStoredLooks();
    hidePerc();
    status(projectText !== null ? projectText : "Project state loaded.");
    projectText = null;
  }

  const handlers = {
    engine: applyEngine,
    levels: (p) => {
      const o = objectOr(p);
      S.levels = { lo: finiteOr(o.lo, 0), hi: finiteOr(o.hi, 0) };
    },
    window: (p) => hook("maximized")(objectOr(p).maximized === true),
    param: (p) => {
      const o = objectOr(p);
      if (model.takeHostParam(o.id, o.value)) refresher.scheduleRefresh();
    },
    map: (p) => {
      const o = objectOr(p);
      S.map = objectOr(o.map);
      learn.takeMap(o);
      hook("map")(o);
    },
    project: (p) => {
      const o = objectOr(p);
      if (typeof o.text !== "string") return;
      status(o.text);
      if (o.ok === true) projectText = o.text;
    },
    slotfile: (p) => {
      const o = objectOr(p);
      if (typeof o.text === "string") status(o.text);
    },
    state: takeState,
  };

  function listen() {
    if (!bridge) return;
    for (const name of NATIVE_EVENTS) {
      bridge.addEventListener(name, (payload) => {
        if (handlers[name]) handlers[name](payload);
        if (owners[name]) owners[name](payload);
      });
    }
  }

  const page = {
    HOST,
    hooks,
    standalone,
    native: bridge !== null,
    P,
    S,
    store,
    emit,
    set: model.set,
    save: model.save,
    syncHost: model.syncHost,
    takeHostParams: model.takeHostParams,
    isHostKey: model.isHostKey,
    gestures,
    status,
    // Whether MIDI learn is on: while it is, a press on a learn target picks that target and
    // nothing else (learn.press).
    learning: learn.learning,
    learn,
    setView,
    addRefresher: refresher.add,
    refreshAll: refresher.refreshAll,
    scheduleRefresh: refresher.scheduleRefresh,
    // A builder's handler for a native event it owns; it runs after the page's own.
    on(name, handler) {
      owners[name] = handler;
    },
    action(op, keys = {}) {
      emit("action", { op, ...keys });
    },
    // A named action (a button, a key, a learned control); the seed action takes the typed text.
    // Returns whether anything was sent.
    runAction(name, seedText = "") {
      const payload = actionPayload(name, { seedText, seed: P.seed });
      if (payload !== null) emit("action", payload);
      return payload !== null;
    },

    // The start-up order: listeners before anything is sent, the engine view after every control
    // exists, the window's size last.
    start() {
      hook("body")(standalone);
      model.load(store.getItem(PARAMS_KEY));
      P.sync = "internal";
      model.takeHostParams(objectOr(HOST.params));
      listen();

      hook("build")(page);
      hidePerc();

      applyEngine(HOST.engine);
      refresher.refreshAll();
      hook("learnMarks")();
      hook("play")();

      setView(storedView(), false);
      applyStoredLooks();
      hook("fit")();

      hook("loop")();
      timers.setInterval(() => hook("header")(), HEADER_REFRESH_MS);
    },
  };
  return page;
}
