// The seed field: the engine's seed in base 36; Enter sends a typed seed, Escape and leaving
// show the current one again.
import { seedText, typedSeedText, seedToSend, SEED_CHARS } from "../model/seedText.js";

// input: the field; currentSeed(): the engine's seed; send(seed): asks for that seed.
export function bindSeedField(input, currentSeed, send) {
  if (!input) return { refresh() {} };
  input.maxLength = SEED_CHARS;
  const show = () => {
    input.value = seedText(currentSeed());
  };
  input.addEventListener("focus", () => input.select());
  input.addEventListener("input", () => {
    const kept = typedSeedText(input.value);
    if (kept !== input.value) input.value = kept;
  });
  input.addEventListener("keydown", (ev) => {
    if (ev.key === "Enter") {
      ev.preventDefault();
      const seed = seedToSend(input.value, currentSeed());
      if (seed !== null) send(seed);
      else show();
      input.blur();
    } else if (ev.key === "Escape") {
      ev.preventDefault();
      show();
      input.blur();
    }
  });
  input.addEventListener("blur", show);
  return {
    // The header's refresh: never while the user types.
    refresh() {
      if (document.activeElement !== input) show();
    },
  };
}
