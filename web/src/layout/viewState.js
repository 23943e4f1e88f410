// The panel's look for a view: its class and its height. The model stores the view and tells
// the window its size.
import { VIEWS, viewId, viewHeight } from "./views.js";

export function showView(app, v) {
  const id = viewId(v);
  for (const view of VIEWS) app.classList.toggle("v-" + view.id, view.id === id);
  app.style.setProperty("--h", viewHeight(id) + "px");
  return id;
}
