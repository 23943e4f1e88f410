// The General tab's project controls. Inside a host: "Save…" and "Open…", whose dialogs are the
// native side's. In the app: the project library, one button with the current project's name
// that opens the list of projects with its operations.
import { saveName, renameTarget, projectDate, NAME_MAX } from "./projectTexts.js";
import { el } from "../layout/dom.js";

export const SAVE_HELP = "Save project (Ctrl+S) — everything that makes this set (sound, pattern, slots, chain, MIDI map) as a .talvek file. Opens on the Mac and the iPad.";
export const OPEN_HELP = "Open project (Ctrl+O) — load a .talvek file: sound, pattern, slots, chain and MIDI map. Your MIDI ports, sync and view stay as they are.";
export const LIBRARY_HEADING = "Projects \u00b7 Music/TALVEK";

function pill(text, onClick) {
  const b = el("button", "pill", text);
  b.type = "button";
  b.addEventListener("click", onClick);
  return b;
}

const isObject = (v) => v !== null && typeof v === "object" && !Array.isArray(v);

// A "projects" event's list as the panel shows it: {name, modified} entries with a text name.
export function projectList(payload) {
  const list = isObject(payload) && Array.isArray(payload.list) ? payload.list : [];
  return list
    .filter((p) => isObject(p) && typeof p.name === "string")
    .map((p) => ({ name: p.name, modified: typeof p.modified === "number" ? p.modified : 0 }));
}

// page: the page model; section: the drawer's "Project" section; now(): the clock in ms.
// Gives { save(), open() } for the keys.
export function makeProjects(page, section, { now = () => Date.now() } = {}) {
  const send = (payload) => page.emit("project", payload);
  const library = page.HOST.library === true;
  if (!library) {
    const save = () => send({ op: "save", name: saveName(page.P) });
    const open = () => send({ op: "open" });
    const row = el("div", "pills");
    const s = pill("Save\u2026", save);
    s.id = "projectSave";
    s.dataset.help = SAVE_HELP;
    const o = pill("Open\u2026", open);
    o.id = "projectOpen";
    o.dataset.help = OPEN_HELP;
    row.append(s, o);
    section?.append(row);
    return { save, open };
  }

  let current = "";
  let list = [];
  let opened = false;
  let mode = "pills"; // "pills", "rename" (a name field) or "delete" (the question)

  const button = el("button", "pill projectBtn");
  button.type = "button";
  button.id = "projectBtn";
  const panel = el("div", "projectPanel");
  panel.id = "projectPanel";
  panel.hidden = true;
  section?.append(button, panel);

  const listNow = () => send({ op: "list" });

  function rowsEl() {
    const box = el("div", "projectRows");
    if (list.length === 0) {
      box.append(el("p", "note", "No projects yet."));
      return box;
    }
    for (const p of list) {
      const row = el("button", "projectRow");
      row.type = "button";
      row.dataset.name = p.name;
      row.classList.toggle("current", p.name === current);
      row.append(el("span", "pname", p.name), el("span", "pdate", projectDate(p.modified, now())));
      row.addEventListener("click", () => {
        if (p.name !== current) send({ op: "load", name: p.name });
      });
      box.append(row);
    }
    return box;
  }

  function toolsEl() {
    const tools = el("div", "pills projectTools");
    if (mode === "rename") {
      const field = el("input", "projectName");
      field.type = "text";
      field.maxLength = NAME_MAX;
      field.value = current;
      const done = () => {
        const to = renameTarget(field.value, current);
        if (to !== null) send({ op: "rename", to });
        back();
      };
      field.addEventListener("keydown", (ev) => {
        if (ev.key === "Enter") {
          ev.preventDefault();
          done();
        } else if (ev.key === "Escape") {
          ev.preventDefault();
          back();
        }
      });
      tools.append(field, pill("Cancel", back), pill("Rename", done));
      queueMicrotask(() => {
        field.focus();
        field.select();
      });
    } else if (mode === "delete") {
      tools.append(el("span", "ask", "Delete \u201c" + current + "\u201d? It goes to the Trash."),
        pill("Cancel", back), pill("Delete", () => {
          send({ op: "delete" });
          back();
        }));
    } else {
      tools.append(
        pill("New", () => send({ op: "new" })),
        pill("Duplicate", () => send({ op: "duplicate" })),
        pill("Rename", () => setMode("rename")),
        pill("Delete", () => setMode("delete")),
        pill("Import\u2026", () => send({ op: "import" })),
        pill("Share\u2026", () => send({ op: "share" })),
      );
    }
    return tools;
  }

  const heading = el("div", "projectHeading", LIBRARY_HEADING);
  let rowsBox = el("div");
  let toolsBox = el("div");
  panel.append(heading, rowsBox, toolsBox);
  // The name and the list; the pills (or a name being typed) only when their mode changes.
  function paint() {
    button.textContent = current || "Project";
    if (!opened) return;
    const fresh = rowsEl();
    rowsBox.replaceWith(fresh);
    rowsBox = fresh;
  }
  function setMode(m) {
    mode = m;
    const fresh = toolsEl();
    toolsBox.replaceWith(fresh);
    toolsBox = fresh;
  }
  function back() {
    setMode("pills");
  }

  button.addEventListener("click", () => {
    opened = !opened;
    panel.hidden = !opened;
    if (opened) listNow();
    paint();
    setMode("pills");
  });

  page.on("projects", (payload) => {
    if (isObject(payload) && typeof payload.current === "string") current = payload.current;
    list = projectList(payload);
    paint();
  });

  paint();
  // The first list is asked for once the start has run, so the start's own events come first.
  queueMicrotask(listNow);
  return { save: () => send({ op: "saveNow" }), open: () => send({ op: "import" }) };
}
