// Measures, on the two native Wayland desktops the tests bring up headless, how late the program sees
// the page change: Chromium runs natively on Wayland with the practice table under a plain square of
// colour; the page changes the square's colour at random moments, each in an animation frame, and
// the program's own capture (the screen-capture tool's --watch) notes when it first shows the new
// colour. Every time is the wall clock, shared by the page and the tool. Then it measures the CPU the
// program (`play`) spends on an unchanging monitor, without the game on it and with the game's start
// screen watched for hints.
// Needs a build (./scripts/test.sh or cmake --build build) and the end-to-end tests' node packages.
// Usage: node tools/frame-latency.mjs [portal|wayland]... [--changes N]
import { spawn } from 'node:child_process';
import { existsSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { pathToFileURL } from 'node:url';
import { setTimeout as sleep } from 'node:timers/promises';
import { program, root, terminate, waitFor } from '../tests/e2e/xdesktop.mjs';
import { GnomeDesktop, SHARE, missing as gnomeMissing } from '../tests/e2e/portal.mjs';
import { SwayDesktop, missing as swayMissing } from '../tests/e2e/wlroots.mjs';

const capture = process.env.TWINFOLD_CAPTURE ?? join(root, 'build', 'tools', 'screen-capture');
const COLOURS = ['102030', 'E0C040'];
// Changes at random moments between these, so that none falls on a fixed phase of the frame clock.
const GAP_MS = [400, 900];
const IDLE_SECONDS = 20;
const TICKS_PER_SECOND = 100;

const args = process.argv.slice(2);
const changesAt = args.indexOf('--changes');
const changes = changesAt >= 0 ? Number(args.splice(changesAt, 2)[1]) : 40;
const desktops = args.length ? args : ['wayland', 'portal'];
for (const [what, path] of [['the screen-capture tool', capture], ['the program', program]])
  if (!existsSync(path)) {
    console.error(`frame-latency: ${what} is missing (${path}); build it with cmake --build build`);
    process.exit(1);
  }

const KINDS = {
  wayland: { flag: '--wayland', missing: swayMissing, make: () => new SwayDesktop(), size: { width: 1280, height: 1024 } },
  portal: { flag: '--portal', missing: gnomeMissing, make: () => new GnomeDesktop(), size: { width: 1920, height: 1080 } },
};

function percentile(sorted, p) {
  return sorted[Math.min(sorted.length - 1, Math.floor((sorted.length * p) / 100))];
}

// Starts `command` on the desktop, answering the portal's share dialog when there is one.
function startShared(desktop, kind, command, commandArgs) {
  const child = spawn(command, commandArgs, { env: desktop.env });
  child.lines = [];
  child.said = '';
  let partial = '';
  child.stdout.on('data', (d) => {
    const parts = (partial + d).split('\n');
    partial = parts.pop();
    child.lines.push(...parts);
  });
  child.stderr.on('data', (d) => (child.said += d));
  if (kind === 'portal') desktop.answerDialog(SHARE).catch(() => {});
  return child;
}

async function latency(desktop, kind, page) {
  const seconds = Math.ceil((changes * GAP_MS[1]) / 1000) + 60;
  const watch = startShared(desktop, kind, capture, [KINDS[kind].flag, '--watch', COLOURS[0], String(seconds)]);
  try {
    await waitFor('the watched square', () => {
      if (watch.exitCode !== null) throw new Error(`screen-capture ended: ${watch.said.trim()}`);
      return watch.lines.some((l) => l.startsWith('at '));
    }, 60000);
    const shown = [];
    for (let i = 0; i < changes; ++i) {
      await sleep(GAP_MS[0] + Math.random() * (GAP_MS[1] - GAP_MS[0]));
      const colour = COLOURS[(i + 1) % 2];
      const at = await page.evaluate((c) => new Promise((resolve) => requestAnimationFrame(() => {
        document.getElementById('latency-square').style.background = `#${c}`;
        resolve(Date.now());
      })), colour);
      shown.push({ at, colour });
    }
    await sleep(GAP_MS[1]);
    const seen = watch.lines.filter((l) => /^\d+ [0-9A-F]{6}$/.test(l)).map((l) => {
      const [ms, colour] = l.split(' ');
      return { at: Number(ms), colour };
    });
    const delays = [];
    let missed = 0;
    shown.forEach((s, i) => {
      const next = shown[i + 1]?.at ?? Infinity;
      const first = seen.find((v) => v.at >= s.at && v.at < next && v.colour === s.colour);
      if (first) delays.push(first.at - s.at);
      else ++missed;
    });
    return { delays: delays.sort((a, b) => a - b), missed };
  } finally {
    await terminate(watch);
  }
}

// CPU seconds of a process and its threads so far, from /proc.
function cpuSeconds(pid) {
  const fields = readFileSync(`/proc/${pid}/stat`, 'utf8').split(') ')[1].split(' ');
  return (Number(fields[11]) + Number(fields[12])) / TICKS_PER_SECOND;
}

async function idleCpu(desktop, kind, extra) {
  const play = startShared(desktop, kind, program, ['play', ...extra, '--desktop', kind]);
  try {
    await waitFor('the program to look for the game', () => {
      if (play.exitCode !== null) throw new Error(`the program ended: ${play.said.trim()}`);
      return play.lines.length > 0 || /not found/i.test(play.said);
    }, 60000);
    await sleep(3000);
    const before = cpuSeconds(play.pid);
    await sleep(IDLE_SECONDS * 1000);
    return (100 * (cpuSeconds(play.pid) - before)) / IDLE_SECONDS;
  } finally {
    await terminate(play);
  }
}

for (const kind of desktops) {
  const k = KINDS[kind];
  if (!k) {
    console.error(`frame-latency: no desktop called ${kind} (portal or wayland)`);
    process.exit(2);
  }
  const absent = k.missing();
  if (absent) {
    console.log(`${kind}: skipped: ${absent}`);
    continue;
  }
  const desktop = k.make();
  try {
    await desktop.start(k.size);
    const page = await desktop.openBrowser(pathToFileURL(join(root, 'practice', 'index.html')).href);
    await page.evaluate((c) => {
      const square = document.createElement('div');
      square.id = 'latency-square';
      square.style.cssText = `position:fixed;inset:0;z-index:2147483647;background:#${c}`;
      document.body.append(square);
    }, COLOURS[0]);
    const { delays, missed } = await latency(desktop, kind, page);
    const ms = (p) => `${percentile(delays, p)} ms`;
    console.log(`${kind}: frame latency over ${delays.length} changes: median ${ms(50)}, p90 ${ms(90)}, ` +
      `worst ${ms(100)}; best ${delays[0]} ms; ${missed} never seen`);
    console.log(`${kind}: the program on an unchanging monitor without the game: ` +
      `${(await idleCpu(desktop, kind, [])).toFixed(2)} % of one core`);
    await page.evaluate(() => document.getElementById('latency-square').remove());
    console.log(`${kind}: the program watching the game's start screen (play --hint): ` +
      `${(await idleCpu(desktop, kind, ['--hint'])).toFixed(2)} % of one core`);
  } catch (error) {
    console.log(`${kind}: failed: ${error.message}`);
  } finally {
    await desktop.stop();
  }
}
