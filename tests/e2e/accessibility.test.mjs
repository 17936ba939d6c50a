// The main window as a screen reader finds it: a private session bus with the accessibility bus and
// its registry (at-spi2-core), the window on the practice table in Chromium on a private X server, and
// its controls read through the bus with pyatspi (atspi.py). The four buttons by name with their keys,
// the status line as status text, the board view's description holding the move that `hint` prints
// for the position on the table, said once per new move; and each key pressed in the window. Exits
// with 77 (skipped), saying why, when the accessibility bus or its registry cannot start here.
import test, { after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync, spawn } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';
import { setTimeout as sleep } from 'node:timers/promises';
import { XDesktop, root, terminate } from './xdesktop.mjs';
import { AideWindow, program, waitFor } from './aide-window.mjs';

const SKIPPED = 77;
// pyatspi is Debian's, for Debian's own Python.
const PYTHON = '/usr/bin/python3';
const ATSPI = join(dirname(fileURLToPath(import.meta.url)), 'atspi.py');
// Four moves from the end: two facing pairs, the Ten parked in a free cell, the Ten with the Three.
const NEAR_END = 'A/Q/2/J/-/-/-/- .. 3T 0';
// A shown hint goes after two seconds (AlwaysHint=0), and the window looks at the game every 1.5 s.
const HINT_SHOWN_MS = 2000;
const IDLE_LOOK_MS = 1500;

// A session bus of its own (dbus-daemon) and on it the accessibility bus (at-spi-bus-launcher, which
// the session bus starts when it is first asked for, as the accessibility bus starts the registry).
// The session bus runs in a process group of its own, so that what it started ends with it.
class AccessibilityBus {
  constructor(env) {
    this.env = env;
    this.groups = [];
  }

  spawn(command, args) {
    const child = spawn(command, args, { env: this.env, detached: true, stdio: ['ignore', 'pipe', 'pipe'] });
    this.groups.push(child);
    child.said = '';
    child.stderr.on('data', (d) => (child.said = (child.said + d).slice(-2048)));
    child.on('error', (error) => (child.failed = error.message));
    return child;
  }

  // Throws, with the reason, when the bus or the registry does not come up.
  async start() {
    const daemon = this.spawn('dbus-daemon', ['--session', '--nofork', '--print-address=1']);
    const address = await new Promise((resolve, reject) => {
      let text = '';
      daemon.stdout.on('data', (d) => {
        text += d;
        if (text.includes('\n')) resolve(text.trim());
      });
      daemon.on('exit', (code) => reject(new Error(`dbus-daemon exited (${code}): ${daemon.said.trim()}`)));
      daemon.on('error', (error) => reject(new Error(`dbus-daemon cannot start: ${error.message}`)));
    });
    this.env.DBUS_SESSION_BUS_ADDRESS = address;
    // Asked for its address, the session bus starts the accessibility bus's launcher, as on a desktop.
    let asked = '';
    const a11yBus = await waitFor('the accessibility bus', () => {
      try {
        const reply = execFileSync('dbus-send', ['--session', '--dest=org.a11y.Bus', '--print-reply=literal',
          '/org/a11y/bus', 'org.a11y.Bus.GetAddress'], { env: this.env, timeout: 5000, stdio: 'pipe' });
        return reply.toString().trim();
      } catch (error) {
        asked = error.stderr?.toString().trim() ?? error.message;
        return '';
      }
    }, 10000).catch((error) => {
      throw new Error(`${error.message}: ${asked}`);
    });
    // Asked once, the accessibility bus starts the registry; an answer means it runs.
    execFileSync('dbus-send', [`--bus=${a11yBus}`, '--dest=org.a11y.atspi.Registry', '--print-reply',
      '/org/a11y/atspi/registry', 'org.freedesktop.DBus.Peer.Ping'], { env: this.env, timeout: 10000 });
  }

  stop() {
    for (const child of this.groups.reverse()) {
      try {
        process.kill(-child.pid, 'SIGTERM');
      } catch {
        // that group has ended already
      }
    }
  }
}

const runtime = mkdtempSync(join(tmpdir(), 'twinfold-a11y-'));
const desktop = await new XDesktop().start();
// A desktop's own accessibility bus, where the tests run in one, is not this test's.
const bus = new AccessibilityBus({ ...desktop.env, XDG_RUNTIME_DIR: runtime, AT_SPI_BUS_ADDRESS: undefined });
let window;
let listener;
after(async () => {
  if (listener) await terminate(listener);
  await window?.close();
  bus.stop();
  await desktop.stop();
  rmSync(runtime, { recursive: true, force: true });
});
try {
  await bus.start();
} catch (error) {
  console.log(`skipped: the accessibility bus or its registry cannot start here: ${error.message}`);
  bus.stop();
  await desktop.stop();
  rmSync(runtime, { recursive: true, force: true });
  process.exit(SKIPPED);
}

// The window's controls as pyatspi reads them.
function controls() {
  const out = execFileSync(PYTHON, [ATSPI, 'tree', String(window.child.pid)], { env: bus.env, timeout: 10000 });
  return JSON.parse(out.toString()).controls;
}
const find = (all, role, name) => all.find((c) => c.role === role && (name === undefined || c.name === name));
const board = (all) => find(all, 'image', 'Board');
// What `hint` prints for a position, and the board view's description while it shows that hint.
const hintFor = (position) => execFileSync(program, ['hint', position]).toString().trim();
const reading = (position, hint) => `Position ${position}${hint ? `. Next move: ${hint}` : ''}`;

test('a screen reader finds every control, reads the hinted move once, and each key works', { timeout: 90000 },
  async () => {
    const url = pathToFileURL(join(root, 'practice', 'index.html')).href +
      `?seed=31&autostart=1&position=${encodeURIComponent(NEAR_END)}`;
    const page = await desktop.openBrowser(url);
    const table = () => page.evaluate(() => window.twinfold.state());
    window = new AideWindow(desktop, {
      settings: '[OPTIONS]\nPlaySpeed=5000\nnBrainLevel=1\nAlwaysHint=0\n',
      env: { ...bus.env, QT_LINUX_ACCESSIBILITY_ALWAYS_ON: '1' },
    });
    const id = await window.find();
    // Each key goes to the window with the focus: the window is activated first, in the same command,
    // as autoplay gives the game the focus before its clicks.
    const press = (key) => window.xdotool('windowactivate', '--sync', id, 'key', '--clearmodifiers', key);

    // Every description change of the window's controls, as it comes.
    listener = spawn(PYTHON, [ATSPI, 'listen', String(window.child.pid)], { env: bus.env });
    const said = [];
    let listening = false;
    let partial = '';
    listener.stdout.on('data', (d) => {
      const lines = (partial + d).split('\n');
      partial = lines.pop();
      for (const line of lines) {
        const event = JSON.parse(line);
        if (event.listening) listening = true;
        else said.push(event.description);
      }
    });
    await waitFor('the listener', () => listening, 10000);

    // The buttons by their captions, each with its key; the status line as status text.
    const position = (await table()).position;
    let all = await waitFor('the position read', () => {
      const now = controls();
      return board(now)?.description === reading(position) && now;
    }, 30000);
    for (const [name, key] of [['Start', 'Ctrl+S'], ['Show Hint', 'Ctrl+H'], ['Play Hint', 'Ctrl+P'],
      ['Collapse', 'Ctrl+B']]) {
      const button = find(all, 'push button', name);
      assert.ok(button, `the ${name} button in ${JSON.stringify(all)}`);
      assert.equal(button.key, key, name);
      assert.ok(button.description.endsWith(`Shortcut: ${key}`), button.description);
      assert.ok(button.states.includes('enabled'), `${name} is enabled once the game is located`);
    }
    const status = all.find((c) => c.role === 'status bar' && c.description === 'Status');
    assert.ok(status && status.name !== '' && status.name !== 'Game Not Found', JSON.stringify(status));
    assert.ok(all.some((c) => c.role === 'status bar' && c.description === 'Time played in autoplay'));
    assert.ok(board(all).states.includes('focusable'));

    // Show Hint: the description holds the move `hint` prints, said once while it is shown however
    // often the window looks again, and the move goes with the markers.
    const hint = hintFor(position);
    press('ctrl+h');
    await waitFor('the hinted move', () => board(controls())?.description === reading(position, hint), 5000);
    assert.ok(board(controls()).states.includes('focused'), 'the board view has the focus in its window');
    await waitFor('the hint gone', () => board(controls())?.description === reading(position),
      HINT_SHOWN_MS + IDLE_LOOK_MS * 2);
    assert.equal(said.filter((d) => d === reading(position, hint)).length, 1,
      `the move said once; said: ${JSON.stringify(said)}`);

    // Play Hint plays that move; the next one is marked, and said, in its turn.
    const moves = (await table()).moves;
    press('ctrl+p');
    await waitFor('the move played', async () => (await table()).moves === moves + 1, 10000);
    const next = (await table()).position;
    const nextHint = hintFor(next);
    await waitFor('the next move marked', () => board(controls())?.description === reading(next, nextHint), 10000);

    // Start and Stop: the button's name follows, and the clock counts.
    press('ctrl+s');
    all = await waitFor('autoplay', () => {
      const now = controls();
      return find(now, 'push button', 'Stop') && now;
    }, 10000);
    assert.ok(all.some((c) => c.role === 'status bar' && /^\d\d:\d\d:\d\d$/.test(c.name)), 'the clock counts');
    // Autoplay gives the game the focus before its clicks and every few seconds: the key goes between
    // two moves, once the first has been played, and again should it have met the game's window.
    const played = (await table()).moves;
    await waitFor('a move of autoplay', async () => (await table()).moves > played, 15000);
    await sleep(500);
    let stopped = false;
    for (let attempt = 0; attempt < 3 && !stopped; attempt++) {
      press('ctrl+s');
      stopped = await waitFor('autoplay stopped', () => find(controls(), 'push button', 'Start'), 2000)
        .catch(() => false);
    }
    assert.ok(stopped, 'Ctrl+S stops autoplay');
    assert.equal(window.notes('autoplay stopped: stopped by the user'), 1);

    // Collapse hides the board; Expand brings it back.
    press('ctrl+b');
    all = await waitFor('collapsed', () => {
      const now = controls();
      return find(now, 'push button', 'Expand') && now;
    }, 5000);
    assert.ok(!board(all)?.states.includes('showing'), 'the board is not shown collapsed');
    press('ctrl+b');
    await waitFor('expanded', () => board(controls())?.states.includes('showing'), 5000);
    assert.ok(find(controls(), 'push button', 'Collapse'));
  });
