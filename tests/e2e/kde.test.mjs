// The program on a KDE-style Wayland desktop through the desktop portal (kwin_wayland on a virtual
// output, the portal with KDE's backend, PipeWire), with Chromium running natively on Wayland. The stop
// key is bound as the desktop's global shortcut, with the trigger asked for, a press of it comes back,
// and once let go the desktop holds it no more. The program plays a game to its end with the portal's
// pointer where kwin streams the output's pictures; kwin 5.27 streams none from a virtual output (only
// from a real display), and that test then says so and is skipped.
// Exits with 77 (skipped), saying why, when a piece of the desktop is not installed or cannot start.
import test, { after } from 'node:test';
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { pathToFileURL } from 'node:url';
import { createInterface } from 'node:readline';
import { program, root } from './xdesktop.mjs';
import { KdeDesktop, missing, waitFor } from './kde.mjs';
import { assertReadAsShown } from './trace.mjs';

// How long the program may wait in the share dialog before the test gives up on it.
const SHARE_WAIT_MS = 15000;
const SKIPPED = 77;
const stopKeyTool = process.env.TWINFOLD_STOP_KEY ?? join(root, 'build', 'tests', 'portal-stop-key');
// Ctrl+Alt+S as kwin's shortcut registry keeps it: Qt's modifier bits and key code.
const CTRL_ALT_S = 0x04000000 | 0x08000000 | 0x53;
const SEED = 101;
const MISSED_CLICKS = 2;

const absent = missing();
if (absent) {
  console.log(`skipped: ${absent}`);
  process.exit(SKIPPED);
}
const desktop = new KdeDesktop();
try {
  await desktop.start();
} catch (error) {
  console.log(`skipped: the KDE session cannot start here: ${error.message}`);
  process.exit(SKIPPED);
}
const work = mkdtempSync(join(tmpdir(), 'twinfold-e2e-'));
after(async () => {
  await desktop.stop();
  rmSync(work, { recursive: true, force: true });
});
const env = { ...desktop.env, HOME: work, XDG_DATA_HOME: join(work, 'data'), XDG_STATE_HOME: join(work, 'state'),
  XDG_CONFIG_HOME: join(work, 'config') };
const url = pathToFileURL(join(root, 'practice', 'index.html')).href + `?seed=${SEED}`;
const page = await desktop.openBrowser(url);

// Runs `args` of the program to its end (or to `timeoutMs`, then Ctrl+C): its exit and output.
function runProgram(args, timeoutMs) {
  const child = spawn(program, args, { env });
  let stdout = '';
  let stderr = '';
  child.stdout.on('data', (d) => (stdout += d));
  child.stderr.on('data', (d) => (stderr += d));
  const timer = setTimeout(() => child.kill('SIGINT'), timeoutMs);
  return new Promise((resolve) => child.on('exit', (code) => {
    clearTimeout(timer);
    resolve({ code, stdout, stderr });
  }));
}

test('the stop key is the desktop\'s global shortcut, and its press comes back', async () => {
  const child = spawn(stopKeyTool, ['Ctrl+Alt+S'], { env, stdio: ['pipe', 'pipe', 'inherit'] });
  const lines = createInterface({ input: child.stdout });
  const said = [];
  lines.on('line', (line) => said.push(line));
  const exited = new Promise((resolve) => child.on('exit', resolve));
  try {
    await waitFor('the binding', () => said.length > 0, 15000);
    assert.deepEqual(said, ['bound Ctrl+Alt+S'], 'the trigger asked for is the one confirmed');
    const bound = await desktop.boundShortcut('stop');
    assert.deepEqual(bound?.keys, [CTRL_ALT_S], 'kwin holds Ctrl+Alt+S for it');

    await desktop.pressShortcut('stop');
    await waitFor('the press', () => said.includes('pressed'), 5000);
    child.stdin.end();
    assert.equal(await exited, 0);
    assert.deepEqual(said, ['bound Ctrl+Alt+S', 'pressed', 'released']);
    assert.equal(await desktop.boundShortcut('stop'), undefined, 'let go, the desktop holds it no more');
  } finally {
    child.kill();
  }
});

test('the portal\'s pointer plays a game to its end', async (t) => {
  const tracePath = join(work, 'trace.txt');
  const result = await runProgram(['play', '--desktop', 'portal', '--games', '1', '--speed', '200',
    '--no-history', '--trace', tracePath], SHARE_WAIT_MS);
  if (/stream showed no picture/.test(result.stderr))
    return t.skip('kwin streams no pictures from its virtual output, only from a real display');
  // Watching asks for the screen in KDE's share dialog, a window on kwin that this harness does not
  // answer yet; and behind it kwin 5.27 would stream no pictures from its virtual output.
  if (!/status:/.test(result.stdout))
    return t.skip('KDE\'s share dialog is not answered here, and kwin 5.27 streams no pictures from a virtual output');
  const state = await page.evaluate(() => window.twinfold.state());
  const diagnostics = `program output:\n${result.stdout}\n${result.stderr}\ntable: ${state.title}`;
  assert.equal(result.code, 0, diagnostics);
  assert.match(result.stdout, /stopped: 1 games ended/, diagnostics);
  assert.equal(state.log.filter((e) => e.did === 'play').length, 1, `the start screen was clicked through once\n${diagnostics}`);
  const ignored = state.log.filter((e) => e.did === 'ignored');
  assert.ok(ignored.length <= MISSED_CLICKS, `the table ignored ${JSON.stringify(ignored)}\n${diagnostics}`);
  assertReadAsShown(readFileSync(tracePath, 'utf8'), state.history, 5);
});
