// The footer's slots and their tools on the page model: built into #slots and #slotTools, the
// strip repainted whenever the engine view's slots change, the tools with every refresh.
import { buildSlotStrip } from "./slotStrip.js";
import { buildChainTools } from "./chainTools.js";

// page: the page model; deps: { set(key, value) the repainting setter, learning(), coarse }.
export function buildFooterSlots(page, deps) {
  const strip = document.getElementById("slots");
  const tools = document.getElementById("slotTools");
  if (!strip || !tools) return { refresh() {} };
  const emitAction = (payload) => page.emit("action", payload);
  const S = () => page.S;
  const slots = buildSlotStrip(strip, {
    S, morph: () => (page.S.EN ? page.S.EN.morph : -1), emitAction, learning: deps.learning, coarse: deps.coarse,
  });
  const chain = buildChainTools(tools, {
    p: () => page.P, set: deps.set, S, emitAction, status: page.status, learning: deps.learning, coarse: deps.coarse,
  });
  page.addRefresher(() => chain.refresh(page.P));
  return {
    // The engine view's slots, active and pending slot, chain or morph moved.
    refresh() {
      slots.refresh();
      chain.refreshList();
    },
    slots,
  };
}
