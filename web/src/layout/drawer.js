// The settings drawer's shell: the gear opens and closes it, its "×", Escape and a press outside
// it close it, and its General tab holds the view, theme and motion rows. The other tabs and
// rows are built by the settings (they find their places in the drawer).
import { VIEWS } from "./views.js";
import { THEMES, themeHelp } from "./themes.js";
import { MOTION_HELP } from "./motion.js";
import { el } from "./dom.js";

// deps: { view(), setView(v, keep), theme(), setTheme(id, keep), reducedMotion(),
// setMotion(v, keep), learning() }.
export function makeDrawer(deps) {
  const drawer = document.getElementById("drawer");
  const shade = document.getElementById("drawerShade");
  const gear = document.getElementById("gear");
  if (!drawer) return { open() {}, close() { return false; }, toggle() {}, isOpen: () => false, refresh() {} };

  const isOpen = () => drawer.classList.contains("open");
  const show = (on) => {
    drawer.classList.toggle("open", on);
    if (shade) shade.classList.toggle("open", on);
    if (gear) gear.classList.toggle("on", on);
    drawer.setAttribute("aria-hidden", on ? "false" : "true");
  };
  const close = () => {
    if (!isOpen()) return false;
    show(false);
    return true;
  };

  gear?.addEventListener("click", () => show(!isOpen()));
  document.getElementById("drawerClose")?.addEventListener("click", close);
  // A press outside the drawer, the gear and any pop-up closes it; not while learning, where a
  // press picks a control.
  document.addEventListener("pointerdown", (ev) => {
    if (!isOpen() || deps.learning()) return;
    const t = ev.target;
    if (drawer.contains(t) || (gear && gear.contains(t)) || (t.closest && t.closest(".popup"))) return;
    close();
  }, true);

  const refreshers = [];

  const viewRow = document.getElementById("setView");
  if (viewRow) {
    const seg = el("div", "seg");
    for (const view of VIEWS) {
      const b = el("button", "segBtn", view.label);
      b.type = "button";
      b.dataset.view = view.id;
      b.addEventListener("click", () => deps.setView(view.id, true));
      seg.append(b);
      refreshers.push(() => b.classList.toggle("on", deps.view() === view.id));
    }
    viewRow.append(seg);
  }

  const themeRow = document.getElementById("setTheme");
  if (themeRow) {
    const list = el("div", "swatches");
    for (const theme of THEMES) {
      const b = el("button", "swatch");
      b.type = "button";
      b.dataset.theme = theme.id;
      b.dataset.help = themeHelp(theme);
      const chip = el("span", "chip");
      chip.style.background = theme.swatch.length > 1
        ? "linear-gradient(90deg, " + theme.swatch[0] + " 50%, " + theme.swatch[1] + " 50%)"
        : theme.swatch[0];
      b.append(chip, el("span", "swLabel", theme.label));
      b.addEventListener("click", () => deps.setTheme(theme.id, true));
      list.append(b);
      refreshers.push(() => b.classList.toggle("on", deps.theme() === theme.id));
    }
    themeRow.append(list);
  }

  const motionRow = document.getElementById("setMotion");
  if (motionRow) {
    const row = el("div", "switchRow");
    row.dataset.help = MOTION_HELP;
    const track = el("button", "switch");
    track.type = "button";
    track.id = "motionSwitch";
    track.append(el("span", "thumb"));
    track.addEventListener("click", () => deps.setMotion(!deps.reducedMotion(), true));
    row.append(el("span", "slabel", "Reduce motion"), track);
    motionRow.append(row);
    refreshers.push(() => track.classList.toggle("on", deps.reducedMotion()));
  }

  const refresh = () => refreshers.forEach((r) => r());
  return { open: () => show(true), close, toggle: () => show(!isOpen()), isOpen, refresh };
}
