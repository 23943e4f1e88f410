// The project keys: Ctrl+S saves, Ctrl+O opens (in the app, the library's save and import).
// projects: { save(), open() } of the project section. Rows for header/keys.js's table.
export function projectKeyRows(projects) {
  return [
    { key: "s", cmd: true, shift: false, run: { call: () => projects.save() } },
    { key: "o", cmd: true, shift: false, run: { call: () => projects.open() } },
  ];
}
