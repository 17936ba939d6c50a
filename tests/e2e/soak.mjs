// Long unattended play: the program plays the practice table in Chromium, with the table's pop-ups on,
// until the table has dealt GAMES more games, and the run is reported against its goals:
//   node tests/e2e/soak.mjs [GAMES] [ROUND_SECONDS]      (./scripts/soak.sh builds and runs it)
// With a round time, at a fast play speed: stopped as a user stops it (Ctrl+C), it counts presses the
// table ignored, misreads, memory growth, the stop latency and buttons left pressed.
// ROUND_SECONDS 0 plays as a new install does: no round time, the program's default settings (its
// shipped settings file, copied into a private settings folder) and history on in a private data
// folder. Every game must end by itself, none may stall (the program says no "Stalled", the table is
// never left waiting with a move to make); then the program is killed with SIGKILL in the middle of the
// next game, and `stats --csv` must open the history and list exactly the games played, each with the
// table's result.
// Not part of the test suite: it takes about half a minute a game with a round time, longer without.
import { spawn, execFileSync } from 'node:child_process';
import { copyFileSync, mkdirSync, mkdtempSync, readdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';
import { setTimeout as sleep } from 'node:timers/promises';
import { XDesktop, run } from './xdesktop.mjs';
import { positionsRead } from './trace.mjs';

const root = resolve(dirname(fileURLToPath(import.meta.url)), '..', '..');
const program = process.env.TWINFOLD_AIDE ?? join(root, 'build', 'app', 'twinfold-aide');
const GAMES = Number(process.argv[2] ?? 20);
const ROUND_SECONDS = Number(process.argv[3] ?? 60);
const DEFAULTS = ROUND_SECONDS === 0;
const SEED = 501;
const SPEED_MS = 200;
// Resident memory is read once the first game is under way, and again just before the stop.
const WARM_UP_MS = 20000;
const HOURS = 3;
// A table left playing with nothing pressed for this long is stalled; longer than the program's own
// two minutes, so that its status and trace have said so by then.
const TABLE_STALL_MS = 150 * 1000;
// After the last game, how long to wait for a move of the next one before the kill.
const NEXT_MOVE_MS = 60 * 1000;

const GOALS = {
  games: (v) => v >= GAMES,
  ignoredPresses: (v) => v === 0,
  misreadPositions: (v) => v === 0,
  memoryGrowthKiB: (v) => Math.abs(v) <= 5 * 1024,
  ...(DEFAULTS ? {
    stalls: (v) => v === 0,
    programStoppedItself: (v) => v === null,
    historyOpens: (v) => v === true,
    gamesRecorded: (v, f) => v === f.games,
    resultsMatchingTheTable: (v, f) => v === f.games,
    dealsTheTableShowed: (v, f) => v === f.games,
    levels: (v) => v === '2',
  } : {
    stopLatencyMs: (v) => v !== null && v < 200,
    buttonsLeftPressed: (v) => v === 0,
  }),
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

// The program laid out as a package installs it, in `work`: the executable in lib/twinfold-aide, the
// shipped settings in share/twinfold-aide, and a user whose folders are empty, so that the first start
// copies the shipped settings into the private settings folder and the history starts empty.
function newInstall(work, desktopEnv) {
  const lib = join(work, 'lib', 'twinfold-aide');
  const share = join(work, 'share', 'twinfold-aide');
  mkdirSync(lib, { recursive: true });
  mkdirSync(share, { recursive: true });
  copyFileSync(program, join(lib, 'twinfold-aide'));
  copyFileSync(join(root, 'dist', 'Twinfold.ini'), join(share, 'Twinfold.ini'));
  const home = join(work, 'home');
  const env = {
    ...desktopEnv, HOME: home, XDG_CONFIG_HOME: join(home, 'config'), XDG_DATA_HOME: join(home, 'data'),
    XDG_STATE_HOME: join(home, 'state'), XDG_CACHE_HOME: join(home, 'cache'),
  };
  return { command: join(lib, 'twinfold-aide'), env };
}

// The result of each game the table dealt, in order, from its log: a cleared table is acknowledged
// (OK) before the next game is asked for.
function tableResults(log) {
  const results = [];
  let cleared = false;
  for (const { did } of log) {
    if (did === 'ok') cleared = true;
    if (did === 'play again' || did === 'new game') {
      results.push(cleared ? 'cleared' : 'lost');
      cleared = false;
    }
  }
  return results;
}

const desktop = await new XDesktop().start({ width: 1920, height: 1080 });
const work = mkdtempSync(join(tmpdir(), 'twinfold-soak-'));
let failed = false;
try {
  const url = pathToFileURL(join(root, 'practice', 'index.html')).href + `?seed=${SEED}&popups=1&time=${ROUND_SECONDS}`;
  const page = await desktop.openBrowser(url);
  const tracePath = join(work, 'trace.txt');
  const { command, env } = DEFAULTS ? newInstall(work, desktop.env) : { command: program, env: { ...desktop.env, HOME: work } };
  const args = DEFAULTS ? ['play', '--trace', tracePath] : ['play', '--speed', String(SPEED_MS), '--trace', tracePath];
  const child = spawn(command, args, { env });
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
  let tableStall = null;
  let state = await page.evaluate(() => window.twinfold.state());
  let lastChange = Date.now();
  let lastKey = '';
  while (exit === null && state.seed - SEED < GAMES && Date.now() - start < HOURS * 3600 * 1000) {
    await sleep(2000);
    state = await page.evaluate(() => window.twinfold.state());
    const rss = residentKiB(child.pid);
    if (Date.now() - start >= WARM_UP_MS && rss !== null) {
      rssStart ??= rss;
      rssEnd = rss;
    }
    const key = `${state.log.length}|${state.screen}|${state.position}`;
    if (key !== lastKey) {
      lastKey = key;
      lastChange = Date.now();
    } else if (DEFAULTS && Date.now() - lastChange >= TABLE_STALL_MS) {
      tableStall = { seconds: Math.round((Date.now() - lastChange) / 1000), ...state, log: undefined, history: undefined };
      break;
    }
  }
  // Without a round time the history is still worth checking when the program stopped on its own.
  if (exit !== null && !DEFAULTS) throw new Error(`the program ended by itself (${JSON.stringify(exit)}):\n${stdout}`);
  const stoppedItself = exit === null ? null : stdout.trim().split('\n').pop();

  let requested = null;
  let workerGone = null;
  if (DEFAULTS && exit === null) {
    // Pulling the power: SIGKILL once the program has made a move of the game after the last one.
    const until = Date.now() + NEXT_MOVE_MS;
    const movesBefore = state.log.filter((e) => e.move !== undefined).length;
    while (tableStall === null && Date.now() < until && state.log.filter((e) => e.move !== undefined).length === movesBefore) {
      await sleep(500);
      state = await page.evaluate(() => window.twinfold.state());
    }
    child.kill('SIGKILL');
  } else if (!DEFAULTS) {
    // The final Stop: Ctrl+C, then the time until the worker thread has gone (the process keeps only its
    // main thread) and until the program says it stopped.
    const before = threads(child.pid);
    requested = performance.now();
    child.kill('SIGINT');
    while (exit === null && performance.now() - requested < 5000) {
      const now = threads(child.pid);
      if (now.length < before.length || now.length === 0) {
        workerGone = performance.now();
        break;
      }
      await sleep(1);
    }
  }
  await exited;
  state = await page.evaluate(() => window.twinfold.state());
  writeFileSync(join(work, 'table-state.json'), JSON.stringify(state, null, 1));

  const shown = new Set(state.history);
  const trace = readFileSync(tracePath, 'utf8');
  const recognised = positionsRead(trace);
  const figures = {
    games: state.seed - SEED,
    moves: state.log.filter((e) => e.move !== undefined).length,
    ignoredPresses: state.log.filter((e) => e.did === 'ignored').length,
    misreadPositions: recognised.filter((p) => !shown.has(p)).length,
    positionsRead: recognised.length,
    memoryStartKiB: rssStart,
    memoryEndKiB: rssEnd,
    memoryGrowthKiB: rssStart !== null && rssEnd !== null ? rssEnd - rssStart : null,
  };
  if (DEFAULTS) {
    const results = tableResults(state.log);
    const stalledLines = trace.split('\n').filter((line) => line.includes('Stalled'));
    figures.wins = results.filter((r) => r === 'cleared').length;
    figures.losses = results.filter((r) => r === 'lost').length;
    figures.stalls = stalledLines.length + (tableStall ? 1 : 0);
    figures.programStoppedItself = stoppedItself;
    figures.rescues = trace.split('\n').filter((line) => line.includes('the strong solver plays the rest')).length;
    const stats = await run(command, ['stats', '--csv'], env, 60 * 1000);
    writeFileSync(join(work, 'stats.csv'), stats.stdout + stats.stderr);
    figures.historyOpens = stats.code === 0 && stats.stderr === '';
    const rows = stats.stdout.trim().split('\n').slice(1).filter(Boolean).map((line) => line.split(','))
      .sort((a, b) => a[0].localeCompare(b[0]));
    // A game the program stopped in is recorded as such; a killed one is not recorded at all.
    const ended = rows.filter((r) => r[2] === 'cleared' || r[2] === 'lost');
    figures.gamesRecorded = ended.length;
    figures.otherRecords = rows.filter((r) => !ended.includes(r)).map((r) => r[2]).join(' ') || 'none';
    figures.resultsMatchingTheTable = ended.filter((r, i) => r[2] === results[i]).length;
    figures.dealsTheTableShowed = new Set(ended.map((r) => r[8]).filter((d) => shown.has(d))).size;
    figures.levels = [...new Set(rows.map((r) => r[6]))].join(' ');
    figures.killed = exit?.signal ?? null;
    for (const line of stalledLines) console.log(`trace: ${line}`);
    if (tableStall) console.log(`the table waited ${tableStall.seconds} s: ${JSON.stringify(tableStall)}`);
  } else {
    figures.stopLatencyMs = workerGone !== null ? Math.round(workerGone - requested) : null;
    figures.stoppedLineMs = stoppedAt !== null ? Math.round(stoppedAt - requested) : null;
    figures.buttonsLeftPressed = buttonsDown(desktop.env);
  }
  figures.minutes = Math.round((Date.now() - start) / 600) / 100;
  console.log(DEFAULTS
    ? `soak: ${GAMES} games asked, no round time, pop-ups on, default settings, history on, SIGKILL at the end`
    : `soak: ${GAMES} games asked, round time ${ROUND_SECONDS} s, pop-ups on, --speed ${SPEED_MS}`);
  for (const [name, value] of Object.entries(figures)) {
    const goal = GOALS[name];
    const met = goal ? goal(value, figures) : true;
    if (!met) failed = true;
    console.log(`  ${name}: ${value}${goal ? (met ? '  ok' : '  MISSED') : ''}`);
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
