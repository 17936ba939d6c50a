// Takes the README's pictures of the main window beside the practice table, on a private X server
// (Xvfb with openbox) with Chromium, through the program's own screen capture:
//
//   node tools/window-screenshots.mjs        # writes docs/screenshots/*.png
//
// Needs the build (build/app/twinfold-aide, build/tools/screen-capture) and tests/e2e's node packages
// (./scripts/test.sh installs them). The same deal and the same steps every run.
import { execFileSync } from 'node:child_process';
import { mkdirSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';
import { setTimeout as sleep } from 'node:timers/promises';
import { XDesktop } from '../tests/e2e/xdesktop.mjs';
import { AideWindow, captureTool, waitFor } from '../tests/e2e/aide-window.mjs';

const root = join(dirname(fileURLToPath(import.meta.url)), '..');
const out = join(root, 'docs', 'screenshots');
mkdirSync(out, { recursive: true });

const desktop = await new XDesktop().start({ width: 1280, height: 720 });
let window;
try {
  const url = pathToFileURL(join(root, 'practice', 'index.html')).href + '?seed=4&autostart=1';
  await desktop.openBrowser(url, { x: 0, y: 0, width: 1040, height: 720 });
  window = new AideWindow(desktop, { settings: '[OPTIONS]\nPlaySpeed=1500\n' });
  await waitFor('the game located', () => window.trace().some((l) => !l.includes(' | - | ')), 60000);
  const client = await window.locate();
  // The game area and the window beside it, frames included.
  const shot = (name, rect) =>
    execFileSync(captureTool, [join(out, name), ...rect.map(String)], { env: desktop.env });
  const beside = [230, 0, 1280 - 230, 660];
  // openbox's frame: a 20-pixel title bar and 1-pixel borders.
  const alone = [client.x - 1, client.y - 20, client.w + 2, client.h + 21];

  await sleep(2000); // the idle loop has shown the hint for the position read
  shot('window-hint.png', beside);

  window.click('start');
  await sleep(9000);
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
}
