// The header: play, tempo, seed, the action buttons and, in the app, Rec and the window's
// buttons. refresh() repaints seed, lock, tempo and the buttons' states from the engine view.
import { headerState } from "./headerState.js";
import { bindSeedField } from "./seedField.js";
import { bindTempo } from "./tempoField.js";
import { bindWindowDrag } from "./windowDrag.js";
import { recText, recording } from "./record.js";

const byId = (id) => document.getElementById(id);

const BUTTON_ACTIONS = ["play", "regen", "back", "lock", "home", "sethome"];

const MAXIMIZE_HELP = "Maximize the window (double-click the top bar).";
const RESTORE_HELP = "Restore the window to its normal size (double-click the top bar).";

// deps: { engine() the last engine view, p() the model, set(key, value), action(name),
// emit(name, payload), scale(), maximized(), standalone }.
export function makeHeader(deps) {
  for (const name of BUTTON_ACTIONS) byId(name)?.addEventListener("click", () => deps.action(name));
  // The orb's click is the orb's own (orb/orb.js): it mutates, not while learning.

  const tempoOf = () => {
    const e = deps.engine();
    return e && typeof e.bpm === "number" ? e.bpm : deps.p().bpm;
  };
  const seedOf = () => {
    const e = deps.engine();
    return e && typeof e.seed === "number" ? e.seed : deps.p().seed;
  };
  const seed = bindSeedField(byId("seed"), seedOf, (s) => deps.emit("action", { op: "seed", seed: s >>> 0 }));
  const tempo = bindTempo({ input: byId("bpm"), down: byId("bpmDown"), up: byId("bpmUp") },
    tempoOf, (bpm) => deps.set("bpm", bpm), deps.scale);

  const rec = byId("rec");
  if (deps.standalone) {
    rec?.addEventListener("click", () => deps.emit("record", { op: "toggle" }));
    byId("audioBtn")?.addEventListener("click", () => deps.emit("window", { op: "audio" }));
    byId("maxBtn")?.addEventListener("click", () => deps.emit("window", { op: "maximize" }));
    byId("close")?.addEventListener("click", () => deps.emit("window", { op: "close" }));
    bindWindowDrag(byId("hdr"), deps.emit, deps.maximized);
  }

  const paint = (id, cls, on) => byId(id)?.classList.toggle(cls, on);
  function refresh() {
    const s = headerState(deps.engine());
    paint("play", "on", s.playLit);
    paint("play", "armed", s.playArmed);
    paint("lock", "on", s.lockLit);
    paint("back", "dim", s.backDim);
    paint("sethome", "dim", s.setHomeDim);
    paint("home", "dim", s.homeDim);
    paint("home", "pulse", s.homePulse);
    paint("back", "pulse", s.backPulse);
    seed.refresh();
    tempo.refresh();
  }

  return {
    refresh,
    // The native side's word on the window.
    setMaximized(on) {
      const b = byId("maxBtn");
      if (b) b.dataset.help = on ? RESTORE_HELP : MAXIMIZE_HELP;
    },
    // A "record" event: {sec} the running time (-1 stopped), or {text} a status line.
    record(payload, status) {
      if (!payload || typeof payload !== "object") return;
      if (typeof payload.sec === "number" && rec) {
        rec.textContent = recText(payload.sec);
        rec.classList.toggle("on", recording(payload.sec));
      }
      if (typeof payload.text === "string") status(payload.text);
    },
  };
}
