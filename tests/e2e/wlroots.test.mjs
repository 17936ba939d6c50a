// The real program on a wlroots Wayland desktop itself (sway, headless), with Chromium running
// natively on Wayland: no X display anywhere. The program must find the practice table in the
// output's picture and start playing it with the virtual pointer, reading every position exactly as
// the table showed it; its screen copies, whole or of a rectangle, must read as the table stands.
// When sway ends mid-game, `play` must end at once with one line and the game recorded as abandoned.
// Skipped with the reason when sway or Chromium cannot start here. Where there is no such desktop, the
// program says so in one line.
import test from 'node:test';
import assert from 'node:assert/strict';
import { spawn, execFileSync } from 'node:child_process';
import { chmodSync, existsSync, mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { pathToFileURL } from 'node:url';
import { setTimeout as sleep } from 'node:timers/promises';
import { program, root, run } from './xdesktop.mjs';
import { SwayDesktop, missing, waitFor } from './wlroots.mjs';
import { assertReadAsShown, positionsRead } from './trace.mjs';

const SEED = 101;
const capture = process.env.TWINFOLD_CAPTURE ?? join(root, 'build', 'tools', 'screen-capture');
// Enough moves to show that clicks land where the program means them, few enough to stay quick.
const MOVES = 6;
// Where the window is moved, off the game on the 1280 x 1024 output.
const WINDOW_ASIDE = { x: 960, y: 0 };
// Long enough for a few of the window's looks at the game (one each 1.5 s).
const WINDOW_LOOKS_MS = 6000;

// A headless sway for one test, started with `options`; null, the test skipped with the reason, where
// it cannot run here.
async function swayOrSkip(t, options) {
  const absent = missing();
  if (absent) {
    t.skip(absent);
    return null;
  }
  try {
    return await new SwayDesktop().start(options);
  } catch (error) {
    t.skip(`sway cannot start here: ${error.message}`);
    return null;
  }
}

function recognise(picture, env) {
  return execFileSync(program, ['recognise', picture], { env, encoding: 'utf8' });
}

test('plays and reads the table on sway without X', { timeout: 120 * 1000 }, async (t) => {
  const desktop = await swayOrSkip(t);
  if (!desktop) return;
  const work = mkdtempSync(join(tmpdir(), 'twinfold-e2e-'));
  try {
    const url = pathToFileURL(join(root, 'practice', 'index.html')).href + `?seed=${SEED}`;
    const page = await desktop.openBrowser(url);
    const env = { ...desktop.env, HOME: work };

    await t.test('the virtual pointer starts the game and plays it', async () => {
      const tracePath = join(work, 'trace.txt');
      const child = spawn(program, ['play', '--desktop', 'wayland', '--speed', '200', '--trace', tracePath], { env });
      let stdout = '';
      let stderr = '';
      child.stdout.on('data', (d) => (stdout += d));
      child.stderr.on('data', (d) => (stderr += d));
      const exited = new Promise((resolve) => child.on('exit', (code) => resolve(code)));
      const until = Date.now() + 60 * 1000;
      let state = await page.evaluate(() => window.twinfold.state());
      while (state.moves < MOVES && child.exitCode === null && Date.now() < until) {
        await sleep(200);
        state = await page.evaluate(() => window.twinfold.state());
      }
      child.kill('SIGINT');
      const code = await exited;
      const diagnostics = `program output:\n${stdout}\n${stderr}\ntable: ${state.title}`;

      assert.equal(code, 0, diagnostics);
      assert.match(stdout, /holding the button does not stop play/, 'the user is told how to stop');
      assert.match(stdout, /stopped: interrupted/, diagnostics);
      assert.ok(state.moves >= MOVES, `the table took ${state.moves} moves\n${diagnostics}`);
      assert.deepEqual(state.log.filter((e) => e.did === 'ignored'), [], 'the table ignored no press');

      assertReadAsShown(readFileSync(tracePath, 'utf8'), state.history, 2);
    });

    await t.test('screen copies, whole and of a rectangle, read as the table stands', async () => {
      const { position } = await page.evaluate(() => window.twinfold.state());
      const whole = join(work, 'whole.png');
      execFileSync(capture, ['--wayland', whole], { env });
      const read = recognise(whole, env);
      assert.match(read, new RegExp(`position: ${position.replace(/[.*+?^${}()|[\]\\]/g, '\\$&')}\\n`), read);

      // The bare game area, cut by the compositor at the place the whole picture showed it.
      const [, x, y] = read.match(/game area from \((\d+), (\d+)\)/);
      const area = join(work, 'area.png');
      execFileSync(capture, ['--wayland', area, x, y, '500', '490'], { env });
      assert.equal(recognise(area, env).match(/position: .*/)[0], `position: ${position}`);
    });

    await t.test('the window opens on Wayland itself and reads the game beside it', async () => {
      const tracePath = join(work, 'window-trace.txt');
      const child = spawn(program, ['--desktop', 'wayland', '--no-history', '--trace', tracePath],
        { env: { ...env, QT_QPA_PLATFORM: 'wayland', XDG_CONFIG_HOME: join(work, 'config') } });
      let said = '';
      child.stderr.on('data', (d) => (said += d));
      try {
        const swaymsg = (...args) => execFileSync('swaymsg', ['-s', desktop.ipcSocket(), ...args],
          { env: desktop.env, encoding: 'utf8' });
        await waitFor('the window', () => {
          if (child.exitCode !== null) throw new Error(`the window ended: ${said}`);
          return swaymsg('-t', 'get_tree').includes('"app_id": "twinfold-aide"');
        }, 30000);
        // sway puts the window in the middle, over the game: the user moves it aside.
        swaymsg(`[app_id="twinfold-aide"] move position ${WINDOW_ASIDE.x} ${WINDOW_ASIDE.y}`);
        await sleep(WINDOW_LOOKS_MS);
      } finally {
        child.kill('SIGTERM');
        await new Promise((resolve) => (child.exitCode !== null ? resolve() : child.on('exit', resolve)));
      }
      // The trace is complete once the window has closed.
      const shown = new Set((await page.evaluate(() => window.twinfold.state())).history);
      const trace = existsSync(tracePath) ? readFileSync(tracePath, 'utf8') : '';
      const read = positionsRead(trace);
      assert.ok(read.length > 0, `the window read no position:\n${trace}\n${said}`);
      assert.deepEqual(read.filter((p) => !shown.has(p)), [], 'every position read is one the table showed');
    });
  } finally {
    await desktop.stop();
    rmSync(work, { recursive: true, force: true });
  }
});

// How soon after the compositor's end `play` must have ended, and how much its trace may say meanwhile
// (a line per 200 ms cycle, and a few more).
const ENDS_WITHIN_MS = 5000;
const TRACE_LINES_AFTER_END = 30;

test('when sway ends mid-game, play says so in one line and records the game', { timeout: 120 * 1000 },
  async (t) => {
    const desktop = await swayOrSkip(t);
    if (!desktop) return;
    const work = mkdtempSync(join(tmpdir(), 'twinfold-e2e-'));
    try {
      const url = pathToFileURL(join(root, 'practice', 'index.html')).href + `?seed=${SEED}`;
      const page = await desktop.openBrowser(url);
      const env = { ...desktop.env, HOME: work, XDG_DATA_HOME: join(work, 'data') };
      const tracePath = join(work, 'trace.txt');
      const child = spawn(program, ['play', '--desktop', 'wayland', '--speed', '200', '--trace', tracePath], { env });
      let stdout = '';
      let stderr = '';
      child.stdout.on('data', (d) => (stdout += d));
      child.stderr.on('data', (d) => (stderr += d));
      const exited = new Promise((resolve) => child.on('exit', (code, signal) => resolve({ code, signal })));
      await waitFor('a few moves', async () => {
        if (child.exitCode !== null) throw new Error(`play ended early:\n${stdout}\n${stderr}`);
        return (await page.evaluate(() => window.twinfold.state())).moves >= 2;
      }, 60000);

      const traced = readFileSync(tracePath, 'utf8').split('\n').length;
      process.kill(desktop.server.pid, 'SIGKILL');
      const killed = Date.now();
      const timer = setTimeout(() => child.kill('SIGKILL'), 30000);
      const { code, signal } = await exited;
      const tookMs = Date.now() - killed;
      clearTimeout(timer);
      const diagnostics = `program output:\n${stdout}\n${stderr}`;

      assert.equal(signal, null, diagnostics);
      assert.equal(code, 1, diagnostics);
      assert.equal(stderr, 'twinfold-aide: the Wayland display closed\n', diagnostics);
      assert.ok(tookMs < ENDS_WITHIN_MS, `play ended ${tookMs} ms after sway\n${diagnostics}`);
      const after = readFileSync(tracePath, 'utf8').split('\n').length - traced;
      assert.ok(after < TRACE_LINES_AFTER_END, `${after} trace lines after sway ended`);

      const stats = execFileSync(program, ['stats', '--csv'], { env, encoding: 'utf8' });
      const results = stats.trim().split('\n').slice(1).map((line) => line.split(',')[2]);
      assert.deepEqual(results, ['abandoned'], `the game in play is recorded as abandoned:\n${stats}`);
    } finally {
      await desktop.stop();
      rmSync(work, { recursive: true, force: true });
    }
  });

// Runs `play --desktop wayland` with `env` (and a private home) and returns its exit and its stderr.
function playOn(env) {
  const home = mkdtempSync(join(tmpdir(), 'twinfold-e2e-'));
  try {
    execFileSync(program, ['play', '--desktop', 'wayland'], { env: { ...env, HOME: home }, encoding: 'utf8',
      stdio: ['ignore', 'pipe', 'pipe'], timeout: 20000 });
    return { code: 0, stderr: '' };
  } catch (error) {
    return { code: error.status, stderr: error.stderr };
  } finally {
    rmSync(home, { recursive: true, force: true });
  }
}

test('without a wlroots desktop the program says why in one line', { timeout: 60 * 1000 }, async (t) => {
  const runtime = mkdtempSync(join(tmpdir(), 'twinfold-e2e-runtime-'));
  chmodSync(runtime, 0o700);
  const base = { PATH: process.env.PATH, LANG: 'C.UTF-8' };
  const cases = [
    [{ ...base }, 'XDG_RUNTIME_DIR is not set; there is no Wayland display to connect to.'],
    [{ ...base, XDG_RUNTIME_DIR: runtime }, 'WAYLAND_DISPLAY is not set, and no Wayland display answers at wayland-0.'],
    [{ ...base, XDG_RUNTIME_DIR: runtime, WAYLAND_DISPLAY: 'wayland-nowhere' },
      'Cannot connect to the Wayland display wayland-nowhere.'],
  ];
  let weston;
  try {
    for (const [env, says] of cases) {
      const { code, stderr } = playOn(env);
      assert.equal(code, 1, stderr);
      assert.equal(stderr, `twinfold-aide: ${says}\n`);
    }
    // weston is a compositor without the wlroots protocols.
    try {
      execFileSync('sh', ['-c', 'command -v weston'], { stdio: 'ignore' });
    } catch {
      t.diagnostic('weston is not installed: its case is left out');
      return;
    }
    weston = spawn('weston', ['--backend=headless-backend.so', '--socket=wayland-weston', '--idle-time=0'],
      { env: { ...base, XDG_RUNTIME_DIR: runtime }, stdio: 'ignore' });
    try {
      await waitFor('weston\'s socket', () => existsSync(join(runtime, 'wayland-weston')), 15000);
    } catch {
      t.diagnostic('weston cannot start here: its case is left out');
      return;
    }
    const { code, stderr } = playOn({ ...base, XDG_RUNTIME_DIR: runtime, WAYLAND_DISPLAY: 'wayland-weston' });
    assert.equal(code, 1, stderr);
    assert.match(stderr, /^twinfold-aide: This Wayland compositor offers no wlroots screen copy and virtual pointer [^\n]*\.\n$/);
  } finally {
    if (weston && weston.exitCode === null) {
      const ended = new Promise((resolve) => weston.once('exit', resolve));
      weston.kill('SIGTERM');
      await ended;
    }
    rmSync(runtime, { recursive: true, force: true });
  }
});

// The program's one output and the next one sway makes, beside it in the layout.
const SECOND_OUTPUT = 'HEADLESS-2';
const SECOND_AT = { x: 1280, y: 0 };

// The browser's window in sway's tree (the one window there): its rectangle in the layout.
function browserRect(desktop) {
  const find = (node) => {
    if (node.type === 'con' && node.pid) return node;
    for (const child of [...(node.nodes ?? []), ...(node.floating_nodes ?? [])]) {
      const found = find(child);
      if (found) return found;
    }
    return undefined;
  };
  return find(JSON.parse(desktop.swaymsg('-t', 'get_tree', '-r')))?.rect;
}

test('wins a game on sway\'s second output', { timeout: 5 * 60 * 1000 }, async (t) => {
  const desktop = await swayOrSkip(t);
  if (!desktop) return;
  const work = mkdtempSync(join(tmpdir(), 'twinfold-e2e-'));
  try {
    const url = pathToFileURL(join(root, 'practice', 'index.html')).href + `?seed=${SEED}`;
    const page = await desktop.openBrowser(url);
    // A second output to the right of the first, and the browser's workspace moved onto it: the first
    // output is left with an empty workspace of its own.
    desktop.swaymsg('create_output');
    // Both placed, or sway arranges them anew, the first to the right.
    desktop.swaymsg('output', 'HEADLESS-1', 'position', '0', '0');
    desktop.swaymsg('output', SECOND_OUTPUT, 'resolution', '1280x1024', 'position', String(SECOND_AT.x),
      String(SECOND_AT.y));
    desktop.swaymsg('move', 'workspace', 'to', 'output', SECOND_OUTPUT);
    await waitFor('the browser on the second output', () => {
      const rect = browserRect(desktop);
      return rect && rect.x >= SECOND_AT.x;
    }, 10000);
    const outputs = JSON.parse(desktop.swaymsg('-t', 'get_outputs', '-r'));
    assert.deepEqual(outputs.map((o) => [o.name, o.rect.x, o.rect.y]),
      [['HEADLESS-1', 0, 0], [SECOND_OUTPUT, SECOND_AT.x, SECOND_AT.y]]);
    // Chromium paints the moved window anew a moment later: the program starts once the screen copy of
    // the whole layout (both outputs) shows the table at the same place on the second output twice.
    const whole = join(work, 'layout.png');
    let seenAt = '';
    const readLayout = () => {
      execFileSync(capture, ['--wayland', whole], { env: desktop.env });
      try {
        return recognise(whole, desktop.env);
      } catch {
        return ''; // not painted yet
      }
    };
    await waitFor('the table shown on the second output', () => {
      const at = readLayout().match(/game area from \((\d+), (\d+)\)/);
      const settled = at && Number(at[1]) >= SECOND_AT.x && at[0] === seenAt;
      seenAt = at?.[0] ?? '';
      return settled;
    }, 20000);

    const tracePath = join(work, 'trace.txt');
    const result = await run(program, ['play', '--desktop', 'wayland', '--games', '1', '--speed', '200',
      '--trace', tracePath], { ...desktop.env, HOME: work }, 2 * 60 * 1000);
    const state = await page.evaluate(() => window.twinfold.state());
    const diagnostics = `program output:\n${result.stdout}\n${result.stderr}\ntable: ${state.title}`;

    assert.equal(result.code, 0, diagnostics);
    assert.match(result.stdout, /stopped: 1 games ended/, diagnostics);
    const watched = result.stdout.split('\n').filter((line) => line.includes('Wayland output'));
    assert.deepEqual(watched, ['note: the game shows on the Wayland output HEADLESS-2 (1280 x 1024 at 1280, 0 in ' +
      'the layout, of 2 outputs): the program watches and clicks that output'], diagnostics);
    assert.deepEqual(state.log.filter((e) => e.did === 'ignored'), [], `the table ignored no press\n${JSON.stringify(state.log)}\n${diagnostics}`);
    assert.ok(state.log.some((e) => e.did === 'ok'), `the game was won\n${diagnostics}\n` +
      JSON.stringify(state.log.slice(-5)));
    assert.ok(state.seed > SEED, `the game ended and the next began\n${diagnostics}`);

    const trace = readFileSync(tracePath, 'utf8');
    assert.match(trace, / \| - \| the game shows on the Wayland output HEADLESS-2 /, 'the trace says it too');
    assertReadAsShown(trace, state.history, 5);
  } finally {
    await desktop.stop();
    if (process.env.TWINFOLD_E2E_KEEP) console.log(`kept ${work}`);
    else rmSync(work, { recursive: true, force: true });
  }
});
