// The seed field: a seed as base-36 text, upper case. Seeds are unsigned 32-bit numbers, so
// seven characters hold every one ("1Z141Z3" is 4,294,967,295); six would cut the upper ones.
export const SEED_CHARS = 7;
export const MAX_SEED = 4294967295;

export function seedText(seed) {
  return (Number(seed) >>> 0).toString(36).toUpperCase();
}

// What typing leaves in the field: digits and letters, upper case, at most seven.
export function typedSeedText(text) {
  return String(text).toUpperCase().replace(/[^0-9A-Z]/g, "").slice(0, SEED_CHARS);
}

// The seed a typed text names, or null when it names none (empty, or above the largest seed).
export function seedFromText(text) {
  const digits = String(text).toUpperCase().replace(/[^0-9A-Z]/g, "");
  if (digits === "" || digits.length > SEED_CHARS) return null;
  const seed = parseInt(digits, 36);
  return seed <= MAX_SEED ? seed : null;
}

// The seed Enter sends: a seed that differs from the current one, else null (nothing is sent
// and the field shows the current seed again).
export function seedToSend(text, current) {
  const seed = seedFromText(text);
  return seed !== null && seed !== Number(current) >>> 0 ? seed : null;
}
