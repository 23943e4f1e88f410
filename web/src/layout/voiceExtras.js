// The voices' extras on the built page: the Acid card's line tabs and the settings row that shows
// the Acid 2 voice. The rules are the widgets' own; this file finds their places.
import { bindAcidTabs, acid2Shown, ACID2_ROW } from "../widgets/acidTabs.js";

const byId = (id) => document.getElementById(id);

function el(tag, cls, text) {
  const e = document.createElement(tag);
  if (cls) e.className = cls;
  if (text !== undefined) e.textContent = text;
  return e;
}

// The Acid card's tabs in its "acidTabs" place. Gives the tabs' binding, or null without the place.
function acidTabs(page) {
  const place = byId("acidTabs");
  const card = byId("cAcid");
  if (!place) return null;
  place.classList.add("acidTabs");
  for (const n of ["1", "2"]) {
    const b = el("button", "tab", n);
    b.type = "button";
    b.dataset.line = n;
    place.append(b);
  }
  const tabs = bindAcidTabs(place, page, {
    onLine: (line, shown) => {
      if (card) card.classList.toggle("acid-tab2", shown && line === 2);
    },
  });
  // The title dot and the card's dimming follow the chosen line.
  place.addEventListener("click", () => page.scheduleRefresh());
  return tabs;
}

// The General tab's row that shows the Acid 2 voice, before the rows the settings add.
function acid2Row(page, tabs) {
  const more = byId("generalMore");
  if (!more || !more.parentNode) return;
  const section = el("div", "section");
  section.id = "setAcid2";
  const row = el("div", "switchRow");
  row.dataset.help = ACID2_ROW.help;
  const track = el("button", "switch");
  track.type = "button";
  track.id = "acid2Switch";
  track.append(el("span", "thumb"));
  track.addEventListener("click", () => tabs.showVoice(!acid2Shown(page)));
  row.append(el("span", "slabel", ACID2_ROW.label), track);
  section.append(row);
  more.parentNode.insertBefore(section, more);
  page.addRefresher(() => track.classList.toggle("on", acid2Shown(page)));
}

// page: the page model. Gives { tabs, voiceKey(key), layerAction(name) }: what the Acid card's
// title dot toggles and its layer buttons run on the chosen line.
export function wireVoiceExtras(page) {
  const tabs = acidTabs(page);
  if (tabs) acid2Row(page, tabs);
  return {
    tabs,
    voiceKey: (key) => (tabs && key === "acidOn" ? tabs.onKey() : key),
    layerAction: (name) => (tabs ? tabs.layerAction(name) : name),
  };
}
