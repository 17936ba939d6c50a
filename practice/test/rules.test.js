import test from 'node:test';
import assert from 'node:assert/strict';
import { formatPosition, parsePosition } from '../src/notation.js';
import { applyMove, canStillRemove, pairMove, placeMove } from '../src/rules.js';

const mv = (fromStock, fromSide, fromRow, toSide, toRow) => ({ fromStock, fromSide, fromRow, toSide, toRow });
const pile = (side, row) => ({ kind: 'pile', side, row });
const cell = (k) => ({ kind: 'cell', k });
const stock = { kind: 'stock' };

test('every move shape changes the position and the meter as the rules say', () => {
  const cases = [
    ['king from a pile resets the meter', '5K/-/-/-/-/-/-/- .. - 3', mv(0, 0, 0, 0, 0), '5/-/-/-/-/-/-/- .. - 0'],
    ['king from the stock resets the meter', '-/-/-/-/-/-/-/- .. 4K 2', mv(1, -1, -1, -1, -1), '-/-/-/-/-/-/-/- .. 4 0'],
    ['stock parks in an empty cell', '-/-/-/-/-/-/-/- .. 49 2', mv(1, -1, -1, 1, -1), '-/-/-/-/-/-/-/- .9 4 2'],
    ['stock parks a king in an empty cell', '-/-/-/-/-/-/-/- .. 4K 2', mv(1, -1, -1, 0, -1), '-/-/-/-/-/-/-/- K. 4 2'],
    ['stock pairs with a cell card', '-/-/-/-/-/-/-/- 4. 39 1', mv(1, -1, -1, 0, -1), '-/-/-/-/-/-/-/- .. 3 2'],
    ['stock and a cell card that do not pair stay', '-/-/-/-/-/-/-/- 5. 39 1', mv(1, -1, -1, 0, -1), '-/-/-/-/-/-/-/- 5. 39 1'],
    ['stock pairs with a pile top', '-/-/-/-/-/82/-/- .. 7J 0', mv(1, -1, -1, 1, 2), '-/-/-/-/-/8/-/- .. 7 1'],
    ['stock with a pile top that does not pair stays', '-/-/-/-/-/82/-/- .. 7Q 0', mv(1, -1, -1, 1, 2), '-/-/-/-/-/82/-/- .. 7Q 0'],
    ['cell card goes onto an empty pile', '-/-/-/-/-/-/-/- .6 - 0', mv(0, 1, -1, 1, 3), '-/-/-/-/-/-/-/6 .. - 1'],
    ['cell card pairs with a pile top', '-/A2/-/-/-/-/-/- .J - 3', mv(0, 1, -1, 1, 0), '-/A/-/-/-/-/-/- .. - 0'],
    ['pile top parks in an empty cell', 'A2/-/-/-/-/-/-/- .. - 1', mv(0, 0, 0, 0, -1), 'A/-/-/-/-/-/-/- 2. - 1'],
    ['pile top pairs with a cell card', 'A2/-/-/-/-/-/-/- .J - 1', mv(0, 0, 0, 1, -1), 'A/-/-/-/-/-/-/- .. - 2'],
    ['pile top and a cell card of one rank stay', 'A6/-/-/-/-/-/-/- .6 - 1', mv(0, 0, 0, 1, -1), 'A6/-/-/-/-/-/-/- .6 - 1'],
    ['pile top goes onto an empty pile', 'A2/-/-/-/-/-/-/- .. - 2', mv(0, 0, 0, 1, 3), 'A/-/-/-/-/-/-/2 .. - 2'],
    ['facing pair resets the meter', '35/78/-/-/-/-/-/- .. - 2', mv(0, 0, 0, 1, 0), '3/7/-/-/-/-/-/- .. - 0'],
    ['pair across rows advances the meter', '35/-/-/98/-/-/-/- .. - 1', mv(0, 0, 0, 1, 1), '3/-/-/9/-/-/-/- .. - 2'],
    ['the meter wraps from 3 to 0', '35/-/-/98/-/-/-/- .. - 3', mv(0, 1, 1, 0, 0), '3/-/-/9/-/-/-/- .. - 0'],
    ['tops that do not pair stay', '35/-/-/97/-/-/-/- .. - 1', mv(0, 0, 0, 1, 1), '35/-/-/97/-/-/-/- .. - 1'],
    ['the two cell cards pair', '-/-/-/-/-/-/-/- 49 - 1', { cellPair: true }, '-/-/-/-/-/-/-/- .. - 2'],
  ];
  for (const [name, before, move, after] of cases) {
    const pos = parsePosition(before);
    applyMove(pos, move);
    assert.equal(formatPosition(pos), after, name);
  }
});

test('presses on two places give the move of the rules, in either order', () => {
  const pos = parsePosition('A2/3J/-/Q/-/-/-/- 9. 84 0');
  const cases = [
    [pile(0, 0), pile(1, 0), mv(0, 0, 0, 1, 0)],
    [pile(1, 0), pile(0, 0), mv(0, 1, 0, 0, 0)],
    [stock, cell(0), mv(1, -1, -1, 0, -1)],
    [cell(0), stock, mv(1, -1, -1, 0, -1)],
    [pile(0, 1), cell(0), null],
    [pile(1, 1), stock, null],
  ];
  for (const [a, b, expected] of cases) assert.deepEqual(pairMove(pos, a, b), expected);
  const pos2 = parsePosition('A2/-/-/Q/-/-/-/- 9. 8 0');
  assert.deepEqual(pairMove(pos2, stock, pile(1, 0)), null);
  const pos3 = parsePosition('A2/-/-/Q/-/-/-/- 9. 1J 0'.replace('1', 'A'));
  assert.deepEqual(pairMove(pos3, pile(0, 0), stock), mv(1, -1, -1, 0, 0));
  assert.deepEqual(pairMove(pos3, pile(1, 1), cell(0)), null);
  const pos4 = parsePosition('A2/-/-/4/-/-/-/- 9. - 0');
  assert.deepEqual(pairMove(pos4, cell(0), pile(1, 1)), mv(0, 0, -1, 1, 1));
  assert.deepEqual(pairMove(pos4, pile(1, 1), cell(0)), mv(0, 1, 1, 0, -1));
});

test('a selected card goes only where the rules let it', () => {
  const pos = parsePosition('A2/-/-/-/-/-/-/- 9x 8 0');
  const cases = [
    [pile(0, 0), cell(1), null, 'an absent cell takes nothing'],
    [pile(0, 0), pile(1, 0), mv(0, 0, 0, 1, 0), 'a pile top goes onto an empty pile'],
    [stock, pile(1, 0), null, 'the stock never goes onto a pile'],
    [cell(0), pile(0, 1), mv(0, 0, -1, 0, 1), 'a cell card goes onto an empty pile'],
  ];
  for (const [from, to, expected, name] of cases) assert.deepEqual(placeMove(pos, from, to), expected, name);
  const open = parsePosition('A2/-/-/-/-/-/-/- .. 8 0');
  assert.deepEqual(placeMove(open, stock, cell(1)), mv(1, -1, -1, 1, -1));
  assert.deepEqual(placeMove(parsePosition('A2/-/-/-/-/-/-/- 9. 8 0'), cell(0), cell(1)), null);
});

test('the table knows when no card can be removed any more', () => {
  const cases = [
    ['a pair of tops', 'A5/8/-/-/-/-/-/- .. - 0', true],
    ['a king on the stock', '2/3/-/-/-/-/-/- xx 4K 0', true],
    ['a king under a card, parked away', 'K2/3/3/4/5/6/2/4 .x - 0', true],
    ['a pair reachable only by parking two cards', 'T32/4/4/4/5/5/5/5 .. - 0', true],
    ['one free cell is not enough for that', 'T32/4/4/4/5/5/5/5 .x - 0', false],
    ['the two free cells pair', '2/2/2/2/3/3/3/3 49 - 0', true],
    ['a king in a cell can move to an empty pile', '2/2/-/3/3/4/4/5 K. - 0', true],
    ['a king in a cell with no empty pile stays', '22/22/33/33/44/44/55/56 K. - 0', false],
    ['nothing pairs and nothing can move', '22/33/44/55/22/33/44/55 xx 6 0', false],
    ['no free cell to dig with', 'QA/2/3/4/5/6/2/3 xx - 0', false],
    ['one free cell is enough to dig', 'QA/2/3/4/5/6/2/3 .x - 0', true],
    ['an empty pile is enough to dig', 'QA/-/3/4/5/6/2/3 xx - 0', true],
  ];
  for (const [name, text, expected] of cases) assert.equal(canStillRemove(parsePosition(text)), expected, name);
});
