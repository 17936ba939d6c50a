// A private X desktop for end-to-end tests: Xvfb with the openbox window manager, and Chromium showing
// the practice table as an app window that the test can also read through the DevTools protocol on
// the loopback interface.
import { spawn, execFileSync } from 'node:child_process';
import { existsSync, mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { setTimeout as sleep } from 'node:timers/promises';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';

export const root = resolve(dirname(fileURLToPath(import.meta.url)), '..', '..');
export const program = process.env.TWINFOLD_AIDE ?? join(root, 'build', 'app', 'twinfold-aide');
// A game of five cards, cleared in three moves: with `?position=` the table deals it when its start
// screen's PLAY is pressed, so that a test can go from the start screen to the end screen quickly.
export const SHORT_GAME = 'K/Q/5/-/8/-/-/- .. A 0';

// Runs a command to its end (Ctrl+C after `timeoutMs`) and collects its output.
export function run(command, args, env, timeoutMs) {
  return new Promise((resolvePromise) => {
    const child = spawn(command, args, { env });
    let stdout = '';
    let stderr = '';
    child.stdout.on('data', (d) => (stdout += d));
    child.stderr.on('data', (d) => (stderr += d));
    const timer = setTimeout(() => child.kill('SIGINT'), timeoutMs);
    child.on('exit', (code, signal) => {
      clearTimeout(timer);
      resolvePromise({ code, signal, stdout, stderr });
    });
  });
}

// Polls `test` every 100 ms until it gives a true value, which it returns.
export async function waitFor(what, test, timeoutMs = 20000) {
  const until = Date.now() + timeoutMs;
  for (;;) {
    const value = await test();
    if (value) return value;
    if (Date.now() > until) throw new Error(`timed out waiting for ${what}`);
    await sleep(100);
  }
}

// Ends a child process: SIGTERM, then SIGKILL after 5 s.
export async function terminate(child) {
  if (child.exitCode !== null || child.signalCode !== null) return;
  const exited = new Promise((resolve) => child.once('exit', resolve));
  child.kill('SIGTERM');
  const force = setTimeout(() => child.kill('SIGKILL'), 5000);
  await exited;
  clearTimeout(force);
}

export class XDesktop {
  constructor() {
    this.children = [];
    this.dirs = [];
    this.helpers = []; // the server and the desktop's own programs, with what each said on stderr
    this.browserArgs = []; // more of Chromium's switches, for the desktop at hand
  }

  // Keeps what `child` writes to stderr, for broken().
  watch(name, child) {
    const helper = { name, child, said: '' };
    child.stderr?.on('data', (d) => (helper.said = (helper.said + d).slice(-4096)));
    this.helpers.push(helper);
    return helper;
  }

  // Which of the server and the desktop's programs have ended on their own, how, and the last line
  // each said; empty while all run. A window manager that is gone explains a window that never
  // minimises better than any timeout does.
  broken() {
    return this.helpers
      .filter(({ child }) => child.exitCode !== null || child.signalCode !== null)
      .map(({ name, child, said }) => {
        const last = said.trim().split('\n').pop();
        return `${name} exited (${child.exitCode ?? child.signalCode})${last ? `, saying ${JSON.stringify(last)}` : ''}`;
      })
      .join('; ');
  }

  // Brings up the server and the window manager. When either fails, whatever was started is ended
  // before the error goes on, so that a failed start leaves no process to keep the test running.
  async start({ width = 1280, height = 1024 } = {}) {
    try {
      await this.startServer(width, height);
      await this.startWindowManager();
      return this;
    } catch (error) {
      await this.stop();
      throw error;
    }
  }

  async startServer(width, height) {
    const xvfb = spawn('Xvfb', ['-displayfd', '3', '-screen', '0', `${width}x${height}x24`, '-nolisten', 'tcp'], {
      stdio: ['ignore', 'ignore', 'pipe', 'pipe'],
    });
    this.children.push(xvfb);
    this.watch('Xvfb', xvfb);
    this.server = xvfb;
    const number = await new Promise((resolve, reject) => {
      let text = '';
      xvfb.stdio[3].on('data', (chunk) => {
        text += chunk;
        if (text.includes('\n')) resolve(text.trim());
      });
      xvfb.on('exit', (code) => reject(new Error(`Xvfb exited with ${code}`)));
    });
    this.display = `:${number}`;
    this.env = { ...process.env, DISPLAY: this.display };
  }

  // openbox, ready once it has announced itself on the root window.
  async startWindowManager() {
    await this.startHelper('the window manager', 'openbox', ['--sm-disable'], () => {
      try {
        return execFileSync('xprop', ['-root', '_NET_SUPPORTING_WM_CHECK'], { env: this.env, timeout: 5000 })
          .includes('window id');
      } catch {
        return false;
      }
    });
  }

  // Merges `text` into the server's X resources (xrdb), as a desktop's display settings do: a client
  // started afterwards reads them, Xft.dpi among them.
  mergeResources(text) {
    execFileSync('xrdb', ['-merge'], { env: this.env, input: text, timeout: 5000 });
  }

  // A system tray in a small panel at the bottom right of the screen (trayer), for the program's tray
  // icon. Returns once the panel is there.
  async startTrayHost() {
    await this.startHelper('the tray host', 'trayer', ['--edge', 'bottom', '--align', 'right', '--widthtype', 'pixel',
      '--width', '120', '--height', '32'], () => {
      try {
        return execFileSync('xdotool', ['search', '--onlyvisible', '--class', 'trayer'], { env: this.env, timeout: 5000 })
          .length > 0;
      } catch {
        return false;
      }
    });
  }

  // Starts one of the desktop's own programs and waits until `ready()`. Now and then one of them, just
  // started on a fresh server, neither comes up nor says why; that is the desktop's trouble, not the
  // program's under test, so it is started a second time, and the first attempt's reason is printed.
  // A second failure ends the test with the helper's own words.
  async startHelper(what, command, args, ready) {
    for (let attempt = 1; ; attempt++) {
      const child = spawn(command, args, { env: this.env, stdio: ['ignore', 'ignore', 'pipe'] });
      const helper = this.watch(command, child);
      this.children.push(child);
      try {
        await waitFor(what, () => {
          if (child.exitCode !== null || child.signalCode !== null)
            throw new Error(`${command} exited (${child.exitCode ?? child.signalCode})`);
          return ready();
        }, 10000);
        return;
      } catch (error) {
        const server = this.server.exitCode === null && this.server.signalCode === null ? 'runs' : 'has exited';
        const why = `${error.message}; ${command} said ${JSON.stringify(helper.said.trim())}; the X server ${server}`;
        await terminate(child);
        this.children.splice(this.children.indexOf(child), 1);
        this.helpers.splice(this.helpers.indexOf(helper), 1);
        if (attempt === 2) throw new Error(why);
        console.error(`# ${why}; starting ${command} again`);
      }
    }
  }

  // Opens `url` in a Chromium app window at device scale factor `scale` (1 unless given) with a fresh
  // profile; returns the page. The window's size is in the browser's own pixels, `scale` screen pixels
  // each.
  // `zoom` is the profile's default zoom (what Ctrl+0 returns to), 1 for Chromium's own 100 %.
  async openBrowser(url, { x = 40, y = 30, width = 1000, height = 900, scale = 1, zoom = 1 } = {}) {
    const profile = mkdtempSync(join(tmpdir(), 'twinfold-e2e-profile-'));
    this.dirs.push(profile);
    if (zoom !== 1) {
      // Chromium keeps zoom as a level whose factor is 1.2 to its power.
      mkdirSync(join(profile, 'Default'), { recursive: true });
      writeFileSync(join(profile, 'Default', 'Preferences'),
        JSON.stringify({ partition: { default_zoom_level: { x: Math.log(zoom) / Math.log(1.2) } } }));
    }
    const args = [
      '--disable-gpu', '--test-type', '--no-first-run', '--no-default-browser-check', '--disable-background-networking',
      '--disable-component-update', '--disable-sync', '--disable-features=Translate,MediaRouter',
      '--password-store=basic', `--user-data-dir=${profile}`, `--force-device-scale-factor=${scale}`,
      '--remote-debugging-address=127.0.0.1', '--remote-debugging-port=0',
      `--window-position=${x},${y}`, `--window-size=${width},${height}`, ...this.browserArgs, `--app=${url}`,
    ];
    if (process.getuid?.() === 0) args.unshift('--no-sandbox');
    this.children.push(spawn('/usr/bin/chromium', args, { env: this.env, stdio: 'ignore' }));
    const portFile = join(profile, 'DevToolsActivePort');
    const port = await waitFor('Chromium', () => existsSync(portFile) && readFileSync(portFile, 'utf8').split('\n')[0]);
    this.browser = await chromium.connectOverCDP(`http://127.0.0.1:${port}`);
    const page = await waitFor('the page', () =>
      this.browser.contexts().flatMap((c) => c.pages()).find((p) => p.url().includes('index.html')));
    await page.waitForFunction(() => window.twinfold !== undefined);
    return page;
  }

  // Opens a plain window of that size (xev's) on top of everything, for a window that is larger than
  // the game and not the browser.
  async openPlainWindow({ x, y, width, height }) {
    this.children.push(spawn('xev', ['-geometry', `${width}x${height}+${x}+${y}`], { env: this.env, stdio: 'ignore' }));
    await waitFor('the plain window', () => {
      try {
        return execFileSync('xwininfo', ['-name', 'Event Tester'], { env: this.env }).includes('IsViewable');
      } catch {
        return false;
      }
    });
  }

  // Ends Chromium, the window manager and the server in that order, each before the next, and only
  // then removes the profile (Chromium writes to it while it shuts down). Says first which of the
  // desktop's programs had ended on their own.
  async stop() {
    const broken = this.broken();
    if (broken) console.error(`# the desktop broke while the test ran: ${broken}`);
    await this.browser?.close().catch(() => {});
    for (const child of [...this.children].reverse()) await terminate(child);
    for (const dir of this.dirs) {
      // A browser started inside a compositor's session is not our child and may outlive it, still
      // writing to its profile: end whatever still uses the folder before removing it.
      try {
        execFileSync('pkill', ['-KILL', '-f', '--', `--user-data-dir=${dir}`], { stdio: 'ignore' });
      } catch {
        // nothing used it
      }
      try {
        rmSync(dir, { recursive: true, force: true, maxRetries: 10, retryDelay: 100 });
      } catch (error) {
        console.error(`# could not remove ${dir}: ${error.message}`);
      }
    }
  }
}
