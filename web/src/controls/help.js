// A control's help line: its label, a dash and what it does. The help texts are written to read
// on their own, so a text that already opens with the label ("Rumble — the kick …",
// "303 idiom: accents …") loses that opening rather than saying it twice.

// A touch screen has no double click: its help says what the finger does.
export function pointerText(text, coarse) {
  return coarse ? text.replaceAll("Double-click", "Double-tap") : text;
}

function escapeRegExp(text) {
  return text.replace(/[.*+?^${}()|[\]\\]/g, "\\$&");
}

function withoutLabel(label, text) {
  const opening = new RegExp("^" + escapeRegExp(label) + "\\s*[\u2014:,]\\s*", "i");
  const rest = text.replace(opening, "");
  return rest.charAt(0).toUpperCase() + rest.slice(1);
}

// The help line of a control table entry; "" for an entry without a help text. coarse: the
// pointer is a finger (the page asks the pointer media query and passes the answer).
export function helpText(entry, coarse) {
  if (!entry || !entry.h) return "";
  return entry.label + " \u2014 " + withoutLabel(entry.label, pointerText(entry.h, coarse));
}
