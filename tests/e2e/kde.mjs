// A private KDE-style Wayland desktop for end-to-end tests: its own D-Bus session, PipeWire and
// WirePlumber, kwin_wayland on a virtual output (with its global shortcuts), the desktop portal with
// KDE's backend, and Chromium natively on Wayland with the practice table. KDE's backend and the Plasma
// pieces its dialogs load are unpacked Debian packages (./scripts/kde-pieces.sh), not installed: an
// installed KDE backend would also answer the GNOME session's portal for the shortcuts GNOME lacks.
import { spawn, execFileSync } from 'node:child_process';
import { chmodSync, copyFileSync, existsSync, mkdirSync, mkdtempSync, readFileSync, writeFileSync }
  from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import dbus from 'dbus-next';
import { absentPieces, endSession, openWaylandChromium, writeBusConfig } from './wayland-chromium.mjs';
import { root, waitFor } from './xdesktop.mjs';

export { waitFor };

const SOCKET = 'wayland-twinfold-kde';
const SERVICE_FOLDER = '/usr/share/dbus-1/services';
// The portal's permission store, which keeps what the user allowed; nothing else is started by the bus.
const SERVICES = ['org.freedesktop.impl.portal.PermissionStore'];
const COMMANDS = ['dbus-daemon', 'pipewire', 'wireplumber', 'kwin_wayland', '/usr/libexec/xdg-desktop-portal',
  '/usr/bin/chromium'];
export const PIECES = process.env.TWINFOLD_KDE_PIECES ?? join(root, '.cache', 'kde-portal');
const LIB = 'usr/lib/x86_64-linux-gnu';
const BACKEND = join(PIECES, LIB, 'libexec', 'xdg-desktop-portal-kde');
const BACKEND_NAME = 'org.freedesktop.impl.portal.desktop.kde';

// Why this desktop cannot be tried on this machine at all, or empty when it can.
export function missing() {
  const absent = absentPieces(COMMANDS, SERVICES, SERVICE_FOLDER);
  if (absent.length) return `${absent.join(', ')} not installed (./scripts/deps.sh installs them)`;
  if (!existsSync(BACKEND)) return `KDE's portal backend is not unpacked in ${PIECES} (./scripts/kde-pieces.sh does it)`;
  return '';
}

export class KdeDesktop {
  constructor() {
    this.children = [];
    this.dirs = [];
    this.said = {};
  }

  // Brings up the session on a virtual output of that size and scale; when a piece cannot start,
  // whatever was started is ended and the error says which piece and what it said.
  async start({ width = 1280, height = 800, scale = 1 } = {}) {
    try {
      await this.startSession(width, height, scale);
      return this;
    } catch (error) {
      await this.stop();
      throw error;
    }
  }

  // Starts `command` in a process group of its own, keeping the end of what it says for an error.
  launch(name, command, args, env = this.env) {
    const child = spawn(command, args, { env, cwd: this.work, detached: true, stdio: ['ignore', 'ignore', 'pipe'] });
    this.said[name] = '';
    child.stderr.on('data', (d) => (this.said[name] = (this.said[name] + d).slice(-2048)));
    this.children.push(child);
    return child;
  }

  // Waits until `test` holds, failing at once with what `name` said when it has exited.
  async waitForPiece(name, child, what, test, timeoutMs = 30000) {
    await waitFor(what, async () => {
      if (child.exitCode !== null || child.signalCode !== null)
        throw new Error(`${name} exited (${child.exitCode ?? child.signalCode}), saying ` +
          JSON.stringify(this.said[name].trim().split('\n').slice(-3).join(' / ')));
      return test();
    }, timeoutMs);
  }

  async onBus(name) {
    return (await this.names.ListNames()).includes(name);
  }

  async startSession(width, height, scale) {
    this.work = mkdtempSync(join(tmpdir(), 'twinfold-e2e-kde-'));
    this.dirs.push(this.work);
    const runtime = join(this.work, 'runtime');
    mkdirSync(runtime, { mode: 0o700 });
    const services = join(this.work, 'services');
    mkdirSync(services);
    for (const s of SERVICES) copyFileSync(join(SERVICE_FOLDER, `${s}.service`), join(services, `${s}.service`));
    // The portal finds its backends here: KDE's alone.
    const portals = join(this.work, 'portals');
    mkdirSync(portals);
    copyFileSync(join(PIECES, 'usr/share/xdg-desktop-portal/portals/kde.portal'), join(portals, 'kde.portal'));
    const bus = join(runtime, 'bus');
    const config = join(this.work, 'session.conf');
    writeBusConfig(config, bus, services);
    this.env = {
      PATH: process.env.PATH, HOME: this.work, XDG_RUNTIME_DIR: runtime, LANG: 'C.UTF-8',
      XDG_CONFIG_HOME: join(this.work, 'config'), XDG_DATA_HOME: join(this.work, 'data'),
      XDG_STATE_HOME: join(this.work, 'state'), XDG_CACHE_HOME: join(this.work, 'cache'),
      XDG_CURRENT_DESKTOP: 'KDE', XDG_SESSION_TYPE: 'wayland', WAYLAND_DISPLAY: SOCKET,
      DBUS_SESSION_BUS_ADDRESS: `unix:path=${bus}`,
    };
    await this.waitForPiece('dbus-daemon', this.launch('dbus-daemon', 'dbus-daemon', ['--config-file', config, '--nofork']),
      'the session bus', () => existsSync(bus));
    this.bus = dbus.sessionBus({ busAddress: this.env.DBUS_SESSION_BUS_ADDRESS });
    this.names = (await this.bus.getProxyObject('org.freedesktop.DBus', '/org/freedesktop/DBus'))
      .getInterface('org.freedesktop.DBus');
    await this.waitForPiece('pipewire', this.launch('pipewire', 'pipewire', []), 'PipeWire',
      () => existsSync(join(runtime, 'pipewire-0')));
    this.launch('wireplumber', 'wireplumber', []);
    // Debian's kwin_wayland carries a file capability, which a container may refuse to grant at exec;
    // a plain copy runs without it.
    const kwinCopy = join(this.work, 'kwin_wayland');
    copyFileSync(execFileSync('sh', ['-c', 'command -v kwin_wayland']).toString().trim(), kwinCopy);
    chmodSync(kwinCopy, 0o755);
    const kwin = this.launch('kwin', kwinCopy, ['--virtual', '--width', String(width), '--height', String(height),
      '--scale', String(scale), '--socket', SOCKET, '--no-lockscreen', '--no-kactivities']);
    // kwin holds the global shortcuts itself; once they answer, its output is announced too, which
    // the backend must know before the first share ("no screen to select").
    await this.waitForPiece('kwin', kwin, 'kwin and its global shortcuts',
      async () => existsSync(join(runtime, SOCKET)) && (await this.onBus('org.kde.kglobalaccel')));
    // kwin lends its screen-cast and fake-input protocols only to a program whose desktop file names
    // them, found by the program's own path: the unpacked backend's, not the one the package names.
    const applications = join(this.env.XDG_DATA_HOME, 'applications');
    mkdirSync(applications, { recursive: true });
    const entry = readFileSync(join(PIECES, 'usr/share/applications', `${BACKEND_NAME}.desktop`), 'utf8');
    writeFileSync(join(applications, `${BACKEND_NAME}.desktop`), entry.replace(/^Exec=.*$/m, `Exec=${BACKEND}`));
    const backend = this.launch('xdg-desktop-portal-kde', BACKEND, [], {
      ...this.env, QT_QPA_PLATFORM: 'wayland',
      QML2_IMPORT_PATH: join(PIECES, LIB, 'qt5/qml'), QT_PLUGIN_PATH: join(PIECES, LIB, 'qt5/plugins'),
      XDG_DATA_DIRS: `${join(PIECES, 'usr/share')}:/usr/share`,
    });
    await this.waitForPiece('xdg-desktop-portal-kde', backend, 'KDE\'s portal backend', () => this.onBus(BACKEND_NAME));
    const portal = this.launch('xdg-desktop-portal', '/usr/libexec/xdg-desktop-portal', [],
      { ...this.env, XDG_DESKTOP_PORTAL_DIR: portals });
    await this.waitForPiece('xdg-desktop-portal', portal, 'the desktop portal',
      () => this.onBus('org.freedesktop.portal.Desktop'));
  }

  // Chromium on Wayland itself with the page at `url`, and the page once the table is up.
  async openBrowser(url) {
    const { child, browser, page } = await openWaylandChromium(this.env, url, this.dirs);
    this.browserProcess = child;
    this.browser = browser;
    return page;
  }

  // The global shortcut bound under `id` by another program through the portal: its component in
  // kwin's shortcut registry and the keys bound to it, or nothing while none is bound.
  async boundShortcut(id) {
    const registry = (await this.bus.getProxyObject('org.kde.kglobalaccel', '/kglobalaccel'))
      .getInterface('org.kde.KGlobalAccel');
    for (const path of await registry.allComponents()) {
      const component = (await this.bus.getProxyObject('org.kde.kglobalaccel', path))
        .getInterface('org.kde.kglobalaccel.Component');
      // uniqueName, componentUniqueName, friendlyName, componentFriendlyName, contextUniqueName,
      // contextFriendlyName, keys, defaultKeys.
      for (const info of await component.allShortcutInfos())
        if (info[0] === id && info[6].length && (await component.isActive())) return { component, keys: info[6] };
    }
    return undefined;
  }

  // Sets off the shortcut bound under `id` as its keys would: kwin's shortcut registry activates it,
  // and the portal tells the program that bound it.
  async pressShortcut(id) {
    const bound = await this.boundShortcut(id);
    if (!bound) throw new Error(`no shortcut "${id}" is bound`);
    await bound.component.invokeShortcut(id);
  }

  // Ends Chromium, then every process group the session started, then removes the folders.
  async stop() {
    await endSession(this);
  }
}
