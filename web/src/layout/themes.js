// The colour themes. The colours themselves live in the style sheet, one block of tokens per
// theme under the root's data-theme attribute; the default theme has no attribute. This table
// gives each theme's id, its name in the settings and the swatch the settings paint.

const KEEP_LOCAL = "Only the look changes; it stays on this computer or iPad (not in projects).";

export const THEMES = Object.freeze([
  Object.freeze({ id: "", label: "Talvø", swatch: ["#0f1514"] }),
  Object.freeze({ id: "paper", label: "Talvø light", swatch: ["#ebe7dc"] }),
  Object.freeze({ id: "mono", label: "Mono", swatch: ["#0b0b0b"] }),
  Object.freeze({ id: "mono-light", label: "Mono light", swatch: ["#f2f2f0"] }),
  // Half amber, half blue: the two voice colours that set it apart.
  Object.freeze({ id: "contrast", label: "Contrast", swatch: ["#ffb02e", "#4c9fff"] }),
]);

export const DEFAULT_THEME = "";

// A known theme id, else the default theme.
export function themeId(id) {
  return THEMES.some((theme) => theme.id === id) ? id : DEFAULT_THEME;
}

export function themeOf(id) {
  const known = themeId(id);
  return THEMES.find((theme) => theme.id === known);
}

export function themeHelp(theme) {
  const lead = theme.id === "contrast"
    ? "Contrast \u2014 Talv\u00f8 for color-blind eyes: amber acid, blue chords. "
    : "Theme \u2014 " + theme.label + ". ";
  return lead + KEEP_LOCAL;
}

// The value of the root's data-theme attribute, or null for none (the default theme).
export function themeAttribute(id) {
  const known = themeId(id);
  return known === DEFAULT_THEME ? null : known;
}

// The names of the colour tokens every theme defines (CSS custom properties on the root), as the
// canvases read them.
export const COLOR_TOKENS = Object.freeze([
  "--bg", "--outer", "--panel", "--text", "--muted", "--faint", "--track",
  "--ember", "--sage", "--sub", "--perc", "--mod", "--drift", "--hi",
  "--card", "--raised", "--edge",
]);
