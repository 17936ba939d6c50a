// The real program against the practice table in Chromium shown enlarged, on a private X server: at a
// display scale, common or not, and at a profile's default zoom, it must find the start screen by its
// play button at that scale, click it, play a short game to its end reading every position exactly as
// the table showed it, and take the end screen's button. The game starts from a position of five cards,
// so that it ends in a few moves.
import test from 'node:test';
import assert from 'node:assert/strict';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { pathToFileURL } from 'node:url';
import { SHORT_GAME as POSITION, XDesktop, program, root, run } from './xdesktop.mjs';
import { AideWindow, waitFor } from './aide-window.mjs';
import { positionsRead } from './trace.mjs';

// The display scale Chromium is told to use, and the default zoom of its profile (what Ctrl+0, the
// program's zoom reset, returns to): the common 150 %, KDE's 120 %, and a profile that zooms to 110 %.
const PLAYED = [
  { scale: 1.5, zoom: 1, name: 'a display scale of 150 %' },
  { scale: 1.2, zoom: 1, name: 'a display scale of 120 %' },
  { scale: 1, zoom: 1.1, name: 'a default zoom of 110 %' },
];

for (const { scale, zoom, name } of PLAYED) {
  test(`plays a short game to its end at ${name}`, { timeout: 3 * 60 * 1000 }, async () => {
    const desktop = await new XDesktop().start({ width: 1920, height: 1200 });
    const work = mkdtempSync(join(tmpdir(), 'twinfold-e2e-'));
    try {
      const url = pathToFileURL(join(root, 'practice', 'index.html')).href +
        `?seed=7&position=${encodeURIComponent(POSITION)}`;
      // 820 x 700 of the browser's pixels: at 150 % 1230 x 1050 on the screen, the whole game area in view.
      const page = await desktop.openBrowser(url, { x: 0, y: 0, width: 820, height: 700, scale, zoom });
      const ratio = await page.evaluate(() => window.devicePixelRatio);
      assert.ok(Math.abs(ratio - scale * zoom) < 0.01, `the page is shown at ${scale * zoom}, not ${ratio}`);

      const tracePath = join(work, 'trace.txt');
      const env = { ...desktop.env, HOME: work, XDG_DATA_HOME: join(work, 'data') };
      const result = await run(program, ['play', '--games', '1', '--speed', '200', '--trace', tracePath], env,
        2 * 60 * 1000);
      const state = await page.evaluate(() => window.twinfold.state());
      const diagnostics = `program output:\n${result.stdout}\n${result.stderr}\ntable: ${state.title}`;

      assert.equal(result.code, 0, diagnostics);
      assert.match(result.stdout, /stopped: 1 games? ended/, diagnostics);
      const did = state.log.map((e) => e.did);
      assert.deepEqual(state.log.filter((e) => e.did === 'ignored'), [], 'the table ignored no press');
      assert.equal(did.filter((d) => d === 'play').length, 1, `the start screen was clicked through once\n${diagnostics}`);
      assert.ok(did.includes('ok'), `the cleared table's prompt was answered\n${diagnostics}`);
      assert.equal(await page.evaluate(() => window.devicePixelRatio), ratio, 'the zoom reset kept the default zoom');

      const shown = new Set(state.history);
      const recognised = positionsRead(readFileSync(tracePath, 'utf8'));
      assert.ok(recognised.includes(POSITION), `the first position was read:\n${recognised.join('\n')}`);
      const misread = recognised.filter((p) => !shown.has(p));
      assert.deepEqual(misread, [], 'every recognised position is one the table showed');
    } finally {
      await desktop.stop();
      // TWINFOLD_E2E_KEEP=1 keeps the trace for a look after a failure.
      if (process.env.TWINFOLD_E2E_KEEP) console.log(`kept ${work}`);
      else rmSync(work, { recursive: true, force: true });
    }
  });
}

// The window, started with --start on the start screen at a display scale other than 1, presses PLAY,
// plays the dealt game to its end and answers the end screen: the start screen, found by its play
// button, must stay found cycle after cycle at that scale, and the dealt table where the button was.
// `resources` are the desktop's X resources, set before anything starts, as display settings set them;
// `size` is the window's, its menu bar included, at the resolution they give: at Xft.dpi 120 it grows
// by the program's rule for more than 96 dpi, while Chromium, told its scale, keeps to that.
const WINDOW_CASES = [
  { scale: 1.25, size: { w: 225, h: 233 } },
  { scale: 1.75, size: { w: 225, h: 233 } },
  { scale: 1.25, resources: 'Xft.dpi: 120\n', size: { w: 233, h: 253 } },
];

for (const { scale, resources, size } of WINDOW_CASES) {
  const named = resources ? ` with ${resources.trim()}` : '';
  test(`the window wins from the start screen at a display scale of ${scale * 100} %${named}`,
    { timeout: 3 * 60 * 1000 }, async () => {
      const desktop = await new XDesktop().start({ width: 1920, height: 1200 });
      let window;
      try {
        if (resources) desktop.mergeResources(resources);
        const url = pathToFileURL(join(root, 'practice', 'index.html')).href +
          `?seed=7&position=${encodeURIComponent(POSITION)}`;
        // The whole game area in view, the program's window beside it.
        const page = await desktop.openBrowser(url, { x: 0, y: 0, width: 820, height: 640, scale });
        assert.equal(await page.evaluate(() => window.devicePixelRatio), scale, 'the page is shown at the scale');
        window = new AideWindow(desktop, {
          settings: '[OPTIONS]\nPlaySpeed=1000\nnBrainLevel=1\nAlwaysPlayAgain=1\n', args: ['--start'] });
        assert.deepEqual(await window.size(), size, 'the window is the size for the desktop\'s resolution');
        await waitFor('the end of the dealt game', async () => /\| (won|lost) \|/.test(await page.title()), 120000);
        const state = await page.evaluate(() => window.twinfold.state());
        const did = state.log.map((e) => e.did);
        const diagnostics = `table: ${state.title}\nprogram's trace:\n${window.trace().slice(-15).join('\n')}`;
        assert.equal(did.filter((d) => d === 'play').length, 1, `PLAY was pressed once\n${diagnostics}`);
        assert.deepEqual(state.log.filter((e) => e.did === 'ignored'), [], `the table ignored no press\n${diagnostics}`);
        assert.ok(state.moves > 0, `the dealt game was played\n${diagnostics}`);
      } finally {
        await window?.close();
        await desktop.stop();
      }
    });
}
