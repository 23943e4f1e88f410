// The two element makers every DOM module of the page builds with.

// An element with an optional class list and text.
export function el(tag, cls, text) {
  const e = document.createElement(tag);
  if (cls) e.className = cls;
  if (text !== undefined) e.textContent = text;
  return e;
}

// A button that never submits anything.
export function button(cls, text) {
  const b = el("button", cls, text);
  b.type = "button";
  return b;
}
