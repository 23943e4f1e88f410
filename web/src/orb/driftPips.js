// The Evolve card's drift pips: one dot per loop of "every"; lit, the loops gone by since the
// last drift. All lit, the next loop drifts. Without a running LFO clock, drift or with the
// pattern locked, none are lit and the row reads as idle.
export const PIPS_HELP = "Loops until the next drift. When every dot is lit, the pattern drifts at the start of the next loop.";

// every: the "every" control; EN: the engine view; P: the control model. Gives {count, lit}, lit
// null when idle.
export function driftPips(every, EN, P) {
  const count = Math.max(1, Math.trunc(Number(every)) || 1);
  const loops = EN ? Number(EN.lfoLoops) : -1;
  if (!(Number.isFinite(loops) && loops >= 0) || !(Number(P.drift) > 0) || P.lock === true) return { count, lit: null };
  const L = Math.floor(loops) + 1;
  return { count, lit: (L % count) + 1 };
}

export function createDriftPips(page) {
  const place = document.getElementById("driftPips");
  if (!place) return { task: { name: "pips", run() {} } };
  place.classList.add("pips");
  place.dataset.help = PIPS_HELP;
  let shown = "";
  return {
    task: {
      name: "pips",
      run() {
        const { count, lit } = driftPips(page.P.every, page.S.EN, page.P);
        const text = count + ":" + lit;
        if (text === shown) return;
        shown = text;
        place.classList.toggle("idle", lit === null);
        place.replaceChildren(...Array.from({ length: count }, (_, i) => {
          const d = document.createElement("span");
          d.className = "pip" + (lit !== null && i < lit ? " on" : "");
          return d;
        }));
      },
    },
  };
}
