// The drawings' colours and fonts, read from the theme's tokens into one table and read again
// after a theme change or once the fonts are in.
const TOKENS = {
  text: "--text", muted: "--muted", faint: "--faint", track: "--track", ember: "--ember", sage: "--sage",
  sub: "--sub", mod: "--mod", drift: "--drift", perc: "--perc", bg: "--bg", overlay: "--raised",
  sans: "--sans", mono: "--mono",
};

let table = null;

export function forgetColors() {
  table = null;
}

export function colors() {
  if (table) return table;
  const el = document.getElementById("app") || document.documentElement;
  const style = getComputedStyle(el);
  table = {};
  for (const [name, token] of Object.entries(TOKENS)) table[name] = style.getPropertyValue(token).trim();
  table.sans = table.sans || "sans-serif";
  table.mono = table.mono || "monospace";
  return table;
}

// A canvas sized for its element at the device's pixels times the page's scale; gives the
// context drawing in page pixels, with w and h the element's size, or null while it has none.
export function fitCanvas(canvas, ratio) {
  const w = canvas.clientWidth;
  const h = canvas.clientHeight;
  if (w <= 0 || h <= 0) return null;
  const bw = Math.round(w * ratio);
  const bh = Math.round(h * ratio);
  if (canvas.width !== bw || canvas.height !== bh) {
    canvas.width = bw;
    canvas.height = bh;
  }
  const ctx = canvas.getContext("2d");
  ctx.setTransform(bw / w, 0, 0, bh / h, 0, 0);
  ctx.clearRect(0, 0, w, h);
  return { ctx, w, h };
}
