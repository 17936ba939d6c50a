// A private Wayland desktop for end-to-end tests: one of the compositors users run (sway, weston,
// mutter, kwin), headless, with its XWayland, and Chromium on that XWayland as an app window. The
// program under test sees only the X display, as it would in such a session.
import { spawn, execFileSync } from 'node:child_process';
import { chmodSync, chownSync, copyFileSync, mkdirSync, mkdtempSync, readFileSync, writeFileSync }
  from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { setTimeout as sleep } from 'node:timers/promises';
import { XDesktop } from './xdesktop.mjs';

export const compositors = ['sway', 'weston', 'mutter', 'kwin'];

const programOf = { sway: 'sway', weston: 'weston', mutter: 'mutter', kwin: 'kwin_wayland' };

function installed(command) {
  try {
    execFileSync('sh', ['-c', `command -v ${command}`], { stdio: 'ignore' });
    return true;
  } catch {
    return false;
  }
}

// Why `name` cannot run on this machine at all, or empty when it can be tried.
export function missing(name) {
  const wanted = [programOf[name], 'Xwayland', ...(name === 'mutter' || name === 'kwin' ? ['dbus-run-session'] : []),
    ...(name === 'sway' && process.getuid() === 0 ? ['setpriv', 'xhost'] : [])];
  const absent = wanted.filter((c) => !installed(c));
  return absent.length ? `${absent.join(', ')} not installed (./scripts/deps.sh installs them)` : '';
}

export class WaylandDesktop extends XDesktop {
  constructor(name) {
    super();
    this.name = name;
    // Chromium would otherwise open a native Wayland window, which no X client can see.
    this.browserArgs = ['--ozone-platform=x11'];
  }

  // Brings up the compositor and its XWayland. The compositor runs a small script once XWayland is up,
  // and the script writes down the display (and its key, where the compositor makes one). When the
  // compositor cannot start, whatever was started is ended and the error says what it said.
  async start({ width = 1920, height = 1080 } = {}) {
    try {
      await this.startCompositor(width, height);
      return this;
    } catch (error) {
      await this.stop();
      throw error;
    }
  }

  async startCompositor(width, height) {
    const work = mkdtempSync(join(tmpdir(), `twinfold-e2e-${this.name}-`));
    this.dirs.push(work);
    chmodSync(work, 0o755);
    const runtime = join(work, 'runtime');
    mkdirSync(runtime, { mode: 0o700 });
    const report = join(work, 'display');
    writeFileSync(report, '');
    chmodSync(report, 0o666);
    const script = join(work, 'report.sh');
    // sway refuses to run as root; as root the test runs it as nobody, whose XWayland then lets root in.
    const asNobody = this.name === 'sway' && process.getuid() === 0;
    writeFileSync(script, `#!/bin/sh\n${asNobody ? 'xhost +si:localuser:root >/dev/null\n' : ''}` +
      `printf '%s\\n%s\\n%s\\n' "$DISPLAY" "$XAUTHORITY" "$$" > ${report}\nexec sleep 100000\n`);
    chmodSync(script, 0o755);
    if (asNobody) chownSync(runtime, 65534, 65534);

    const env = { PATH: process.env.PATH, HOME: work, XDG_RUNTIME_DIR: runtime, LANG: 'C.UTF-8' };
    const socket = `wayland-twinfold-${process.pid}`;
    let command;
    let args;
    switch (this.name) {
    case 'sway': {
      const config = join(work, 'config');
      writeFileSync(config, `xwayland force\noutput HEADLESS-1 resolution ${width}x${height}\nexec ${script}\n`);
      chmodSync(config, 0o644);
      Object.assign(env, { WLR_BACKENDS: 'headless', WLR_LIBINPUT_NO_DEVICES: '1', WLR_RENDERER: 'pixman' });
      [command, args] = asNobody
        ? ['setpriv', ['--reuid=65534', '--regid=65534', '--clear-groups', 'sway', '-c', config]]
        : ['sway', ['-c', config]];
      break;
    }
    case 'weston':
      // weston starts no program of its own; it names its XWayland display in its log.
      [command, args] = ['weston', ['--backend=headless-backend.so', '--xwayland', `--socket=${socket}`,
        `--width=${width}`, `--height=${height}`, '--idle-time=0']];
      break;
    case 'mutter':
      [command, args] = ['dbus-run-session', ['--', 'mutter', '--wayland', '--headless', '--virtual-monitor',
        `${width}x${height}`, `--wayland-display=${socket}`, '--', script]];
      break;
    case 'kwin': {
      // Debian's kwin_wayland carries a file capability, which a container may refuse to grant at exec;
      // a plain copy runs without it.
      const kwin = join(work, 'kwin_wayland');
      copyFileSync(execFileSync('sh', ['-c', 'command -v kwin_wayland']).toString().trim(), kwin);
      chmodSync(kwin, 0o755);
      [command, args] = ['dbus-run-session', ['--', kwin, '--virtual', '--xwayland', '--width', String(width),
        '--height', String(height), '--socket', socket, script]];
      break;
    }
    default:
      throw new Error(`no such compositor: ${this.name}`);
    }
    // A process group of its own, so that stop() ends the compositor, its XWayland and the script.
    const child = spawn(command, args, { env, cwd: work, detached: true, stdio: ['ignore', 'pipe', 'pipe'] });
    child.stdout.on('data', () => {});
    this.children.push(child);
    const helper = this.watch(this.name, child);
    this.server = child;
    let log = '';
    child.stderr.on('data', (d) => (log += d));

    const until = Date.now() + 30000;
    let display = '';
    let authority = '';
    while (!display) {
      if (child.exitCode !== null || child.signalCode !== null)
        throw new Error(`${this.name} exited (${child.exitCode ?? child.signalCode}), saying ` +
          JSON.stringify(helper.said.trim().split('\n').slice(-3).join(' / ')));
      if (Date.now() > until)
        throw new Error(`${this.name} brought up no XWayland in 30 s; it said ` +
          JSON.stringify(helper.said.trim().split('\n').slice(-3).join(' / ')));
      const [shown = '', key = '', pid = ''] = readFileSync(report, 'utf8').split('\n');
      const fromLog = log.match(/xserver listening on display (:\d+)/);
      // sway starts the script in a session of its own, out of the compositor's process group.
      if (pid) this.scriptPid = Number(pid);
      if (shown) [display, authority] = [shown, key];
      else if (fromLog) display = fromLog[1];
      if (!display) await sleep(100);
    }
    this.display = display;
    this.env = { ...process.env, DISPLAY: display };
    delete this.env.WAYLAND_DISPLAY;
    if (authority) this.env.XAUTHORITY = authority;
    else delete this.env.XAUTHORITY;
    // Ready once an X client gets in (weston starts its XWayland at the first connection).
    while (!this.answers()) {
      if (Date.now() > until) throw new Error(`${this.name}'s XWayland at ${display} lets no client in`);
      await sleep(200);
    }
  }

  answers() {
    try {
      execFileSync('xprop', ['-root', '_NET_SUPPORTING_WM_CHECK'], { env: this.env, timeout: 5000, stdio: 'ignore' });
      return true;
    } catch {
      return false;
    }
  }

  // Ends Chromium, then the compositor's whole process group, then removes the folders.
  async stop() {
    const broken = this.broken();
    if (broken) console.error(`# the desktop broke while the test ran: ${broken}`);
    this.helpers = [];
    if (this.server?.pid && this.server.exitCode === null) {
      await this.browser?.close().catch(() => {});
      this.browser = undefined;
      for (const child of this.children.filter((c) => c !== this.server)) child.kill('SIGTERM');
      try {
        process.kill(-this.server.pid, 'SIGTERM');
      } catch {
        // gone already
      }
      const ended = new Promise((resolve) => this.server.once('exit', resolve));
      const force = setTimeout(() => {
        try {
          process.kill(-this.server.pid, 'SIGKILL');
        } catch {
          // gone already
        }
      }, 5000);
      await ended;
      clearTimeout(force);
    }
    if (this.scriptPid) {
      try {
        process.kill(this.scriptPid, 'SIGTERM');
      } catch {
        // gone already
      }
    }
    await super.stop();
  }
}
