// Checks the committed artwork against what the program relies on: sizes and
// PNG colour types, the markers' exact key grey, the glyph strips' layout and
// colours, faces that continue the background they cover, and a plain light
// strip under the status text. Run: node --test tools/make-skin.test.mjs

import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { decodePng } from '../practice/src/png.js';
import {
  BACKGROUND, CARD_ORANGE, FACE, FACES, GLYPHS, ICON_SIZES, MARKER, SLOTS, STATUS_TOP,
} from './make-skin.mjs';

const ROOT = join(dirname(fileURLToPath(import.meta.url)), '..');
const file = (path) => readFileSync(join(ROOT, 'resources', path));
const load = (path) => {
  const bytes = file(path);
  return { pic: decodePng(bytes), colourType: bytes[25] };
};
const same = (a, b) => a.every((v, i) => v === b[i]);

test('every picture has its size and colour type', () => {
  const faceIds = FACES.flatMap((f) => [f.normal, f.pressed, f.disabled]);
  const rows = [
    ...faceIds.map((id) => [`skin/${id}.png`, FACE.w, FACE.h, 2]),
    [`skin/${MARKER.from}.png`, MARKER.size, MARKER.size, 2],
    [`skin/${MARKER.to}.png`, MARKER.size, MARKER.size, 2],
    [`skin/${GLYPHS.normal}.png`, GLYPHS.stripW, GLYPHS.stripH, 2],
    [`skin/${GLYPHS.highlight}.png`, GLYPHS.stripW, GLYPHS.stripH, 2],
    ['skin/577.png', BACKGROUND.w, BACKGROUND.h, 2],
    ...ICON_SIZES.map((s) => [`icons/twinfold-aide-${s}.png`, s, s, 6]),
    ['icons/128.png', 32, 32, 6],
    ['icons/137.png', 16, 16, 6],
    ['icons/138.png', 16, 16, 6],
  ];
  assert.equal(new Set(faceIds).size, 18);
  for (const [path, w, h, type] of rows) {
    const { pic, colourType } = load(path);
    assert.deepEqual([pic.w, pic.h, colourType], [w, h, type], path);
  }
  assert.ok(file('icons/128.png').equals(file('icons/twinfold-aide-32.png')), 'the window icon is the 32-pixel one');
});

test('icons are transparent around their shape', () => {
  for (const path of [...ICON_SIZES.map((s) => `icons/twinfold-aide-${s}.png`), 'icons/137.png', 'icons/138.png']) {
    const { pic } = load(path);
    assert.equal(pic.alpha[0], 0, `${path}: top-left corner`);
    assert.ok(pic.alpha.some((a) => a === 255), `${path}: something opaque`);
  }
});

// A pixel that is neither the key grey nor far from it would survive the
// transparent copy as a grey halo round the triangle.
test('hint markers: a triangle in its half on the exact key grey', () => {
  const cases = [
    { id: MARKER.from, rows: [0, 11], main: 2 },
    { id: MARKER.to, rows: [11, 22], main: 0 },
  ];
  for (const c of cases) {
    const { pic } = load(`skin/${c.id}.png`);
    assert.deepEqual(pic.get(0, 0), MARKER.key, `${c.id}: key at the top-left`);
    const sum = [0, 0, 0];
    for (let y = 0; y < pic.h; y++) {
      for (let x = 0; x < pic.w; x++) {
        const p = pic.get(x, y);
        if (same(p, MARKER.key)) continue;
        assert.ok(y >= c.rows[0] && y <= c.rows[1], `${c.id}: (${x}, ${y}) outside its half`);
        assert.ok(Math.hypot(...p.map((v, k) => v - MARKER.key[k])) > 48, `${c.id}: (${x}, ${y}) ${p} is close to the key`);
        p.forEach((v, k) => (sum[k] += v));
      }
    }
    assert.equal(sum.indexOf(Math.max(...sum)), c.main, `${c.id}: its colour`);
  }
});

test('glyph strips: thirteen distinct ranks, two colours, the same shapes', () => {
  const strips = [
    { id: GLYPHS.normal, paper: CARD_ORANGE, ink: [0, 0, 0] },
    { id: GLYPHS.highlight, paper: [255, 255, 255], ink: null },
  ];
  const shapes = strips.map(({ id, paper, ink }) => {
    const { pic } = load(`skin/${id}.png`);
    const ranks = [];
    for (let i = 0; i < 13; i++) {
      let shape = '';
      for (let y = 0; y < GLYPHS.stripH; y++) {
        for (let x = 0; x < GLYPHS.w; x++) {
          const p = pic.get(GLYPHS.w * i + x, y);
          const isInk = !same(p, paper);
          if (isInk && ink) assert.deepEqual(p, ink, `${id}: rank ${i + 1} at (${x}, ${y})`);
          if (isInk && !ink) assert.ok(p[0] > 150 && p[1] < 80 && p[2] < 80, `${id}: red ink at (${x}, ${y})`);
          // A margin inside the 11 x 13 image; "10" may use up to column 9,
          // every other rank keeps to columns 1..6, which no neighbour covers.
          const lastColumn = i === 9 ? 9 : 6;
          if (isInk) assert.ok(x >= 1 && x <= lastColumn && y >= 1 && y < GLYPHS.h - 1, `${id}: rank ${i + 1} ink at (${x}, ${y})`);
          shape += isInk ? '#' : '.';
        }
      }
      ranks.push(shape);
    }
    assert.equal(new Set(ranks).size, 13, `${id}: every rank differs`);
    return ranks;
  });
  assert.deepEqual(shapes[0], shapes[1]);
});

test('button faces continue the background behind their slot', () => {
  const { pic: bg } = load('skin/577.png');
  for (const f of FACES) {
    const slot = SLOTS[f.slot];
    for (const id of [f.normal, f.pressed, f.disabled]) {
      const { pic } = load(`skin/${id}.png`);
      // The corners, and what lies beyond the button's own rectangle.
      const outside = [[0, 0], [slot.w - 1, 0], [0, slot.h - 1], [slot.w - 1, slot.h - 1]];
      for (let x = slot.w; x < FACE.w; x++) for (let y = 0; y < FACE.h; y++) outside.push([x, y]);
      for (let y = slot.h; y < FACE.h; y++) for (let x = 0; x < FACE.w; x++) outside.push([x, y]);
      for (const [x, y] of outside) {
        assert.deepEqual(pic.get(x, y), bg.get(slot.x + x, slot.y + y), `${id} (${f.label}) at (${x}, ${y})`);
      }
      assert.notDeepEqual(pic.get(slot.w >> 1, slot.h >> 1), bg.get(slot.x + (slot.w >> 1), slot.y + (slot.h >> 1)), `${id}: a face`);
    }
  }
});

test('the status strip is one light colour that the dark-brown text reads on', () => {
  const { pic: bg } = load('skin/577.png');
  const strip = bg.get(0, STATUS_TOP + 1);
  for (let y = STATUS_TOP + 1; y < BACKGROUND.h; y++) {
    for (let x = 0; x < BACKGROUND.w; x++) assert.deepEqual(bg.get(x, y), strip, `(${x}, ${y})`);
  }
  const luminance = (rgb) => {
    const [r, g, b] = rgb.map((v) => ((v /= 255) <= 0.03928 ? v / 12.92 : ((v + 0.055) / 1.055) ** 2.4));
    return 0.2126 * r + 0.7152 * g + 0.0722 * b;
  };
  const contrast = (luminance(strip) + 0.05) / (luminance([74, 57, 3]) + 0.05);
  assert.ok(contrast >= 7, `contrast ${contrast.toFixed(1)}`);
  // The text's rows, for a client area of 214 or 215 rows, lie on the strip.
  assert.ok(STATUS_TOP + 1 <= 214 - 14);
});
