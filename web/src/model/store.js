// The page's stand-in for local storage: the UI store the processor keeps with the project and
// the host's state. Every write goes to the native side at once, so a save by the host holds
// whatever the page last set.

// A copy of the strings of a stored object; anything else is an empty store.
export function storeCopy(obj) {
  const out = Object.create(null);
  if (obj === null || typeof obj !== "object" || Array.isArray(obj)) return out;
  for (const key of Object.keys(obj)) if (typeof obj[key] === "string") out[key] = obj[key];
  return out;
}

// emit: the bridge's sending function (name, payload).
export function createStore(emit, initial) {
  let items = storeCopy(initial);
  return {
    getItem(key) {
      return Object.prototype.hasOwnProperty.call(items, key) ? items[key] : null;
    },
    setItem(key, value) {
      const text = String(value);
      items[key] = text;
      emit("store", { key, value: text });
    },
    // The host loaded a state: its store is the page's, sent nowhere (the native side has it).
    replace(obj) {
      items = storeCopy(obj);
    },
  };
}
