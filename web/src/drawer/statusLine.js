// The footer's status line and the help strip above the footer. A status message wins over
// everything for its four seconds; then the line shows the key hint while help is on and the
// hand is on nothing, else nothing. The help of what is under the hand goes to the strip, as a
// bold title (the text before " — ") and the rest.
export const HELP_KEY = "talv.help";
export const HINT = "Space play · R regen (shift-R acid rhythm · N acid notes · D chords rhythm · C chord degrees · P perc) · M mutate · B back · L lock · H home · S set home · hold E/W throw · 1–4 algorithm · drag knobs (shift = fine), double-click resets";
export const HINT_COARSE = "Tap anything for help · drag knobs up/down (a second finger = fine) · double-tap resets · long-press a slot: save, clear, chain";
export const HELP_ON_TEXT = "Help on: hover (or tap) anything to see what it does.";
export const HELP_OFF_TEXT = "Help off. The ? brings it back.";
export const TOUCH_HELP_MS = 5000;
const DASH = " \u2014 ";

export const helpOn = (store) => store.getItem(HELP_KEY) !== "0";

// What the line and the strip show: message (a status text or null), hover (a help text or
// null), on (help is on), coarse (a finger). Gives {line, title, body} (title null: no strip).
export function lineState({ message, hover, on, coarse }) {
  const strip = on && hover ? hover : null;
  const line = message !== null ? message : on && !hover ? (coarse ? HINT_COARSE : HINT) : "";
  if (strip === null) return { line, title: null, body: "" };
  const at = strip.indexOf(DASH);
  return at < 0 ? { line, title: "", body: strip } : { line, title: strip.slice(0, at), body: strip.slice(at + DASH.length) };
}

// page: the page model (its store and status); coarse: the pointer is a finger. Gives
// { show(text or null) } for the page's status hook.
export function bindStatusLine(page, { coarse = false } = {}) {
  const line = document.getElementById("status");
  const strip = document.getElementById("helpStrip");
  const helpButton = document.getElementById("helpBtn");
  let message = null;
  let hover = null;
  let touchTimer = null;

  function paint() {
    const s = lineState({ message, hover, on: helpOn(page.store), coarse });
    if (line) line.textContent = s.line;
    if (strip) {
      strip.hidden = s.title === null;
      strip.replaceChildren();
      if (s.title !== null) {
        const b = document.createElement("b");
        b.textContent = s.title;
        const span = document.createElement("span");
        span.textContent = s.body;
        strip.append(b, span);
      }
    }
    helpButton?.classList.toggle("on", helpOn(page.store));
  }

  const helpAt = (node) => {
    const e = node && node.closest ? node.closest("[data-help]") : null;
    return e ? e.dataset.help : null;
  };
  const setHover = (text) => {
    if (text === hover) return;
    hover = text;
    paint();
  };

  document.addEventListener("mouseover", (ev) => setHover(helpAt(ev.target)));
  document.addEventListener("mouseleave", () => setHover(null));
  // A finger has no hover: a touch shows the help, for a while on a touch screen.
  document.addEventListener("pointerdown", (ev) => {
    if (ev.pointerType === "mouse") return;
    setHover(helpAt(ev.target));
    if (touchTimer !== null) window.clearTimeout(touchTimer);
    if (coarse) touchTimer = window.setTimeout(() => {
      touchTimer = null;
      setHover(null);
    }, TOUCH_HELP_MS);
  }, true);

  helpButton?.addEventListener("click", () => {
    const on = !helpOn(page.store);
    page.store.setItem(HELP_KEY, on ? "1" : "0");
    page.status(on ? HELP_ON_TEXT : HELP_OFF_TEXT);
  });

  paint();
  return {
    show(text) {
      message = text;
      paint();
    },
    paint,
  };
}
