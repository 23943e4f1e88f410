// The control table fixture (tests/page/fixtures/control-table.json, made by
// tools/extract-control-table.mjs): one row per control in the table's order.
import { readFileSync } from "node:fs";

const file = new URL("../fixtures/control-table.json", import.meta.url);

export const TABLE = JSON.parse(readFileSync(file, "utf8")).controls;
