// The settings drawer's tabs and rows, in the shell of layout/drawer.js: General (with the
// update, install-count and project rows), Play, MIDI, CC out and, in the app, Audio; the
// feedback pill, and the gear's dots. Every control row is a widget of the control table.
import { defOf } from "../controls/defs.js";
import { TABS, TAB_KEY, tabsShown, openingTab } from "./tabs.js";
import { makeRows } from "./rows.js";
import { el } from "../layout/dom.js";
import { makeInfo } from "./infoBox.js";
import { SECTION_TIPS } from "./infoTips.js";
import { makeMidiOut } from "./midiOut.js";

export const STATS_MS = 500;
export const MODE_KEYS = Object.freeze(["rootIn", "midiPlay", "launchpad", "ccOut"]);
export const GEAR_HELP = "Settings — view and theme, play modes, MIDI and CC out, and your project.";
export const DAW_NOTE = "In a DAW, TALVEK follows the host: tempo, transport and MIDI routing come from the track.";
const CC_GRID = [["ccLfo1", "LFO 1"], ["ccLfo2", "LFO 2"], ["ccDensity", "Density"], ["ccColor", "Color"], ["ccCutoff", "Cutoff"], ["ccReso", "Reso"]];

const byId = (id) => document.getElementById(id);

// The gear's help: what is on now among the play modes and CC out.
export function gearHelp(P) {
  const on = MODE_KEYS.filter((k) => P[k] === true).map((k) => defOf(k).label);
  return on.length === 0 ? GEAR_HELP : GEAR_HELP + " On now: " + on.join(", ") + ".";
}

// page: the page model; drawer: the shell's { open, isOpen }; set(key, value): a control
// change; coarse: the pointer is a finger; acid2(): the Acid 2 voice is shown. Gives
// { openTab(id), refresh(), paneOf(id), ports(), inputs(), update(u) }.
export function makeSettings(page, { drawer, set, coarse = false, acid2 = () => false }) {
  const box = byId("drawer");
  const tabsNav = byId("setTabs");
  const panes = box ? box.querySelector(".tabPanes") : null;
  if (!box || !tabsNav || !panes) return null;
  const standalone = page.standalone === true;
  const refreshers = [];
  const info = makeInfo(box);
  const ctx = { p: () => page.P, set, coarse };
  const rows = makeRows(ctx, info, refreshers);

  // Tabs: the shell's General, then the others in the place it keeps for them.
  const tabButtons = new Map();
  const paneEls = new Map();
  const general = tabsNav.querySelector('[data-tab="general"]');
  if (general) tabButtons.set("general", general);
  const generalPane = panes.querySelector('[data-pane="general"]');
  if (generalPane) paneEls.set("general", generalPane);
  const place = byId("tabPlace");
  for (const tab of tabsShown(standalone)) {
    if (tab.id === "general") continue;
    const b = el("button", "tab", tab.label);
    b.type = "button";
    b.dataset.tab = tab.id;
    if (place) place.before(b);
    else tabsNav.append(b);
    tabButtons.set(tab.id, b);
    const pane = el("section", "pane");
    pane.dataset.pane = tab.id;
    pane.append(el("p", "intro", tab.intro));
    panes.append(pane);
    paneEls.set(tab.id, pane);
  }
  place?.remove();

  function showTab(id) {
    for (const [tid, b] of tabButtons) b.classList.toggle("on", tid === id);
    for (const [tid, pane] of paneEls) pane.hidden = tid !== id;
    info.hide();
  }
  for (const [id, b] of tabButtons) {
    b.addEventListener("click", () => {
      page.store.setItem(TAB_KEY, id);
      showTab(id);
    });
  }
  const storedTab = () => openingTab(page.store.getItem(TAB_KEY), standalone);
  // The shell's gear opens the drawer; it opens on the tab last chosen.
  byId("gear")?.addEventListener("click", () => {
    if (drawer.isOpen()) showTab(storedTab());
  });
  showTab(storedTab());

  // General: the shell's view, theme and motion rows take their "i" buttons; then the update,
  // the install count and the project.
  for (const id of ["setView", "setTheme"]) {
    const h = byId(id)?.querySelector("h4");
    if (h && SECTION_TIPS[h.textContent]) h.append(info.button(SECTION_TIPS[h.textContent]));
  }
  const motion = byId("setMotion")?.querySelector(".switchRow");
  if (motion) rows.tipFor(motion, "Reduce motion", "");
  const more = byId("generalMore");

  const update = el("div", "section updateRow");
  update.id = "setUpdate";
  update.hidden = true;
  const updateText = el("span", "updateText");
  const download = el("button", "pill", "Download");
  download.type = "button";
  download.addEventListener("click", () => page.action("openUpdate"));
  update.append(updateText, download);

  const stats = el("div", "section");
  const statsSwitch = el("button", "switch");
  statsSwitch.type = "button";
  statsSwitch.id = "statsSwitch";
  statsSwitch.append(el("span", "thumb"));
  const statsLit = () => page.S.EN !== null && page.S.EN.stats === true;
  statsSwitch.addEventListener("click", () => page.action("stats", { on: !statsLit() }));
  const statsRow = rows.plainRow("Send anonymous install count", statsSwitch);
  statsRow.classList.add("switchRow");
  stats.append(statsRow);
  // The engine view says whether it is on; no refresh follows a view, so the switch looks again.
  const paintStats = () => statsSwitch.classList.toggle("on", statsLit());
  refreshers.push(paintStats);
  window.setInterval(paintStats, STATS_MS);

  const project = rows.section("Project", "setProject");
  if (more) more.before(update, stats, project);

  // Play: the modes, then the place of the Acid 2 voice's row.
  const play = paneEls.get("play");
  const modes = rows.section("Modes", "setModes");
  modes.append(rows.switchRow("rootIn"), rows.switchRow("midiPlay"), rows.switchRow("launchpad"));
  const playMore = el("div", "place");
  playMore.id = "playMore";
  play.append(modes, playMore);

  // MIDI: the app's ports and inputs; inside a host only where the notes go.
  const midi = paneEls.get("midi");
  let midiOut = null;
  if (standalone) {
    midiOut = makeMidiOut(page, rows, set, acid2);
    midi.append(...midiOut.el);
  } else {
    midi.append(el("p", "note", DAW_NOTE));
  }

  // CC out: the switch, the channel and the six controller numbers.
  const cc = paneEls.get("cc");
  const ccSection = rows.section("", "setCc");
  ccSection.append(rows.switchRow("ccOut"), rows.controlRow("ccCh", "CC channel"));
  const grid = el("div", "ccGrid");
  for (const [key, label] of CC_GRID) grid.append(rows.controlRow(key, label));
  ccSection.append(grid);
  cc.append(ccSection);

  // Audio (the app): the line input.
  const audio = paneEls.get("audio");
  if (audio) {
    const line = rows.section("", "setLine");
    line.append(rows.switchRow("lineIn", "Line in"), rows.controlRow("lineLevel", "Level", "slider"), rows.controlRow("lineMode", "Channels", "seg"));
    audio.append(line);
  }

  byId("feedback")?.addEventListener("click", () => page.action("feedback"));

  const gear = byId("gear");
  let offer = null;
  function paintUpdate(u) {
    offer = u && typeof u === "object" ? u : null;
    update.hidden = offer === null;
    if (offer) updateText.textContent = "TALVEK " + offer.v + " is available." + (offer.note ? " " + offer.note : "");
    gear?.classList.toggle("update", offer !== null);
  }

  // The Acid 2 voice's row is the voice extras' own, built after the drawer: its "i" comes once
  // it is there.
  let acid2Tip = false;
  function refresh() {
    const P = page.P;
    const acid2Row = acid2Tip ? null : byId("setAcid2")?.querySelector(".switchRow");
    if (acid2Row) {
      rows.tipFor(acid2Row, "Acid 2 voice", "");
      acid2Tip = true;
    }
    for (const r of refreshers) r(P);
    if (midiOut) {
      midiOut.ports();
      midiOut.refresh();
    }
    if (gear) {
      gear.classList.toggle("dotted", MODE_KEYS.some((k) => P[k] === true));
      gear.dataset.help = gearHelp(P);
    }
  }

  return {
    // Opens the drawer on a tab (Settings › MIDI from a voice's destination).
    openTab(id) {
      const tab = tabButtons.has(id) ? id : "general";
      if (!drawer.isOpen()) drawer.open();
      showTab(tab);
    },
    refresh,
    ports: () => midiOut && midiOut.ports(),
    inputs: () => midiOut && midiOut.inputs(),
    update: paintUpdate,
    tabs: () => [...tabButtons.keys()],
    TABS,
  };
}
