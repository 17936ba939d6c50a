import test from 'node:test';
import assert from 'node:assert/strict';
import { deal, mulberry32 } from '../src/deal.js';
import { formatPosition, parsePosition } from '../src/notation.js';

test('seeds 1, 2 and 3 deal the positions of the core library', () => {
  const golden = {
    1: 'Q6JJ56/Q374T/T29Q4/J8925/27K58/94K2J/QK935/AT3687 .. 46K3A8TAA7 0',
    2: '732689/T65Q9/AJA5T/27T58/J3J3Q/KAJ4K/823KQ/677698 .. 59QT44A24K 0',
    3: '3T9QK3/65957/84K8A/AKA26/24J72/39A6K/47TQ5/7563T9 .. JQ88JJ4T2Q 0',
  };
  for (const [seed, text] of Object.entries(golden)) assert.equal(formatPosition(deal(Number(seed))), text);
});

test('the random source works in unsigned 32-bit arithmetic', () => {
  const next = mulberry32(0xffffffff);
  const draws = Array.from({ length: 1000 }, next);
  assert.ok(draws.every((r) => Number.isInteger(r) && r >= 0 && r < 2 ** 32));
  assert.deepEqual(Array.from({ length: 3 }, mulberry32(1)), Array.from({ length: 3 }, mulberry32(1)));
});

test('a deal uses the whole deck once and honours the number of free cells', () => {
  for (const [cells, text] of [[2, '..'], [1, '.x'], [0, 'xx']]) {
    const pos = deal(42, cells);
    assert.equal(formatPosition(pos).split(' ')[1], text);
    const all = [...pos.piles.flat(), ...pos.stock];
    assert.equal(all.length, 52);
    assert.equal(new Set(all.map((c) => `${c.rank}/${c.suit}`)).size, 52);
    assert.equal(pos.stock.length, 10);
  }
});

test('positions survive a round trip through the notation', () => {
  for (const text of [
    'A23456/789TJ/QK234/56789/TJQKA/23456/789TJ/QKA234 .x 56789TJQKA 0',
    'K*/-/-/-/-/-/-/- xx - 3',
    '-/-/-/-/-/-/-/- Q*A - 2',
    '9/8/-/7*/-/-/-/6 4x A2* 1',
    formatPosition(deal(7, 1)),
  ]) {
    assert.equal(formatPosition(parsePosition(text)), text);
  }
});

test('bad positions are rejected with a message that says what and where', () => {
  const cases = [
    ['A/2/3/4/5/6/7 .. - 0', /8 piles/],
    ['A/2/3/4/5/6/7/8 .. - 4', /meter '4' at column 22/],
    ['A/2/3/4/5/6/7/8 .. -', /4 fields/],
    ['A/2/3/4/5/6/7/8  .. - 0', /4 fields/],
    ['A/2/3/4/5/6/7/1 .. - 0', /pile 7: '1' at column 15 is not a rank/],
    ['A/2//4/5/6/7/8 .. - 0', /pile 2 at column 5 is empty/],
    ['A/2/3/4/5/6/7/8 .y - 0', /cell 1 at column 18: 'y'/],
    ['A/2/3/4/5/6/7/8 . - 0', /cell 1 at column 18 is missing/],
    ['A/2/3/4/5/6/7/8 ..x - 0', /unexpected 'x'/],
    ['A/2/3/4/5/6/7/8 .. 2Z 0', /stock: 'Z' at column 21/],
  ];
  for (const [text, message] of cases) assert.throws(() => parsePosition(text), message, text);
});
