// The seed field's base-36 text: every unsigned 32-bit seed fits, nothing above it is sent.
import test from "node:test";
import assert from "node:assert/strict";
import { seedText, typedSeedText, seedFromText, seedToSend } from "../../web/src/model/seedText.js";

test("a seed shows in base 36, upper case", () => {
  const cases = [
    [0, "0"],
    [1295, "ZZ"],
    [13606, "AHY"],
    [2176782335, "ZZZZZZ"],
    [2176782336, "1000000"], // the first seed that needs a seventh character
    [4294967295, "1Z141Z3"],
  ];
  for (const [seed, text] of cases) assert.equal(seedText(seed), text, String(seed));
});

test("typing keeps digits and letters, upper case, seven at most", () => {
  const cases = [
    ["zz", "ZZ"],
    ["a-b c", "ABC"],
    ["1z141z3x", "1Z141Z3"],
    ["é!?", ""],
  ];
  for (const [typed, text] of cases) assert.equal(typedSeedText(typed), text, typed);
});

test("a typed text names a seed up to 4,294,967,295", () => {
  const cases = [
    ["zz", 1295],
    ["ZZ", 1295],
    ["0", 0],
    ["AHY", 13606],
    ["1Z141Z3", 4294967295],
    ["1Z141Z4", null],
    ["ZZZZZZZ", null],
    ["10000000", null],
    ["", null],
    ["-", null],
  ];
  for (const [text, seed] of cases) assert.equal(seedFromText(text), seed, text);
});

test("Enter sends a seed only when it differs from the current one", () => {
  const cases = [
    ["zz", 0, 1295],
    ["zz", 1295, null],
    ["1Z141Z3", 0, 4294967295],
    ["1Z141Z3", 4294967295, null],
    ["1Z141Z4", 0, null],
    ["", 5, null],
  ];
  for (const [text, current, sent] of cases) assert.equal(seedToSend(text, current), sent, `${text} over ${current}`);
});

test("every seed's text reads back as that seed", () => {
  for (const seed of [0, 1, 35, 36, 1295, 1296, 2176782335, 2176782336, 4294967294, 4294967295])
    assert.equal(seedFromText(seedText(seed)), seed);
});
