// The widget behaviours as one script for a page under test: bundled from web/src by the pinned
// bundler, as the build bundles the page, and exposed as window.talvWidgets. A test adds it to
// the running page and binds the widgets to a small DOM of its own against the page's model.
import { createRequire } from "node:module";
import { join } from "node:path";
import { sourceDir } from "../harness/paths.mjs";

const web = join(sourceDir, "web");
const ENTRY = `
export { bindKnob } from "./widgets/knob.js";
export { comboEl, switchEl, segmentsEl } from "./layout/widgetEls.js";
export { bindAcidTabs } from "./widgets/acidTabs.js";
export { drawGhost } from "./widgets/ghostFace.js";
export { bindHoverLinks } from "./widgets/hoverLinks.js";
export { drawKnob } from "./layout/knobFace.js";
export { KNOB_SIZES } from "./layout/cards.js";
export { defOf } from "./controls/defs.js";
`;

let bundled = null;
export async function widgetScript() {
  if (bundled === null) {
    const esbuild = createRequire(join(web, "package.json"))("esbuild");
    const out = await esbuild.build({
      stdin: { contents: ENTRY, resolveDir: join(web, "src"), sourcefile: "widgets-under-test.js" },
      bundle: true,
      format: "iife",
      globalName: "talvWidgets",
      target: "es2020",
      write: false,
      logLevel: "warning",
    });
    bundled = out.outputFiles[0].text;
  }
  return bundled;
}

// Adds the widgets to an open session's page.
export async function addWidgets(session) {
  await session.page.addScriptTag({ content: await widgetScript() });
}
