// The settings drawer's tabs: their order, their intro lines, which exist where, and the tab
// opened from what the store remembers.
export const TAB_KEY = "talv.setTab";

export const TABS = Object.freeze([
  { id: "general", label: "General", intro: "How TALVEK looks, and your project file." },
  { id: "play", label: "Play", intro: "Play TALVEK from a keyboard, a clip or the Launchpad." },
  { id: "midi", label: "MIDI", intro: "Notes and clock to other gear." },
  { id: "cc", label: "CC out", intro: "TALVEK's movement as MIDI CC." },
  { id: "audio", label: "Audio", intro: "Hear an external synth through the app.", standalone: true },
].map(Object.freeze));

export const tabsShown = (standalone) => TABS.filter((t) => standalone || !t.standalone);

// The tab to open: the stored one when it is shown here, else General.
export function openingTab(stored, standalone) {
  return tabsShown(standalone).some((t) => t.id === stored) ? stored : "general";
}
