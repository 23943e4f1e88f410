// Carries out the keyboard shortcuts of header/keys.js for the whole document.
import { keyCommand, KEY_TABLE } from "./keys.js";

const TYPED_INPUTS = new Set(["text", "number", "search", "email", "url", "tel", "password"]);

// A key there belongs to the field: text and number inputs, text areas, drop-downs.
export function isEditable(target) {
  if (!target || !target.tagName) return false;
  const tag = target.tagName.toLowerCase();
  if (tag === "select" || tag === "textarea") return true;
  if (tag === "input") return TYPED_INPUTS.has((target.type || "text").toLowerCase()) && !target.readOnly;
  return target.isContentEditable === true;
}

// run(command): carries out a command of the table; state(): { acid2 } of the page now;
// extra: rows other parts of the page add (they come first, so they may take a key over).
export function bindKeys(run, state, extra = []) {
  const table = [...extra, ...KEY_TABLE];
  // The hold commands by the place of the key that holds them: its release lets go, whatever
  // shift did meanwhile.
  const held = new Map();
  document.addEventListener("keydown", (ev) => {
    if (ev.repeat) return; // a held key acts once
    const command = keyCommand(ev, { ...state(), editable: isEditable(ev.target) }, table);
    if (!command) return;
    ev.preventDefault();
    if (command.hold) {
      held.set(ev.code, command);
      run({ ...command, down: true }, ev);
      return;
    }
    run(command, ev);
  });
  document.addEventListener("keyup", (ev) => {
    const command = held.get(ev.code);
    if (!command) return;
    held.delete(ev.code);
    run({ ...command, down: false }, ev);
  });
  // Its release will not come here: whatever the keys held lets go by itself.
  window.addEventListener("blur", () => held.clear());
}
