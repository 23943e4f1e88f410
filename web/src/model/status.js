// The footer's status line: one message at a time, shown for four seconds; a newer message
// replaces it and starts the four seconds again. When it runs out the line shows what lies
// under it (the help hint, or nothing).
export const STATUS_MS = 4000;

// show(text or null): paints the line, null for the text under it; timers: setTimeout and
// clearTimeout.
export function createStatus(show, timers) {
  let timer = null;
  let text = null;
  return {
    status(message) {
      if (timer !== null) timers.clearTimeout(timer);
      text = String(message);
      show(text);
      timer = timers.setTimeout(() => {
        timer = null;
        text = null;
        show(null);
      }, STATUS_MS);
    },
    current: () => text,
  };
}
