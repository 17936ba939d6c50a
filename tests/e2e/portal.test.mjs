// The real program on a GNOME-style Wayland desktop through the desktop portal (mutter headless, the
// portal with GNOME's backend, PipeWire), with Chromium running natively on Wayland: no X display
// anywhere. The shared monitor's picture must read as the table stands, a later start must watch
// with no dialog (the portal restores the remembered share), and the program must start the table
// with the portal's pointer, asked for in a dialog of its own, and play a game to its end. A declined dialog and a missing
// session bus each end in one line, and so do a stream and a portal that end during play, after
// which the program clicks no more; a move of the user's mouse between two moves stops play. Exits with 77 (skipped), saying why, when a piece of the desktop
// is not installed or cannot start here.
import test, { after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync, spawn } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { pathToFileURL } from 'node:url';
import { setTimeout as sleep } from 'node:timers/promises';
import { program, root, waitFor } from './xdesktop.mjs';
import { DECLINE, GnomeDesktop, SHARE, WATCH, missing } from './portal.mjs';
import { assertReadAsShown } from './trace.mjs';

const SKIPPED = 77;
const SEED = 101;
const MISSED_CLICKS = 2;
const STOP_WITHIN_MS = 10000;
// How long a start that shows no dialog may take to share the screen and read the table.
const NO_DIALOG_MS = 20000;
// How long the share may take to come back once the compositor ended it: the stream's end is seen at
// once, and the first try opens it again with no dialog.
const REOPEN_MS = 15000;
// Where the user leaves the pointer: the game area's empty bottom-right corner, from its top-left. The
// pace of play with the user at the desk, how long after a move the user's hand comes, and how often
// the user tries to come between two moves.
const USERS_SPOT = { x: 480, y: 470 };
const USERS_PACE_MS = 3000;
const AFTER_A_MOVE_MS = 300;
// Long enough after a move for its last click to have put the pointer back, well before the next move.
const BETWEEN_MOVES_MS = 1200;
const USERS_TRIES = 3;
// The start screen's play button, in the page's board points.
const PLAY = { x: 176, y: 25 };
const capture = process.env.TWINFOLD_CAPTURE ?? join(root, 'build', 'tools', 'screen-capture');

const absent = missing();
if (absent) {
  console.log(`skipped: ${absent}`);
  process.exit(SKIPPED);
}
const desktop = new GnomeDesktop();
try {
  await desktop.start();
} catch (error) {
  console.log(`skipped: the GNOME session cannot start here: ${error.message}`);
  process.exit(SKIPPED);
}
const work = mkdtempSync(join(tmpdir(), 'twinfold-e2e-'));
after(async () => {
  await desktop.stop();
  rmSync(work, { recursive: true, force: true });
});
const env = { ...desktop.env, HOME: work, XDG_DATA_HOME: join(work, 'data'), XDG_STATE_HOME: join(work, 'state') };
const url = pathToFileURL(join(root, 'practice', 'index.html')).href + `?seed=${SEED}`;
const page = await desktop.openBrowser(url);

// Starts `command` with `args` on the desktop, answers the share dialog with `keys` (none: answers
// nothing), and returns its exit, output, once it has ended by itself (or after `timeoutMs`, by Ctrl+C).
async function runShared(command, args, keys, timeoutMs) {
  const child = spawn(command, args, { env });
  let stdout = '';
  let stderr = '';
  child.stdout.on('data', (d) => (stdout += d));
  child.stderr.on('data', (d) => (stderr += d));
  const exited = new Promise((resolve) => child.on('exit', (code) => resolve(code)));
  const timer = setTimeout(() => child.kill('SIGINT'), timeoutMs);
  try {
    if (keys) await desktop.answerDialog(keys);
  } catch (error) {
    child.kill('SIGINT');
    stderr += `\n(${error.message})`;
  }
  const code = await exited;
  clearTimeout(timer);
  return { code, stdout, stderr };
}

function recognise(picture) {
  return new Promise((resolve) => {
    const child = spawn(program, ['recognise', picture], { env });
    let out = '';
    child.stdout.on('data', (d) => (out += d));
    child.on('exit', () => resolve(out));
  });
}

// Where the shared monitor shows the game area, once a test has read it.
let gameArea;

const escape = (text) => text.replace(/[.*+?^${}()|[\]\\]/g, '\\$&');

test('without the share, the program says why in one line', async () => {
  const declined = await runShared(program, ['play', '--desktop', 'portal'], DECLINE, 30000);
  assert.equal(declined.code, 1, declined.stderr);
  assert.equal(declined.stderr, 'twinfold-aide: The screen share was declined in the desktop\'s dialog.\n');

  const child = spawn(program, ['play', '--desktop', 'portal'],
    { env: { ...env, DBUS_SESSION_BUS_ADDRESS: `unix:path=${join(work, 'no-bus')}` } });
  let stderr = '';
  child.stderr.on('data', (d) => (stderr += d));
  const code = await new Promise((resolve) => child.on('exit', resolve));
  assert.equal(code, 1, stderr);
  assert.match(stderr, /^twinfold-aide: Cannot connect to the D-Bus session bus \([^\n]*\)\.\n$/);
});

// The watching share is remembered from here on: every later start of the program watches with no
// dialog, and only remote control (for the clicks) is asked for.
test('the shared monitor, whole and a rectangle, reads as the table stands, the second with no dialog', async () => {
  await page.evaluate(({ x, y }) => window.twinfold.press(x, y), PLAY);
  await page.waitForFunction(() => window.twinfold.state().status === 'playing');
  const { position } = await page.evaluate(() => window.twinfold.state());
  const whole = join(work, 'whole.png');
  const shot = await runShared(capture, ['--portal', whole], WATCH, 30000);
  assert.equal(shot.code, 0, shot.stderr);
  const read = await recognise(whole);
  assert.match(read, new RegExp(`position: ${escape(position)}\\n`), read);

  const [, x, y] = read.match(/game area from \((\d+), (\d+)\)/);
  gameArea = { x: Number(x), y: Number(y) };
  const area = join(work, 'area.png');
  // A dialog would wait for an answer that never comes.
  const cut = await runShared(capture, ['--portal', area, x, y, '500', '490'], null, NO_DIALOG_MS);
  assert.equal(cut.code, 0, `the second start showed a dialog or failed: ${cut.stderr}`);
  assert.equal((await recognise(area)).match(/position: .*/)[0], `position: ${position}`);
});

test('play --hint watches with no dialog once the share is remembered', async () => {
  const child = spawn(program, ['play', '--desktop', 'portal', '--hint'], { env });
  let stdout = '';
  child.stdout.on('data', (d) => (stdout += d));
  child.stderr.on('data', (d) => (stdout += d));
  const exited = new Promise((resolve) => child.on('exit', resolve));
  try {
    await waitFor('a hint', () => /^hint: /m.test(stdout) || child.exitCode !== null, NO_DIALOG_MS);
  } finally {
    child.kill('SIGINT');
  }
  assert.equal(await exited, 0, stdout);
  assert.match(stdout, /^hint: /m, stdout);
});

// A screen lock on GNOME ends the share in the compositor; ending GNOME's portal backend does the
// same here, where no shell runs to lock the screen. With the share remembered, watching opens it again
// with no dialog, says so, and hints on.
test('play --hint opens the share again with no dialog when the compositor ends it', async () => {
  const child = spawn(program, ['play', '--desktop', 'portal', '--hint'], { env });
  let stdout = '';
  child.stdout.on('data', (d) => (stdout += d));
  child.stderr.on('data', (d) => (stdout += d));
  const exited = new Promise((resolve) => child.on('exit', resolve));
  const back = /^note: the screen share is open again$/m;
  let reopenedMs;
  try {
    await waitFor('a hint', () => /^hint: /m.test(stdout) || child.exitCode !== null, NO_DIALOG_MS);
    const ended = Date.now();
    await desktop.endBackend();
    await waitFor('the share opened again', () => back.test(stdout) || child.exitCode !== null, REOPEN_MS);
    reopenedMs = Date.now() - ended;
    await waitFor('a hint after it', () => /^hint: /m.test(stdout.slice(stdout.search(back))) || child.exitCode !== null,
      NO_DIALOG_MS);
  } catch (error) {
    error.message += `; the program said:\n${stdout}`;
    throw error;
  } finally {
    child.kill('SIGINT');
  }
  assert.equal(await exited, 0, stdout);
  assert.match(stdout, /^status: The screen share ended; opening it again\.\.\.$/m, stdout);
  assert.equal(stdout.match(new RegExp(back.source, 'gm'))?.length, 1, stdout);
  assert.match(stdout.slice(stdout.search(back)), /^hint: /m, stdout);
  console.log(`the share was open again ${reopenedMs} ms after the backend ended`);
});

test('the portal\'s pointer starts the table and plays a game to its end', async () => {
  await page.goto(url);
  await page.waitForFunction(() => window.twinfold !== undefined);
  // What the GTK backend hands the portal's inhibit to, and where the end of play is told.
  const saver = await desktop.standIn('org.freedesktop.ScreenSaver', join(root, 'tests', 'platform', 'bus_mocks', 'screen_saver.py'));
  const notices = await desktop.standIn('org.freedesktop.Notifications', 'notification_daemon');
  const tracePath = join(work, 'trace.txt');
  const result = await runShared(program, ['play', '--desktop', 'portal', '--games', '1', '--speed', '200',
    '--trace', tracePath], SHARE, 150 * 1000);
  const state = await page.evaluate(() => window.twinfold.state());
  const diagnostics = `program output:\n${result.stdout}\n${result.stderr}\ntable: ${state.title}`;

  assert.equal(result.code, 0, diagnostics);
  assert.match(result.stdout, /holding the button does not stop play/, 'the user is told how to stop');
  assert.match(result.stdout, /stopped: 1 games ended/, diagnostics);
  const did = state.log.map((e) => e.did);
  assert.equal(did.filter((d) => d === 'play').length, 1, `the start screen was clicked through once\n${diagnostics}`);
  // The stream's pictures come late, most of all on a busy machine: a picture read before a click
  // showed can make the program click again, which the table ignores. More than a few such clicks
  // means clicks that miss.
  const ignored = state.log.filter((e) => e.did === 'ignored');
  assert.ok(ignored.length <= MISSED_CLICKS, `the table ignored ${JSON.stringify(ignored)}\n${diagnostics}`);

  // The screen was kept awake through the portal while it played, and let go at the end; the end was
  // told once, with the game won.
  const trace = readFileSync(tracePath, 'utf8');
  assert.match(trace, /the desktop portal keeps the screen awake/, 'the portal was the way to keep the screen awake');
  assert.deepEqual(saver.calls().map((c) => c.split(' ')[0]).filter((m) => /Inhibit$/.test(m)), ['Inhibit', 'UnInhibit'],
    `the screen saver took ${JSON.stringify(saver.calls())}`);
  const told = notices.calls().filter((c) => c.startsWith('Notify '));
  assert.equal(told.length, 1, JSON.stringify(notices.calls()));
  assert.match(told[0], /"Autoplay stopped" "1 games ended\. Won [01] of 1 game\."/);

  assertReadAsShown(trace, state.history, 10);
});

test('after a move the pointer goes back to where the user left it', async (t) => {
  if (!gameArea) return t.skip('the game area was not read');
  await page.goto(url);
  await page.waitForFunction(() => window.twinfold !== undefined);
  await page.evaluate(() => {
    window.pointerSeen = [];
    addEventListener('mousemove', (e) => window.pointerSeen.push([e.clientX, e.clientY]));
  });
  const moves = () => page.evaluate(() => window.twinfold.state().moves);
  const lastSeen = () => page.evaluate(() => window.pointerSeen.at(-1));
  const nextMove = async () => {
    await page.waitForFunction((n) => window.twinfold.state().moves > n, await moves(), { timeout: 60000 });
    await sleep(AFTER_A_MOVE_MS);
  };
  // At the default pace, so that the user's hand can come between two of the program's moves: one that
  // comes in the middle of a move is undone by it, as on X11. A copy of the program with settings beside
  // it that keep a move of the mouse from stopping play.
  const copy = join(work, 'twinfold-aide');
  execFileSync('cp', [program, copy]);
  writeFileSync(join(work, 'Twinfold.ini'), '[OPTIONS]\nStopOnMouseMove=0\n');
  const child = spawn(copy, ['play', '--desktop', 'portal', '--speed', String(USERS_PACE_MS)], { env });
  let output = '';
  child.stdout.on('data', (d) => (output += d));
  child.stderr.on('data', (d) => (output += d));
  try {
    await desktop.answerDialog(SHARE);
    const tries = [];
    for (let attempt = 0; attempt < USERS_TRIES; ++attempt) {
      await nextMove();
      await desktop.moveUsersPointer(gameArea.x + USERS_SPOT.x, gameArea.y + USERS_SPOT.y);
      await sleep(AFTER_A_MOVE_MS);
      const users = await lastSeen();
      await nextMove();
      tries.push({ users, after: await lastSeen() });
      if (users && JSON.stringify(tries.at(-1).after) === JSON.stringify(users)) break;
    }
    const last = tries.at(-1);
    assert.deepEqual(last.after, last.users, `the pointer was put back where the user left it: ${JSON.stringify(tries)}\n${output}`);
  } finally {
    child.kill('SIGINT');
    await new Promise((resolve) => (child.exitCode !== null ? resolve() : child.on('exit', resolve)));
  }
});

// Nothing else stops play from outside on this desktop: by default the user's hand on the mouse does.
// A move that meets a click of the program's on a busy machine is undone by it, as in the test above:
// the user tries again after the next move.
test('a move of the user\'s mouse between two moves stops play', async (t) => {
  if (!gameArea) return t.skip('the game area was not read');
  await page.goto(url);
  await page.waitForFunction(() => window.twinfold !== undefined);
  const child = spawn(program, ['play', '--desktop', 'portal', '--speed', String(USERS_PACE_MS)], { env });
  let stdout = '';
  child.stdout.on('data', (d) => (stdout += d));
  child.stderr.on('data', (d) => (stdout += d));
  const exited = new Promise((resolve) => child.on('exit', (code) => resolve(code)));
  const moves = () => page.evaluate(() => window.twinfold.state().moves);
  try {
    await desktop.answerDialog(SHARE);
    let code = 'still running';
    let pressed = 0;
    for (let attempt = 0; attempt < USERS_TRIES && code === 'still running'; ++attempt) {
      await page.waitForFunction((n) => window.twinfold.state().moves > n, await moves(), { timeout: 60000 });
      await sleep(BETWEEN_MOVES_MS);
      // Away from where the user's hand left the pointer before.
      await desktop.moveUsersPointer(gameArea.x + USERS_SPOT.x - 100 * (attempt + 1), gameArea.y + USERS_SPOT.y - 100);
      pressed = (await page.evaluate(() => window.twinfold.state())).log.length;
      code = await Promise.race([exited, sleep(USERS_PACE_MS + BETWEEN_MOVES_MS).then(() => 'still running')]);
    }
    assert.equal(code, 0, stdout);
    assert.match(stdout, /or move the mouse/, 'the note at the start says how to stop');
    assert.match(stdout, /the mouse was moved/, stdout);
    const after = (await page.evaluate(() => window.twinfold.state())).log.length;
    assert.ok(after - pressed <= 2, `the table took ${after - pressed} presses after the user's move`);
  } finally {
    child.kill('SIGKILL');
  }
});

test('when the portal ends during play, the program stops at once and clicks no more', async () => {
  await page.goto(url);
  await page.waitForFunction(() => window.twinfold !== undefined);
  const child = spawn(program, ['play', '--desktop', 'portal', '--speed', '200'], { env });
  let stdout = '';
  let stderr = '';
  child.stdout.on('data', (d) => (stdout += d));
  child.stderr.on('data', (d) => (stderr += d));
  const exited = new Promise((resolve) => child.on('exit', (code) => resolve(code)));
  await desktop.answerDialog(SHARE);
  await page.waitForFunction(() => window.twinfold.state().moves >= 2, null, { timeout: 60000 });
  const pressed = (await page.evaluate(() => window.twinfold.state())).log.length;
  await desktop.endPortal();
  const code = await Promise.race([exited, sleep(STOP_WITHIN_MS).then(() => 'still running')]);
  child.kill('SIGKILL');
  assert.equal(code, 1, `${stdout}\n${stderr}`);
  assert.equal(stderr, 'twinfold-aide: the desktop portal went away\n');
  const after = (await page.evaluate(() => window.twinfold.state())).log.length;
  assert.ok(after - pressed <= 2, `the table took ${after - pressed} presses after the portal ended`);
});

// Last: it leaves the desktop without PipeWire.
test('when the stream ends during play, the program stops at once and clicks no more', async () => {
  await page.goto(url);
  await page.waitForFunction(() => window.twinfold !== undefined);
  const child = spawn(program, ['play', '--desktop', 'portal', '--speed', '200'], { env });
  let stderr = '';
  child.stderr.on('data', (d) => (stderr += d));
  const exited = new Promise((resolve) => child.on('exit', (code) => resolve(code)));
  await desktop.answerDialog(SHARE);
  await page.waitForFunction(() => window.twinfold.state().moves >= 2, null, { timeout: 60000 });
  const pressed = (await page.evaluate(() => window.twinfold.state())).log.length;
  desktop.endStreams();
  const code = await Promise.race([exited, sleep(STOP_WITHIN_MS).then(() => 'still running')]);
  child.kill('SIGKILL');
  assert.equal(code, 1, stderr);
  assert.equal(stderr, 'twinfold-aide: the screen-cast stream ended\n');
  // A click already on its way may still land; none after.
  const after = (await page.evaluate(() => window.twinfold.state())).log.length;
  assert.ok(after - pressed <= 2, `the table took ${after - pressed} presses after the stream ended`);
});
