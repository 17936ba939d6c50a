// Takes the practice table's screenshots in headless Chromium and checks that
// the browser painted the game area pixel for pixel as the node rendering does.
// Usage: node tools/practice-screenshots.mjs [chromium binary]

import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { decodePng } from '../practice/src/png.js';
import { Picture } from '../practice/src/raster.js';
import { renderScene } from '../practice/src/render.js';
import { Game } from '../practice/src/game.js';
import { readOptions } from '../practice/src/main.js';

const root = join(dirname(fileURLToPath(import.meta.url)), '..', 'practice');
const chromium = process.argv[2] ?? '/usr/bin/chromium';

const SHOTS = [
  ['table', '?seed=1&autostart=1'],
  ['table-midgame', '?seed=1&autostart=1&cells=1&position=' + encodeURIComponent('Q6JJ5/Q374*/T29/J8925/27K5/94K2J/QK935/AT3 6x 46K3A8T 2')],
  ['start', '?seed=1'],
  ['end', '?seed=1&screen=12&position=' + encodeURIComponent('9/-/3/-/-/5/-/- xx - 0')],
];

function shoot(name, query) {
  const profile = mkdtempSync(join(tmpdir(), 'twinfold-shot-'));
  const out = join(root, 'screenshots', `${name}.png`);
  try {
    execFileSync(chromium, [
      '--headless', '--no-sandbox', '--disable-gpu', '--disable-background-networking', '--disable-component-update',
      '--disable-sync', '--no-first-run', `--user-data-dir=${profile}`, '--force-device-scale-factor=1',
      '--hide-scrollbars', '--window-size=900,700', `--screenshot=${out}`, `file://${join(root, 'index.html')}${query}`,
    ], { stdio: 'ignore' });
  } finally {
    rmSync(profile, { recursive: true, force: true });
  }
  return out;
}

// Where the canvas lies on the page (the frame's padding inside the layout).
function findArea(shot, expected) {
  for (let oy = 0; oy + expected.h <= shot.h; oy++) {
    for (let ox = 0; ox + expected.w <= shot.w; ox++) {
      let same = true;
      for (let k = 0; k < 40 && same; k++) {
        const x = (k * 37) % expected.w;
        const y = (k * 53) % expected.h;
        same = shot.get(ox + x, oy + y).join() === expected.get(x, y).join();
      }
      if (same) return { ox, oy };
    }
  }
  return null;
}

let failed = false;
for (const [name, query] of SHOTS) {
  const file = shoot(name, query);
  const shot = decodePng(readFileSync(file));
  const { options } = readOptions(query);
  const expected = Picture.fromOps(renderScene(new Game(options).scene()));
  const at = findArea(shot, expected);
  let diff = at ? 0 : expected.w * expected.h;
  for (let y = 0; at && y < expected.h; y++) {
    for (let x = 0; x < expected.w; x++) if (shot.get(at.ox + x, at.oy + y).join() !== expected.get(x, y).join()) diff++;
  }
  console.log(`${name}: ${at ? `game area at (${at.ox}, ${at.oy})` : 'game area not found'}, ${diff} pixels differ`);
  failed ||= diff > 0;
}
process.exitCode = failed ? 1 : 0;
