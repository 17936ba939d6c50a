// Template pictures cut from this table's own rendering, the way the desktop
// program's recognition pictures are made: each is a crop of the game area with
// its top-left pixel at the point where the program compares it.

import { renderScene } from './render.js';
import { Picture } from './raster.js';
import { parsePosition } from './notation.js';
import { CELL_INDEX, STOCK_TOP_INDEX, leftIndexPoint, pileSlot, rightIndexPoint, stockIndexPoint } from './layout.js';

// Width x height of the rank pictures, for ranks 1..13 (A..K).
export const RANK_TEMPLATE_SIZES = {
  left: [[5, 4], [5, 5], [4, 16], [5, 5], [3, 2], [5, 5], [2, 6], [5, 5], [11, 14], [11, 4], [11, 3], [7, 5], [10, 3]],
  right: [[4, 8], [3, 4], [3, 3], [5, 5], [5, 3], [11, 3], [3, 7], [3, 12], [2, 13], [6, 3], [11, 3], [6, 2], [9, 5]],
  common: [[5, 4], [6, 20], [3, 16], [5, 6], [3, 3], [7, 4], [2, 21], [3, 11], [3, 6], [11, 7], [7, 6], [4, 4], [7, 6]],
};

// Further rank pictures: id, family they are cut from, rank, size.
export const EXTRA_RANK_TEMPLATES = [
  { id: 5095, family: 'right', rank: 10, w: 6, h: 3 },
  { id: 5096, family: 'right', rank: 5, w: 8, h: 3 },
  { id: 5089, family: 'right', rank: 5, w: 6, h: 3 },
  { id: 5071, family: 'common', rank: 6, w: 5, h: 5 },
  { id: 5072, family: 'common', rank: 6, w: 9, h: 7 },
  { id: 5079, family: 'common', rank: 6, w: 5, h: 5 },
  { id: 5080, family: 'common', rank: 7, w: 2, h: 6 },
  { id: 5083, family: 'common', rank: 4, w: 5, h: 5 },
  { id: 5084, family: 'common', rank: 11, w: 7, h: 3 },
  { id: 5088, family: 'common', rank: 12, w: 11, h: 11 },
];

// Every rank on a left pile and on a right pile; ranks A..T in the stock and J,
// Q in the free cells. The common King is cut from its left pile card: the
// top-left index lies alike on every card, so the crop is the same.
export const TEMPLATE_FIXTURE = 'A23456/A23456/789TJQ/789TJQ/K/K/-/- JQ A23456789T 0';

export function fixturePicture(text = TEMPLATE_FIXTURE) {
  return Picture.fromOps(renderScene({ screen: 0, position: parsePosition(text), moves: 0, seed: 0 }));
}

// Index point of each rank of the fixture, per family.
function fixturePoints() {
  const left = new Array(14);
  const right = new Array(14);
  const common = new Array(14);
  const pos = parsePosition(TEMPLATE_FIXTURE);
  pos.piles.forEach((pile, e) => {
    const side = e % 2;
    const row = (e - side) / 2;
    pile.forEach((card, i) => {
      const slot = pileSlot(side, i, pile.length);
      if (side === 0) left[card.rank] = leftIndexPoint(slot, row);
      else right[card.rank] = rightIndexPoint(slot, row);
    });
  });
  pos.stock.forEach((card, k) => {
    common[card.rank] = k < pos.stock.length - 1 ? stockIndexPoint(k) : STOCK_TOP_INDEX;
  });
  pos.cells.forEach((cell, k) => {
    common[cell.rank] = CELL_INDEX[k];
  });
  common[13] = left[13];
  return { left, right, common };
}

export function cutRankTemplates(picture = fixturePicture()) {
  const points = fixturePoints();
  const out = { left: [null], right: [null], common: [null], extra: [] };
  for (const family of ['left', 'right', 'common']) {
    for (let rank = 1; rank <= 13; rank++) {
      const [w, h] = RANK_TEMPLATE_SIZES[family][rank - 1];
      const p = points[family][rank];
      out[family].push(picture.crop(p.x, p.y, w, h));
    }
  }
  for (const e of EXTRA_RANK_TEMPLATES) {
    const p = points[e.family][e.rank];
    out.extra.push({ ...e, picture: picture.crop(p.x, p.y, e.w, e.h) });
  }
  return out;
}
