// The colour theme in use: the root's data-theme attribute picks its tokens in the style sheet.
import { themeId, themeAttribute } from "./themes.js";

const THEME_KEY = "talv.theme";

// onChange(id): marks the swatch and lets the canvases read the colours again.
export function makeTheme(store, onChange) {
  function setTheme(id, keep) {
    const known = themeId(id);
    const attr = themeAttribute(known);
    const root = document.documentElement;
    if (attr === null) root.removeAttribute("data-theme");
    else root.setAttribute("data-theme", attr);
    if (keep) store.setItem(THEME_KEY, known);
    onChange(known);
  }
  return {
    setTheme,
    theme: () => themeId(store.getItem(THEME_KEY)),
  };
}

// A colour token as the page shows it now, for a canvas.
export function tokenColor(name) {
  return getComputedStyle(document.getElementById("app") || document.documentElement).getPropertyValue(name).trim();
}
