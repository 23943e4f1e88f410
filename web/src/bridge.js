// The page's one link to the native side. The plug-in's web view puts window.__JUCE__ in place
// before any script of the page runs; it is read at each call, not at load, so a stand-in
// installed later (a browser test) is found too. Without it the page still draws and sends
// nothing.

function backend() {
  const juce = window.__JUCE__;
  return juce && juce.backend ? juce.backend : null;
}

export function hasNative() {
  return backend() !== null;
}

// Sends one named event with its payload object to the native side.
export function emit(name, payload) {
  const b = backend();
  if (b) b.emitEvent(name, payload);
}

// Calls handler with the payload object of every event of that name the native side sends.
export function listen(name, handler) {
  const b = backend();
  if (b) b.addEventListener(name, handler);
}

// What the native side hands the page at load: the first element of "talv" (an empty object
// when there is none, as in a plain browser).
export function hostData() {
  const juce = window.__JUCE__;
  const talv = juce && juce.initialisationData ? juce.initialisationData.talv : undefined;
  const first = Array.isArray(talv) ? talv[0] : undefined;
  return first !== null && typeof first === "object" ? first : {};
}
