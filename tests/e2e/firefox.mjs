// Debian's Firefox (firefox-esr) on a private X desktop, showing the practice table. playwright-core
// cannot drive that build, so it runs as a user's would, without automation, and the test reads the
// table through the X server: the table keeps its state in the page's title, which Firefox gives its
// window (_NET_WM_NAME), and every change of that title is kept as it comes (xprop -spy).
import { execFileSync, spawn } from 'node:child_process';
import { existsSync, mkdirSync, mkdtempSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { windowRect } from './aide-window.mjs';
import { waitFor } from './xdesktop.mjs';

export const FIREFOX = '/usr/bin/firefox-esr';
// The most a window manager's frame adds left of and above a window.
const FRAME = 40;

// Firefox did not come up on the desktop: the browser's trouble on this machine, not the program's.
export class FirefoxCannotStart extends Error {}

// Why Firefox cannot be started here, or '' when it can be tried.
export function missing() {
  return existsSync(FIREFOX) ? '' : `${FIREFOX} is not installed (./scripts/deps.sh installs firefox-esr)`;
}

// A profile that goes straight to the page given on the command line: no first-run, welcome or
// what's-new pages, no session to restore, no default-browser question, no new tab page, and nothing
// fetched in the background (updates, telemetry, safe browsing, add-on and region checks).
function userPrefs(scale) {
  return [
    ['layout.css.devPixelsPerPx', `"${scale}"`],
    ['browser.shell.checkDefaultBrowser', false],
    ['browser.startup.page', 0],
    ['browser.startup.homepage_override.mstone', '"ignore"'],
    ['startup.homepage_welcome_url', '""'],
    ['startup.homepage_welcome_url.additional', '""'],
    ['browser.aboutwelcome.enabled', false],
    ['browser.sessionstore.resume_from_crash', false],
    ['browser.newtabpage.enabled', false],
    ['browser.newtab.preload', false],
    ['browser.tabs.warnOnClose', false],
    ['app.update.auto', false],
    ['app.update.enabled', false],
    ['app.normandy.enabled', false],
    ['datareporting.policy.dataSubmissionEnabled', false],
    ['datareporting.healthreport.uploadEnabled', false],
    ['toolkit.telemetry.enabled', false],
    ['toolkit.telemetry.reportingpolicy.firstRun', false],
    ['browser.safebrowsing.malware.enabled', false],
    ['browser.safebrowsing.phishing.enabled', false],
    ['extensions.update.enabled', false],
    ['browser.region.update.enabled', false],
    ['network.captive-portal-service.enabled', false],
    ['network.connectivity-service.enabled', false],
  ].map(([name, value]) => `user_pref("${name}", ${value});`).join('\n') + '\n';
}

// The page's title from one line of xprop's, without the " — Mozilla Firefox" Firefox adds.
function pageTitle(line) {
  const quoted = line.match(/^_NET_WM_NAME\(UTF8_STRING\) = "(.*)"$/);
  return quoted ? quoted[1].replace(/ — Mozilla Firefox$/, '') : null;
}

// Opens `url` in a Firefox window on `desktop` with a fresh profile at layout.css.devPixelsPerPx
// `scale`, the window `width` x `height` of the browser's own pixels (toolbars included) with its
// top-left corner at (x, y) on the screen. Answers the window once it shows the table: `title()` is the
// page's title now, `titles` every title it has had. Throws FirefoxCannotStart, with what Firefox said,
// when no window of it shows within `startMs`.
export async function openFirefox(desktop, url, { x = 0, y = 0, width, height, scale, startMs = 60000 }) {
  const home = mkdtempSync(join(tmpdir(), 'twinfold-e2e-firefox-'));
  desktop.dirs.push(home);
  const profile = join(home, 'profile');
  mkdirSync(profile);
  writeFileSync(join(profile, 'user.js'), userPrefs(scale));
  const env = { ...desktop.env, HOME: home, MOZ_ENABLE_WAYLAND: '0' };
  delete env.WAYLAND_DISPLAY;
  const child = spawn(FIREFOX, ['--no-remote', '--new-instance', '--profile', profile,
    '--width', String(width), '--height', String(height), url], { env, stdio: ['ignore', 'ignore', 'pipe'] });
  desktop.children.push(child);
  const helper = desktop.watch('firefox-esr', child);

  const id = await waitFor('the Firefox window', () => {
    if (child.exitCode !== null || child.signalCode !== null)
      throw new Error(`firefox-esr exited (${child.exitCode ?? child.signalCode})`);
    try {
      return execFileSync('xdotool', ['search', '--onlyvisible', '--class', 'firefox'], { env })
        .toString().split('\n')[0];
    } catch {
      return '';
    }
  }, startMs).catch((error) => {
    throw new FirefoxCannotStart(`${error.message}, saying ${JSON.stringify(helper.said.trim().split('\n').pop())}`);
  });
  const titles = [];
  const spy = spawn('xprop', ['-spy', '-id', id, '_NET_WM_NAME'], { env, stdio: ['ignore', 'pipe', 'ignore'] });
  desktop.children.push(spy);
  let rest = '';
  spy.stdout.on('data', (chunk) => {
    const lines = (rest + chunk).split('\n');
    rest = lines.pop();
    for (const title of lines.map(pageTitle))
      if (title !== null && title !== titles.at(-1)) titles.push(title);
  });
  await waitFor('the practice table in Firefox', () => titles.at(-1)?.startsWith('Twinfold Solitaire |'), startMs);
  // The window manager places a new window where it finds room; the test wants it where it says (its
  // frame's top-left corner there).
  execFileSync('xdotool', ['windowmove', id, String(x), String(y)], { env });
  await waitFor('the Firefox window in its place', () => {
    const place = windowRect(env, id);
    return place.x >= x && place.x <= x + FRAME && place.y >= y && place.y <= y + FRAME;
  });
  return { id, titles, title: () => titles.at(-1) };
}
