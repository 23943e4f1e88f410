// The project controls on the real page: "Save…" and "Open…" with their keys inside a host; in
// the app the library's button and panel with every operation, the rename and delete rules and
// the dates, in a fixed time zone against the page's fixed clock, from "projects" payloads.
import { after, before, test } from "node:test";
import assert from "node:assert/strict";
import { launchBrowser } from "./harness/browser.mjs";
import { initData } from "./harness/native.mjs";
import { openPage, PAGE_EPOCH } from "./harness/session.mjs";

let browser;
before(async () => {
  browser = await launchBrowser();
});
after(async () => {
  await browser.close();
});

const projects = async (s, from = 0) => (await s.sentNamed("project")).slice(from).map((e) => e.payload);

test("inside a host: Save… and Ctrl+S suggest the set's name, Open… and Ctrl+O open; the answer is the status", async () => {
  const init = initData("plugin");
  init.params.root = 1; // C#
  init.params.scale = 3; // Dorian #4
  const s = await openPage(browser, { init });
  await s.runFor(300);
  const seed = await s.page.evaluate(() => window.talvPage.P.seed);
  await s.page.click("#gear");
  await s.page.click("#projectSave");
  await s.page.click("#projectOpen");
  await s.page.click(".drawerTitle");
  await s.page.keyboard.press("Control+s");
  await s.page.keyboard.press("Control+o");
  const save = { op: "save", name: "TALVEK Cs Dorian s4 " + seed };
  assert.deepEqual(await projects(s), [save, { op: "open" }, save, { op: "open" }]);
  assert.equal(await s.page.getAttribute("#projectSave", "data-help"),
    "Save project (Ctrl+S) — everything that makes this set (sound, pattern, slots, chain, MIDI map) as a .talvek file. Opens on the Mac and the iPad.");
  await s.push("project", { text: "Saved TALVEK Cs Dorian s4 7.talvek.", ok: true });
  assert.equal(await s.page.textContent("#status"), "Saved TALVEK Cs Dorian s4 7.talvek.");
  assert.equal(await s.page.isVisible("#projectBtn"), false);
  await s.close();
});

const HOUR = 3600 * 1000;
// The page's clock stands at 1 Jan 2026 12:00 UTC, 13:00 in Berlin.
const LIST = [
  { name: "Untitled", modified: PAGE_EPOCH - HOUR },
  { name: "Night set", modified: Date.UTC(2025, 11, 31, 22, 59) },
  { name: "March", modified: Date.UTC(2025, 2, 3, 13, 0) },
];

test("the app's library: the list with its dates, load, the pills, rename and delete as their rules say", async () => {
  const s = await openPage(browser, { init: initData("standalone"), timezoneId: "Europe/Berlin" });
  await s.runFor(300);
  assert.deepEqual(await projects(s), [{ op: "list" }], "building the section asks for the list");
  await s.push("projects", { current: "Untitled", dir: "/home/u/Music/TALVEK", list: LIST });
  await s.page.click("#gear");
  assert.equal(await s.page.textContent("#projectBtn"), "Untitled");
  await s.page.click("#projectBtn");
  assert.deepEqual(await projects(s, 1), [{ op: "list" }], "each opening asks again");
  const rows = () => s.page.evaluate(() => [...document.querySelectorAll(".projectRow")].map((r) =>
    [r.querySelector(".pname").textContent, r.querySelector(".pdate").textContent, r.classList.contains("current")]));
  assert.deepEqual(await rows(), [["Untitled", "Today 12:00", true], ["Night set", "Yesterday 23:59", false], ["March", "3 Mar 2025 14:00", false]]);
  assert.equal(await s.page.textContent(".projectHeading"), "Projects \u00b7 Music/TALVEK");
  console.log(`still: ${await s.shot("drawer-standalone-projects")}`);

  let n = (await projects(s)).length;
  await s.page.click('.projectRow[data-name="Untitled"]');
  await s.page.click('.projectRow[data-name="March"]');
  for (const label of ["New", "Duplicate", "Import\u2026", "Share\u2026"]) await s.page.click(`.projectTools .pill >> text="${label}"`);
  await s.page.keyboard.press("Control+s");
  await s.page.keyboard.press("Control+o");
  assert.deepEqual(await projects(s, n), [
    { op: "load", name: "March" }, { op: "new" }, { op: "duplicate" }, { op: "import" }, { op: "share" }, { op: "saveNow" }, { op: "import" },
  ]);

  // Rename: the field holds the current name, selected; blank or the same name sends nothing.
  const renames = [
    ["   ", "Enter", []],
    ["Untitled", "Enter", []],
    ["Other", "Escape", []],
    ["  Night 2  ", "Enter", [{ op: "rename", to: "Night 2" }]],
    ["Dawn", "Rename", [{ op: "rename", to: "Dawn" }]],
    ["Dusk", "Cancel", []],
  ];
  for (const [typed, end, sent] of renames) {
    n = (await projects(s)).length;
    await s.page.click('.projectTools .pill >> text="Rename"');
    const field = await s.page.evaluate(() => {
      const f = document.querySelector(".projectName");
      return [f.value, f.selectionStart, f.selectionEnd, f.maxLength, document.activeElement === f];
    });
    assert.deepEqual(field, ["Untitled", 0, 8, 60, true]);
    await s.page.fill(".projectName", typed);
    if (end === "Enter" || end === "Escape") await s.page.press(".projectName", end);
    else await s.page.click(`.projectTools .pill >> text="${end}"`);
    assert.deepEqual(await projects(s, n), sent, `${JSON.stringify(typed)} ${end}`);
    assert.equal(await s.page.locator(".projectName").count(), 0, "back to the pills");
    assert.equal(await s.page.evaluate(() => document.getElementById("drawer").classList.contains("open")), true, "Escape stays in the field");
  }

  // Delete asks first.
  n = (await projects(s)).length;
  await s.page.click('.projectTools .pill >> text="Delete"');
  assert.equal(await s.page.textContent(".projectTools .ask"), "Delete \u201cUntitled\u201d? It goes to the Trash.");
  await s.page.click('.projectTools .pill >> text="Cancel"');
  await s.page.click('.projectTools .pill >> text="Delete"');
  await s.page.click('.projectTools .pill >> text="Delete"');
  assert.deepEqual(await projects(s, n), [{ op: "delete" }]);

  // Every list repaints the name and the open panel; an empty one says so.
  await s.push("projects", { current: "Dawn", dir: "/home/u/Music/TALVEK", list: [] });
  assert.equal(await s.page.textContent("#projectBtn"), "Dawn");
  assert.equal(await s.page.textContent(".projectRows"), "No projects yet.");
  await s.close();
});
