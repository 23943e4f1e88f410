// The short texts of the drawer's "i" buttons: a row's own tip, else the first sentence of its
// help line without the label in front; a few section titles have one too.
export const ROW_TIPS = Object.freeze({
  "Reduce motion": "Stops the orb and the sequence from moving.",
  "Send anonymous install count": "Version and format. Nothing about you.",
  "Root In": "Incoming notes change the key, at the next loop.",
  "MIDI In": "A keyboard plays the voices; the sequencer stops.",
  "Launchpad": "Use a Launchpad Pro mk3 as the controller.",
  "Acid 2 voice": "A second acid line, on MIDI channel 6.",
  "Main port": "Clock, CC and the voices set to Main.",
  "Notes to port": "Send the notes to the ports, not just the clock.",
  "Acid": "Port and channel of the acid notes.",
  "Chords": "Port and channel of the chord notes.",
  "Sub": "Port and channel of the sub notes.",
  "Acid 2": "Port and channel of the Acid 2 notes.",
  "Slide CC": "A CC on slid notes, for synths that need it to glide.",
  "Sync": "Internal, or send or follow MIDI clock.",
  "Offset": "Moves the clock and notes earlier or later, to line up with your gear.",
  "CC out": "Send the LFOs, Density, Color and filter as MIDI CC.",
  "CC channel": "Channel for the CCs (apart from the notes).",
  "Line in": "Mix an external synth into the app.",
  "Level": "Volume of the line input.",
  "Channels": "Mono L for mono synths like the TD-3.",
});

export const SECTION_TIPS = Object.freeze({
  "View": "Studio: everything. MIDI: only what changes the notes. Perform: what you play live. Key: V.",
  "Theme": "Contrast is for color blindness.",
  "Project": "A .talvek file with the whole set. Ctrl+S / Ctrl+O.",
  "MIDI out": "Acid ch 1, chords 2, sub 3, pad 5, Acid 2 6.",
  "MIDI in": "What each input may drive. Turn off what a device should not control.",
});

// The first sentence of a help line, its "Label — " opening dropped (the control's own label,
// which need not be the row's: the row "LFO 1" holds the control "LFO 1 CC").
export function firstSentence(help) {
  let text = String(help || "");
  const dash = text.indexOf(" \u2014 ");
  if (dash >= 0) text = text.slice(dash + 3);
  const end = text.search(/[.!?](\s|$)/);
  const sentence = end < 0 ? text : text.slice(0, end + 1);
  return sentence.charAt(0).toUpperCase() + sentence.slice(1);
}

// A row's tip: its own, else from its help line; "" when it has neither.
export function rowTip(label, help) {
  if (Object.prototype.hasOwnProperty.call(ROW_TIPS, label)) return ROW_TIPS[label];
  return help ? firstSentence(help) : "";
}
