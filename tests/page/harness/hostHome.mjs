// talvek-host runs from the page tests with a HOME of their own: a standalone bridge writes its
// project library (and MIDI files) under HOME's Music folder, which must never be the user's.
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";

// The environment of a host run whose HOME is `home`.
export const homeEnv = (home) => ({
  ...process.env, HOME: home, XDG_DATA_HOME: join(home, ".local/share"), XDG_CONFIG_HOME: join(home, ".config"),
});

// A fresh HOME for one run: run(env) gets its environment; the folder goes when it returns.
export function withOwnHome(run) {
  const home = mkdtempSync(join(tmpdir(), "talvek-home-"));
  try {
    return run(homeEnv(home));
  } finally {
    rmSync(home, { recursive: true, force: true });
  }
}
