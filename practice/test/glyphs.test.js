import test from 'node:test';
import assert from 'node:assert/strict';
import { GLYPH_H, GLYPH_W, RANK_GLYPHS } from '../src/glyphs.js';
import { EXTRA_RANK_TEMPLATES, RANK_TEMPLATE_SIZES } from '../src/templates.js';

// What a window of w x h at the glyph's top-left sees: 1 ink, 0 card face.
function window(rank, w, h) {
  const rows = [];
  for (let y = 0; y < h; y++) {
    let row = '';
    for (let x = 0; x < w; x++) row += x < GLYPH_W && y < GLYPH_H && RANK_GLYPHS[rank][y][x] === '#' ? '1' : '0';
    rows.push(row);
  }
  return rows.join('/');
}

const windows = [];
for (const [family, sizes] of Object.entries(RANK_TEMPLATE_SIZES)) {
  sizes.forEach(([w, h], i) => windows.push({ family, rank: i + 1, w, h }));
}
for (const e of EXTRA_RANK_TEMPLATES) windows.push(e);

test('every rank picture tells its rank apart from the twelve others', () => {
  for (const { family, rank, w, h } of windows) {
    const own = window(rank, w, h);
    for (let other = 1; other <= 13; other++) {
      if (other !== rank) {
        assert.notEqual(window(other, w, h), own, `${family} ${w}x${h} of rank ${rank} shows rank ${other} alike`);
      }
    }
  }
});

test('every rank picture holds ink and card face, so felt or a blank face never matches', () => {
  for (const { family, rank, w, h } of windows) {
    const own = window(rank, w, h);
    assert.match(own, /1/, `${family} ${w}x${h} of rank ${rank} has no ink`);
    assert.match(own, /0/, `${family} ${w}x${h} of rank ${rank} has no face`);
  }
});

test('glyphs are well formed', () => {
  for (let rank = 1; rank <= 13; rank++) {
    assert.equal(RANK_GLYPHS[rank].length, GLYPH_H);
    for (const row of RANK_GLYPHS[rank]) assert.match(row, new RegExp(`^[#.]{${GLYPH_W}}$`));
  }
});
