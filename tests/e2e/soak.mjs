// Long unattended play: the program plays the practice table in Chromium, with the table's pop-ups and
// a round time on, until the table has dealt GAMES more games; then it is stopped as a user stops it
// (Ctrl+C) and the run is reported against its goals:
//   node tests/e2e/soak.mjs [GAMES] [ROUND_SECONDS]      (./scripts/soak.sh builds and runs it)
// Not part of the test suite: it takes about half a minute a game.
import { spawn, execFileSync } from 'node:child_process';
import { mkdtempSync, readdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';
import { setTimeout as sleep } from 'node:timers/promises';
import { XDesktop } from './xdesktop.mjs';

const root = resolve(dirname(fileURLToPath(import.meta.url)), '..', '..');
const program = process.env.TWINFOLD_AIDE ?? join(root, 'build', 'app', 'twinfold-aide');
const GAMES = Number(process.argv[2] ?? 20);
const ROUND_SECONDS = Number(process.argv[3] ?? 60);
const SEED = 501;
const SPEED_MS = 200;
// Resident memory is read once the first game is under way, and again just before the stop.
const WARM_UP_MS = 20000;
const HOURS = 3;

const GOALS = {
  games: (v) => v >= GAMES,
  ignoredPresses: (v) => v === 0,
  misreadPositions: (v) => v === 0,
  memoryGrowthKiB: (v) => Math.abs(v) <= 5 * 1024,
  stopLatencyMs: (v) => v !== null && v < 200,
  buttonsLeftPressed: (v) => v === 0,
};

function residentKiB(pid) {
  try {
    const line = readFileSync(`/proc/${pid}/status`, 'utf8').split('\n').find((l) => l.startsWith('VmRSS:'));
    return line ? Number(line.split(/\s+/)[1]) : null;
  } catch {
    return null;
  }
}

function threads(pid) {
  try {
    return readdirSync(`/proc/${pid}/task`);
  } catch {
    return [];
  }
}

// Buttons held on the pointer through which the program presses them (XTest's), from xinput's
// "button[N]=down" lines; null when xinput cannot say.
function buttonsDown(env) {
  try {
    const text = execFileSync('xinput', ['query-state', 'Virtual core XTEST pointer'], { env, encoding: 'utf8' });
    return (text.match(/button\[\d+\]=down/g) ?? []).length;
  } catch {
    return null;
  }
}

const desktop = await new XDesktop().start({ width: 1920, height: 1080 });
const work = mkdtempSync(join(tmpdir(), 'twinfold-soak-'));
let failed = false;
try {
  const url = pathToFileURL(join(root, 'practice', 'index.html')).href + `?seed=${SEED}&popups=1&time=${ROUND_SECONDS}`;
  const page = await desktop.openBrowser(url);
  const tracePath = join(work, 'trace.txt');
  const child = spawn(program, ['play', '--speed', String(SPEED_MS), '--trace', tracePath],
    { env: { ...desktop.env, HOME: work } });
  let stdout = '';
  let stoppedAt = null;
  child.stdout.on('data', (d) => {
    stdout += d;
    if (stoppedAt === null && stdout.includes('stopped:')) stoppedAt = performance.now();
  });
  child.stderr.on('data', (d) => (stdout += d));
  const exited = new Promise((r) => child.on('exit', (code, signal) => r({ code, signal })));
  let exit = null;
  exited.then((e) => (exit = e));

  const start = Date.now();
  let rssStart = null;
  let rssEnd = null;
  let state = await page.evaluate(() => window.twinfold.state());
  while (exit === null && state.seed - SEED < GAMES && Date.now() - start < HOURS * 3600 * 1000) {
    await sleep(2000);
    state = await page.evaluate(() => window.twinfold.state());
    const rss = residentKiB(child.pid);
    if (Date.now() - start >= WARM_UP_MS && rss !== null) {
      rssStart ??= rss;
      rssEnd = rss;
    }
  }
  if (exit !== null) throw new Error(`the program ended by itself (${JSON.stringify(exit)}):\n${stdout}`);

  // The final Stop: Ctrl+C, then the time until the worker thread has gone (the process keeps only its
  // main thread) and until the program says it stopped.
  const before = threads(child.pid);
  const requested = performance.now();
  child.kill('SIGINT');
  let workerGone = null;
  while (exit === null && performance.now() - requested < 5000) {
    const now = threads(child.pid);
    if (now.length < before.length || now.length === 0) {
      workerGone = performance.now();
      break;
    }
    await sleep(1);
  }
  await exited;
  state = await page.evaluate(() => window.twinfold.state());
  writeFileSync(join(work, 'table-state.json'), JSON.stringify(state, null, 1));

  const shown = new Set(state.history);
  const recognised = readFileSync(tracePath, 'utf8').split('\n').filter(Boolean)
    .map((line) => line.split(' | ')[2]).filter((p) => p && p !== '-');
  const figures = {
    games: state.seed - SEED,
    moves: state.log.filter((e) => e.move !== undefined).length,
    ignoredPresses: state.log.filter((e) => e.did === 'ignored').length,
    misreadPositions: recognised.filter((p) => !shown.has(p)).length,
    positionsRead: recognised.length,
    memoryStartKiB: rssStart,
    memoryEndKiB: rssEnd,
    memoryGrowthKiB: rssStart !== null && rssEnd !== null ? rssEnd - rssStart : null,
    stopLatencyMs: workerGone !== null ? Math.round(workerGone - requested) : null,
    stoppedLineMs: stoppedAt !== null ? Math.round(stoppedAt - requested) : null,
    buttonsLeftPressed: buttonsDown(desktop.env),
    minutes: Math.round((Date.now() - start) / 600) / 100,
  };
  console.log(`soak: ${GAMES} games asked, round time ${ROUND_SECONDS} s, pop-ups on, --speed ${SPEED_MS}`);
  for (const [name, value] of Object.entries(figures)) {
    const goal = GOALS[name];
    const verdict = goal ? (goal(value) ? '  ok' : '  MISSED') : '';
    if (goal && !goal(value)) failed = true;
    console.log(`  ${name}: ${value}${verdict}`);
  }
  console.log(`program: ${stdout.trim().split('\n').pop()}`);
  if (failed) console.log(`kept the trace and the table's state in ${work}`);
} catch (error) {
  failed = true;
  console.log(`soak failed: ${error.stack ?? error}\nkept the trace in ${work}`);
} finally {
  await desktop.stop();
  if (!failed && !process.env.TWINFOLD_E2E_KEEP) rmSync(work, { recursive: true, force: true });
}
process.exit(failed ? 1 : 0);
