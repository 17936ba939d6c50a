// The real program on Wayland desktops: on each compositor (headless, with XWayland) it must find the
// practice table in Chromium running on XWayland, read it and play one game to its end, pressing
// nothing the table ignores and reading every position exactly as the table showed it. A compositor
// that is not installed, or cannot start on this machine, is skipped with its reason.
import test from 'node:test';
import assert from 'node:assert/strict';
import { existsSync, mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { pathToFileURL } from 'node:url';
import { program, root, run } from './xdesktop.mjs';
import { WaylandDesktop, compositors, missing } from './wayland.mjs';
import { assertReadAsShown } from './trace.mjs';

const SEED = 101;
// TWINFOLD_COMPOSITORS=sway,weston runs only those.
const chosen = process.env.TWINFOLD_COMPOSITORS?.split(',') ?? compositors;

for (const name of chosen) {
  test(`plays a game on ${name} through XWayland`, { timeout: 6 * 60 * 1000 }, async (t) => {
    const absent = missing(name);
    if (absent) {
      t.skip(absent);
      return;
    }
    let desktop;
    try {
      desktop = await new WaylandDesktop(name).start();
    } catch (error) {
      t.skip(`${name} cannot start here: ${error.message}`);
      return;
    }
    const work = mkdtempSync(join(tmpdir(), 'twinfold-e2e-'));
    try {
      const url = pathToFileURL(join(root, 'practice', 'index.html')).href + `?seed=${SEED}`;
      const page = await desktop.openBrowser(url);
      const tracePath = join(work, 'trace.txt');
      const result = await run(program, ['play', '--games', '1', '--speed', '200', '--trace', tracePath],
        { ...desktop.env, HOME: work }, 4 * 60 * 1000);
      const state = await page.evaluate(() => window.twinfold.state());
      const diagnostics = `program output:\n${result.stdout}\n${result.stderr}\ntable: ${state.title}`;

      assert.equal(result.code, 0, diagnostics);
      assert.match(result.stdout, /stopped: 1 games ended/, diagnostics);
      assert.deepEqual(state.log.filter((e) => e.did === 'ignored'), [], 'the table ignored no press');
      assert.ok(state.seed > SEED, `the game ended and the next began\n${diagnostics}`);

      assert.ok(existsSync(tracePath), `the trace ${tracePath} is there\n${diagnostics}`);
      assertReadAsShown(readFileSync(tracePath, 'utf8'), state.history, 5);
    } finally {
      await desktop.stop();
      if (process.env.TWINFOLD_E2E_KEEP) console.log(`kept ${work}`);
      else rmSync(work, { recursive: true, force: true });
    }
  });
}
