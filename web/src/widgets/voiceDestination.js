// Where a voice's notes go, as its card title shows it in the MIDI view: the port and channel,
// or why nothing is sent. Inside a host the notes leave by the plug-in's MIDI out.
import { CHANNEL_KEYS } from "../model/engineView.js";

// The voices in the order of the engine view's port list and the channel controls.
export const VOICE_ORDER = ["acid", "chords", "sub", "acid2"];
// A voice port naming no port.
const NO_PORT = "-";

const SENT_TITLE = "Where these notes go. Click to change.";
const NOWHERE_TITLE = "These notes go nowhere. Click to choose a port.";

const textOr = (v, d) => (typeof v === "string" && v !== "" ? v : d);

// voice: one of VOICE_ORDER; P: the control model (its voice channels follow the engine's
// MIDI setup); EN: the engine view; standalone: the app rather than a plug-in. Gives
// {text, title}.
export function voiceDestination(voice, P, EN, standalone) {
  const i = VOICE_ORDER.indexOf(voice);
  const ch = P[CHANNEL_KEYS[i]];
  if (!standalone) return { text: "MIDI out \u00b7 ch " + ch, title: SENT_TITLE };
  if (P.portNotes !== true) return { text: "not sent", title: NOWHERE_TITLE };
  const ports = EN && Array.isArray(EN.voicePorts) ? EN.voicePorts : [];
  const own = ports[i];
  if (own === NO_PORT) return { text: "off", title: NOWHERE_TITLE };
  const port = textOr(own, textOr(EN && EN.clockOpen, "Main"));
  return { text: port + " \u00b7 ch " + ch, title: SENT_TITLE };
}
