// Brain level 2 against the practice table in real Chromium on a private X server: a deal that level 1
// loses is won, with moves level 1 never makes (a free-cell card onto an empty pile among them), and
// every press lands on something the table takes.
import test from 'node:test';
import assert from 'node:assert/strict';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { pathToFileURL } from 'node:url';
import { XDesktop, program, root, run } from './xdesktop.mjs';

// Two free cells; level 1 gets stuck after about 25 moves, level 2 clears the table in about 34.
const SEED = 116;

test('level 2 wins a deal that level 1 loses', { timeout: 10 * 60 * 1000 }, async () => {
  const simulated = async (level) =>
    (await run(program, ['winrate', '--seeds', `${SEED}-${SEED}`, '--brain', String(level)], process.env, 60000))
      .stdout;
  assert.match(await simulated(1), new RegExp(`^${SEED} lost `), 'level 1 loses the deal without a screen');
  assert.match(await simulated(2), new RegExp(`^${SEED} won `), 'level 2 wins it without a screen');

  const desktop = await new XDesktop().start();
  const work = mkdtempSync(join(tmpdir(), 'twinfold-e2e-'));
  try {
    const url = pathToFileURL(join(root, 'practice', 'index.html')).href + `?seed=${SEED}&autostart=1`;
    const page = await desktop.openBrowser(url);

    const result = await run(program, ['play', '--brain', '2', '--games', '1', '--speed', '200'],
      { ...desktop.env, HOME: work }, 8 * 60 * 1000);
    const state = await page.evaluate(() => window.twinfold.state());
    writeFileSync(join(work, 'table-state.json'), JSON.stringify(state, null, 1));
    const diagnostics = `program output:\n${result.stdout}\n${result.stderr}\ntable: ${state.title}`;

    assert.equal(result.code, 0, diagnostics);
    assert.match(result.stdout, /stopped: 1 games ended/, diagnostics);
    assert.deepEqual(state.log.filter((e) => e.did === 'ignored'), [], 'the table ignored no press');
    assert.ok(state.history.some((p) => p.startsWith('-/-/-/-/-/-/-/- .. - ')), `the table was cleared\n${diagnostics}`);
    const moves = state.log.filter((e) => Array.isArray(e.move)).map((e) => e.move);
    assert.ok(moves.some(([fromStock, , fromRow, , toRow]) => fromStock === 0 && fromRow === -1 && toRow >= 0),
      `a free-cell card went onto a pile: ${JSON.stringify(moves)}`);
  } finally {
    await desktop.stop();
    if (process.env.TWINFOLD_E2E_KEEP) console.log(`kept ${work}`);
    else rmSync(work, { recursive: true, force: true });
  }
});
