// A private wlroots Wayland desktop for end-to-end tests: sway, headless, without XWayland, and
// Chromium running natively on Wayland with the practice table, tiled over the whole output. The
// program under test sees only the Wayland display.
import { spawn, execFileSync } from 'node:child_process';
import { chmodSync, chownSync, existsSync, mkdirSync, mkdtempSync, readdirSync, rmSync, writeFileSync }
  from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { openWaylandChromium } from './wayland-chromium.mjs';
import { terminate, waitFor } from './xdesktop.mjs';

export { waitFor };

// sway refuses to run as root; as root the test runs it as nobody, whose socket root can still open.
const NOBODY = 65534;
const SOCKET = 'wayland-1';

// Why sway cannot be tried on this machine at all, or empty when it can.
export function missing() {
  const wanted = ['sway', '/usr/bin/chromium', ...(process.getuid() === 0 ? ['setpriv'] : [])];
  const absent = wanted.filter((c) => {
    try {
      execFileSync('sh', ['-c', `command -v ${c}`], { stdio: 'ignore' });
      return false;
    } catch {
      return true;
    }
  });
  return absent.length ? `${absent.join(', ')} not installed (./scripts/deps.sh installs them)` : '';
}

export class SwayDesktop {
  constructor() {
    this.children = [];
    this.dirs = [];
    this.said = '';
  }

  // Brings up sway on a headless output of that size; when it cannot start, whatever was started is
  // ended and the error says what sway said.
  async start({ width = 1280, height = 1024 } = {}) {
    try {
      await this.startSway(width, height);
      return this;
    } catch (error) {
      await this.stop();
      throw error;
    }
  }

  async startSway(width, height) {
    const work = mkdtempSync(join(tmpdir(), 'twinfold-e2e-sway-'));
    this.dirs.push(work);
    chmodSync(work, 0o755);
    const runtime = join(work, 'runtime');
    mkdirSync(runtime, { mode: 0o700 });
    const asNobody = process.getuid() === 0;
    if (asNobody) chownSync(runtime, NOBODY, NOBODY);
    const config = join(work, 'config');
    // No bar and no borders: the page's top-left is the output's.
    writeFileSync(config, `xwayland disable\noutput HEADLESS-1 resolution ${width}x${height}\n` +
      'default_border none\ndefault_floating_border none\n');
    chmodSync(config, 0o644);
    const env = {
      PATH: process.env.PATH, HOME: work, XDG_RUNTIME_DIR: runtime, LANG: 'C.UTF-8',
      WLR_BACKENDS: 'headless', WLR_LIBINPUT_NO_DEVICES: '1', WLR_RENDERER: 'pixman',
    };
    const [command, args] = asNobody
      ? ['setpriv', [`--reuid=${NOBODY}`, `--regid=${NOBODY}`, '--clear-groups', 'sway', '-c', config]]
      : ['sway', ['-c', config]];
    // A process group of its own, so that stop() ends sway and whatever it started.
    const child = spawn(command, args, { env, cwd: work, detached: true, stdio: ['ignore', 'ignore', 'pipe'] });
    child.stderr.on('data', (d) => (this.said = (this.said + d).slice(-4096)));
    this.children.push(child);
    this.server = child;
    const socket = join(runtime, SOCKET);
    await waitFor('sway\'s socket', () => {
      if (child.exitCode !== null || child.signalCode !== null)
        throw new Error(`sway exited (${child.exitCode ?? child.signalCode}), saying ` +
          JSON.stringify(this.said.trim().split('\n').slice(-3).join(' / ')));
      return existsSync(socket);
    }, 30000);
    this.env = { PATH: process.env.PATH, HOME: work, XDG_RUNTIME_DIR: runtime, WAYLAND_DISPLAY: SOCKET,
      LANG: 'C.UTF-8' };
  }

  // sway's IPC socket, for swaymsg.
  ipcSocket() {
    const runtime = this.env.XDG_RUNTIME_DIR;
    const name = readdirSync(runtime).find((f) => f.startsWith('sway-ipc.'));
    if (!name) throw new Error('sway has no IPC socket');
    return join(runtime, name);
  }

  // swaymsg with `args` on this sway; answers what it printed.
  swaymsg(...args) {
    return execFileSync('swaymsg', ['-s', this.ipcSocket(), ...args], { env: this.env, encoding: 'utf8' });
  }

  // Chromium on Wayland itself with the page at `url`, and the page once the table is up.
  async openBrowser(url) {
    const { child, browser, page } = await openWaylandChromium(this.env, url, this.dirs);
    this.children.push(child);
    this.browser = browser;
    return page;
  }

  // Ends Chromium, then sway's whole process group, then removes the folders.
  async stop() {
    await this.browser?.close().catch(() => {});
    this.browser = undefined;
    // Chromium writes to its profile while it shuts down: the folders go only once it has ended.
    await Promise.all(this.children.filter((c) => c !== this.server).map(terminate));
    if (this.server?.pid && this.server.exitCode === null && this.server.signalCode === null) {
      const ended = new Promise((resolve) => this.server.once('exit', resolve));
      const signal = (name) => {
        try {
          process.kill(-this.server.pid, name);
        } catch {
          // gone already
        }
      };
      signal('SIGTERM');
      const force = setTimeout(() => signal('SIGKILL'), 5000);
      await ended;
      clearTimeout(force);
    }
    for (const dir of this.dirs) rmSync(dir, { recursive: true, force: true });
    this.dirs = [];
  }
}
