// Takes screenshots of the practice table in headless Chromium at the display scales a browser
// commonly shows the game at, and at a few that are none of those, for the recognition fixtures under
// tests/fixtures/scaled, and writes their manifest anew, keeping the rows of Firefox's
// (tools/firefox-screenshots.mjs). The tables show the positions the same tables show at 1:1 in
// tests/fixtures/fixtures.txt; the game's other screens are those of its window/screen-* pictures.
// Usage: node tools/scaled-screenshots.mjs [chromium binary]

import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { SCREENS } from '../practice/src/layout.js';

const repo = join(dirname(fileURLToPath(import.meta.url)), '..');
const page = join(repo, 'practice', 'index.html');
const fixtures = join(repo, 'tests', 'fixtures');
const chromium = process.argv[2] ?? '/usr/bin/chromium';

// The common scales, then a browser zoom of 110 %, KDE's 120 %, a third, and a 4K laptop's 250 % and 300 %.
const SCALES = ['1.25', '1.5', '1.75', '2', '1.1', '1.2', '1.33', '2.5', '3'];
// The game's other screens are taken at the scales whose click points fall on fractions of a pixel
// in every way: a quarter, a half and none.
const SCREEN_SCALES = ['1.25', '1.5', '2'];
// At the others the start screen, found by its play button, and the dealing screen, which shows so little
// that its scale is hard to tell.
const FEW_SCREENS = [11, 13];
// The table's name in fixtures.txt and the page's query that shows it.
const TABLES = [
  ['seed-1', '?seed=1&autostart=1'],
  ['no-cell', '?seed=99&autostart=1&cells=0'],
];
// The same queries as the 1:1 screenshots of the screens (tools/make-templates.mjs).
const SCREEN_PAGES = Object.entries(SCREENS).map(([n, s]) => [
  `screen-${String(n).padStart(2, '0')}-${s.name.replace(/[^a-z]+/g, '-').replace(/-$/, '')}`,
  Number(n),
  `?seed=${10 + Number(n)}&screen=${n}`,
]);

const positions = new Map();
for (const line of readFileSync(join(fixtures, 'fixtures.txt'), 'utf8').split('\n')) {
  const [file, , , position] = line.split('\t');
  if (position) positions.set(file, position);
}

function shoot(out, scale, query) {
  const profile = mkdtempSync(join(tmpdir(), 'twinfold-shot-'));
  try {
    execFileSync(chromium, [
      '--headless', '--no-sandbox', '--disable-gpu', '--disable-background-networking', '--disable-component-update',
      '--disable-sync', '--no-first-run', `--user-data-dir=${profile}`, `--force-device-scale-factor=${scale}`,
      '--hide-scrollbars', '--window-size=900,700', `--screenshot=${out}`, `file://${page}${query}`,
    ], { stdio: 'ignore' });
  } finally {
    rmSync(profile, { recursive: true, force: true });
  }
}

const lines = [
  '# Made by tools/scaled-screenshots.mjs from the practice table in headless Chromium, and by',
  '# tools/firefox-screenshots.mjs in Firefox after it; do not edit.',
  '# file<TAB>browser<TAB>scale the browser shows the page at<TAB>screen shown (0 = the card table)<TAB>position the table shows',
];
for (const scale of SCALES) {
  const pages = TABLES.map(([name, query]) => [name, 0, query]);
  if (SCREEN_SCALES.includes(scale)) pages.push(...SCREEN_PAGES);
  else if (!SCALES.slice(0, 4).includes(scale)) pages.push(...SCREEN_PAGES.filter(([, n]) => FEW_SCREENS.includes(n)));
  for (const [name, screen, query] of pages) {
    const file = `${name}-${scale}.png`;
    shoot(join(fixtures, 'scaled', file), scale, query);
    lines.push(`scaled/${file}\tchromium\t${scale}\t${screen}\t${positions.get(`window/${name}.png`)}`);
  }
}
const manifest = join(fixtures, 'scaled', 'scaled.txt');
const others = readFileSync(manifest, 'utf8').split('\n').filter((l) => l && !l.startsWith('#') && l.split('\t')[1] !== 'chromium');
writeFileSync(manifest, [...lines, ...others].join('\n') + '\n');
