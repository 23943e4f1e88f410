// The keyboard shortcuts as a table: which key, with or without shift and the command key, runs
// what. Pure data and matching, so the table is testable without a page; header/keyBindings.js
// listens to the document and carries the commands out.
//
// A command is one of: { action: name } (a named action sent to the native side), { view:
// "next" }, { set: [key, value] } (a control change), { escape: true } (close what is open) or
// { call: fn } (a command of a row another part of the page adds).
// mutate also sets ripple, for the orb. { hold: "throw", part } and { hold: "pad", i } are held
// while the key is down: bindKeys adds down true at the press and false at the release.

// On Linux the command key is Ctrl; Meta counts too where the system passes it on.
export const commandHeld = (e) => e.ctrlKey === true || e.metaKey === true;

const ALGOS = ["pulse", "walk", "arp", "call", "motif"];

// key: the pressed key's name in lower case (" " for the space bar, "Escape"); code: matched
// instead of key when given, the key's place on the keyboard ("Digit1"); shift: true or
// false (undefined = either); cmd: a shortcut that needs the command key; when: a condition on
// the page's state.
export const KEY_TABLE = Object.freeze([
  { key: "z", cmd: true, shift: false, run: { action: "back" } },
  { key: " ", run: { action: "play" } },
  { key: "r", shift: false, run: { action: "regen" } },
  { key: "r", shift: true, run: { action: "regenRhythm" } },
  { key: "v", shift: false, run: { view: "next" } },
  { key: "n", shift: false, run: { action: "regenNotes" } },
  { key: "d", shift: false, run: { action: "regenDubRhythm" } },
  { key: "c", shift: false, run: { action: "regenDubChords" } },
  { key: "a", shift: false, when: (state) => state.acid2 === true, run: { action: "regenAcid2" } },
  { key: "m", shift: false, run: { action: "mutate", ripple: true } },
  { key: "b", shift: false, run: { action: "back" } },
  { key: "l", shift: false, run: { action: "lock" } },
  { key: "h", shift: false, run: { action: "home" } },
  { key: "s", shift: false, run: { action: "sethome" } },
  { key: "Escape", run: { escape: true } },
  ...ALGOS.map((algo, i) => ({ key: String(i + 1), shift: false, run: { set: ["algo", algo] } })),
  { key: "e", run: { hold: "throw", part: "acid" } },
  { key: "w", run: { hold: "throw", part: "dub" } },
  // By the key's place: with shift most layouts type "!" and the like there.
  ...[0, 1, 2, 3, 4, 5].map((i) => ({ key: String(i + 1), code: "Digit" + (i + 1), shift: true, run: { hold: "pad", i } })),
].map(Object.freeze));

// The key's name as the table writes it. A digit is read from its place on the keyboard as well,
// so a layout whose digits need shift (AZERTY) still reaches the algorithms.
function keyName(e) {
  const key = typeof e.key === "string" ? e.key : "";
  if (!e.shiftKey && typeof e.code === "string") {
    const digit = /^(?:Digit|Numpad)([0-9])$/.exec(e.code);
    if (digit) return digit[1];
  }
  return key.length === 1 ? key.toLowerCase() : key;
}

function rowMatches(row, e, name, state) {
  if (row.code !== undefined ? row.code !== e.code : row.key !== name) return false;
  if (row.shift !== undefined && row.shift !== (e.shiftKey === true)) return false;
  if (row.when && !row.when(state)) return false;
  return true;
}

// The command of a key press, or null. state.editable: the key went to a text or number input,
// a text area or a drop-down, where every key is the field's own; state.acid2: the Acid 2 voice
// is shown. table: KEY_TABLE with rows other parts of the page add.
export function keyCommand(e, state = {}, table = KEY_TABLE) {
  if (!e || state.editable) return null;
  const cmd = commandHeld(e);
  if (e.altKey === true && !cmd) return null;
  const name = keyName(e);
  for (const row of table) {
    if (row.cmd === true) {
      if (!cmd || e.altKey === true) continue;
    } else if (cmd) {
      continue;
    }
    if (rowMatches(row, e, name, state)) return row.run;
  }
  return null;
}
