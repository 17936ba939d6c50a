// The program's main window on an X desktop, from outside: where it lies, its buttons clicked with real
// input (xdotool), its pixels (the screen-capture tool), and the trace it writes with --trace.
import assert from 'node:assert/strict';
import { execFileSync, spawn } from 'node:child_process';
import { existsSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { setTimeout as sleep } from 'node:timers/promises';
import { decodePng } from '../../practice/src/png.js';

const root = resolve(dirname(fileURLToPath(import.meta.url)), '..', '..');
export const program = process.env.TWINFOLD_AIDE ?? join(root, 'build', 'app', 'twinfold-aide');
export const captureTool = process.env.TWINFOLD_CAPTURE ?? join(root, 'build', 'tools', 'screen-capture');

// The client area at 96 dpi and the buttons in it (the window's dialog units in pixels).
export const CLIENT = { w: 225, h: 214 };
export const BUTTONS = {
  showHint: { x: 27, y: 152, w: 69, h: 19 },
  playHint: { x: 27, y: 177, w: 69, h: 19 },
  start: { x: 127, y: 152, w: 69, h: 19 },
  collapse: { x: 127, y: 177, w: 69, h: 19 },
};
// The board view's hint markers: 23 x 23 on the key grey.
export const MARKER_KEY = [127, 127, 127];
export const markers = {
  from: decodePng(readFileSync(join(root, 'resources', 'skin', '573.png'))),
  to: decodePng(readFileSync(join(root, 'resources', 'skin', '574.png'))),
};

// Where the board view puts the markers of a move "fromStock fromSide fromRow toSide toRow".
// A move out of a free cell has no source marker (`from` is null); the two free-cell cards paired
// show from cell 0 to cell 1.
export function markerPoints([fromStock, fromSide, fromRow, toSide, toRow]) {
  if (!fromStock && fromSide === 1 && fromRow === -1 && toSide === 0 && toRow === -1)
    return { from: { x: 103, y: 4 }, to: { x: 83, y: 4 } };
  let from = null;
  if (fromStock) from = { x: 92, y: 120 };
  else if (fromRow >= 0) from = { x: fromSide === 0 ? 84 : 121, y: 36 + 16 * fromRow };
  let to;
  if (toRow >= 0) to = { x: toSide === 0 ? 84 : 121, y: 42 + 16 * toRow };
  else if (toSide === -1) to = { x: 92, y: 124 };
  else to = toSide === 1 ? { x: 83, y: 4 } : { x: 103, y: 4 };
  return { from, to };
}

export async function waitFor(what, test, timeoutMs = 30000) {
  const until = Date.now() + timeoutMs;
  for (;;) {
    const value = await test();
    if (value) return value;
    if (Date.now() > until) throw new Error(`timed out waiting for ${what}`);
    await sleep(200);
  }
}

export class AideWindow {
  // Starts the program in a folder of its own (its settings file lies beside it) with `settings` as
  // that file and a trace; `env` adds to (or, with undefined, removes from) the desktop's environment.
  // With `installed`, the program at that path runs where it lies, with the settings it finds there.
  constructor(desktop, { settings = '', args = [], env = {}, installed } = {}) {
    this.env = desktop.env;
    this.folder = mkdtempSync(join(tmpdir(), 'twinfold-window-'));
    let copy = installed;
    if (!installed) {
      copy = join(this.folder, 'twinfold-aide');
      execFileSync('cp', [program, copy]);
      // The tests stay off the network: unless a test serves announcements itself, the news ticker asks
      // a closed port on this machine instead of the program's own address.
      const offline = /^\[TICKER\]/im.test(settings) ? '' : '\n[TICKER]\nAddress=http://127.0.0.1:9/ticker.txt\n';
      writeFileSync(join(this.folder, 'Twinfold.ini'), settings + offline);
      this.settingsPath = join(this.folder, 'Twinfold.ini');
    }
    this.tracePath = join(this.folder, 'trace.txt');
    this.output = '';
    this.child = spawn(copy, ['--trace', this.tracePath, ...args], {
      env: Object.fromEntries(Object.entries({ ...this.env, HOME: this.folder, ...env })
        .filter(([, value]) => value !== undefined)),
    });
    this.child.stdout.on('data', (d) => (this.output += d));
    this.child.stderr.on('data', (d) => (this.output += d));
    this.exited = new Promise((resolvePromise) => this.child.on('exit', (code) => resolvePromise(code)));
  }

  xdotool(...args) {
    return execFileSync('xdotool', args, { env: this.env }).toString().trim();
  }

  // The main window's id, once it shows.
  async find() {
    this.id = await waitFor('the main window', () => {
      try {
        return this.xdotool('search', '--onlyvisible', '--name', '^Twinfold Aide').split('\n')[0];
      } catch {
        return '';
      }
    });
    return this.id;
  }

  // The window's size without the window manager's frame (its menu bar and client area), once it shows.
  async size() {
    const { w, h } = windowRect(this.env, await this.find());
    return { w, h };
  }

  // The window's client area on the screen, below its menu bar, once the window manager has framed
  // and placed the window (two looks in a row agree, after the window's second look at its place half a
  // second after it first shows). The menu bar's rectangle is `this.menuBar`.
  async locate() {
    const id = await this.find();
    const look = () => {
      const { x, y, w, h } = windowRect(this.env, id);
      return { x, y: y + h - CLIENT.h, w, h: CLIENT.h, menuHeight: h - CLIENT.h };
    };
    await sleep(1000);
    let last = look();
    const place = await waitFor('the window in its place', async () => {
      await sleep(300);
      const now = look();
      const same = JSON.stringify(now) === JSON.stringify(last);
      last = now;
      return same && now;
    });
    this.client = { x: place.x, y: place.y, w: place.w, h: place.h };
    this.menuBar = { x: place.x, y: place.y - place.menuHeight, w: place.w, h: place.menuHeight };
    return this.client;
  }

  // The menu bar's titles, left to right, as rectangles on the screen: runs of text columns in its
  // picture, apart by more than the gap between two letters.
  menuTitles() {
    const bar = this.menuBar;
    const file = join(this.folder, 'menu-bar.png');
    execFileSync(captureTool, [file, String(bar.x), String(bar.y), String(bar.w), String(bar.h)], { env: this.env });
    const picture = decodePng(readFileSync(file));
    const inked = (x) => {
      for (let y = 3; y < picture.h - 3; y++) {
        const p = (y * picture.w + x) * 3;
        if (picture.data[p] + picture.data[p + 1] + picture.data[p + 2] < 300) return true;
      }
      return false;
    };
    const titles = [];
    let gap = Infinity;
    for (let x = 0; x < picture.w; x++) {
      if (!inked(x)) {
        gap++;
        continue;
      }
      if (gap > 6) titles.push({ x: bar.x + x, y: bar.y, w: 1, h: bar.h });
      else titles.at(-1).w = bar.x + x + 1 - titles.at(-1).x;
      gap = 0;
    }
    return titles;
  }

  // Opens the menu bar's pop-up `title` (0 Options, 1 Rooms, 2 Help) with a real click on its title,
  // then chooses its first item with a click, or item `index` with the arrow keys and Enter.
  async chooseMenuItem(title, index = 0) {
    const titles = this.menuTitles();
    assert.equal(titles.length, 3, `three menu titles, found ${JSON.stringify(titles)}`);
    const t = titles[title];
    this.xdotool('mousemove', String(t.x + (t.w >> 1)), String(t.y + (t.h >> 1)), 'click', '1');
    await sleep(400);
    if (index === 0) {
      // The pop-up opens below its title; its first item is about 22 pixels high.
      this.xdotool('mousemove', String(t.x + 20), String(t.y + t.h + 12), 'click', '1');
    } else {
      this.xdotool('key', ...Array(index + 1).fill('Down'), 'Return');
    }
    await sleep(300);
  }

  // A real click in the middle of a button.
  click(name) {
    const b = BUTTONS[name];
    this.xdotool('mousemove', String(this.client.x + b.x + (b.w >> 1)), String(this.client.y + b.y + (b.h >> 1)),
      'click', '1');
  }

  // The screen's pixels in a rectangle of the client area, as a picture (RGB, `data` row by row).
  capture({ x, y, w, h }) {
    const file = join(this.folder, 'capture.png');
    execFileSync(captureTool, [file, String(this.client.x + x), String(this.client.y + y), String(w), String(h)],
      { env: this.env });
    return decodePng(readFileSync(file));
  }

  trace() {
    return existsSync(this.tracePath) ? readFileSync(this.tracePath, 'utf8').split('\n').filter(Boolean) : [];
  }

  notes(text) {
    return this.trace().filter((line) => line.includes(text)).length;
  }

  // Ends the program as the desktop would (SIGTERM), and for good if it is still there 10 s later, so a
  // program that hangs fails its test instead of holding it until ctest's timeout.
  async close() {
    if (this.child.exitCode === null && this.child.signalCode === null) {
      this.child.kill('SIGTERM');
      const force = setTimeout(() => this.child.kill('SIGKILL'), 10000);
      await this.exited;
      clearTimeout(force);
    }
    if (process.env.TWINFOLD_E2E_KEEP) console.log(`kept ${this.folder}`);
    else rmSync(this.folder, { recursive: true, force: true });
  }
}

// A window's rectangle on the screen (its client area, without the window manager's frame).
export function windowRect(env, id) {
  const info = execFileSync('xwininfo', ['-id', String(id)], { env }).toString();
  const field = (name) => Number(info.match(new RegExp(`${name}:\\s+(-?\\d+)`))[1]);
  return { x: field('Absolute upper-left X'), y: field('Absolute upper-left Y'), w: field('Width'),
    h: field('Height'), mapped: /Map State:\s+IsViewable/.test(info) };
}

// True when `picture` shows `marker` with its top-left at (x, y), the marker's key grey left out.
export function showsMarker(picture, marker, x, y) {
  for (let my = 0; my < marker.h; my++) {
    for (let mx = 0; mx < marker.w; mx++) {
      const m = (my * marker.w + mx) * 3;
      const rgb = [marker.data[m], marker.data[m + 1], marker.data[m + 2]];
      if (rgb.every((c, i) => c === MARKER_KEY[i])) continue;
      const p = ((y + my) * picture.w + x + mx) * 3;
      if (rgb.some((c, i) => picture.data[p + i] !== c)) return false;
    }
  }
  return true;
}
