import test from 'node:test';
import assert from 'node:assert/strict';
import { RANK_GLYPHS } from '../src/glyphs.js';
import { COLORS } from '../src/draw.js';
import { parseColor, Picture } from '../src/raster.js';
import { renderScene } from '../src/render.js';
import { parsePosition } from '../src/notation.js';
import {
  BOARD_DX, CELL_INDEX, PLAY_BUTTON, SCREENS, inRect, leftIndexPoint, rightIndexPoint, screenButtonAt,
  stockIndexPoint, tablePlaceAt,
} from '../src/layout.js';

const toCapture = ([bx, by]) => [bx - BOARD_DX, by];

test("the program's click points press the place they name", () => {
  const cases = [
    ...[150, 220, 300, 369].flatMap((y, row) => [
      [[205, y], { kind: 'pile', side: 0, row }],
      [[310, y], { kind: 'pile', side: 1, row }],
    ]),
    [[255, 60], { kind: 'cell', k: 0 }],
    [[198, 60], { kind: 'cell', k: 1 }],
    [[264, 62], { kind: 'cell', k: 0 }],
    [[197, 62], { kind: 'cell', k: 1 }],
    [[198, 443], { kind: 'stock' }],
  ];
  for (const [point, place] of cases) assert.deepEqual(tablePlaceAt(...toCapture(point)), place, `${point}`);
  assert.equal(tablePlaceAt(...toCapture([140, 70])), null);
});

test('each screen button lies under the click point the program uses for it', () => {
  const cases = [
    [1, [260, 295], 'cleared-ok'],
    [2, [258, 303], 'new-game'],
    [3, [423, 179], 'close'],
    [4, [415, 200], 'close'],
    [5, [415, 197], 'close'],
    [6, [410, 185], 'close'],
    [7, [205, 278], 'new-game'],
    [8, [330, 300], 'new-game'],
    [9, [260, 230], 'close'],
    [10, [302, 160], 'close'],
    [12, [250, 280], 'play-again'],
  ];
  for (const [screen, point, action] of cases) {
    assert.equal(screenButtonAt(screen, ...toCapture(point))?.action, action, `screen ${screen}`);
  }
  assert.deepEqual(SCREENS[11].buttons, []);
  // The program clicks somewhere in this rectangle around the play button's
  // left edge, which lies at (89, 19).
  for (const [x, y] of [[100, 13], [212, 13], [100, 40], [212, 40]]) {
    assert.ok(inRect(PLAY_BUTTON, x, y), `${x}, ${y}`);
    assert.equal(screenButtonAt(13, x, y)?.action, 'play');
  }
});

// The 7 x 10 glyph must sit with its top-left pixel exactly on the point.
function assertGlyphAt(pic, rank, p, what) {
  const ink = parseColor(COLORS.ink).join();
  const face = parseColor(COLORS.face).join();
  RANK_GLYPHS[rank].forEach((row, y) => {
    [...row].forEach((c, x) => {
      assert.equal(pic.get(p.x + x, p.y + y).join(), c === '#' ? ink : face, `${what}: rank ${rank} pixel ${x},${y}`);
    });
  });
}

test('every rank index starts exactly on its reading point, raised or not', () => {
  const ranks = 'A23456789TJQK';
  for (let i = 0; i < 13; i += 4) {
    const eight = Array.from({ length: 8 }, (_, k) => ranks[(i + k) % 13]).join('');
    const nine = Array.from({ length: 9 }, (_, k) => ranks[(i + k + 1) % 13]).join('');
    const text = `${eight}/${eight}/${eight}/${eight}/${eight}/${eight}/${eight}*/${eight}* ${ranks[i]}${ranks[(i + 1) % 13]}* ${nine}${ranks[i]}* 0`;
    const pos = parsePosition(text);
    const pic = Picture.fromOps(renderScene({ screen: 0, position: pos }));
    for (let row = 0; row < 4; row++) {
      for (let slot = 0; slot < 8; slot++) {
        const left = pos.piles[row * 2][slot];
        const right = pos.piles[row * 2 + 1][7 - slot];
        const lp = leftIndexPoint(slot, row);
        const rp = rightIndexPoint(slot, row);
        const lr = left.selected ? { x: lp.x - 3, y: lp.y - 3 } : lp;
        const rr = right.selected ? { x: rp.x - 3, y: rp.y - 3 } : rp;
        assertGlyphAt(pic, left.rank, lr, `left pile row ${row} slot ${slot}`);
        assertGlyphAt(pic, right.rank, rr, `right pile row ${row} slot ${slot}`);
      }
    }
    pos.stock.slice(0, -1).forEach((c, k) => assertGlyphAt(pic, c.rank, stockIndexPoint(k), `stock ${k}`));
    assertGlyphAt(pic, pos.stock.at(-1).rank, { x: 151, y: 409 }, 'raised stock top');
    assertGlyphAt(pic, pos.cells[0].rank, CELL_INDEX[0], 'cell 0');
    assertGlyphAt(pic, pos.cells[1].rank, { x: CELL_INDEX[1].x, y: CELL_INDEX[1].y - 3 }, 'raised cell 1');
  }
  const plain = parsePosition(`-/-/-/-/-/-/-/- .. 9K 0`);
  assertGlyphAt(Picture.fromOps(renderScene({ screen: 0, position: plain })), 13, { x: 151, y: 412 }, 'stock top');
});
