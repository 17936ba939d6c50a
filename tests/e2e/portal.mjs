// A private GNOME-style Wayland desktop for end-to-end tests: its own D-Bus session, PipeWire and
// WirePlumber, mutter headless with one virtual monitor and no XWayland, the desktop portal with
// GNOME's backend, and Chromium natively on Wayland with the practice table. The portal's share
// dialog is answered at the keyboard, through mutter's own remote-desktop interface, as a user would.
import { spawn, execFileSync } from 'node:child_process';
import { copyFileSync, existsSync, mkdirSync, mkdtempSync, readFileSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { setTimeout as sleep } from 'node:timers/promises';
import dbus from 'dbus-next';
import { absentPieces, endSession, openWaylandChromium, writeBusConfig } from './wayland-chromium.mjs';
import { waitFor } from './xdesktop.mjs';

export { waitFor };

const SOCKET = 'wayland-twinfold';
const SERVICE_FOLDER = '/usr/share/dbus-1/services';
// The services the bus may start: the portal, GNOME's backend, the GTK backend (which takes the
// portal's Inhibit on GNOME) and the permission store. Leaving the others out keeps, above all, the
// document portal and its FUSE mount away.
const SERVICES = ['org.freedesktop.portal.Desktop', 'org.freedesktop.impl.portal.desktop.gnome',
  'org.freedesktop.impl.portal.desktop.gtk', 'org.freedesktop.impl.portal.PermissionStore'];
const COMMANDS = ['dbus-daemon', 'pipewire', 'wireplumber', 'mutter', '/usr/libexec/xdg-desktop-portal',
  '/usr/libexec/xdg-desktop-portal-gnome', '/usr/bin/chromium'];
const BACKEND = 'org.freedesktop.impl.portal.desktop.gnome';
const REQUESTS = '/org/freedesktop/portal/desktop/request';
// X keysyms for the dialog's keys.
const KEYSYM = { Tab: 0xff09, space: 0x20, Alt: 0xffe9, c: 0x63, s: 0x73 };
// The remote-control dialog, from its first focus: the monitor's row, select it; the
// remote-interaction switch, turn it on; then Share by its mnemonic. Cancel by its own.
export const SHARE = ['Tab', 'space', 'Tab', 'space', 'Alt+s'];
// The watching dialog: past the monitor's row (the only monitor, chosen already) to "Remember this
// selection", tick it, then Share.
export const WATCH = ['Tab', 'Tab', 'space', 'Alt+s'];
export const DECLINE = ['Alt+c'];

// Why this desktop cannot be tried on this machine at all, or empty when it can.
export function missing() {
  const absent = absentPieces(COMMANDS, SERVICES, SERVICE_FOLDER);
  try {
    execFileSync('/usr/bin/python3', ['-c', 'import dbusmock'], { stdio: 'ignore' });
  } catch {
    absent.push('python3-dbusmock');
  }
  return absent.length ? `${absent.join(', ')} not installed (./scripts/deps.sh installs them)` : '';
}

export class GnomeDesktop {
  constructor() {
    this.children = [];
    this.named = {};
    this.dirs = [];
    this.said = {};
  }

  // Brings up the session on a virtual monitor of that size; when a piece cannot start, whatever was
  // started is ended and the error says which piece and what it said.
  async start({ width = 1920, height = 1080 } = {}) {
    try {
      await this.startSession(width, height);
      return this;
    } catch (error) {
      await this.stop();
      throw error;
    }
  }

  // Starts `command` in a process group of its own (so that stop() ends what it starts too),
  // keeping the end of what it says for an error.
  launch(name, command, args) {
    const child = spawn(command, args, { env: this.env, cwd: this.work, detached: true,
      stdio: ['ignore', 'ignore', 'pipe'] });
    this.said[name] = '';
    this.named[name] = child;
    child.stderr.on('data', (d) => (this.said[name] = (this.said[name] + d).slice(-2048)));
    this.children.push(child);
    return child;
  }

  async waitForSocket(name, child, path) {
    await waitFor(`${name}'s socket`, () => {
      if (child.exitCode !== null || child.signalCode !== null)
        throw new Error(`${name} exited (${child.exitCode ?? child.signalCode}), saying ` +
          JSON.stringify(this.said[name].trim().split('\n').slice(-3).join(' / ')));
      return existsSync(path);
    }, 30000);
  }

  async startSession(width, height) {
    this.work = mkdtempSync(join(tmpdir(), 'twinfold-e2e-gnome-'));
    this.dirs.push(this.work);
    const runtime = join(this.work, 'runtime');
    mkdirSync(runtime, { mode: 0o700 });
    const services = join(this.work, 'services');
    mkdirSync(services);
    for (const s of SERVICES) copyFileSync(join(SERVICE_FOLDER, `${s}.service`), join(services, `${s}.service`));
    const bus = join(runtime, 'bus');
    const config = join(this.work, 'session.conf');
    writeBusConfig(config, bus, services);
    this.env = {
      PATH: process.env.PATH, HOME: this.work, XDG_RUNTIME_DIR: runtime, LANG: 'C.UTF-8',
      XDG_CONFIG_HOME: join(this.work, 'config'), XDG_DATA_HOME: join(this.work, 'data'),
      XDG_STATE_HOME: join(this.work, 'state'), XDG_CURRENT_DESKTOP: 'GNOME', XDG_SESSION_TYPE: 'wayland',
      WAYLAND_DISPLAY: SOCKET, DBUS_SESSION_BUS_ADDRESS: `unix:path=${bus}`, GSETTINGS_BACKEND: 'memory',
    };
    await this.waitForSocket('dbus-daemon', this.launch('dbus-daemon', 'dbus-daemon',
      ['--config-file', config, '--nofork']), bus);
    await this.waitForSocket('pipewire', this.launch('pipewire', 'pipewire', []), join(runtime, 'pipewire-0'));
    this.launch('wireplumber', 'wireplumber', []);
    const mutter = this.launch('mutter', 'mutter', ['--headless', '--virtual-monitor', `${width}x${height}`,
      '--wayland', '--no-x11', '--wayland-display', SOCKET]);
    await this.waitForSocket('mutter', mutter, join(runtime, SOCKET));
    this.bus = dbus.sessionBus({ busAddress: this.env.DBUS_SESSION_BUS_ADDRESS });
    const names = (await this.bus.getProxyObject('org.freedesktop.DBus', '/org/freedesktop/DBus'))
      .getInterface('org.freedesktop.DBus');
    await waitFor('mutter\'s remote desktop on the bus',
      async () => (await names.ListNames()).includes('org.gnome.Mutter.RemoteDesktop'), 30000);
  }

  // Chromium on Wayland itself with the page at `url`, and the page once the table is up.
  async openBrowser(url) {
    const { child, browser, page } = await openWaylandChromium(this.env, url, this.dirs);
    this.browserProcess = child;
    this.browser = browser;
    return page;
  }

  // True while GNOME's backend holds a request open: its share dialog is up.
  async dialogShown() {
    const tree = async (path) => {
      try {
        return (await this.bus.getProxyObject(BACKEND, path)).nodes;
      } catch {
        return [];
      }
    };
    for (const sender of await tree(REQUESTS))
      if ((await tree(sender)).length) return true;
    return false;
  }

  // Waits for the share dialog and types `keys` into it ('Alt+s' holds Alt for s); again while the
  // dialog stays up, as its first showing can take a while to take the keyboard.
  async answerDialog(keys, timeoutMs = 30000) {
    // The backend holds other requests for a moment; the dialog's stays.
    let since = 0;
    await waitFor('the share dialog', async () => {
      if (!(await this.dialogShown())) since = 0;
      else if (!since) since = Date.now();
      return since && Date.now() - since > 1000;
    }, timeoutMs);
    await this.asUser(async (session) => {
      for (let attempt = 0; attempt < 3 && (await this.dialogShown()); ++attempt) {
        await sleep(1500);
        for (const chord of keys) {
          const syms = chord.split('+').map((k) => KEYSYM[k]);
          for (const s of syms) await session.NotifyKeyboardKeysym(s, true);
          for (const s of [...syms].reverse()) await session.NotifyKeyboardKeysym(s, false);
          await sleep(300);
        }
      }
    });
  }

  // Moves the pointer as the user's mouse would: to the monitor's top-left corner, then to (x, y).
  async moveUsersPointer(x, y) {
    await this.asUser(async (session) => {
      await session.NotifyPointerMotionRelative(-100000, -100000);
      await session.NotifyPointerMotionRelative(x, y);
    });
  }

  // Runs `act` with a session of mutter's own remote desktop: the user's keyboard and mouse.
  async asUser(act) {
    const desktop = (await this.bus.getProxyObject('org.gnome.Mutter.RemoteDesktop', '/org/gnome/Mutter/RemoteDesktop'))
      .getInterface('org.gnome.Mutter.RemoteDesktop');
    const path = await desktop.CreateSession();
    const session = (await this.bus.getProxyObject('org.gnome.Mutter.RemoteDesktop', path))
      .getInterface('org.gnome.Mutter.RemoteDesktop.Session');
    await session.Start();
    try {
      await act(session);
    } finally {
      await session.Stop();
    }
  }

  // Starts a python3-dbusmock stand-in for a service of the session (`template`: one of dbusmock's or a
  // file's path) and waits until it owns `busName`. Its calls(), one "Method arg..." each, are read
  // from its log.
  async standIn(busName, template) {
    const log = join(this.work, `${busName}.log`);
    const child = this.launch(busName, '/usr/bin/python3', ['-m', 'dbusmock', '--template', template, '-l', log]);
    const names = (await this.bus.getProxyObject('org.freedesktop.DBus', '/org/freedesktop/DBus'))
      .getInterface('org.freedesktop.DBus');
    await waitFor(`${busName} on the bus`, async () => {
      if (child.exitCode !== null)
        throw new Error(`the stand-in for ${busName} exited, saying ${JSON.stringify(this.said[busName].trim())}`);
      return (await names.ListNames()).includes(busName);
    }, 15000);
    return {
      calls: () => (existsSync(log) ? readFileSync(log, 'utf8') : '').split('\n').filter(Boolean)
        .map((line) => line.slice(line.indexOf(' ') + 1)),
    };
  }

  // Ends the desktop portal at once, as a crash would; the bus starts it again for the next caller.
  async endPortal() {
    const names = (await this.bus.getProxyObject('org.freedesktop.DBus', '/org/freedesktop/DBus'))
      .getInterface('org.freedesktop.DBus');
    process.kill(await names.GetConnectionUnixProcessID('org.freedesktop.portal.Desktop'), 'SIGKILL');
  }

  // Ends GNOME's portal backend at once, as a screen lock ends the share: mutter closes its screen
  // casts, and the portal tells its clients nothing. The bus starts the backend again for the next
  // share.
  async endBackend() {
    const names = (await this.bus.getProxyObject('org.freedesktop.DBus', '/org/freedesktop/DBus'))
      .getInterface('org.freedesktop.DBus');
    process.kill(await names.GetConnectionUnixProcessID(BACKEND), 'SIGKILL');
  }

  // Ends PipeWire at once, and with it every stream of the screen.
  endStreams() {
    process.kill(-this.named.pipewire.pid, 'SIGKILL');
  }

  // Ends Chromium, then every process group the session started, then removes the folders.
  async stop() {
    await endSession(this);
  }
}
