// Handing a part to the native side: a press on a part's button that moves 4 pixels starts a
// drag of the file out of the window (once per press); a release without such a move stores it.
// The native side answers a store with "midi" {ok, text}: only then does the status say it was
// saved, and a failure shows the native side's own text.
import { midiExport } from "./midiFile.js";
import { base64 } from "./base64.js";

export const DRAG_PIXELS = 4;
export const SAVED_TEXT = " saved to Music/TALVEK.";

// deps: { P(), EN(), emit(name, payload), status(text) }.
export function createHandOver(deps) {
  let press = null;
  let saving = null; // the name of the file the native side is storing

  function send(op, part) {
    const file = midiExport(part, deps.P(), deps.EN());
    if (!file) return null;
    deps.emit("midi", { op, name: file.name, data: base64(file.bytes) });
    return file.name;
  }

  return {
    press(part, x, y) {
      press = { part, x, y, dragged: false };
    },
    move(x, y) {
      if (!press || press.dragged) return;
      if (Math.hypot(x - press.x, y - press.y) < DRAG_PIXELS) return;
      press.dragged = true;
      send("drag", press.part);
    },
    release() {
      const p = press;
      press = null;
      if (!p || p.dragged) return;
      const name = send("save", p.part);
      if (name !== null) saving = name;
    },
    // A press the pointer gave up (cancelled, capture lost) sends nothing more.
    cancel() {
      press = null;
    },
    answer(payload) {
      const o = payload !== null && typeof payload === "object" ? payload : {};
      const name = saving;
      saving = null;
      if (o.ok === true) {
        if (name !== null) deps.status(name + SAVED_TEXT);
      } else if (typeof o.text === "string" && o.text !== "") {
        deps.status(o.text);
      }
    },
  };
}
