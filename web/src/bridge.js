// The page's one link to the native side. The plug-in's web view puts window.__JUCE__ in place
// before any script of the page runs; without it the page still draws and sends nothing.

// The page-side bridge's backend (emitEvent, addEventListener), or null.
export function juceBackend() {
  const juce = window.__JUCE__;
  return juce && juce.backend ? juce.backend : null;
}

// What the native side handed over at load (its "talv" entry is the page's data).
export function initialisationData() {
  const juce = window.__JUCE__;
  return juce && juce.initialisationData ? juce.initialisationData : {};
}
