// The main window against the practice table in real Chromium on a private X server with a window
// manager, driven with real input: Start plays a game to its end and goes on with the next, holding
// the mouse button still stops it, minimising the browser stops it, and Show Hint puts the markers on
// the pixels of the move that `hint` prints for the position on the table.
import test from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';
import { setTimeout as sleep } from 'node:timers/promises';
import { XDesktop } from './xdesktop.mjs';
import { AideWindow, markerPoints, markers, program, showsMarker, waitFor } from './aide-window.mjs';

const root = resolve(dirname(fileURLToPath(import.meta.url)), '..', '..');
// Four moves from the end: two facing pairs, the Ten parked in a free cell, the Ten with the Three.
const NEAR_END = 'A/Q/2/J/-/-/-/- .. 3T 0';

test('the window plays, stops by the rules, and shows hints', { timeout: 6 * 60 * 1000 }, async () => {
  const desktop = await new XDesktop().start();
  let window;
  try {
    const url = pathToFileURL(join(root, 'practice', 'index.html')).href +
      `?seed=31&autostart=1&position=${encodeURIComponent(NEAR_END)}`;
    const page = await desktop.openBrowser(url);
    const browserId = execFileSync('xdotool', ['search', '--onlyvisible', '--name', '^Twinfold Solitaire'],
      { env: desktop.env }).toString().trim().split('\n')[0];
    const table = () => page.evaluate(() => window.twinfold.state());
    const presses = async () => (await table()).log.length;

    // The normal player, whose hint `hint` prints by default: the markers are compared with it below. A
    // move every 3 s, the default pace, leaves more than two seconds between one move's last click and
    // the next move's first, which the hold below starts in.
    window = new AideWindow(desktop, { settings: '[OPTIONS]\nPlaySpeed=3000\nnBrainLevel=1\n' });
    await waitFor('the game located', () => window.trace().some((l) => l.split(' | ')[2] !== '-'));
    const client = await window.locate();
    assert.ok(client.x >= 1040, `the window opens beside the game, at x ${client.x}`);

    // Start with a real click: the game is played to its end, and the next one begins.
    window.click('start');
    await waitFor('autoplay', () => window.notes('autoplay started') === 1, 10000);
    await waitFor('the end of the game', async () => /\| (won|lost) \|/.test(await page.title()), 90000);
    await waitFor('the next game', async () => (await table()).seed > 31, 60000);
    assert.equal(window.notes('autoplay stopped'), 0, 'still playing after the end of a game');

    // Holding the primary button still, away from both windows, stops it. The hold starts between two
    // moves, a moment after one's last click, when the pointer is back: a press that comes while a move's
    // clicks are on their way stops autoplay at once instead, by another rule. Should that still happen
    // on a slow machine, autoplay is started again and the hold tried once more.
    const held = 'autoplay stopped: the mouse button was held down';
    const pressed = 'autoplay stopped: the mouse button was pressed';
    for (let attempt = 0; attempt < 5 && window.notes(held) === 0; attempt++) {
      if (attempt > 0 && window.notes(pressed) === attempt) {
        window.click('start');
        await waitFor('autoplay once more', () => window.notes('autoplay started') === attempt + 1, 10000);
      }
      const moves = (await table()).moves;
      const until = Date.now() + 30000;
      while ((await table()).moves === moves) {
        assert.ok(Date.now() < until, 'a move of the next game, before the hold');
        await sleep(20);
      }
      await sleep(300);
      execFileSync('xdotool', ['mousemove', '1150', '800', 'mousedown', '1', 'sleep', '3.6', 'mouseup', '1'],
        { env: desktop.env });
      await sleep(500);
    }
    assert.equal(window.notes(held), 1,
      `the hold rule stopped autoplay; the program's starts and stops:\n${window.trace().filter((l) => l.includes('autoplay')).join('\n')}`);
    const afterHold = await presses();
    await sleep(2000);
    assert.equal(await presses(), afterHold, 'nothing is pressed after the stop');

    // Start again; minimising the browser stops it.
    const starts = window.notes('autoplay started');
    window.click('start');
    await waitFor('autoplay again', () => window.notes('autoplay started') === starts + 1, 10000);
    await waitFor('a press', async () => (await presses()) > afterHold, 30000);
    execFileSync('xdotool', ['windowminimize', browserId], { env: desktop.env });
    await waitFor('the window rule', () => window.notes('the game window is gone or minimised') === 1, 10000);

    // Back in view, Show Hint marks the move that `hint` prints for the position on the table.
    execFileSync('xdotool', ['windowactivate', '--sync', browserId], { env: desktop.env });
    const position = (await table()).position;
    await waitFor('the position read', () => window.trace().slice(-3).some((l) => l.split(' | ')[2] === position),
      20000);
    window.click('showHint');
    const hint = execFileSync(program, ['hint', position]).toString();
    const move = hint.trim().split(/\s+/).slice(0, 5).map(Number);
    assert.equal(move.length, 5, hint);
    const { from, to } = markerPoints(move);
    await waitFor(`the markers of ${hint.trim()}`, () => {
      const view = window.capture({ x: 0, y: 0, w: 225, h: 151 });
      return (!from || showsMarker(view, markers.from, from.x, from.y)) && showsMarker(view, markers.to, to.x, to.y);
    }, 10000);
  } finally {
    await window?.close();
    await desktop.stop();
  }
});

// A menu of the window opened during autoplay stays open: the next move waits while it is, and
// autoplay goes on once it closes.
test('a menu opened during autoplay stays open and autoplay waits for it', { timeout: 3 * 60 * 1000 }, async () => {
  const desktop = await new XDesktop().start();
  let window;
  try {
    const url = pathToFileURL(join(root, 'practice', 'index.html')).href + '?seed=44&autostart=1';
    const page = await desktop.openBrowser(url);
    const table = () => page.evaluate(() => window.twinfold.state());
    window = new AideWindow(desktop, { settings: '[OPTIONS]\nPlaySpeed=1000\nnBrainLevel=1\n' });
    await waitFor('the game located', () => window.trace().some((l) => l.split(' | ')[2] !== '-'));
    await window.locate();
    window.click('start');
    await waitFor('autoplay', () => window.notes('autoplay started') === 1, 10000);
    const first = (await table()).moves;
    await waitFor('a move', async () => (await table()).moves > first, 30000);

    // Help, the third title: its pop-up opens below it, over the client area's top.
    const titles = window.menuTitles();
    const help = titles[2];
    const below = { x: help.x - window.client.x, y: 2, w: 60, h: 30 };
    const closed = window.capture(below);
    window.xdotool('mousemove', String(help.x + (help.w >> 1)), String(help.y + (help.h >> 1)), 'click', '1');
    await waitFor('autoplay waiting', () => window.notes('autoplay waits: a menu or window of Twinfold Aide is open') === 1,
      10000);
    const held = (await table()).moves;
    await sleep(5000);
    assert.equal((await table()).moves, held, 'no move while the menu is open');
    assert.notDeepEqual(window.capture(below).data, closed.data, 'the menu is still open after 5 s');
    assert.equal(window.notes('autoplay stopped'), 0, 'autoplay still on');

    window.xdotool('key', 'Escape');
    await waitFor('autoplay going on', () => window.notes('autoplay goes on') === 1, 10000);
    await waitFor('a move after the menu closed', async () => (await table()).moves > held, 30000);
  } finally {
    await window?.close();
    await desktop.stop();
  }
});
