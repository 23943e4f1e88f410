// Everything a page test needs, from one place.
export { launchBrowser, chromiumPath, CHROMIUM_FLAGS } from "./browser.mjs";
export { openPage, PageSession, ORIGIN, PAGE_EPOCH, PAGE_WIDTH, VIEW_HEIGHTS } from "./session.mjs";
export { openLive, LiveBridge, LiveSession } from "./live.mjs";
export { frameTexts, frameColours, frameShapes, lastFrame } from "./canvas-recorder.mjs";
export { PAGE_EVENTS } from "./bridge-script.mjs";
export { INIT_KEYS, build, hasBridgeInit, initData, initText, initWithStore, params, view } from "./native.mjs";
export { STANDALONE_ONLY_VIEW_KEYS, VIEW_KEYS_READ, missingViewKeys } from "./view-keys.mjs";
export { provide, resourceName, mimeType, PAGE_FILE_NAMES } from "./resources.mjs";
export { buildDir, fixturesDir, hostPath, shotsDir, sourceDir } from "./paths.mjs";
