// The page's element skeleton as the plug-in serves it: every fixed id once, the style sheet in
// the head, the script as the body's last element, and the app's own buttons marked as such.
import test from "node:test";
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import { fileURLToPath } from "node:url";

const html = readFileSync(fileURLToPath(new URL("../../web/index.html", import.meta.url)), "utf8");
const tagOf = (id) => {
  const m = new RegExp(`<[^>]*\\bid="${id}"[^>]*>`).exec(html);
  return m ? m[0] : null;
};

// The fixed ids, in the one list the web view smoke also reads.
const { ids: IDS } = JSON.parse(readFileSync(fileURLToPath(new URL("./fixtures/studio-layout.json", import.meta.url)), "utf8"));

test("every fixed id is there once", () => {
  for (const id of IDS) {
    const n = html.split(`id="${id}"`).length - 1;
    assert.equal(n, 1, `${id} ${n} times`);
  }
});

test("the style sheet in the head, the script last in the body", () => {
  const head = html.slice(html.indexOf("<head>"), html.indexOf("</head>"));
  assert.match(head, /<link rel="stylesheet" href="style.css">/);
  assert.match(head, /<title>TALVEK<\/title>/);
  assert.match(html, /<script src="talv.js"><\/script>\s*<\/body>/);
});

test("the orb and the header's action buttons are learn targets of their actions", () => {
  const cases = [["orb", "a:mutate"], ["play", "a:play"], ["regen", "a:regen"], ["back", "a:back"], ["lock", "a:lock"], ["home", "a:home"], ["sethome", "a:sethome"]];
  for (const [id, target] of cases) assert.match(tagOf(id), new RegExp(`data-target="${target}"`), id);
  assert.match(tagOf("orb"), /width="176" height="176"/);
});

test("the app's own buttons show only in the app, with their help", () => {
  const cases = [
    ["rec", "Record what you hear to a WAV file. Click again to stop."],
    ["audioBtn", "Standalone audio and MIDI: sound card and inputs."],
    ["maxBtn", "Maximize the window (double-click the top bar)."],
    ["close", "Close TALVEK."],
  ];
  for (const [id, help] of cases) assert.ok(tagOf(id).includes(`data-help="${help}"`), id);
  // The window's buttons go with their group.
  for (const id of ["rec", "audioBtn", "hdrOut"]) assert.match(tagOf(id), /class="[^"]*\bonly-standalone\b/, id);
  const out = html.slice(html.indexOf('id="hdrOut"'), html.indexOf("</div>", html.indexOf('id="hdrOut"')));
  for (const id of ["maxBtn", "close"]) assert.ok(out.includes(`id="${id}"`), id);
});

test("the drawer's shade and the drawer sit inside the panel, so they scale with it", () => {
  const app = html.indexOf('id="app"');
  const end = html.lastIndexOf("</div>\n\n<script");
  for (const id of ["drawer", "drawerShade"]) {
    const at = html.indexOf(`id="${id}"`);
    assert.ok(at > app && at < end, id);
  }
});
