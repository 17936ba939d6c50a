// Takes the README's pictures of the main window beside the practice table, on a private X server
// (Xvfb with openbox) with Chromium, through the program's own screen capture. The window's news ticker
// shows an announcement from a server on 127.0.0.1 that this script runs:
//
//   node tools/window-screenshots.mjs        # writes docs/screenshots/*.png
//
// Needs the build (build/app/twinfold-aide, build/tools/screen-capture) and tests/e2e's node packages
// (./scripts/test.sh installs them). The same deal and the same steps every run.
import { execFileSync } from 'node:child_process';
import { mkdirSync } from 'node:fs';
import { createServer } from 'node:http';
import { dirname, join } from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';
import { setTimeout as sleep } from 'node:timers/promises';
import { XDesktop } from '../tests/e2e/xdesktop.mjs';
import { AideWindow, captureTool, waitFor } from '../tests/e2e/aide-window.mjs';

const root = join(dirname(fileURLToPath(import.meta.url)), '..');
const out = join(root, 'docs', 'screenshots');
mkdirSync(out, { recursive: true });

// The announcement file: one text, shown for the first half minute of the program's run, which the
// picture with the hint catches; by the time of the autoplay picture the bar has gone and the clock
// it covers shows.
const TICKER_SECONDS = 30;
const dateLine = (d) => `${d.getMonth() + 1}/${d.getDate()}/${d.getFullYear()} ${d.getHours()}:` +
  `${String(d.getMinutes()).padStart(2, '0')}`;
const ticker = createServer((request, response) => {
  const now = Date.now();
  response.end([dateLine(new Date(now - 60e3)), dateLine(new Date(now + 3600e3)), TICKER_SECONDS, 'ALL', 'Good luck!']
    .join('\n') + '\n');
});
await new Promise((resolve) => ticker.listen(0, '127.0.0.1', resolve));

const desktop = await new XDesktop().start({ width: 1280, height: 720 });
let window;
try {
  const url = pathToFileURL(join(root, 'practice', 'index.html')).href + '?seed=4&autostart=1';
  await desktop.openBrowser(url, { x: 0, y: 0, width: 1040, height: 720 });
  window = new AideWindow(desktop, {
    settings: '[OPTIONS]\nPlaySpeed=1500\n\n' +
      `[TICKER]\nAddress=http://127.0.0.1:${ticker.address().port}/tickertext/ticker.txt\n`,
  });
  await waitFor('the game located', () => window.trace().some((l) => !l.includes(' | - | ')), 60000);
  const client = await window.locate();
  // The game area and the window beside it, frames included.
  const shot = (name, rect) =>
    execFileSync(captureTool, [join(out, name), ...rect.map(String)], { env: desktop.env });
  const beside = [230, 0, 1280 - 230, 660];
  // openbox's frame: a 20-pixel title bar and 1-pixel borders, above the menu bar.
  const bar = window.menuBar;
  const alone = [bar.x - 1, bar.y - 20, client.w + 2, client.y + client.h - bar.y + 21];

  // The ticker's bar in the client area's bottom right corner, red while it shows.
  const tickerShows = () => {
    const bar = window.capture({ x: client.w - 85, y: client.h - 14, w: 83, h: 14 });
    return bar.data.some((_, i) => i % 3 === 0 && bar.data[i] === 255 && bar.data[i + 1] === 0 && bar.data[i + 2] === 0);
  };

  await sleep(2000); // the idle loop has shown the hint for the position read
  if (!tickerShows()) throw new Error('the ticker has gone before the first picture: the game took long to find');
  shot('window-hint.png', beside);

  window.click('start');
  const started = Date.now();
  await waitFor('the ticker gone', () => !tickerShows(), (TICKER_SECONDS + 10) * 1000);
  await sleep(Math.max(0, started + 9000 - Date.now()));
  shot('window-autoplay.png', beside);
  window.click('start');
  await sleep(2000);

  window.click('collapse');
  await sleep(1500);
  shot('window-collapsed.png', [alone[0], alone[1], alone[2], alone[3] - 145]);
  console.log(`wrote ${out}/window-hint.png, window-autoplay.png, window-collapsed.png`);
} finally {
  await window?.close();
  await desktop.stop();
  ticker.close();
}
