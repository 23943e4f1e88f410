// The five colour themes: their ids, names, swatches and help lines, and the tokens each gives
// the style sheet (the light themes' own ground values included); an unknown id is the default.
import test from "node:test";
import assert from "node:assert/strict";
import { THEMES, themeId, themeOf, themeHelp, themeAttribute, COLOR_TOKENS } from "../../web/src/layout/themes.js";
import { tokenBlocks, tokensFor } from "./support/cssTokens.mjs";

const blocks = tokenBlocks();
const tokensOf = (id) => tokensFor(themeAttribute(id), blocks);

test("the themes in order, with their names and swatches", () => {
  assert.deepEqual(THEMES.map((t) => [t.id, t.label, t.swatch]), [
    ["", "Talvø", ["#0f1514"]],
    ["paper", "Talvø light", ["#ebe7dc"]],
    ["mono", "Mono", ["#0b0b0b"]],
    ["mono-light", "Mono light", ["#f2f2f0"]],
    ["contrast", "Contrast", ["#ffb02e", "#4c9fff"]],
  ]);
});

test("an unknown theme id is the default theme, which sets no attribute", () => {
  const cases = [["", ""], ["paper", "paper"], ["mono-light", "mono-light"], ["Paper", ""], ["dark", ""], [null, ""], [undefined, ""], ["__proto__", ""]];
  for (const [id, known] of cases) assert.equal(themeId(id), known, String(id));
  assert.equal(themeAttribute(""), null);
  assert.equal(themeAttribute("nonsense"), null);
  assert.equal(themeAttribute("contrast"), "contrast");
  assert.equal(themeOf("nonsense").label, "Talvø");
  assert.deepEqual(tokensOf("nonsense"), tokensOf(""));
});

test("each theme's help line", () => {
  const tail = "Only the look changes; it stays on this computer or iPad (not in projects).";
  const cases = [
    ["", "Theme — Talvø. " + tail],
    ["paper", "Theme — Talvø light. " + tail],
    ["mono", "Theme — Mono. " + tail],
    ["mono-light", "Theme — Mono light. " + tail],
    ["contrast", "Contrast — Talvø for color-blind eyes: amber acid, blue chords. " + tail],
  ];
  for (const [id, help] of cases) assert.equal(themeHelp(themeOf(id)), help, id);
});

test("every theme defines every colour token, and only tokens the default has", () => {
  for (const token of COLOR_TOKENS) assert.ok(token in blocks.root, token);
  for (const theme of THEMES.filter((t) => t.id !== "")) {
    assert.ok(blocks.themes[theme.id], `no block for ${theme.id}`);
    for (const token of Object.keys(blocks.themes[theme.id])) assert.ok(token in blocks.root, `${theme.id} ${token}`);
  }
  assert.deepEqual(Object.keys(blocks.themes).sort(), THEMES.filter((t) => t.id !== "").map((t) => t.id).sort());
});

test("the theme colours", () => {
  const hex = (v) => v.toLowerCase();
  const cases = {
    "": { "--bg": "#0f1514", "--outer": "#090d0c", "--text": "#f1f0eb", "--muted": "#8f958c", "--faint": "#6a736c", "--track": "#26302d", "--ember": "#ff6a4d", "--sage": "#8fb9a0", "--sub": "#8499ad", "--perc": "#c9a96e", "--mod": "#b9a6e8", "--drift": "#f1f0eb", "--panel": "#151c1a", "--card": "rgba(255, 255, 255, 0.028)", "--raised": "rgba(255, 255, 255, 0.05)", "--edge": "rgba(255, 255, 255, 0.065)" },
    paper: { "--bg": "#ebe7dc", "--text": "#1d201e", "--ember": "#e04a28", "--sage": "#3f7d5d", "--sub": "#4f6479", "--perc": "#9a7231", "--mod": "#6d57c0", "--drift": "#2b302d" },
    mono: { "--bg": "#0b0b0b", "--text": "#f1f0eb", "--ember": "#ffffff", "--sage": "#9a9a9a", "--sub": "#6e6e6e", "--perc": "#c8c8c8", "--mod": "#b4b4b4", "--drift": "#e0e0e0" },
    "mono-light": { "--bg": "#f2f2f0", "--text": "#111111", "--ember": "#111111", "--sage": "#7a7a7a", "--sub": "#959595", "--perc": "#555555", "--mod": "#8a8a8a", "--drift": "#333333" },
    contrast: { "--bg": "#0f1514", "--text": "#f1f0eb", "--ember": "#ffb02e", "--sage": "#4c9fff", "--sub": "#a9d1ff", "--perc": "#d9cfb4", "--mod": "#f08cc8", "--drift": "#f1f0eb" },
  };
  for (const [id, want] of Object.entries(cases)) {
    const got = tokensOf(id);
    for (const [token, value] of Object.entries(want)) assert.equal(hex(got[token]), value, `${id || "default"} ${token}`);
  }
});

test("the light themes have their own ground and dark overlays; the dark ones keep the default's", () => {
  const GROUND = ["--muted", "--faint", "--track", "--outer", "--panel"];
  const OVERLAYS = ["--card", "--raised", "--edge"];
  const dark = tokensOf("");
  for (const id of ["paper", "mono-light"]) {
    const t = tokensOf(id);
    for (const token of GROUND) assert.notEqual(t[token], dark[token], `${id} ${token}`);
    for (const token of OVERLAYS) assert.match(t[token], /^rgba\(0, 0, 0, 0\.\d+\)$/, `${id} ${token}`);
  }
  for (const id of ["mono", "contrast"]) {
    const t = tokensOf(id);
    for (const token of [...GROUND, ...OVERLAYS, "--text"]) assert.equal(t[token], dark[token], `${id} ${token}`);
  }
});

test("a one-colour swatch is its theme's ground", () => {
  for (const theme of THEMES.filter((t) => t.swatch.length === 1)) {
    assert.equal(tokensOf(theme.id)["--bg"].toLowerCase(), theme.swatch[0], theme.label);
  }
});
