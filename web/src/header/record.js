// The Rec button's face: the running time as minutes and two-digit seconds, "Rec" when stopped.
export function recText(sec) {
  if (typeof sec !== "number" || !Number.isFinite(sec) || sec < 0) return "Rec";
  const whole = Math.floor(sec);
  return Math.floor(whole / 60) + ":" + String(whole % 60).padStart(2, "0");
}

export const recording = (sec) => typeof sec === "number" && Number.isFinite(sec) && sec >= 0;
