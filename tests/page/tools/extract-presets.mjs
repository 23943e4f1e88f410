// Turns the factory preset source (a Markdown document holding the base tables as lists and the
// 35 presets as a table) into the JSON fixture the page's preset tests compare with. Run once by
// hand when the presets change; the build never runs it:
//   node tests/page/tools/extract-presets.mjs SOURCE.md > tests/page/fixtures/presets.json
// Every value list is read whole, key by key in its written order (the order the presets are
// merged in); a term it does not understand stops it, so nothing is guessed.
import { readFileSync } from "node:fs";

const BASE_LINE = "  - preset base: ";
const DRUM_BASE_LINE = "  - drum base: ";
const KIT_LINE = /^ {4}- "([^"]+)": (.+)$/;
const KIT_HEADER = "  - drum kit per group";
const TABLE_HEADER = "| # | group | name | seed | drum pattern | p |";

function fail(message) {
  process.stderr.write(`extract-presets: ${message}\n`);
  process.exit(1);
}

// `key value, key value, ...` with values "text", numbers, true and false; ends with "." when
// the list closes a sentence.
function values(text, where) {
  const out = {};
  const body = text.replace(/\.$/, "");
  const term = /^([A-Za-z][A-Za-z0-9]*) ("[^"]*"|-?[0-9]+(?:\.[0-9]+)?|true|false)(?:, |$)/;
  let rest = body;
  while (rest !== "") {
    const m = term.exec(rest);
    if (!m) fail(`${where}: term not understood at "${rest.slice(0, 40)}"`);
    if (Object.prototype.hasOwnProperty.call(out, m[1])) fail(`${where}: ${m[1]} given twice`);
    out[m[1]] = JSON.parse(m[2]);
    rest = rest.slice(m[0].length);
  }
  return out;
}

function lineAfter(lines, prefix) {
  const found = lines.filter((l) => l.startsWith(prefix));
  if (found.length !== 1) fail(`${found.length} lines begin "${prefix.trim()}"`);
  return found[0].slice(prefix.length);
}

function kits(lines) {
  const start = lines.findIndex((l) => l.startsWith(KIT_HEADER));
  if (start < 0) fail("no drum kits");
  const out = {};
  for (let i = start + 1; i < lines.length; ++i) {
    const m = KIT_LINE.exec(lines[i]);
    if (!m) break;
    out[m[1]] = values(m[2], `kit ${m[1]}`);
  }
  if (Object.keys(out).length === 0) fail("no drum kit lines");
  return out;
}

function presets(lines) {
  const start = lines.findIndex((l) => l.startsWith(TABLE_HEADER));
  if (start < 0) fail("no preset table");
  const rows = [];
  for (let i = start + 2; i < lines.length && lines[i].startsWith("|"); ++i) {
    const cells = lines[i].slice(1, -1).split(" | ").map((c) => c.trim());
    if (cells.length !== 6) fail(`row has ${cells.length} cells: ${lines[i].slice(0, 60)}`);
    const [n, g, name, seed, beatPattern, p] = cells;
    if (Number(n) !== rows.length) fail(`row ${n} out of order`);
    if (!/^[0-9]+$/.test(seed)) fail(`seed not understood: ${seed}`);
    rows.push({ g, name, seed: Number(seed), beatPattern, p: values(p, `preset ${n}`) });
  }
  return rows;
}

const source = process.argv[2];
if (!source) fail("usage: extract-presets.mjs SOURCE.md");
const lines = readFileSync(source, "utf8").split("\n");
const fixture = {
  base: values(lineAfter(lines, BASE_LINE), "preset base"),
  drumBase: values(lineAfter(lines, DRUM_BASE_LINE), "drum base"),
  kits: kits(lines),
  presets: presets(lines),
};
// One table a line and one preset a line, so a change reads as a change to its row.
const out = [
  `{"base": ${JSON.stringify(fixture.base)},`,
  `"drumBase": ${JSON.stringify(fixture.drumBase)},`,
  `"kits": {`,
  Object.entries(fixture.kits).map(([g, kit]) => `${JSON.stringify(g)}: ${JSON.stringify(kit)}`).join(",\n"),
  `},`,
  `"presets": [`,
  fixture.presets.map((row) => JSON.stringify(row)).join(",\n"),
  `]}`,
];
process.stdout.write(out.join("\n") + "\n");
