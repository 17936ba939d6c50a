// A headless Chromium driven over its DevTools pipe: load a page at a fixed
// viewport and scale factor 1, run script in it, take screenshots. No packages:
// the protocol is JSON messages ended by a NUL byte on file descriptors 3 and 4.

import { spawn } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { decodePng } from '../practice/src/png.js';

export class Chromium {
  static async launch(binary = '/usr/bin/chromium') {
    const browser = new Chromium(binary);
    await browser.open();
    return browser;
  }

  constructor(binary) {
    this.profile = mkdtempSync(join(tmpdir(), 'twinfold-chromium-'));
    this.process = spawn(binary, [
      '--headless', '--no-sandbox', '--disable-gpu', '--disable-background-networking', '--disable-component-update',
      '--disable-sync', '--no-first-run', '--hide-scrollbars', '--force-device-scale-factor=1',
      '--remote-debugging-pipe', `--user-data-dir=${this.profile}`, 'about:blank',
    ], { stdio: ['ignore', 'ignore', 'ignore', 'pipe', 'pipe'] });
    this.nextId = 0;
    this.pending = new Map();
    this.events = [];
    let buffer = Buffer.alloc(0);
    this.process.stdio[4].on('data', (chunk) => {
      buffer = Buffer.concat([buffer, chunk]);
      for (let end = buffer.indexOf(0); end >= 0; end = buffer.indexOf(0)) {
        const message = JSON.parse(buffer.subarray(0, end).toString('utf8'));
        buffer = buffer.subarray(end + 1);
        const waiter = this.pending.get(message.id);
        if (waiter) {
          this.pending.delete(message.id);
          if (message.error) waiter.reject(new Error(`${waiter.method}: ${message.error.message}`));
          else waiter.resolve(message.result);
        }
      }
    });
    this.process.on('exit', () => {
      for (const w of this.pending.values()) w.reject(new Error('Chromium exited'));
      this.pending.clear();
    });
  }

  send(method, params = {}, sessionId = this.session) {
    return new Promise((resolve, reject) => {
      const id = ++this.nextId;
      this.pending.set(id, { resolve, reject, method });
      const message = { id, method, params };
      if (sessionId) message.sessionId = sessionId;
      this.process.stdio[3].write(JSON.stringify(message) + '\0');
    });
  }

  async open() {
    const { targetId } = await this.send('Target.createTarget', { url: 'about:blank' }, null);
    const { sessionId } = await this.send('Target.attachToTarget', { targetId, flatten: true }, null);
    this.session = sessionId;
    await this.send('Page.enable');
    await this.send('Runtime.enable');
  }

  // Loads `url` in a viewport of width x height and waits until `ready` (an
  // expression) is true and two frames have been painted.
  async load(url, width, height, ready = 'true') {
    await this.send('Emulation.setDeviceMetricsOverride', { width, height, deviceScaleFactor: 1, mobile: false });
    await this.send('Page.navigate', { url });
    for (let tries = 0; ; tries++) {
      const ok = await this.evaluate(`document.readyState === 'complete' && (${ready})`).catch(() => false);
      if (ok) break;
      if (tries > 200) throw new Error(`page not ready: ${url}`);
      await new Promise((r) => setTimeout(r, 25));
    }
    await this.frames();
  }

  async frames() {
    await this.evaluate('new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(() => r(true))))');
  }

  async evaluate(expression) {
    const { result, exceptionDetails } = await this.send('Runtime.evaluate', { expression, returnByValue: true, awaitPromise: true });
    if (exceptionDetails) throw new Error(`${expression}: ${exceptionDetails.exception?.description ?? exceptionDetails.text}`);
    return result.value;
  }

  // The viewport as the browser window shows it.
  async screenshot() {
    const { data } = await this.send('Page.captureScreenshot', { format: 'png' });
    return decodePng(Buffer.from(data, 'base64'));
  }

  async close() {
    await this.send('Browser.close', {}, null).catch(() => {});
    await new Promise((r) => {
      if (this.process.exitCode !== null) r();
      else this.process.on('exit', r);
    });
    rmSync(this.profile, { recursive: true, force: true });
  }
}
