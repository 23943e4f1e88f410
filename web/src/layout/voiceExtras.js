// The voices' extras on the built page: the Acid card's line tabs and the settings row that shows
// the Acid 2 voice, the links lit while the hand is on a knob, and where each voice's notes go
// in the MIDI view's card titles. The rules are the widgets' own; this file finds their places.
import { bindAcidTabs, acid2Shown, ACID2_ROW } from "../widgets/acidTabs.js";
import { bindHoverLinks } from "../widgets/hoverLinks.js";
import { voiceDestination } from "../widgets/voiceDestination.js";
import { el } from "./dom.js";

const byId = (id) => document.getElementById(id);

// The elements of a lit name (widgets/hoverLinks.js): a knob, an LFO row (the LFO panel marks
// its rows with data-lfo-row), the LFO button or a link mark.
export function linkedElements(name) {
  const colon = name.indexOf(":") + 1;
  const kind = colon > 0 ? name.slice(0, colon) : name;
  const rest = name.slice(colon);
  if (kind === "k:") return document.querySelectorAll(`.knob[data-target="k:${rest}"]`);
  if (kind === "lfo:") return document.querySelectorAll(`[data-lfo-row="${rest}"]`);
  if (kind === "link:") return document.querySelectorAll(`[data-link="${rest}"]`);
  const button = byId(name);
  return button ? [button] : [];
}

const lfoOpen = () => document.querySelector("#app.lfo-open [data-lfo-row]") !== null;

// A knob's or an LFO row's links; place "k:" + key or "lfo:" + n.
export function bindLinks(element, place, page) {
  return bindHoverLinks(element, place, page, { find: linkedElements, lfoOpen });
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

// The settings' row that shows the Acid 2 voice: in the Play tab's place for it, else before
// the General tab's further rows.
function acid2Row(page, tabs) {
  const more = byId("playMore") || byId("generalMore");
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

// The voice destination in the acid, chords and sub titles (shown in the MIDI view only).
function destinations(page, openMidi) {
  for (const [id, voice] of [["acidDest", "acid"], ["dubDest", "chords"], ["subDest", "sub"]]) {
    const place = byId(id);
    if (!place) continue;
    place.classList.add("vdest");
    place.addEventListener("click", () => openMidi());
    page.addRefresher(() => {
      const d = voiceDestination(voice, page.P, page.S.EN, page.standalone === true);
      place.textContent = d.text;
      place.title = d.title;
      place.dataset.help = d.title;
    });
  }
}

// page: the page model; openMidi() opens Settings › MIDI, where a voice's port and channel are
// chosen. Gives
// { tabs, voiceKey(key), layerAction(name) }: what the Acid card's title dot toggles and its
// layer buttons run on the chosen line.
export function wireVoiceExtras(page, { openMidi = () => {} } = {}) {
  const tabs = acidTabs(page);
  if (tabs) acid2Row(page, tabs);
  destinations(page, openMidi);
  return {
    tabs,
    voiceKey: (key) => (tabs && key === "acidOn" ? tabs.onKey() : key),
    layerAction: (name) => (tabs ? tabs.layerAction(name) : name),
  };
}
