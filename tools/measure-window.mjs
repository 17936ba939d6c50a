// Measures the main window on a private X server with the practice table in Chromium: its processor
// time over a minute while autoplay is off and the game is located (the idle hint loop runs), and its
// resident memory after start-up and after ten minutes of autoplay.
//
//   node tools/measure-window.mjs [--idle-seconds 60] [--autoplay-minutes 10]
//
// Needs the build (build/app/twinfold-aide) and tests/e2e's node packages (./scripts/test.sh installs
// them). The program runs from a folder of its own with the default settings; the table deals timed
// three-minute rounds, so that every game ends and the next one starts.
import { readFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';
import { setTimeout as sleep } from 'node:timers/promises';
import { XDesktop } from '../tests/e2e/xdesktop.mjs';
import { AideWindow, waitFor } from '../tests/e2e/aide-window.mjs';

const root = join(dirname(fileURLToPath(import.meta.url)), '..');
const option = (name, fallback) => {
  const at = process.argv.indexOf(name);
  return at > 0 ? Number(process.argv[at + 1]) : fallback;
};
const idleSeconds = option('--idle-seconds', 60);
const autoplayMinutes = option('--autoplay-minutes', 10);

const ticksPerSecond = 100; // USER_HZ on Linux
function cpuSeconds(pid) {
  // Fields after the command's closing parenthesis: utime and stime are the 12th and 13th.
  const stat = readFileSync(`/proc/${pid}/stat`, 'utf8');
  const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
  return (Number(fields[11]) + Number(fields[12])) / ticksPerSecond;
}
function residentMiB(pid) {
  const kib = Number(readFileSync(`/proc/${pid}/status`, 'utf8').match(/VmRSS:\s+(\d+)/)[1]);
  return kib / 1024;
}

const desktop = await new XDesktop().start();
let window;
try {
  const url = pathToFileURL(join(root, 'practice', 'index.html')).href + '?seed=11&time=180&autostart=1';
  const page = await desktop.openBrowser(url);
  window = new AideWindow(desktop);
  const pid = window.child.pid;
  await waitFor('the game located', () => window.trace().some((l) => !l.includes(' | - | ')), 60000);
  await window.locate();
  await sleep(5000);
  const startup = residentMiB(pid);

  const before = cpuSeconds(pid);
  const beganAt = Date.now();
  await sleep(idleSeconds * 1000);
  const idle = (cpuSeconds(pid) - before) / ((Date.now() - beganAt) / 1000);

  window.click('start');
  await waitFor('autoplay', () => window.notes('autoplay started') === 1, 10000);
  const samples = [];
  for (let minute = 1; minute <= autoplayMinutes; minute++) {
    await sleep(60000);
    samples.push(residentMiB(pid).toFixed(1));
  }
  const state = await page.evaluate(() => window.twinfold.state());
  console.log(`idle (autoplay off, game located): ${(idle * 100).toFixed(2)} % of one core over ${idleSeconds} s`);
  console.log(`resident memory after start-up: ${startup.toFixed(1)} MiB`);
  console.log(`resident memory each minute of autoplay: ${samples.join(', ')} MiB`);
  console.log(`games dealt meanwhile: ${state.seed - 11}; still playing: ${window.notes('autoplay stopped') === 0}`);
} finally {
  await window?.close();
  await desktop.stop();
}
