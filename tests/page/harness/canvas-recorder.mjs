// An init script that wraps the 2D context so a test can read what one frame drew: every text,
// fill and stroke with its colour, font and position on the canvas (the context's transform
// applied). Drawing goes on as before; calls are only noted between start() and stop().
//
// In the page: window.__talvCanvas.start() clears the notes and begins; stop() ends and returns
// them. From a test, PageSession.canvasFrame(run) does both around run().

export function canvasRecorderScript() {
  return `(() => {
  const proto = CanvasRenderingContext2D.prototype;
  let notes = [];
  let on = false;
  const canvasIds = new WeakMap();
  let nextCanvas = 0;
  const canvasName = (c) => {
    if (c.id) return c.id;
    if (!canvasIds.has(c)) canvasIds.set(c, "canvas" + nextCanvas++);
    return canvasIds.get(c);
  };
  const point = (m, x, y) => [m.a * x + m.c * y + m.e, m.b * x + m.d * y + m.f];
  const style = (s) => (typeof s === "string" ? s : s && s.constructor ? s.constructor.name : String(s));
  // Which arguments are x, y pairs, by method; the rest are kept as given.
  const points = {
    fillText: [[1, 2]], strokeText: [[1, 2]],
    fillRect: [[0, 1]], strokeRect: [[0, 1]], clearRect: [[0, 1]], rect: [[0, 1]], roundRect: [[0, 1]],
    moveTo: [[0, 1]], lineTo: [[0, 1]], arc: [[0, 1]], ellipse: [[0, 1]],
    quadraticCurveTo: [[0, 1], [2, 3]], bezierCurveTo: [[0, 1], [2, 3], [4, 5]],
    drawImage: [],
  };
  const wrap = (name) => {
    const original = proto[name];
    if (typeof original !== "function") return;
    proto[name] = function (...args) {
      if (on) {
        const m = this.getTransform();
        const note = {
          canvas: canvasName(this.canvas), op: name, args: args.map((a) => (typeof a === "number" || typeof a === "string" ? a : null)),
          fill: style(this.fillStyle), stroke: style(this.strokeStyle), font: this.font,
          alpha: this.globalAlpha, lineWidth: this.lineWidth, scale: [Math.hypot(m.a, m.b), Math.hypot(m.c, m.d)],
        };
        const pairs = points[name] || [];
        note.at = pairs.filter(([i, j]) => typeof args[i] === "number" && typeof args[j] === "number").map(([i, j]) => point(m, args[i], args[j]));
        if (name === "fillText" || name === "strokeText") note.text = String(args[0]);
        notes.push(note);
      }
      return original.apply(this, args);
    };
  };
  for (const name of Object.keys(points).concat(["fill", "stroke", "beginPath", "closePath"])) wrap(name);
  Object.defineProperty(window, "__talvCanvas", {
    value: {
      start() { notes = []; on = true; },
      stop() { on = false; const out = notes; notes = []; return out; },
    },
  });
})();`;
}

// Readers of a frame's notes.
export const frameTexts = (notes) =>
  notes.filter((n) => n.text !== undefined).map((n) => ({ canvas: n.canvas, text: n.text, at: n.at[0], fill: n.op === "fillText" ? n.fill : n.stroke, font: n.font }));

export const frameColours = (notes) => [...new Set(notes.filter((n) => n.op.startsWith("fill") || n.op.startsWith("stroke")).map((n) => (n.op.startsWith("fill") ? n.fill : n.stroke)))];

export const frameShapes = (notes, op) => notes.filter((n) => n.op === op).map((n) => ({ canvas: n.canvas, at: n.at, args: n.args, fill: n.fill, stroke: n.stroke }));

// One canvas's notes from its last frame: a run of the clock can hold two frames, and each frame
// of the page's drawings starts by clearing its canvas. All the notes when none cleared.
export const lastFrame = (notes, canvas) => {
  const drawn = notes.filter((n) => n.canvas === canvas);
  return drawn.slice(Math.max(0, drawn.map((n) => n.op).lastIndexOf("clearRect")));
};
