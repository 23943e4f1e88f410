// The Acid card's two lines: with the Acid 2 voice shown, the card's title carries the tabs
// "1" and "2" and its knobs, title dot and layer buttons edit the line chosen there. A line that
// is off is marked on its tab.
export const ACID2_STORE_KEY = "talv.acid2";
// The on-switch of each line.
const LINE_ON = { 1: "acidOn", 2: "acid2On" };
// The card's layer buttons: on the second line both make a new Acid 2 line.
const LAYER_ACTIONS = new Set(["regenRhythm", "regenNotes"]);

// The settings row that shows the voice, and the tabs' help line.
export const ACID2_ROW = {
  label: "Acid 2 voice",
  help: "Acid 2 voice \u2014 a second acid line with its own notes, on MIDI channel 6.",
};
export const ACID_TABS_HELP = "Acid line \u2014 1 is the main line, 2 a second line with its own notes (MIDI channel 6). The knobs below and the dot edit the one chosen here.";

export const acid2Shown = (page) => page.store.getItem(ACID2_STORE_KEY) === "1";

// tabs: the element holding the two tab buttons (data-line "1" and "2"); onLine(line, shown)
// shows the chosen line's rows and points the title dot and layer buttons at it. Returns
// { line(), choose(n), showVoice(on), refresh, onKey() the switch the title dot toggles,
// layerAction(name) the action a layer button runs }.
export function bindAcidTabs(tabs, page, { onLine = () => {} } = {}) {
  let line = 1;
  const buttons = [...tabs.querySelectorAll("[data-line]")];
  tabs.dataset.help = ACID_TABS_HELP;

  function refresh() {
    const shown = acid2Shown(page);
    tabs.hidden = !shown;
    if (!shown) line = 1;
    for (const b of buttons) {
      const n = Number(b.dataset.line);
      b.classList.toggle("on", n === line);
      b.classList.toggle("lineOff", page.P[LINE_ON[n]] !== true);
    }
    onLine(line, shown);
  }

  function choose(n) {
    line = n === 2 && acid2Shown(page) ? 2 : 1;
    refresh();
  }

  // The settings row "Acid 2 voice": hiding the voice also turns it off and goes back to line 1.
  function showVoice(on) {
    page.store.setItem(ACID2_STORE_KEY, on ? "1" : "0");
    if (!on) {
      line = 1;
      if (page.P.acid2On === true) page.set("acid2On", false);
    }
    page.refreshAll();
  }

  for (const b of buttons) b.addEventListener("click", () => choose(Number(b.dataset.line)));
  page.addRefresher(refresh);
  return {
    line: () => line,
    choose,
    showVoice,
    refresh,
    onKey: () => LINE_ON[line],
    layerAction: (name) => (line === 2 && LAYER_ACTIONS.has(name) ? "regenAcid2" : name),
  };
}
