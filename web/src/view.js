// The page's texts: the build stamp, the status line and the Play button's state.

const byId = (id) => document.getElementById(id);

export function showBuild(build) {
  const el = byId("build");
  if (!el) return;
  if (!build || typeof build !== "object") {
    el.textContent = "";
    return;
  }
  const parts = [build.version, build.commit, build.date].filter((p) => typeof p === "string" && p !== "");
  el.textContent = parts.join(" · ");
}

export function showStatus(text) {
  const el = byId("status");
  if (el) el.textContent = text;
}

// The engine view's transport and pattern, the little of it this page shows; a status message
// (text not null) stands above it.
export function showEngine(engine, text = null) {
  if (!engine || typeof engine !== "object") return;
  const play = byId("play");
  if (play) {
    play.classList.toggle("on", engine.playing === true);
    play.textContent = engine.playing === true ? "Stop" : "Play";
  }
  if (text !== null) return;
  const words = [engine.playing === true ? "Playing" : "Stopped"];
  if (typeof engine.seed === "number") words.push("seed " + engine.seed);
  if (typeof engine.pending === "string" && engine.pending !== "") words.push("next: " + engine.pending);
  showStatus(words.join(" · "));
}
