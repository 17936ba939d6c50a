// The real program against the practice table in real Chromium on a private X server: it must find
// the game, click through the start screen and the pop-ups that come up during play, play three games
// to their end and start each next one, pressing nothing the table ignores and reading every position
// exactly as the table showed it. A large plain window lies on top of the browser, beside the game, so
// that the program has to look past the top-most window to find the game.
import test from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { pathToFileURL } from 'node:url';
import { XDesktop, program, root, run } from './xdesktop.mjs';
import { positionsRead } from './trace.mjs';

const GAMES = 3;
const SEED = 101;

test(`plays ${GAMES} games of the practice table to their end`, { timeout: 20 * 60 * 1000 }, async () => {
  const desktop = await new XDesktop().start({ width: 1920, height: 1080 });
  const work = mkdtempSync(join(tmpdir(), 'twinfold-e2e-'));
  try {
    const url = pathToFileURL(join(root, 'practice', 'index.html')).href + `?seed=${SEED}&popups=1`;
    const page = await desktop.openBrowser(url);
    await desktop.openPlainWindow({ x: 1060, y: 60, width: 800, height: 700 });

    const tracePath = join(work, 'trace.txt');
    const env = { ...desktop.env, HOME: work, XDG_DATA_HOME: join(work, 'data') };
    const result = await run(program, ['play', '--games', String(GAMES), '--speed', '200', '--trace', tracePath],
      env, 15 * 60 * 1000);
    const state = await page.evaluate(() => window.twinfold.state());
    writeFileSync(join(work, 'table-state.json'), JSON.stringify(state, null, 1));
    const diagnostics = `program output:\n${result.stdout}\n${result.stderr}\ntable: ${state.title}`;

    assert.equal(result.code, 0, diagnostics);
    assert.match(result.stdout, new RegExp(`stopped: ${GAMES} games ended`), diagnostics);

    const did = state.log.map((e) => e.did);
    assert.deepEqual(state.log.filter((e) => e.did === 'ignored'), [], 'the table ignored no press');
    assert.equal(did.filter((d) => d === 'play').length, 1, 'the start screen was clicked through once');
    assert.ok(did.includes('close'), 'the pop-ups were closed');
    const nextGames = did.filter((d) => d === 'play again' || d === 'new game').length;
    assert.ok(nextGames >= GAMES, `every ended game was followed by the next (${nextGames})\n${diagnostics}`);
    assert.ok(state.seed >= SEED + GAMES, `the table dealt game ${state.seed - SEED + 1}`);

    const shown = new Set(state.history);
    const recognised = positionsRead(readFileSync(tracePath, 'utf8'));
    assert.ok(recognised.length > 20, `the trace holds ${recognised.length} recognised positions`);
    const misread = recognised.filter((p) => !shown.has(p));
    assert.deepEqual(misread, [], 'every recognised position is one the table showed');

    // Every game ended by itself, none stalled, and the history holds each of them.
    assert.doesNotMatch(readFileSync(tracePath, 'utf8'), /Stalled/, 'no game stalled');
    const stats = await run(program, ['stats', '--csv'], env, 60 * 1000);
    assert.equal(stats.code, 0, stats.stderr);
    const rows = stats.stdout.trim().split('\n').slice(1).map((line) => line.split(','));
    const ended = rows.filter((r) => r[2] === 'cleared' || r[2] === 'lost');
    assert.equal(ended.length, GAMES, `the history lists every game that ended:\n${stats.stdout}`);
  } finally {
    await desktop.stop();
    // TWINFOLD_E2E_KEEP=1 keeps the trace and the table's state for a look after a failure.
    if (process.env.TWINFOLD_E2E_KEEP) console.log(`kept ${work}`);
    else rmSync(work, { recursive: true, force: true });
  }
});

// With "always play again" off, a run that begins on the start screen presses PLAY once, plays the game
// it deals and stops at that game's end: the start screen a run begins on ends no game.
test('with play-again off, plays the game the start screen deals and stops at its end', { timeout: 3 * 60 * 1000 },
  async () => {
    const desktop = await new XDesktop().start({ width: 1280, height: 1024 });
    const work = mkdtempSync(join(tmpdir(), 'twinfold-e2e-'));
    try {
      const position = 'K/Q/5/-/8/-/-/- .. A 0';
      const url = pathToFileURL(join(root, 'practice', 'index.html')).href +
        `?seed=7&position=${encodeURIComponent(position)}`;
      const page = await desktop.openBrowser(url);
      // The program reads its settings beside itself: a copy of its own, with play-again off.
      const copy = join(work, 'twinfold-aide');
      execFileSync('cp', [program, copy]);
      writeFileSync(join(work, 'Twinfold.ini'), '[OPTIONS]\nAlwaysPlayAgain=0\n');
      const env = { ...desktop.env, HOME: work, XDG_DATA_HOME: join(work, 'data') };
      const result = await run(copy, ['play', '--games', '1', '--speed', '200'], env, 2 * 60 * 1000);
      const state = await page.evaluate(() => window.twinfold.state());
      const did = state.log.map((e) => e.did);
      const diagnostics = `program output:\n${result.stdout}\n${result.stderr}\ntable: ${state.title}`;
      assert.equal(result.code, 0, diagnostics);
      assert.equal(did.filter((d) => d === 'play').length, 1, `PLAY was pressed once\n${diagnostics}`);
      assert.ok(state.moves > 0, `the dealt game was played\n${diagnostics}`);
      assert.match(result.stdout, /games ended: 1|1 games? ended/, diagnostics);
      assert.equal(did.filter((d) => d === 'play again' || d === 'new game').length, 0,
        `no next game\n${diagnostics}`);
    } finally {
      await desktop.stop();
      rmSync(work, { recursive: true, force: true });
    }
  });
