// Turns the control table source (a Markdown document holding the table of controls and the
// list of their help texts) into the JSON fixture the page's control tests compare DEFS with.
// Run once by hand when the table changes; the build never runs it:
//   node tests/page/tools/extract-control-table.mjs SOURCE.md > tests/page/fixtures/control-table.json
// Every form of the "kind" column it meets is parsed by a rule of its own; a form it does not
// know stops it, so nothing is guessed.
import { readFileSync } from "node:fs";

const TABLE_HEADER = "| key | kind, range or options";
const HELP_HEADER = "Help texts (`h`)";

function fail(message) {
  process.stderr.write(`extract-control-table: ${message}\n`);
  process.exit(1);
}

// A numeric option value as written ("+40", "0.25", "-35").
function num(text) {
  const n = Number(text.replace(/^\+/, ""));
  if (!Number.isFinite(n)) fail(`not a number: ${text}`);
  return n;
}

// `"pulse" Pulse, "walk" Walk` or `"7th", "9th"` or `1, 2, 4, 8` or `0 Off, 4, 8, 16`.
function optionList(text) {
  return text.split(/,\s*/).map((item) => {
    let m = item.match(/^"([^"]*)"(?:\s+(.+))?$/);
    if (m) return { v: m[1], l: m[2] !== undefined ? m[2] : m[1] };
    m = item.match(/^(-?[0-9.]+)(?:\s+(.+))?$/);
    if (m) return { v: num(m[1]), l: m[2] !== undefined ? m[2] : m[1] };
    return fail(`option not understood: ${item}`);
  });
}

function integers(first, last, stepBy, label) {
  const opts = [];
  for (let v = first; v <= last; v += stepBy) opts.push({ v, l: label(v) });
  return opts;
}

// The "kind" column: widget kind with its range or options.
function kind(text) {
  let m = text.match(/^knob (-?[0-9.]+)\.\.(-?[0-9.]+) step ([0-9.]+)$/);
  if (m) return { t: "range", min: num(m[1]), max: num(m[2]), step: num(m[3]) };
  m = text.match(/^counted (\d+)\.\.(\d+) \(/);
  if (m) return { t: "range", min: num(m[1]), max: num(m[2]), step: 1 };
  if (text === "switch") return { t: "switch" };
  m = text.match(/^switch \(false ([^,]+), true ([^)]+)\)$/);
  if (m) return { t: "switch", opts: [{ v: false, l: m[1] }, { v: true, l: m[2] }] };
  m = text.match(/^segments: (.+?)(?: \(label = value\))?$/);
  if (m) return { t: "seg", opts: optionList(m[1]) };
  m = text.match(/^select: (output|input) port names \(page-only list\)$/);
  if (m) return { t: "select", dyn: m[1] === "output" ? "out" : "in" };
  m = text.match(/^select (\d+)\.\.(\d+) \(labels "\d+"\.\."\d+"\)$/);
  if (m) return { t: "select", opts: integers(num(m[1]), num(m[2]), 1, String) };
  m = text.match(/^select (\d+)\.\.(\d+)$/);
  if (m) return { t: "select", opts: integers(num(m[1]), num(m[2]), 1, String) };
  m = text.match(/^select: (\d+)\.\.(\d+) labelled (.+)$/);
  if (m) {
    const labels = m[3].split(/,\s*/);
    const opts = integers(num(m[1]), num(m[2]), 1, (v) => labels[v - num(m[1])]);
    if (labels.length !== opts.length) fail(`label count: ${text}`);
    return { t: "select", opts };
  }
  m = text.match(/^select: ((?:[0-9.]+, )+[0-9.]+) labelled "¼", "½" or the number, then " loop" \(up to 1\) or " loops"$/);
  if (m) {
    const fraction = { 0.25: "¼", 0.5: "½" };
    const opts = m[1].split(", ").map((s) => {
      const v = num(s);
      return { v, l: (fraction[v] || String(v)) + (v <= 1 ? " loop" : " loops") };
    });
    return { t: "select", opts };
  }
  m = text.match(/^select: (-\d+), (-\d+) \.\. 0 \.\. \+(\d+) \((\d+) values, each labelled with its value, "\+" before positive ones, then " ms"\)$/);
  if (m) {
    const first = num(m[1]);
    const opts = integers(first, num(m[3]), num(m[2]) - first, (v) => (v > 0 ? "+" : "") + v + " ms");
    if (opts.length !== num(m[4])) fail(`value count: ${text}`);
    return { t: "select", opts };
  }
  m = text.match(/^select: (.+?)(?: \(label = value\))?$/);
  if (m && m[1].startsWith('"')) return { t: "select", opts: optionList(m[1]) };
  return fail(`kind not understood: ${text}`);
}

function tableRows(lines) {
  const start = lines.findIndex((l) => l.startsWith(TABLE_HEADER));
  if (start < 0) fail("no control table");
  const rows = [];
  for (let i = start + 2; i < lines.length && lines[i].startsWith("|"); ++i) {
    const cells = lines[i].slice(1, -1).split(" | ").map((c) => c.trim());
    if (cells.length !== 6) fail(`row has ${cells.length} cells: ${lines[i]}`);
    const [key, kindText, label, def, shown, host] = cells;
    const k = key.replace(/^`|`$/g, "");
    rows.push({ k, ...kind(kindText), label, default: JSON.parse(def), shown, host: host === "yes" });
  }
  return rows;
}

// One help text: string literals, numbers and the pointer alternative
// ("Double-tap" on coarse pointers, else "Double-click") joined by " + ". A literal may hold
// quotes of its own, so it ends only at a quote that the expression can go on from.
function helpVariants(expr) {
  let fine = "";
  let coarse = "";
  let at = 0;
  const literalAt = (pos) => {
    if (expr[pos] !== '"') fail(`expected a text at ${pos}: ${expr}`);
    for (let end = expr.indexOf('"', pos + 1); end >= 0; end = expr.indexOf('"', end + 1)) {
      const rest = expr.slice(end + 1);
      if (rest === "" || rest.startsWith(" + ") || rest.startsWith(" on coarse pointers, else ") || rest.startsWith(")"))
        return { text: expr.slice(pos + 1, end), next: end + 1 };
    }
    return fail(`unterminated text: ${expr}`);
  };
  for (;;) {
    if (expr[at] === '"') {
      const lit = literalAt(at);
      fine += lit.text;
      coarse += lit.text;
      at = lit.next;
    } else if (expr[at] === "(") {
      const tap = literalAt(at + 1);
      const joiner = " on coarse pointers, else ";
      if (!expr.startsWith(joiner, tap.next)) fail(`alternative not understood: ${expr}`);
      const click = literalAt(tap.next + joiner.length);
      if (expr[click.next] !== ")") fail(`alternative not closed: ${expr}`);
      coarse += tap.text;
      fine += click.text;
      at = click.next + 1;
    } else {
      const m = expr.slice(at).match(/^-?\d+/);
      if (!m) fail(`term not understood at ${at}: ${expr}`);
      fine += m[0];
      coarse += m[0];
      at += m[0].length;
    }
    if (at === expr.length) break;
    if (!expr.startsWith(" + ", at)) fail(`expected " + " at ${at}: ${expr}`);
    at += 3;
  }
  // The stated rule for every other text: a coarse pointer reads "Double-tap" for "Double-click".
  return { h: fine, hCoarse: coarse.replaceAll("Double-click", "Double-tap") };
}

function helpTexts(lines) {
  const start = lines.findIndex((l) => l.startsWith(HELP_HEADER));
  if (start < 0) fail("no help texts");
  const help = new Map();
  for (let i = start + 1; i < lines.length; ++i) {
    const l = lines[i];
    if (l === "") continue;
    const m = l.match(/^- `([A-Za-z0-9]+)`: (.+)$/);
    if (!m) break;
    if (help.has(m[1])) fail(`two help texts for ${m[1]}`);
    help.set(m[1], helpVariants(m[2]));
  }
  return help;
}

const source = process.argv[2];
if (!source) fail("usage: extract-control-table.mjs SOURCE.md");
const lines = readFileSync(source, "utf8").split("\n");
const rows = tableRows(lines);
const help = helpTexts(lines);
for (const row of rows) {
  const h = help.get(row.k);
  if (!h) fail(`no help text for ${row.k}`);
  Object.assign(row, h);
  help.delete(row.k);
}
if (help.size) fail(`help texts for unknown keys: ${[...help.keys()].join(", ")}`);
// One control a line, so a change to the table reads as a change to its rows.
process.stdout.write(`{"controls": [\n${rows.map((r) => JSON.stringify(r)).join(",\n")}\n]}\n`);
