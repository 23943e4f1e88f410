// The page's texts: the build stamp and the status line.

const byId = (id) => document.getElementById(id);

export function showBuild(build) {
  const el = byId("build");
  if (!el) return;
  if (!build || typeof build !== "object") {
    el.textContent = "";
    return;
  }
  const parts = [build.version, build.commit, build.date].filter((p) => typeof p === "string" && p !== "");
  el.textContent = "TALVEK " + parts.join(" · ");
}

export function showStatus(text) {
  const el = byId("status");
  if (el) el.textContent = text;
}
