// Takes screenshots of the practice table in Firefox at the display scales layout.css.devPixelsPerPx
// sets, for the recognition fixtures under tests/fixtures/scaled, and puts them in its manifest in place
// of an earlier run's (tools/scaled-screenshots.mjs writes the manifest anew: run it first). Firefox's own headless screenshot
// ignores that setting and paints at 1:1, so each page is shown in a Firefox window on a private X
// server (Xvfb) and copied from the screen with the program's screen-capture tool (a build is needed).
// Firefox (firefox-esr, which ./scripts/deps.sh installs for the end-to-end tests) is needed here, not
// by the program. The private X server comes from the end-to-end tests' harness (tests/e2e, whose node
// packages ./scripts/test.sh installs).
// Usage: node tools/firefox-screenshots.mjs [firefox binary]

import { execFileSync, spawn } from 'node:child_process';
import { existsSync, mkdtempSync, readFileSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { setTimeout as sleep } from 'node:timers/promises';
import { fileURLToPath } from 'node:url';
import { XDesktop, waitFor } from '../tests/e2e/xdesktop.mjs';

const repo = join(dirname(fileURLToPath(import.meta.url)), '..');
const page = join(repo, 'practice', 'index.html');
const fixtures = join(repo, 'tests', 'fixtures');
const capture = process.env.TWINFOLD_CAPTURE ?? join(repo, 'build', 'tools', 'screen-capture');
const firefox = process.argv[2] ?? '/usr/bin/firefox-esr';

for (const [what, path, how] of [
  ['Firefox', firefox, 'apt-get install firefox-esr'],
  ['the screen-capture tool', capture, 'cmake --build build --target screen-capture'],
  ['Xvfb', '/usr/bin/Xvfb', 'apt-get install xvfb'],
  ['xdotool', '/usr/bin/xdotool', 'apt-get install xdotool'],
]) {
  if (!existsSync(path)) {
    console.error(`firefox-screenshots: ${what} is missing (${path}); install it with: ${how}`);
    process.exit(1);
  }
}

const SCALES = ['1.5', '2'];
// With waitFor's own pause, the page's copies are about a quarter of a second apart.
const PAINT_LOOK_MS = 150;
// The page as the Chromium fixtures show it: 900 x 700 of the page's own pixels.
const PAGE_WIDTH = 900;
const PAGE_HEIGHT = 700;
// The fixture's name, the screen the page shows (0 = the card table) and the page's query.
const PAGES = [
  ['seed-1', 0, '?seed=1&autostart=1'],
  ['no-cell', 0, '?seed=99&autostart=1&cells=0'],
  ['screen-13-start', 13, '?seed=23&screen=13'],
];

const positions = new Map();
for (const line of readFileSync(join(fixtures, 'fixtures.txt'), 'utf8').split('\n')) {
  const [file, , , position] = line.split('\t');
  if (position) positions.set(file, position);
}

async function shoot(out, scale, query) {
  const width = Math.round(PAGE_WIDTH * scale);
  const height = Math.round(PAGE_HEIGHT * scale);
  // Xvfb alone: without a window manager the kiosk window keeps the size it is given below.
  const desktop = new XDesktop();
  const work = mkdtempSync(join(tmpdir(), 'twinfold-firefox-'));
  desktop.dirs.push(work);
  try {
    await desktop.startServer(width, height);
    const env = { ...desktop.env, MOZ_ENABLE_WAYLAND: '0', HOME: work };
    delete env.WAYLAND_DISPLAY;
    const profile = join(work, 'profile');
    execFileSync('mkdir', ['-p', profile]);
    writeFileSync(join(profile, 'user.js'), [
      ['layout.css.devPixelsPerPx', `"${scale}"`],
      ['browser.shell.checkDefaultBrowser', 'false'],
      ['browser.startup.homepage_override.mstone', '"ignore"'],
      ['browser.aboutwelcome.enabled', 'false'],
      ['datareporting.policy.dataSubmissionEnabled', 'false'],
      ['toolkit.telemetry.reportingpolicy.firstRun', 'false'],
      ['app.update.enabled', 'false'],
    ].map(([name, value]) => `user_pref("${name}", ${value});`).join('\n') + '\n');
    desktop.children.push(spawn(firefox, ['--no-remote', '--profile', profile, '--kiosk', `file://${page}${query}`],
      { env, stdio: 'ignore' }));
    // The kiosk window is made as large as the screen, so that the page gets the same 900 x 700 as in
    // Chromium.
    const window = await waitFor('the Firefox window', () => {
      try {
        return execFileSync('xdotool', ['search', '--onlyvisible', '--class', 'firefox'], { env }).toString().split('\n')[0];
      } catch {
        return '';
      }
    }, 90000);
    execFileSync('xdotool', ['windowmove', window, '0', '0', 'windowsize', window, String(width), String(height)], { env });
    // The page is painted once two copies a quarter of a second apart are the same and show more than
    // black.
    const shot = join(work, 'shot.png');
    let last = '';
    await waitFor('the page to be painted', async () => {
      await sleep(PAINT_LOOK_MS);
      execFileSync(capture, [shot], { env });
      const now = readFileSync(shot).toString('base64');
      const same = now === last && now.length > 20000;
      last = now;
      return same;
    }, 60000);
    writeFileSync(out, readFileSync(shot));
  } finally {
    await desktop.stop();
  }
}

const lines = [];
for (const scale of SCALES) {
  for (const [name, screen, query] of PAGES) {
    const file = `firefox-${name}-${scale}.png`;
    await shoot(join(fixtures, 'scaled', file), scale, query);
    lines.push(`scaled/${file}\tfirefox\t${scale}\t${screen}\t${positions.get(`window/${name}.png`) ?? '-'}`);
    console.log(`${file}: done`);
  }
}
// Chromium's lines stay; this script's own, from an earlier run, are replaced.
const list = join(fixtures, 'scaled', 'scaled.txt');
const kept = readFileSync(list, 'utf8').split('\n').filter((line) => line && !line.startsWith('scaled/firefox-'));
writeFileSync(list, [...kept, ...lines].join('\n') + '\n');
