// The momentary controls on the page: the perform strip's six pads under the sequence (shown
// while "talv.perform" is "1", switched by the "perform" toggle in the sequence card's corner)
// and the "throw" pill under each send knob of the Space card and the Perform row. A pill is
// held by the pointer that pressed it, which it captures; the keys hold the same pads and
// throws (header/keys.js); losing the window's focus lets go of everything.
import { PADS, THROWS, createHolds, padLabel, padHelp, throwHelp } from "./holds.js";
import { button } from "../layout/dom.js";

export const PERFORM_KEY = "talv.perform";
// The places the card table leaves beside each send knob, by part.
const THROW_PLACES = { acid: "throwAcid", dub: "throwDub", beat: "beatThrow" };

const byId = (id) => document.getElementById(id);

// While the pointer that pressed b holds it: down() once at the press, up() once at its
// release, cancel or lost capture. can(): whether a press may start (not while learning).
function holdWith(b, can, down, up) {
  let pointer = null;
  b.addEventListener("pointerdown", (ev) => {
    if (ev.button !== 0 || pointer !== null || !can()) return;
    ev.preventDefault();
    pointer = ev.pointerId;
    try { b.setPointerCapture(ev.pointerId); } catch { /* a pointer the browser no longer knows */ }
    down();
  });
  const end = (ev) => {
    if (ev.pointerId !== pointer) return;
    pointer = null;
    up();
  };
  b.addEventListener("pointerup", end);
  b.addEventListener("pointercancel", end);
  b.addEventListener("lostpointercapture", end);
  window.addEventListener("blur", () => {
    pointer = null;
  });
}

// A send knob and its throw pill, one above the other.
function underKnob(place) {
  const knob = place.previousElementSibling;
  if (!knob || !knob.classList.contains("knob")) return;
  const col = document.createElement("div");
  col.className = "sendCol";
  knob.before(col);
  col.append(knob, place);
}

// page: the page model (emit, store, addRefresher); learning(): whether MIDI learn is on;
// onFilter(): the Filter pad went down or up (the knobs' ghost dots move). Gives { holds,
// key(command) for a key's hold command, refresh() }.
export function wirePerform(page, { learning = () => false, onFilter = () => {} } = {}) {
  const pills = { acid: [], dub: [], beat: [] };
  const pads = [];
  let filter = false;

  const holds = createHolds((payload) => page.emit("action", payload), () => {
    paint();
    if (holds.filterHeld() !== filter) {
      filter = holds.filterHeld();
      onFilter(filter);
    }
  });
  const free = () => !learning();

  function paint() {
    pads.forEach((b, i) => b.classList.toggle("on", holds.padDown(i)));
    for (const part of Object.keys(pills)) for (const b of pills[part]) b.classList.toggle("on", holds.thrown(part));
  }

  // The strip.
  const strip = byId("performStrip");
  if (strip) {
    strip.classList.add("performStrip");
    PADS.forEach((name, i) => {
      const b = button("pad");
      b.dataset.pad = String(i);
      b.dataset.help = padHelp(i);
      const label = document.createElement("span");
      label.className = "padName";
      label.textContent = name;
      const key = document.createElement("span");
      key.className = "padKey";
      key.textContent = padLabel(i);
      b.append(label, key);
      holdWith(b, free, () => holds.pad(i, true), () => holds.pad(i, false));
      strip.append(b);
      pads.push(b);
    });
  }

  // The throws, wherever the cards left room for them.
  for (const [part, id] of Object.entries(THROW_PLACES)) {
    for (const place of document.querySelectorAll(`[id="${id}"]`)) {
      const b = button("pill throw", "throw");
      b.dataset.throw = part;
      b.dataset.help = throwHelp(part);
      if (THROWS[part].target) b.dataset.target = THROWS[part].target;
      holdWith(b, free, () => holds.throw(part, true), () => holds.throw(part, false));
      place.append(b);
      underKnob(place);
      pills[part].push(b);
    }
  }

  // The corner's "perform" toggle, after whatever else the corner holds.
  const toggle = button("ttoggle performToggle", "perform");
  byId("seqTools")?.append(toggle);
  const on = () => page.store.getItem(PERFORM_KEY) === "1";
  toggle.addEventListener("click", () => {
    page.store.setItem(PERFORM_KEY, on() ? "0" : "1");
    refresh();
  });
  function refresh() {
    const shown = on();
    toggle.classList.toggle("on", shown);
    if (strip) strip.hidden = !shown;
    byId("seqCard")?.classList.toggle("perform-on", shown);
  }
  page.addRefresher(refresh);
  refresh();

  window.addEventListener("blur", () => holds.releaseAll());

  return {
    holds,
    refresh,
    // A key's hold: { hold: "pad", i, down } or { hold: "throw", part, down }.
    key(command) {
      if (command.hold === "pad") holds.pad(command.i, command.down === true);
      else if (command.hold === "throw") holds.throw(command.part, command.down === true);
    },
    filterHeld: () => holds.filterHeld(),
  };
}
