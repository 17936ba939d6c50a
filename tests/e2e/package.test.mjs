// The program as the Debian package installs it, unpacked into a scratch root (TWINFOLD_ROOT): it opens
// its window on a private X server for a user whose folders are empty (TWINFOLD_HOME), opens the guide
// and the practice table that came with it, and starts that user's settings file from the shipped one.
import test from 'node:test';
import assert from 'node:assert/strict';
import { chmodSync, existsSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { AideWindow, waitFor } from './aide-window.mjs';
import { XDesktop } from './xdesktop.mjs';

const root = process.env.TWINFOLD_ROOT;
const home = process.env.TWINFOLD_HOME;

// An `xdg-open` that notes each address it is given, first on the program's PATH.
function fakeUrlHandler() {
  const folder = mkdtempSync(join(tmpdir(), 'twinfold-package-'));
  const log = join(folder, 'opened.txt');
  writeFileSync(join(folder, 'xdg-open'), `#!/bin/sh\nprintf '%s\\n' "$1" >> '${log}'\n`);
  chmodSync(join(folder, 'xdg-open'), 0o755);
  return { folder, opened: () => (existsSync(log) ? readFileSync(log, 'utf8').split('\n').filter(Boolean) : []) };
}

test('the unpacked package opens its window, its guide and its practice table', { timeout: 2 * 60 * 1000 }, async () => {
  assert.ok(root && home, 'TWINFOLD_ROOT and TWINFOLD_HOME name the unpacked package and the user folder');
  const handler = fakeUrlHandler();
  const desktop = new XDesktop();
  let window;
  try {
    await desktop.start();
    window = new AideWindow(desktop, {
      installed: join(root, 'usr', 'bin', 'twinfold-aide'),
      env: {
        HOME: home,
        PATH: `${handler.folder}:${process.env.PATH}`,
        // No session bus, and none started for it: unset, Qt's D-Bus would have dbus-launch (where
        // dbus-x11 is installed, as python3-dbusmock brings it) start one and note it in ~/.dbus.
        DBUS_SESSION_BUS_ADDRESS: `unix:path=${join(handler.folder, 'no-bus')}`,
        XDG_CONFIG_HOME: undefined,
        XDG_DATA_HOME: undefined,
        XDG_STATE_HOME: undefined,
        XDG_CACHE_HOME: undefined,
      },
    });
    await window.locate();

    // Help > Website is the practice table, Help > Instructions the guide, both from the package.
    const pages = join(root, 'usr', 'share', 'twinfold-aide');
    await window.chooseMenuItem(2, 1);
    await waitFor('the practice table opened', () => handler.opened().length === 1, 10000);
    await window.chooseMenuItem(2, 2);
    await waitFor('the guide opened', () => handler.opened().length === 2, 10000);
    assert.deepEqual(handler.opened(), [`file://${pages}/practice/index.html`, `file://${pages}/guide.html`]);

    // The user's own settings file, a copy of the shipped defaults until something is changed.
    const own = join(home, '.config', 'twinfold-aide', 'Twinfold.ini');
    assert.equal(readFileSync(own, 'utf8'), readFileSync(join(pages, 'Twinfold.ini'), 'utf8'));
  } finally {
    if (window) await window.close();
    await desktop.stop();
    rmSync(handler.folder, { recursive: true, force: true });
  }
});
