// Live mode: the page against the editor's own side, talvek-host bridge, over its JSON lines.
// Each event the page sends goes to the bridge's input as {"event", "payload"}; each event the
// bridge prints is pushed into the page by emitByBackend; the editor's ticks and rendered audio
// move with the page clock, one tick per 1000/30 ms.
//
// The bridge prints nothing to say a line is done, so the harness watches the process: a line is
// done once the bridge's main thread has read it (its read count grew by the line's length) and
// is blocked reading standard input again. Its output goes to a file, complete by then.
import { spawn } from "node:child_process";
import { closeSync, mkdtempSync, openSync, readFileSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { hostPath } from "./paths.mjs";
import { homeEnv } from "./hostHome.mjs";
import { openPage } from "./session.mjs";

const TICK_MS = 1000 / 30;
const LINE_TIMEOUT_MS = 30000;

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

export class LiveBridge {
  constructor(args) {
    this.args = args;
    this.dir = mkdtempSync(join(tmpdir(), "talvek-live-"));
    this.outPath = join(this.dir, "out.jsonl");
    this.errPath = join(this.dir, "err.txt");
    this.consumed = 0; // bytes of output handed out
    this.exit = null;
  }

  static async start(args = []) {
    const b = new LiveBridge(args);
    const out = openSync(b.outPath, "w"), err = openSync(b.errPath, "w");
    // A HOME of its own, where the test can read the project library and MIDI files it wrote.
    const env = homeEnv(b.dir);
    b.child = spawn(hostPath, ["bridge", ...args], { stdio: ["pipe", out, err], env });
    closeSync(out);
    closeSync(err);
    b.child.on("exit", (code, signal) => (b.exit = { code, signal }));
    b.child.stdin.on("error", () => {}); // a bridge that ended is reported by waitIdle
    await b.waitIdle(0);
    const [first] = b.take();
    const prefix = '{"init": ';
    if (!first || !first.text.startsWith(prefix)) throw new Error("the bridge's first line is no init line");
    b.initText = first.text.slice(prefix.length, first.text.length - 1);
    return b;
  }

  proc(name) {
    const pid = this.child.pid;
    return readFileSync(`/proc/${pid}/task/${pid}/${name}`, "utf8");
  }

  readCount() {
    return Number(/rchar: (\d+)/.exec(this.proc("io"))[1]);
  }

  // Blocked in read(0, ...).
  blockedOnInput() {
    const fields = this.proc("syscall").trim().split(" ");
    return fields[0] === "0" && fields[1] === "0x0";
  }

  async waitIdle(minimumRead) {
    const until = Date.now() + LINE_TIMEOUT_MS;
    for (;;) {
      if (this.exit) {
        throw new Error(`talvek-host bridge ${this.args.join(" ")} ended (${JSON.stringify(this.exit)}): ${readFileSync(this.errPath, "utf8")}`);
      }
      try {
        if (this.readCount() >= minimumRead && this.blockedOnInput()) return;
      } catch (e) {
        if (!this.exit) throw e;
      }
      if (Date.now() > until) throw new Error("the bridge took more than 30 s over one line");
      await sleep(1);
    }
  }

  // The whole lines printed since the last call: { text, value }.
  take() {
    const all = readFileSync(this.outPath);
    const end = all.lastIndexOf(0x0a) + 1;
    if (end <= this.consumed) return [];
    const text = all.subarray(this.consumed, end).toString("utf8");
    this.consumed = end;
    return text
      .split("\n")
      .filter((l) => l !== "")
      .map((l) => ({ text: l, value: JSON.parse(l) }));
  }

  // Sends one input object; resolves to the objects the bridge printed for it.
  async line(value) {
    const text = JSON.stringify(value) + "\n";
    const before = this.readCount();
    this.child.stdin.write(text);
    await this.waitIdle(before + Buffer.byteLength(text));
    return this.take();
  }

  // Ends the input; resolves to the exit code.
  async close() {
    this.child.stdin.end();
    const until = Date.now() + LINE_TIMEOUT_MS;
    while (!this.exit && Date.now() < until) await sleep(2);
    if (!this.exit) this.child.kill();
    rmSync(this.dir, { recursive: true, force: true });
    return this.exit ? this.exit.code : null;
  }
}

// A page session wired to a running bridge. Everything that crossed is kept in `log`, in order:
// { dir: "page" | "native", t (page ms), name, payload } for events, { size } and { desktop }.
export class LiveSession {
  constructor(bridge, session) {
    this.bridge = bridge;
    this.session = session;
    this.page = session.page;
    this.log = [];
    this.forwarded = 0;
    this.ticks = 0;
    this.elapsed = 0; // page ms since the start
  }

  async handle(outputs) {
    for (const { value, text } of outputs) {
      if (value.event !== undefined) {
        // The payload's own text, as the editor serialised it.
        const payloadText = text.slice(text.indexOf('"payload": ') + 11, text.length - 1);
        this.log.push({ dir: "native", t: this.elapsed, name: value.event, payload: value.payload });
        await this.session.push(value.event, payloadText);
      } else if (value.size !== undefined) this.log.push({ t: this.elapsed, size: value.size });
      else if (value.desktop !== undefined) this.log.push({ t: this.elapsed, desktop: value.desktop });
      else throw new Error(`an output line of no known kind: ${text}`);
    }
  }

  // Forwards what the page sent since the last call, and pushes back what comes of it, until the
  // page sends nothing more.
  async pump() {
    for (;;) {
      const sent = await this.session.sent();
      if (sent.length <= this.forwarded) return;
      for (const e of sent.slice(this.forwarded)) {
        this.forwarded += 1;
        this.log.push({ dir: "page", t: e.t, name: e.name, payload: e.payload });
        await this.handle(await this.bridge.line({ event: e.name, payload: e.payload }));
      }
    }
  }

  // Moves the page clock by ms; each 1000/30 ms boundary passed is one editor tick, or that much
  // rendered audio when render is set.
  async runFor(ms, { render = false } = {}) {
    const target = this.elapsed + ms;
    for (;;) {
      const next = Math.round((this.ticks + 1) * TICK_MS);
      if (next > target) break;
      await this.session.runFor(next - this.elapsed);
      this.elapsed = next;
      await this.pump();
      const previous = Math.round(this.ticks * TICK_MS);
      this.ticks += 1;
      await this.handle(await this.bridge.line(render ? { render: (next - previous) / 1000 } : { ticks: 1 }));
      await this.pump();
    }
    if (target > this.elapsed) {
      await this.session.runFor(target - this.elapsed);
      this.elapsed = target;
      await this.pump();
    }
  }

  async render(seconds) {
    await this.runFor(seconds * 1000, { render: true });
  }

  named(dir, name) {
    return this.log.filter((e) => e.dir === dir && e.name === name);
  }

  // Closes the page (failing on its problems) and the bridge (failing unless it ended with 0).
  async close() {
    let pageError = null;
    try {
      await this.session.close();
    } catch (e) {
      pageError = e;
    }
    const code = await this.bridge.close();
    if (pageError) throw pageError;
    if (code !== 0) throw new Error(`the bridge ended with exit code ${code}`);
  }
}

// Starts talvek-host bridge with args, then the page on the init data it printed.
export async function openLive(browser, { args = [], ...pageOptions } = {}) {
  const bridge = await LiveBridge.start(args);
  const session = await openPage(browser, { ...pageOptions, init: bridge.initText });
  const live = new LiveSession(bridge, session);
  await live.pump();
  return live;
}
