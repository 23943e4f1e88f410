// Initialisation data made from the control table alone: every host parameter at its default
// plain value, an empty store and no engine view, for tests that need no built host.
import { TABLE } from "./controlTable.mjs";
import { DEFS } from "../../../web/src/controls/defs.js";
import { toPlain } from "../../../web/src/model/plainValue.js";

export const HOST_KEYS = TABLE.filter((r) => r.host).map((r) => r.k);

export function tableInit({ params = {}, store = {}, standalone = false, engine = null } = {}) {
  const all = Object.fromEntries(HOST_KEYS.map((k) => [k, toPlain(DEFS[k], DEFS[k].d)]));
  return { params: { ...all, ...params }, store: { ...store }, standalone, library: standalone, engine, midimap: {} };
}
