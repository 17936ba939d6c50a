// The window's menus, options dialog, tray icon and news ticker on a private X server with a window
// manager and a tray host (trayer), driven with real input: the news ticker shows a local server's
// announcement and goes after its duration; Options > Program options... changes the speed and OK
// rewrites only that line of the settings file; a Rooms entry reaches a local server; Help opens the
// about box and the guide; minimising hides the window in the tray and a double click brings it back.
//
// Addresses go to the desktop's URL handler, which Qt finds as `xdg-open` on the PATH. The test puts
// its own `xdg-open` first on the program's PATH: it notes each address in a file and fetches the web
// ones with node, as a browser would, so that the room's request reaches the test's server.
import test from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { chmodSync, existsSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { createServer } from 'node:http';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { setTimeout as sleep } from 'node:timers/promises';
import { decodePng } from '../../practice/src/png.js';
import { XDesktop } from './xdesktop.mjs';
import { AideWindow, captureTool, waitFor, windowRect } from './aide-window.mjs';

// The announcement's time on the bar, in seconds.
const TICKER_SECONDS = 6;
const TICKER_TEXT = 'Test news';

// The announcement file's date line for `date`, in local time as the program reads it.
function dateLine(date) {
  return `${date.getMonth() + 1}/${date.getDate()}/${date.getFullYear()} ${date.getHours()}:` +
    `${String(date.getMinutes()).padStart(2, '0')}`;
}

// A web server on 127.0.0.1: the announcement file, current from an hour ago to an hour ahead, and a
// page for any other path. It keeps the paths asked for. The announcement is held back until
// `releaseTicker()`: the program asks for it as it starts, and its seconds on the bar must not run out
// while the test still waits for the window to settle.
async function startServer() {
  const requests = [];
  let releaseTicker;
  const tickerReleased = new Promise((resolve) => (releaseTicker = resolve));
  const server = createServer(async (request, response) => {
    requests.push(request.url);
    if (request.url === '/tickertext/ticker.txt') {
      await tickerReleased;
      const now = Date.now();
      const record = [dateLine(new Date(now - 3600e3)), dateLine(new Date(now + 3600e3)), TICKER_SECONDS, 'ALL',
        TICKER_TEXT];
      response.writeHead(200, { 'Content-Type': 'text/plain' });
      response.end(record.join('\r\n') + '\r\n');
      return;
    }
    response.writeHead(200, { 'Content-Type': 'text/html' });
    response.end('<p>A room</p>');
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  return { server, requests, releaseTicker, base: `http://127.0.0.1:${server.address().port}` };
}

// The test's URL handler, in a folder of its own to put first on the PATH.
function fakeUrlHandler() {
  const folder = mkdtempSync(join(tmpdir(), 'twinfold-menus-'));
  const log = join(folder, 'opened.txt');
  const script = join(folder, 'xdg-open');
  writeFileSync(script, `#!/bin/sh
printf '%s\\n' "$1" >> '${log}'
case "$1" in
  http://*) exec node -e 'require("http").get(process.argv[1], (r) => r.resume()).on("error", () => {})' "$1" ;;
esac
`);
  chmodSync(script, 0o755);
  return { folder, opened: () => (existsSync(log) ? readFileSync(log, 'utf8').split('\n').filter(Boolean) : []) };
}

// A picture of a rectangle of the screen.
function capture(env, { x, y, w, h }, file) {
  execFileSync(captureTool, [file, String(x), String(y), String(w), String(h)], { env });
  return decodePng(readFileSync(file));
}

function count(picture, test) {
  let n = 0;
  for (let i = 0; i < picture.data.length; i += 3) if (test(picture.data[i], picture.data[i + 1], picture.data[i + 2])) n++;
  return n;
}

// The speed slider's filled part of the groove, left of its handle: the topmost horizontal run of the
// style's blue in the dialog's picture. Returns its right end and its middle row.
function sliderFill(picture) {
  const blue = (x, y) => {
    const p = (y * picture.w + x) * 3;
    const [r, g, b] = [picture.data[p], picture.data[p + 1], picture.data[p + 2]];
    return b > 150 && r < 120 && b - g > 40;
  };
  const rows = [];
  for (let y = 0; y < picture.h; y++) {
    let run = 0;
    let right = -1;
    for (let x = 0; x < picture.w; x++) {
      run = blue(x, y) ? run + 1 : 0;
      if (run >= 8) right = x;
    }
    if (right >= 0) rows.push({ y, right });
    else if (rows.length) break;
  }
  assert.ok(rows.length, 'the speed slider is in the dialog');
  return { right: rows[0].right, y: rows[rows.length >> 1].y };
}

// The program's icon in the tray host's panel, on the screen.
function trayIcon(env) {
  let tree;
  try {
    tree = execFileSync('xwininfo', ['-root', '-tree'], { env, stdio: ['ignore', 'pipe', 'ignore'] }).toString();
  } catch {
    return null; // a window went away during the walk
  }
  for (const m of tree.matchAll(/"twinfold-aide": \("twinfold-aide" "twinfold-aide"\)\s+(\d+)x(\d+)\S*\s+\+(-?\d+)\+(-?\d+)/g)) {
    const [w, h, x, y] = m.slice(1).map(Number);
    if (w > 4 && w <= 64 && h <= 64) return { x, y, w, h };
  }
  return null;
}

function inClientList(env, id) {
  const list = execFileSync('xprop', ['-root', '_NET_CLIENT_LIST'], { env }).toString();
  return list.includes(`0x${Number(id).toString(16)}`);
}

function findWindow(env, name) {
  try {
    return execFileSync('xdotool', ['search', '--onlyvisible', '--name', name], { env, stdio: ['ignore', 'pipe', 'ignore'] })
      .toString().trim().split('\n')[0];
  } catch {
    return ''; // none, or a window went away during the search
  }
}

test('menus, options, a room, the tray icon and the ticker', { timeout: 3 * 60 * 1000 }, async () => {
  const { server, requests, releaseTicker, base } = await startServer();
  const handler = fakeUrlHandler();
  const desktop = new XDesktop();
  let window;
  try {
    await desktop.start();
    await desktop.startTrayHost();
    const env = desktop.env;
    const settings = '; the menus test\n[OPTIONS]\nPlaySpeed=3000\nMinimizeToTray=1\n\n' +
      `[ZorvikRooms]\nLobby=${base}/rooms/lobby\n\n[TICKER]\nAddress=${base}/tickertext/ticker.txt\n`;
    window = new AideWindow(desktop, {
      settings,
      // No session bus: the icon is the X11 kind that trayer hosts.
      env: { PATH: `${handler.folder}:${process.env.PATH}`, DBUS_SESSION_BUS_ADDRESS: undefined },
    });
    const client = await window.locate();
    const shot = join(window.folder, 'shot.png');

    // The ticker: white on red at the bottom right of the client area, gone after its duration.
    const bar = { x: client.x + client.w - 85, y: client.y + client.h - 14, w: 83, h: 14 };
    const red = (r, g, b) => r === 255 && g === 0 && b === 0;
    const white = (r, g, b) => r > 240 && g > 240 && b > 240;
    releaseTicker();
    await waitFor('the ticker bar', () => count(capture(env, bar, shot), red) > 83 * 14 / 2, 15000).catch((error) => {
      const said = window.trace().filter((line) => line.includes('news ticker')).join(' / ') || 'nothing in the trace';
      throw new Error(`${error.message} (asked for ${JSON.stringify(requests)}; ${said})`);
    });
    assert.ok(count(capture(env, bar, shot), white) > 10, 'the announcement in white');
    assert.ok(requests.includes('/tickertext/ticker.txt'));
    const shownAt = Date.now();
    await waitFor('the ticker gone', () => count(capture(env, bar, shot), red) === 0, (TICKER_SECONDS + 6) * 1000);
    assert.ok(Date.now() - shownAt >= (TICKER_SECONDS - 2) * 1000, 'the announcement stayed its time');

    // Options > Program options...: one step slower on the slider, OK; only PlaySpeed's line changes.
    await window.chooseMenuItem(0);
    const dialogId = await waitFor('the options dialog', () => findWindow(env, '^Program Options$'), 10000);
    const dialog = windowRect(env, dialogId);
    const fill = sliderFill(capture(env, dialog, shot));
    execFileSync('xdotool', ['mousemove', String(dialog.x + fill.right + 80), String(dialog.y + fill.y), 'click', '1'],
      { env });
    await sleep(300);
    execFileSync('xdotool', ['key', 'Return'], { env });
    await waitFor('the dialog closed', () => !findWindow(env, '^Program Options$'), 10000);
    await waitFor('the settings saved', () => readFileSync(window.settingsPath, 'utf8') !== settings, 5000);
    assert.equal(readFileSync(window.settingsPath, 'utf8'), settings.replace('PlaySpeed=3000', 'PlaySpeed=4500'));

    // Rooms > Lobby reaches the server through the URL handler.
    await window.chooseMenuItem(1);
    await waitFor('the room opened', () => requests.includes('/rooms/lobby'), 10000);
    assert.deepEqual(handler.opened(), [`${base}/rooms/lobby`]);

    // Help > About... shows the about box (Enter is its OK); Help > Instructions opens the guide.
    await window.chooseMenuItem(2);
    await waitFor('the about box', () => findWindow(env, '^About Twinfold Aide$'), 10000);
    execFileSync('xdotool', ['key', 'Return'], { env });
    await waitFor('the about box closed', () => !findWindow(env, '^About Twinfold Aide$'), 10000);
    await window.chooseMenuItem(2, 2);
    await waitFor('the guide opened', () => handler.opened().some((a) => /^file:\/\/.*\/guide\.html$/.test(a)), 10000);

    // Minimise to the tray: the window leaves the screen and the taskbar; a double click on the icon
    // brings it back where it was.
    const icon = await waitFor('the tray icon', () => trayIcon(env), 10000);
    const before = windowRect(env, window.id);
    execFileSync('xdotool', ['windowminimize', window.id], { env });
    await waitFor('the window in the tray', () => !windowRect(env, window.id).mapped && !inClientList(env, window.id),
      10000);
    execFileSync('xdotool', ['mousemove', String(icon.x + (icon.w >> 1)), String(icon.y + (icon.h >> 1)),
      'click', '--repeat', '2', '--delay', '80', '1'], { env });
    await waitFor('the window back', () => windowRect(env, window.id).mapped && inClientList(env, window.id), 10000);
    const after = windowRect(env, window.id);
    assert.deepEqual([after.x, after.y], [before.x, before.y], 'restored in its place');
    assert.ok(trayIcon(env), 'the icon stays while the option is on');
  } finally {
    await window?.close();
    await desktop.stop();
    releaseTicker();
    server.closeAllConnections();
    server.close();
    rmSync(handler.folder, { recursive: true, force: true });
  }
});
