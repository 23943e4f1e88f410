// One loop's MIDI events in file order. A part adds its notes and controllers as it makes them;
// the timeline keeps them playable the way the live output does:
// - a note outside 0..127 is left out, its note-on and its note-off (such a byte would read as a
//   status byte and break the file);
// - no note rings past the loop end;
// - before a note-on, a note-off of the same channel and pitch that lies later moves to the
//   note-on's tick, so one pitch never overlaps itself (most programs would cut the second note
//   at the first one's off);
// - within a tick, note-offs and a slide controller's 0 come first, then note-ons, then a slide
//   controller's 127; otherwise events keep the order they were made in.

const FIRST = 0;
const NOTE_ON = 1;
const LAST = 2;

const playable = (note) => Number.isInteger(note) && note >= 0 && note <= 127;

// endT: the loop end in ticks. channel counts from 1.
export function createTimeline(endT) {
  const list = [];
  const add = (t, order, bytes, off = null) => {
    list.push({ t, order, seq: list.length, bytes, off });
  };
  return {
    endT,
    noteOn(channel, note, velocity, t) {
      if (!playable(note)) return;
      for (const e of list) {
        if (e.off !== null && e.off.channel === channel && e.off.note === note && e.t > t) e.t = t;
      }
      add(t, NOTE_ON, [0x90 | (channel - 1), note, velocity]);
    },
    noteOff(channel, note, t) {
      if (!playable(note)) return;
      add(Math.min(t, endT), FIRST, [0x80 | (channel - 1), note, 0x40], { channel, note });
    },
    // A controller at 0 ends something, so it goes with the note-offs; any other value comes
    // after the tick's note-ons (the slide controller's on follows its note).
    controller(channel, number, value, t) {
      add(Math.min(t, endT), value === 0 ? FIRST : LAST, [0xb0 | (channel - 1), number, value]);
    },
    // { t, bytes } in file order.
    events() {
      return [...list]
        .sort((a, b) => a.t - b.t || a.order - b.order || a.seq - b.seq)
        .map(({ t, bytes }) => ({ t, bytes }));
    },
  };
}
