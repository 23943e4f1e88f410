// The animation loop: every frame after the first engine view, the clock moves and each drawing
// runs in order. A drawing that throws is logged once (its first error of each kind) and its
// reset runs, so the next frame starts it afresh; the loop goes on.
//
// tasks: [{ name, run(clock), reset() }]; requestFrame(fn); now() the time in ms (the clock the
// page's timers run on); ready() the first engine view is in; state() the page's state for the clock; bpm(); reduced() reduced motion;
// log(name, error).
import { createClock } from "./clock.js";

// With the page's timing switched on (window.__talvTiming: { now, measure }, the performance
// clock's own functions, set by a measuring script before anything else runs), each drawing and
// the whole frame leave a user-timing measure that a CPU trace carries.
const timing = () => (typeof window !== "undefined" && window.__talvTiming ? window.__talvTiming : null);

function measured(name, fn) {
  const t = timing();
  if (!t) return fn();
  const start = t.now();
  try {
    return fn();
  } finally {
    t.measure("talv:" + name, { start, end: t.now() });
  }
}

export function createFrameLoop({ tasks, requestFrame, now, ready, state, bpm, reduced, log }) {
  const clock = createClock();
  const logged = new Set();
  let running = false;

  function runTask(task) {
    try {
      measured(task.name, () => task.run(clock));
    } catch (e) {
      const key = task.name + ":" + String(e && e.message);
      if (!logged.has(key)) {
        logged.add(key);
        log(task.name, e);
      }
      if (task.reset) task.reset();
    }
  }

  function frame() {
    requestFrame(frame);
    if (!ready()) return;
    measured("frame", () => {
      clock.advance(now(), state(), bpm(), reduced());
      for (const task of tasks) runTask(task);
    });
  }

  return {
    clock,
    start() {
      if (running) return;
      running = true;
      requestFrame(frame);
    },
  };
}
