// The program never fights the user for the mouse or the desktop, tried with real input on a private X
// server against the practice table in Chromium: a window kept above part of the table takes no press
// and autoplay waits until it goes; a press of the user's that comes while the program's pointer is on
// its way is left alone and stops autoplay; with Ctrl+Alt+S held by another program the fallback stop
// key stops autoplay; a second copy leaves the first one playing.
import test from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync, spawn } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { setTimeout as sleep } from 'node:timers/promises';
import { pathToFileURL } from 'node:url';
import { XDesktop, program, root, run, waitFor } from './xdesktop.mjs';
import { AideWindow } from './aide-window.mjs';

const xUser = process.env.TWINFOLD_X_USER ?? join(root, 'build', 'tests', 'x-user');
const TABLE = pathToFileURL(join(root, 'practice', 'index.html')).href + '?seed=57&autostart=1';

// The table's top-left corner on the screen. The page's own idea of it is corrected by one press
// near the table's bottom right corner, which the table logs in its own coordinates.
async function tableOnScreen(desktop, page) {
  const guess = await page.evaluate(() => {
    const r = document.getElementById('game').getBoundingClientRect();
    return { x: Math.round(window.screenX + window.outerWidth - window.innerWidth + r.left),
      y: Math.round(window.screenY + window.outerHeight - window.innerHeight + r.top) };
  });
  const at = { x: guess.x + 470, y: guess.y + 470 };
  execFileSync('xdotool', ['mousemove', String(at.x), String(at.y), 'click', '1'], { env: desktop.env });
  const log = await waitFor('the calibrating press', async () =>
    (await page.evaluate(() => window.twinfold.state())).log.at(-1), 5000);
  return { x: at.x - (log.x - 20), y: at.y - log.y };
}

// The program's `play`, running until it ends by itself or is interrupted; its output so far.
function startPlay(env) {
  const child = spawn(program, ['play', '--speed', '200'], { env });
  const out = { text: '', child };
  child.stdout.on('data', (d) => (out.text += d));
  child.stderr.on('data', (d) => (out.text += d));
  out.exited = new Promise((resolve) => child.on('exit', (code) => resolve(code)));
  return out;
}

async function withTable(body) {
  const desktop = await new XDesktop().start({ width: 1600, height: 1000 });
  const home = mkdtempSync(join(tmpdir(), 'twinfold-e2e-'));
  const env = { ...desktop.env, HOME: home, XDG_CONFIG_HOME: join(home, 'config') };
  const programs = [];
  try {
    const page = await desktop.openBrowser(TABLE, { x: 40, y: 30, width: 1000, height: 900 });
    const table = await tableOnScreen(desktop, page);
    execFileSync('xdotool', ['mousemove', '1500', '950'], { env: desktop.env });
    await body({ desktop, page, table, env, programs });
  } finally {
    for (const p of programs) if (p.exitCode === null && p.signalCode === null) p.kill('SIGKILL');
    await desktop.stop();
    rmSync(home, { recursive: true, force: true });
  }
}

test('a window kept above part of the table takes no press; play resumes once it goes', { timeout: 180000 },
  () => withTable(async ({ desktop, page, table, env, programs }) => {
    // Over the free cells and the first row; the emblem at the table's top left stays in view.
    const cover = spawn('xev', ['-geometry', `260x130+${table.x + 130}+${table.y + 40}`],
      { env: desktop.env, stdio: ['ignore', 'pipe', 'ignore'] });
    programs.push(cover);
    let coverEvents = '';
    cover.stdout.on('data', (d) => (coverEvents += d));
    const coverId = await waitFor('the covering window', () => {
      try {
        return execFileSync('xdotool', ['search', '--onlyvisible', '--name', '^Event Tester$'], { env: desktop.env })
          .toString().trim().split('\n')[0];
      } catch {
        return '';
      }
    }, 10000);
    execFileSync(xUser, ['keep-above', coverId], { env: desktop.env });
    const pressesBefore = (await page.evaluate(() => window.twinfold.state())).log.length;

    const play = startPlay(env);
    programs.push(play.child);
    await waitFor('autoplay to wait for the covered game', () => play.text.includes('status:  Waiting'), 20000);
    await sleep(10000);
    assert.doesNotMatch(coverEvents, /ButtonPress/, `the covering window took a press\n${play.text}`);
    const table1 = await page.evaluate(() => window.twinfold.state());
    assert.equal(table1.log.length, pressesBefore, `the table took a press while covered\n${play.text}`);

    cover.kill('SIGTERM');
    await waitFor('a move once the table is clear', async () =>
      (await page.evaluate(() => window.twinfold.state())).moves > table1.moves, 30000);
    play.child.kill('SIGINT');
    assert.equal(await play.exited, 0, play.text);
  }));

test('a press of the user\'s while the pointer is on its way is left alone and stops autoplay', { timeout: 180000 },
  () => withTable(async ({ table, env, programs }) => {
    const play = startPlay(env);
    programs.push(play.child);
    const hand = await run(xUser, ['press-on-arrival', String(table.x), String(table.y), String(table.x + 500),
      String(table.y + 490), '1000', '60000'], env, 90000);
    assert.equal(hand.code, 0, `the program's pointer never came onto the table\n${play.text}`);
    const press = JSON.parse(hand.stdout);
    assert.ok(press.heldThroughout, `the user's button was released under them\n${play.text}`);
    assert.ok(!press.pointerMoved, `the pointer moved under the user's button (a drag)\n${play.text}`);
    const code = await Promise.race([play.exited, sleep(10000).then(() => 'still running')]);
    assert.equal(code, 0, play.text);
    assert.match(play.text, /stopped: the mouse button was pressed/);
  }));

// The window, started and playing the table; returns it once autoplay runs.
async function playingWindow(desktop, page) {
  const aide = new AideWindow(desktop, { settings: '[OPTIONS]\nPlaySpeed=200\n' });
  await waitFor('the game located', () => aide.trace().some((l) => l.split(' | ')[2] !== '-'), 30000);
  await aide.locate();
  aide.click('start');
  await waitFor('autoplay', () => aide.notes('autoplay started') === 1, 10000);
  const moves = (await page.evaluate(() => window.twinfold.state())).moves;
  await waitFor('a move', async () => (await page.evaluate(() => window.twinfold.state())).moves > moves, 30000);
  return aide;
}

test('with Ctrl+Alt+S held by another program, the fallback stop key stops autoplay', { timeout: 180000 },
  () => withTable(async ({ desktop, page, env, programs }) => {
    const other = spawn(xUser, ['grab-key'], { env, stdio: ['ignore', 'pipe', 'ignore'] });
    programs.push(other);
    await new Promise((resolve) => other.stdout.once('data', resolve));
    const aide = await playingWindow(desktop, page);
    try {
      assert.equal(aide.notes('Ctrl+Alt+S is taken by another program: the stop key is Ctrl+Alt+Shift+S'), 1,
        aide.trace().join('\n'));
      execFileSync('xdotool', ['key', 'ctrl+alt+shift+s'], { env: desktop.env });
      await waitFor('the stop', () => aide.notes('the stop key Ctrl+Alt+Shift+S was pressed') === 1, 10000);
    } finally {
      await aide.close();
    }
  }));

test('a second copy brings the first to the front and exits; the first keeps playing', { timeout: 180000 },
  () => withTable(async ({ desktop, page, env }) => {
    const aide = await playingWindow(desktop, page);
    try {
      for (const args of [[], ['play']]) {
        const second = await run(program, args, env, 15000);
        assert.notEqual(second.signal, 'SIGINT', `the second copy (${args}) did not exit by itself`);
        assert.equal(second.code, args.length ? 1 : 0, second.stderr);
        assert.equal(second.stderr.split('\n').filter((l) => l.startsWith('twinfold-aide:')).length, 1,
          second.stderr);
        // The window's answer came back: the first copy's window was brought to the front.
        assert.match(second.stderr, args.length ? /window runs on this display/ : /its window is brought to the front/);
      }
      const moves = (await page.evaluate(() => window.twinfold.state())).moves;
      await waitFor('the first copy\'s next move', async () =>
        (await page.evaluate(() => window.twinfold.state())).moves > moves, 30000);
      assert.equal(aide.notes('autoplay stopped'), 0, 'the first copy plays on');
    } finally {
      await aide.close();
    }
  }));
