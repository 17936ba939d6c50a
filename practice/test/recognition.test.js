import test from 'node:test';
import assert from 'node:assert/strict';
import { Picture } from '../src/raster.js';
import { renderScene } from '../src/render.js';
import { deal, mulberry32 } from '../src/deal.js';
import { formatPosition, parsePosition } from '../src/notation.js';
import { applyMove, clonePosition, exposedCard, kingMove, pairMove, placeMove } from '../src/rules.js';
import { Reader, cutLayoutTemplates } from '../support/reader.js';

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

const PLACES = [
  ...[0, 1, 2, 3].flatMap((row) => [0, 1].map((side) => ({ kind: 'pile', side, row }))),
  { kind: 'cell', k: 0 },
  { kind: 'cell', k: 1 },
  { kind: 'stock' },
];

// Plays random legal moves from a deal, so that piles of every length, empty
// piles, filled and empty cells and every meter value come up.
function randomPositions(count) {
  const out = [];
  const rnd = mulberry32(777);
  const pick = (n) => Math.floor((rnd() / 4294967296) * n);
  for (let game = 0; out.length < count; game++) {
    const pos = deal(1000 + game, [2, 2, 1, 0][game % 4]);
    for (let step = 0; step < 60 && out.length < count; step++) {
      const moves = [];
      for (const a of PLACES) {
        const k = kingMove(pos, a);
        if (k) moves.push(k);
        for (const b of PLACES) {
          const m = pairMove(pos, a, b) ?? placeMove(pos, a, b);
          if (m) moves.push(m);
        }
      }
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
