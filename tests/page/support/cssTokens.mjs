// The colour tokens of web/style.css by theme: the root block's custom properties, overlaid by
// the block of a theme's data-theme attribute, as the browser resolves them on the root.
import { readFileSync } from "node:fs";
import { fileURLToPath } from "node:url";

const CSS = fileURLToPath(new URL("../../../web/style.css", import.meta.url));

function declarations(body) {
  const out = {};
  for (const m of body.matchAll(/(--[\w-]+)\s*:\s*([^;]+);/g)) out[m[1]] = m[2].trim();
  return out;
}

// { root: {token: value}, themes: {id: {token: value}} } of the style sheet's token blocks.
export function tokenBlocks(text = readFileSync(CSS, "utf8")) {
  const blocks = { root: {}, themes: {} };
  for (const m of text.matchAll(/:root(\[data-theme="([\w-]+)"\])?\s*\{([^}]*)\}/g)) {
    if (m[2]) blocks.themes[m[2]] = declarations(m[3]);
    else Object.assign(blocks.root, declarations(m[3]));
  }
  return blocks;
}

// The tokens in effect under a data-theme attribute (null: none).
export function tokensFor(attribute, blocks = tokenBlocks()) {
  return { ...blocks.root, ...(attribute === null ? {} : blocks.themes[attribute] || {}) };
}
