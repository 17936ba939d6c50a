// Chromium running natively on Wayland (no XWayland), for the desktops whose pictures come from the
// compositor: it opens the practice table at `url` in an app window of its own, with a fresh profile
// made in `dirs` (the caller removes it), and is driven over its debugging port.
import { execFileSync, spawn } from 'node:child_process';
import { existsSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { chromium } from 'playwright-core';
import { terminate, waitFor } from './xdesktop.mjs';

// Starts Chromium with `env` (its WAYLAND_DISPLAY names the compositor); answers its process, the
// connection to it and the page once the table is up.
export async function openWaylandChromium(env, url, dirs) {
  const profile = mkdtempSync(join(tmpdir(), 'twinfold-e2e-profile-'));
  dirs.push(profile);
  const args = [
    '--ozone-platform=wayland', '--disable-gpu', '--test-type', '--no-first-run', '--no-default-browser-check',
    '--disable-background-networking', '--disable-component-update', '--disable-sync',
    '--disable-features=Translate,MediaRouter', '--password-store=basic', `--user-data-dir=${profile}`,
    '--force-device-scale-factor=1', '--remote-debugging-address=127.0.0.1', '--remote-debugging-port=0',
    `--app=${url}`,
  ];
  if (process.getuid?.() === 0) args.unshift('--no-sandbox');
  const child = spawn('/usr/bin/chromium', args, { env, stdio: 'ignore' });
  const portFile = join(profile, 'DevToolsActivePort');
  const port = await waitFor('Chromium', () => existsSync(portFile) && readFileSync(portFile, 'utf8').split('\n')[0]);
  const browser = await chromium.connectOverCDP(`http://127.0.0.1:${port}`);
  const page = await waitFor('the page', () =>
    browser.contexts().flatMap((c) => c.pages()).find((p) => p.url().includes('index.html')));
  await page.waitForFunction(() => window.twinfold !== undefined);
  return { child, browser, page };
}

// Ends a desktop session of the harness (`session` with its browser, bus connection, children and
// folders): Chromium, then every process group the session started, last first, then the folders.
export async function endSession(session) {
  await session.browser?.close().catch(() => {});
  session.browser = undefined;
  if (session.browserProcess) await terminate(session.browserProcess);
  session.browserProcess = undefined;
  session.bus?.disconnect();
  session.bus = undefined;
  for (const child of [...session.children].reverse()) {
    if (!child.pid || child.exitCode !== null || child.signalCode !== null) continue;
    const ended = new Promise((resolve) => child.once('exit', resolve));
    const signal = (name) => {
      try {
        process.kill(-child.pid, name);
      } catch {
        // gone already
      }
    };
    signal('SIGTERM');
    const force = setTimeout(() => signal('SIGKILL'), 5000);
    await ended;
    clearTimeout(force);
  }
  session.children = [];
  for (const dir of session.dirs) rmSync(dir, { recursive: true, force: true });
  session.dirs = [];
}

// Writes the configuration of a session bus of the harness's own at `config`: it listens at `bus`,
// starts the services in `services`, and lets anyone listen in, as the tests watch what is sent.
export function writeBusConfig(config, bus, services) {
  writeFileSync(config, `<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:path=${bus}</listen>
  <auth>EXTERNAL</auth>
  <servicedir>${services}</servicedir>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
`);
}

// Of the commands a desktop needs and the D-Bus services it starts from `serviceFolder`, those this
// machine lacks (a service as its file's name).
export function absentPieces(commands, services, serviceFolder) {
  const absent = commands.filter((c) => {
    try {
      execFileSync('sh', ['-c', `command -v ${c}`], { stdio: 'ignore' });
      return false;
    } catch {
      return true;
    }
  });
  absent.push(...services.filter((s) => !existsSync(join(serviceFolder, `${s}.service`))).map((s) => `${s}.service`));
  return absent;
}
