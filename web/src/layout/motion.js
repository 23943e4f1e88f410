// Reduced motion: the stored choice ("reduce" or "full") wins; without one the page follows the
// system's wish.
export const MOTION_REDUCE = "reduce";
export const MOTION_FULL = "full";

export function motionReduced(stored, systemReduces) {
  if (stored === MOTION_REDUCE) return true;
  if (stored === MOTION_FULL) return false;
  return systemReduces === true;
}

export const MOTION_HELP = "Reduce motion \u2014 stops the orb and the sequence from moving.";
