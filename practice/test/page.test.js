import test from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { runInNewContext } from 'node:vm';
import { bundle } from '../bundle.mjs';
import { readOptions } from '../src/main.js';

test('the committed twinfold.js is the bundle of the current sources', () => {
  const committed = readFileSync(new URL('../twinfold.js', import.meta.url), 'utf8');
  assert.equal(committed, bundle(), 'run: node bundle.mjs');
  assert.doesNotThrow(() => runInNewContext(committed, { URLSearchParams, performance, setInterval }));
});

test('URL parameters are read, and bad ones fall back to defaults with a note', () => {
  const good = readOptions('?seed=42&cells=1&autostart&time=90&popups=1&screen=12');
  assert.deepEqual(good.options, { seed: 42, cells: 1, time: 90, screen: 12, autostart: true, popups: true, position: null });
  assert.deepEqual(good.notes, []);
  const defaults = readOptions('');
  assert.deepEqual(defaults.options, { seed: 1, cells: 2, time: 0, screen: 0, autostart: false, popups: false, position: null });
  const bad = readOptions('?seed=-4&cells=3&time=soon&screen=14&autostart=0&position=A/B');
  assert.deepEqual(bad.options, { seed: 1, cells: 2, time: 0, screen: 0, autostart: false, popups: false, position: null });
  assert.equal(bad.notes.length, 5);
  assert.match(bad.notes.join('; '), /seed=-4 is not valid; using 1/);
  assert.match(bad.notes.join('; '), /position not used: expected 4 fields/);
  const pos = readOptions('?position=' + encodeURIComponent('K/-/-/-/-/-/-/- .. - 0'));
  assert.equal(pos.options.position.piles[0][0].rank, 13);
});
