// The events the native side sends the page. All of them are listened to before the page sends
// anything, so none that answers the page's first events is missed.
export const NATIVE_EVENTS = [
  "engine",
  "map",
  "levels",
  "param",
  "record",
  "state",
  "slotfile",
  "window",
  "project",
  "projects",
  "midi",
];
