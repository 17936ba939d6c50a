// The real program against the practice table in Firefox (Debian's firefox-esr) at
// layout.css.devPixelsPerPx 1.5, on a private X server: `play` and the window, each started on the
// table's start screen, must find it by its play button at that scale, press it and win the short
// game, reading every position exactly as the table showed it. Firefox runs without automation, so the
// table is read from its title (see firefox.mjs). Skipped with the reason when firefox-esr is not
// installed or cannot start here.
import test from 'node:test';
import assert from 'node:assert/strict';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { pathToFileURL } from 'node:url';
import { SHORT_GAME, XDesktop, program, root, run, waitFor } from './xdesktop.mjs';
import { AideWindow, windowRect } from './aide-window.mjs';
import { FirefoxCannotStart, missing, openFirefox } from './firefox.mjs';
import { positionsRead } from './trace.mjs';

const SCALE = 1.5;
// 860 x 780 of the browser's pixels, its toolbars included: 1290 x 1170 on the screen, the whole game
// area in view and the program's window, at the screen's right edge, beside it.
const BROWSER = { x: 0, y: 0, width: 860, height: 780, scale: SCALE };
const URL = pathToFileURL(join(root, 'practice', 'index.html')).href +
  `?seed=7&position=${encodeURIComponent(SHORT_GAME)}`;
const ENDED = /\| (won|lost) \|/;

// Each way to play the table from its start screen: `play` until its one game has ended, and the
// window started with --start until the table shows the game's end. Each answers the lines of its trace
// and what it wrote.
const PLAYERS = [
  {
    name: '`play --games 1`',
    async play(desktop, work) {
      const tracePath = join(work, 'trace.txt');
      const env = { ...desktop.env, HOME: work, XDG_DATA_HOME: join(work, 'data') };
      const result = await run(program, ['play', '--games', '1', '--speed', '200', '--trace', tracePath], env,
        2 * 60 * 1000);
      const output = `${result.stdout}\n${result.stderr}`;
      assert.equal(result.code, 0, `program output:\n${output}`);
      assert.match(result.stdout, /stopped: 1 games? ended/, `program output:\n${output}`);
      return { trace: readFileSync(tracePath, 'utf8').split('\n').filter(Boolean), output };
    },
  },
  {
    name: 'the window',
    async play(desktop, work, browser) {
      const window = new AideWindow(desktop, {
        settings: '[OPTIONS]\nPlaySpeed=1000\nnBrainLevel=1\nAlwaysPlayAgain=1\n', args: ['--start'] });
      try {
        await waitFor('the end of the dealt game', () => ENDED.test(browser.title()), 120000)
          .catch((error) => assert.fail(`${error.message}\nprogram's trace:\n${window.trace().slice(-15).join('\n')}`));
        return { trace: window.trace(), output: window.output };
      } finally {
        await window.close();
      }
    },
  },
];

for (const { name, play } of PLAYERS) {
  test(`${name} wins from the start screen in Firefox at a scale of ${SCALE * 100} %`, { timeout: 3 * 60 * 1000 },
    async (t) => {
      const absent = missing();
      if (absent) {
        t.skip(absent);
        return;
      }
      const desktop = await new XDesktop().start({ width: 1920, height: 1280 });
      const work = mkdtempSync(join(tmpdir(), 'twinfold-e2e-'));
      try {
        let browser;
        try {
          browser = await openFirefox(desktop, URL, BROWSER);
        } catch (error) {
          if (!(error instanceof FirefoxCannotStart)) throw error;
          t.skip(`firefox-esr cannot start here: ${error.message}`);
          return;
        }
        // Toolbars and page alike are drawn at the scale, so the window is that many times as wide.
        assert.equal(windowRect(desktop.env, browser.id).w, BROWSER.width * SCALE, 'Firefox shows at the scale');
        const { trace, output } = await play(desktop, work, browser);
        const shown = browser.titles.map((title) => title.split(' | ')[1]);
        const diagnostics = `program output:\n${output}\ntable's titles:\n${browser.titles.join('\n')}\n` +
          `program's trace:\n${trace.slice(-15).join('\n')}`;
        assert.ok(browser.titles.some((title) => /\| won \|/.test(title)), `the game was won\n${diagnostics}`);
        const recognised = positionsRead(trace);
        assert.ok(recognised.includes(SHORT_GAME), `the first position was read\n${diagnostics}`);
        const misread = recognised.filter((p) => !shown.includes(p));
        assert.deepEqual(misread, [], `every recognised position is one the table showed\n${diagnostics}`);
      } finally {
        await desktop.stop();
        if (process.env.TWINFOLD_E2E_KEEP) console.log(`kept ${work}`);
        else rmSync(work, { recursive: true, force: true });
      }
    });
}
