import test from 'node:test';
import assert from 'node:assert/strict';
import { Picture } from '../src/raster.js';
import { renderScene } from '../src/render.js';
import { deal, mulberry32 } from '../src/deal.js';
import { formatPosition, parsePosition } from '../src/notation.js';
import { PLACES, applyMove, clonePosition, exposedCard, legalMoves } from '../src/rules.js';
import { Reader, cutLayoutTemplates } from '../support/reader.js';
import { EXTRA_RANK_TEMPLATES, RANK_TEMPLATE_SIZES } from '../src/templates.js';

function picture(position, screen = 0) {
  return Picture.fromOps(renderScene({ screen, position, moves: 0, seed: 1 }));
}

const reader = new Reader(undefined, cutLayoutTemplates({
  emptyStock: picture(parsePosition('A/-/-/-/-/-/-/- .. - 0')),
  emptyCells: picture(parsePosition('A/-/-/-/-/-/-/- .. - 0')),
  absentCells: picture(parsePosition('A/-/-/-/-/-/-/- xx - 0')),
  fullMeter: picture(parsePosition('A/-/-/-/-/-/-/- .. - 3')),
}));

// The program cannot see whether the stock's top card is raised.
function expectedReading(pos) {
  const p = clonePosition(pos);
  for (const c of p.stock) c.selected = false;
  return formatPosition(p);
}


// Plays random legal moves from a deal, so that piles of every length, empty
// piles, filled and empty cells and every meter value come up.
function randomPositions(count) {
  const out = [];
  const rnd = mulberry32(777);
  const pick = (n) => Math.floor((rnd() / 4294967296) * n);
  for (let game = 0; out.length < count; game++) {
    const pos = deal(1000 + game, [2, 2, 1, 0][game % 4]);
    for (let step = 0; step < 60 && out.length < count; step++) {
      const moves = legalMoves(pos);
      if (!moves.length) break;
      applyMove(pos, moves[pick(moves.length)]);
      const shown = clonePosition(pos);
      const exposed = PLACES.filter((pl) => exposedCard(shown, pl));
      if (exposed.length && pick(2)) exposedCard(shown, exposed[pick(exposed.length)]).selected = true;
      out.push(shown);
    }
  }
  return out;
}

test('every rank reads back in every place, raised or not', () => {
  const ranks = 'A23456789TJQK';
  for (let i = 0; i < 13; i++) {
    const r = (k) => ranks[(i + k) % 13];
    const cases = [
      `${r(0)}${r(1)}${r(2)}${r(3)}${r(4)}${r(5)}/${r(1)}${r(2)}${r(3)}${r(4)}${r(5)}${r(0)}/${r(2)}*/${r(3)}*/-/-/${r(6)}${r(7)}/${r(8)}${r(9)} ${r(10)}${r(11)}* ${r(12)}${r(6)}${r(7)}${r(8)}${r(9)}${r(10)}${r(11)} 1`,
      `${r(6)}${r(7)}*/${r(8)}${r(9)}*/-/-/${r(0)}/${r(1)}/${r(2)}${r(3)}${r(4)}/${r(5)} ${r(12)}*${r(11)} ${r(0)}${r(1)}${r(2)}${r(3)}${r(4)}${r(5)}${r(6)}${r(7)}${r(8)}${r(9)}* 2`,
    ];
    for (const text of cases) {
      const pos = parsePosition(text);
      assert.equal(formatPosition(reader.read(picture(pos))), expectedReading(pos), text);
    }
  }
});

test('positions from played games read back exactly', () => {
  for (const pos of randomPositions(400)) {
    assert.equal(formatPosition(reader.read(picture(pos))), expectedReading(pos));
  }
});

test('a rank picture is the same wherever the program cuts it', () => {
  const leftPoints = [[143, 117], [159, 117], [11, 412], [25, 412], [151, 412], [215, 27], [152, 27]];
  const rightPoints = [[304, 159], [320, 159]];
  const sizes = (family) => [
    ...RANK_TEMPLATE_SIZES[family],
    ...EXTRA_RANK_TEMPLATES.filter((e) => e.family === family).map((e) => [e.w, e.h]),
  ];
  for (let rank = 1; rank <= 13; rank++) {
    const r = 'A23456789TJQK'[rank - 1];
    const pic = picture(parsePosition(`${r}${r}/${r}${r}/-/-/-/-/-/- ${r}${r} ${r}${r}${r} 0`));
    const cases = [
      [leftPoints, [...sizes('left'), ...sizes('common')]],
      [rightPoints, sizes('right')],
    ];
    for (const [points, windows] of cases) {
      for (const [w, h] of windows) {
        const crops = points.map(([x, y]) => Buffer.from(pic.crop(x, y, w, h).data).toString('hex'));
        assert.equal(new Set(crops).size, 1, `rank ${r} ${w}x${h} at ${JSON.stringify(points)}`);
      }
    }
  }
});
