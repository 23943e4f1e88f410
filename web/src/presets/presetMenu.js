// The header's preset menu and the dice. The menu is a pill reading "Presets" over a native
// drop-down with one option group per preset group; choosing loads the preset and the drop-down
// reads "Presets" again. The dice button (not while learning) and the X key roll a fresh
// pattern on the current sound. Both send one "preset" action and change nothing on the page:
// the knobs come back as host parameter changes.
import { PRESETS } from "./presetTable.js";
import { presetGroups, presetAction } from "./presetLoad.js";
import { diceAction } from "./dice.js";
import { keyCommand } from "../header/keys.js";
import { isEditable } from "../header/keyBindings.js";
import { el } from "../layout/dom.js";

export const PRESETS_HELP =
  "Presets \u2014 factory starting points (dub techno, hypnotic, acid): seed, pattern and sound. Loads on the next loop, like a slot; your slots stay as they are.";

const DICE_KEYS = Object.freeze([{ key: "x", shift: false, run: { dice: true } }]);

function buildMenu(host, load) {
  const pill = el("label", "pill presetPill");
  pill.dataset.help = PRESETS_HELP;
  const select = el("select", "presetSelect");
  select.id = "presets";
  const title = el("option", "", "Presets");
  title.value = "";
  title.disabled = true;
  title.hidden = true;
  select.append(title);
  for (const group of presetGroups()) {
    const og = el("optgroup");
    og.label = group.g;
    for (const { i, name } of group.presets) {
      const o = el("option", "", name);
      o.value = String(i);
      og.append(o);
    }
    select.append(og);
  }
  select.value = "";
  select.addEventListener("change", () => {
    const i = Number(select.value);
    select.value = "";
    if (select.blur) select.blur();
    if (Number.isInteger(i) && PRESETS[i]) load(i);
  });
  pill.append(el("span", "plabel", "Presets"), el("span", "caret", "\u25be"), select);
  host.classList.add("presetMenu");
  host.append(pill);
}

// page: the page model; deps: { learning(), random() (Math.random unless a test hands one) }.
// Gives { load(i), roll() }.
export function bindPresets(page, deps) {
  const random = deps.random || Math.random;
  const hostKeys = { isHostKey: page.isHostKey };
  const acid2Shown = () => page.store.getItem("talv.acid2") === "1";
  const send = (payload) => {
    if (payload) page.emit("action", payload);
  };
  const load = (i) => send(presetAction(i, { ...hostKeys, acid2Shown: acid2Shown() }));
  const roll = () => send(diceAction(page.P, { ...hostKeys, random, acid2Shown: acid2Shown() }));

  const host = document.getElementById("presetMenu");
  if (host) buildMenu(host, load);
  document.getElementById("dice")?.addEventListener("click", () => {
    if (!deps.learning()) roll();
  });
  document.addEventListener("keydown", (ev) => {
    if (ev.repeat) return;
    const command = keyCommand(ev, { editable: isEditable(ev.target) }, DICE_KEYS);
    if (!command) return;
    ev.preventDefault();
    roll();
  });
  return { load, roll };
}
