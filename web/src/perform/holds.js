// The momentary controls: the six perform pads and the three delay throws. Each is down or up,
// whichever hand holds it (a pointer on any of its pills, a key); only a change is sent, so a
// press, a release, a cancel and a lost capture each reach the native side once. No DOM here.

export const PADS = Object.freeze(["Fill", "Break", "Repeat", "Half", "Echo", "Filter"]);
export const FILTER_PAD = PADS.indexOf("Filter");

const PAD_HELP = [
  "Fill \u2014 hold: more acid notes (density +35 %) while held.",
  "Break \u2014 hold: only the chords play (acid and sub drop out).",
  "Repeat \u2014 hold: loops the beat (4 steps) where you pressed.",
  "Half \u2014 hold: half speed, one pattern step every two.",
  "Echo \u2014 hold: both voices into the delay with long feedback (like the two Throws).",
  "Filter \u2014 hold: opens the acid and chords filters (+35 %).",
];

// Each pad is labelled with its key: shift and its number.
export const padLabel = (i) => "\u21e7" + (i + 1);
export const padHelp = (i) => PAD_HELP[i] + " Key: Shift+" + (i + 1) + ".";

// The throws by part: the operation each sends, its learn target (the beat's has none), the
// name the learn messages give it and its key.
export const THROWS = Object.freeze({
  acid: Object.freeze({ op: "throwAcid", target: "a:throwAcid", name: "Throw acid", key: "E" }),
  dub: Object.freeze({ op: "throwDub", target: "a:throwDub", name: "Throw chords", key: "W" }),
  beat: Object.freeze({ op: "beatThrow", target: null, name: "Throw the snare", key: null }),
});

export function throwHelp(part) {
  if (part === "beat") {
    return "Throw the snare (hold) \u2014 while held, the dub snare and the rim go fully into the delay with high feedback; let go and it ramps back.";
  }
  const name = part === "acid" ? "acid" : "chords";
  return "Throw " + name + " (hold " + THROWS[part].key + ") \u2014 while held, the " + name + " go" + (part === "acid" ? "es" : "")
    + " fully into the delay with high feedback; let go and it ramps back.";
}

// send(payload): an "action" payload; onChange(): after any change, to light the pills.
export function createHolds(send, onChange = () => {}) {
  const pads = PADS.map(() => false);
  const throws = { acid: false, dub: false, beat: false };

  const pad = (i, down) => {
    if (!(i >= 0 && i < PADS.length) || pads[i] === down) return false;
    pads[i] = down;
    send({ op: "mom", i, down });
    onChange();
    return true;
  };
  const hold = (part, down) => {
    if (!Object.prototype.hasOwnProperty.call(throws, part) || throws[part] === down) return false;
    throws[part] = down;
    send({ op: THROWS[part].op, down });
    onChange();
    return true;
  };

  return {
    pad,
    throw: hold,
    padDown: (i) => pads[i] === true,
    thrown: (part) => throws[part] === true,
    filterHeld: () => pads[FILTER_PAD],
    // The window lost the focus: no key or pointer can let go any more.
    releaseAll() {
      PADS.forEach((_, i) => pad(i, false));
      Object.keys(throws).forEach((part) => hold(part, false));
    },
  };
}
