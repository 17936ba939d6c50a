// The real program on a wlroots Wayland desktop itself (sway, headless), with Chromium running
// natively on Wayland: no X display anywhere. The program must find the practice table in the
// output's picture and start playing it with the virtual pointer, reading every position exactly as
// the table showed it; its screen copies, whole or of a rectangle, must read as the table stands.
// Skipped with the reason when sway or Chromium cannot start here.
import test from 'node:test';
import assert from 'node:assert/strict';
import { spawn, execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { pathToFileURL } from 'node:url';
import { setTimeout as sleep } from 'node:timers/promises';
import { program, root } from './xdesktop.mjs';
import { SwayDesktop, missing } from './wlroots.mjs';

const SEED = 101;
const capture = process.env.TWINFOLD_CAPTURE ?? join(root, 'build', 'tools', 'screen-capture');
// Enough moves to show that clicks land where the program means them, few enough to stay quick.
const MOVES = 6;

function recognise(picture, env) {
  return execFileSync(program, ['recognise', picture], { env, encoding: 'utf8' });
}

test('plays and reads the table on sway without X', { timeout: 120 * 1000 }, async (t) => {
  const absent = missing();
  if (absent) {
    t.skip(absent);
    return;
  }
  let desktop;
  try {
    desktop = await new SwayDesktop().start();
  } catch (error) {
    t.skip(`sway cannot start here: ${error.message}`);
    return;
  }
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

      const shown = new Set(state.history);
      const recognised = readFileSync(tracePath, 'utf8').split('\n').filter(Boolean)
        .map((line) => line.split(' | ')[2]).filter((p) => p && p !== '-');
      assert.ok(recognised.length > 2, `the trace holds ${recognised.length} recognised positions`);
      assert.deepEqual(recognised.filter((p) => !shown.has(p)), [], 'every recognised position is one the table showed');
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
  } finally {
    await desktop.stop();
    rmSync(work, { recursive: true, force: true });
  }
});
