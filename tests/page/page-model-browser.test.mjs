// The page model in the browser on the editor's own data: a plug-in start-up and state load
// without the standalone app's keys, and stored values from outside checked on the way in.
import { after, before, test } from "node:test";
import assert from "node:assert/strict";
import { launchBrowser } from "./harness/browser.mjs";
import { initData, initWithStore } from "./harness/native.mjs";
import { openPage } from "./harness/session.mjs";

let browser;
before(async () => {
  browser = await launchBrowser();
});
after(async () => {
  await browser.close();
});

const model = (s, keys) => s.page.evaluate((k) => k.map((key) => window.talvPage.P[key]), keys);
const BAD = { acidCh: 99, dubCh: "3", clockOut: "yes", foo: 1, bassCh: 4 };

test("inside a host: no MIDI setup, the channels keep their stored values, nothing but perc and size sent", async () => {
  const init = initWithStore({ "talv.params": JSON.stringify({ acidCh: 11, dubCh: 12, bassCh: 13, acid2Ch: 14 }) });
  assert.equal("midiSetup" in init.engine, false);
  const s = await openPage(browser, { init });
  await s.runFor(1000);
  assert.deepEqual((await s.sent()).map((e) => [e.t, e.name, e.payload]), [
    [0, "store", { key: "talv.perc", value: "0" }],
    [260, "window", { op: "size", view: "full" }],
  ]);
  assert.deepEqual(await model(s, ["acidCh", "dubCh", "bassCh", "acid2Ch"]), [11, 12, 13, 14]);
  await s.close();
});

test("stored values from outside are checked at start and on a state", async () => {
  const s = await openPage(browser, { init: initWithStore({ "talv.params": JSON.stringify(BAD) }) });
  await s.runFor(300);
  assert.deepEqual(await model(s, ["acidCh", "dubCh", "clockOut", "bassCh", "foo"]), [1, 2, false, 4, undefined]);

  const state = initData("plugin");
  state.store["talv.params"] = JSON.stringify({ ...BAD, bassCh: 7 });
  await s.push("state", state);
  await s.runFor(20);
  assert.deepEqual(await model(s, ["acidCh", "dubCh", "clockOut", "bassCh", "foo"]), [1, 2, false, 7, undefined]);
  assert.equal(await s.page.textContent("#status"), "Project state loaded.");
  await s.runFor(4000);
  assert.notEqual(await s.page.textContent("#status"), "Project state loaded.", "gone after four seconds");
  assert.deepEqual((await s.sentNamed("param")), [], "a plug-in state with the perc off sends no param");
  await s.close();
});
