// The sequence card's beat face: the drum machine's head (pattern, lane page, step tool, New,
// Clear), a row per lane (name, sixteen steps, length, drift, new DNA, density and level) and
// the footer of beat numbers and column names. The cells are painted from the page's copy of the
// engine view's "beat" only when what they show changed, checked once a frame.
import { defOf } from "../controls/defs.js";
import {
  LANES, STEPS, LANE_PAGES, TOOLS, DENSITY_KEYS, LEVEL_KEYS,
  beatCopy, stepAction, laneHold, laneRelease, laneDrift, applyLocal, stepLook, laneLook, beatSignature,
} from "./beatModel.js";
import { button, el } from "../layout/dom.js";

export const FOCUS_KEY = "talv.seqFocus";
// A press held this long on a step acts as a shift-click (the hand has no shift key).
export const STEP_HOLD_MS = 500;
const FOOT_COLUMNS = ["len", "drift", "new", "dens", "level"];

// A row of buttons for a choice the drum view keeps itself (the lane page, the tool).
function choice(cls, values, get, pick) {
  const box = el("div", "seg " + cls);
  const buttons = values.map((v) => {
    const b = button("segBtn", v);
    b.dataset.v = v;
    b.addEventListener("click", () => pick(v));
    box.append(b);
    return b;
  });
  const refresh = () => buttons.forEach((b) => b.classList.toggle("on", b.dataset.v === get()));
  return { el: box, refresh };
}

// page: the page model (P, S, emit, store, addRefresher); widgets: { knob(entry, size),
// segments(entry) } the layout's control elements, each { el, refresh(P) }; timers: {
// requestFrame, setTimeout, clearTimeout, now }. Gives { el, repaint(), shown(), paints() }.
export function buildDrumView(host, page, widgets, timers) {
  let tool = "hit";
  let lanePage = "drums";
  let lengthLane = -1;
  let beat = beatCopy(null);
  let beatOf = undefined; // the engine view the copy was taken from
  let signature = null;
  let paints = 0;

  const send = (payload) => {
    page.emit("action", payload);
    applyLocal(beat, payload);
  };
  const controls = [];
  const control = (made) => {
    controls.push(made);
    return made.el;
  };

  // Head
  const head = el("div", "dhead");
  const pages = choice("dpages", Object.keys(LANE_PAGES), () => lanePage, (v) => {
    lanePage = v;
    showLanes();
  });
  const tools = choice("dtools", TOOLS, () => tool, (v) => {
    tool = v;
    tools.refresh();
  });
  const regenAll = button("pill dall", "New");
  regenAll.addEventListener("click", () => send({ op: "beatRegen", t: -1 }));
  const clearAll = button("pill dall", "Clear");
  clearAll.addEventListener("click", () => send({ op: "beatClear", t: -1 }));
  head.append(control(widgets.segments(defOf("beatPattern"))), pages.el, tools.el, regenAll, clearAll);

  // Lanes
  const grid = el("div", "dgrid");
  const rows = LANES.map((name, t) => laneRow(name, t));
  grid.append(...rows.map((r) => r.el));

  function laneRow(name, t) {
    const row = el("div", "dlane");
    row.dataset.lane = String(t);
    const nameBtn = button("dname", name);
    bindLaneName(nameBtn, t);
    const cells = el("div", "dcells");
    const steps = Array.from({ length: STEPS }, (_, s) => {
      const b = button("dstep");
      b.dataset.s = String(s);
      b.append(el("span", "dcond"), el("span", "drat"));
      bindStep(b, t, s);
      cells.append(b);
      return b;
    });
    const lenBtn = button("dlen");
    lenBtn.addEventListener("click", () => {
      lengthLane = lengthLane === t ? -1 : t;
      repaint();
    });
    const driftBtn = button("ddrift", "\u223f");
    driftBtn.addEventListener("click", () => {
      send(laneDrift(beat, t));
      repaint();
    });
    const newBtn = button("dnew", "\u21bb");
    newBtn.addEventListener("click", () => send({ op: "beatRegen", t }));
    row.append(nameBtn, cells, lenBtn, driftBtn, newBtn, control(widgets.knob(defOf(DENSITY_KEYS[t]), "header")));
    row.append(LEVEL_KEYS[t] ? control(widgets.knob(defOf(LEVEL_KEYS[t]), "header")) : el("span", "dgap"));
    return { el: row, steps, lenBtn, driftBtn };
  }

  // The name: held down, the lane is silent; a short tap also flips its mute.
  function bindLaneName(b, t) {
    let downAt = null;
    const up = (tapped) => {
      if (downAt === null) return;
      const from = downAt;
      downAt = null;
      const out = laneRelease(beat, t, from, tapped ? timers.now() : Infinity);
      out.forEach(send);
      repaint();
    };
    b.addEventListener("pointerdown", (ev) => {
      if (ev.button !== 0 || downAt !== null) return;
      ev.preventDefault();
      downAt = timers.now();
      try { b.setPointerCapture(ev.pointerId); } catch { /* a pointer the browser no longer knows */ }
      send(laneHold(t, true));
      repaint();
    });
    b.addEventListener("pointerup", () => up(true));
    b.addEventListener("pointercancel", () => up(false));
    b.addEventListener("lostpointercapture", () => up(false));
    window.addEventListener("blur", () => up(false));
  }

  function bindStep(b, t, s) {
    let timer = null;
    let held = false; // the long press acted; the click that ends it does not
    const stop = () => {
      if (timer !== null) timers.clearTimeout(timer);
      timer = null;
    };
    const act = (mods) => {
      const a = stepAction(beat, tool, t, s, { ...mods, lengthLane });
      if (a.op === "beatLen") lengthLane = -1;
      send(a);
      repaint();
    };
    b.addEventListener("pointerdown", (ev) => {
      held = false;
      if (ev.button !== 0 || tool !== "hit" || ev.altKey || ev.shiftKey || lengthLane === t) return;
      stop();
      timer = timers.setTimeout(() => {
        timer = null;
        held = true;
        act({ shift: true });
      }, STEP_HOLD_MS);
    });
    for (const name of ["pointerup", "pointercancel", "pointerleave"]) b.addEventListener(name, stop);
    b.addEventListener("click", (ev) => {
      if (held) {
        held = false;
        return;
      }
      act({ shift: ev.shiftKey === true, alt: ev.altKey === true });
    });
  }

  // Footer: the beat numbers under their steps, then the columns' names.
  const foot = el("div", "dfoot");
  const numbers = el("div", "dcells");
  for (let s = 0; s < STEPS; s++) numbers.append(el("span", "dnum", s % 4 === 0 ? String(s + 1) : ""));
  foot.append(el("span", "dname"), numbers, ...FOOT_COLUMNS.map((c) => el("span", "dcol", c)));

  host.classList.add("drumView");
  host.replaceChildren(head, grid, foot);

  function showLanes() {
    const shown = LANE_PAGES[lanePage];
    rows.forEach((r, t) => {
      r.el.hidden = !shown.includes(t);
    });
    host.dataset.page = lanePage;
    pages.refresh();
  }

  function paintCells() {
    paints += 1;
    rows.forEach((r, t) => {
      const lane = laneLook(beat, t);
      r.el.classList.toggle("muted", lane.muted);
      r.el.classList.toggle("drifting", lane.drifting);
      r.lenBtn.textContent = String(lane.len);
      r.lenBtn.classList.toggle("changed", lane.len !== STEPS);
      r.lenBtn.classList.toggle("on", lengthLane === t);
      r.driftBtn.classList.toggle("on", lane.drifting);
      r.steps.forEach((b, s) => {
        const k = stepLook(beat, t, s);
        b.className = "dstep" + (k.lit ? " lit" : "") + (k.ghost ? " ghost" : "") + (k.edited ? " edited" : "")
          + (k.playing ? " playing" : "") + (k.beyond ? " beyond" : "") + (k.beat ? " beat" : "");
        b.firstChild.textContent = k.cond;
        b.lastChild.textContent = k.rat > 1 ? "|".repeat(k.rat) : "";
      });
    });
  }

  // Once a frame: a new engine view replaces the copy; the cells follow only a change.
  function repaint() {
    const EN = page.S.EN;
    if (EN !== beatOf) {
      beatOf = EN;
      beat = beatCopy(EN && EN.beat);
    }
    const next = beatSignature(beat, {
      lengthLane,
      pattern: String(page.P.beatPattern),
      densities: DENSITY_KEYS.map((k) => page.P[k]),
    });
    if (next === signature) return;
    signature = next;
    paintCells();
  }

  const shown = () => page.store.getItem(FOCUS_KEY) === "beat";
  function showFocus() {
    const on = shown();
    // Asked every frame: the attribute is written only when it changes.
    if (host.hidden === on) host.hidden = !on;
    host.closest(".seq")?.classList.toggle("focus-beat", on);
    return on;
  }

  function frame() {
    if (showFocus()) repaint();
    timers.requestFrame(frame);
  }

  page.addRefresher(() => {
    for (const c of controls) c.refresh(page.P);
    tools.refresh();
    showFocus();
  });
  showLanes();
  tools.refresh();
  repaint();
  showFocus();
  timers.requestFrame(frame);

  return {
    el: host,
    repaint,
    shown,
    paints: () => paints,
    // For a test and the stills: the lanes' copy as the cells show it.
    beat: () => beat,
  };
}
