import test from 'node:test';
import assert from 'node:assert/strict';
import { DEAL_MS, END_DELAY_MS, Game } from '../src/game.js';
import { parsePosition } from '../src/notation.js';

// Presses are given as the desktop program's board points (x 20 larger).
const POINT = {
  pile: [
    [[205, 150], [310, 150]],
    [[205, 220], [310, 220]],
    [[205, 300], [310, 300]],
    [[205, 369], [310, 369]],
  ],
  cell: [[255, 60], [198, 60]],
  stock: [198, 443],
};

function clock() {
  let t = 0;
  const now = () => t;
  now.advance = (ms) => (t += ms);
  return now;
}

function table(text, options = {}) {
  const now = clock();
  const game = new Game({ autostart: true, position: parsePosition(text), now, ...options });
  const press = ([bx, by]) => game.press(bx - 20, by);
  return { game, now, press };
}

test('a game starts from the start screen through the dealing screen', () => {
  const now = clock();
  const game = new Game({ seed: 2, now });
  assert.equal(game.screen, 13);
  assert.equal(game.press(79 - 20, 228), 'ignored');
  assert.equal(game.press(150 - 20, 25), 'play');
  assert.equal(game.screen, 11);
  now.advance(DEAL_MS);
  game.tick();
  assert.equal(game.screen, 0);
  assert.equal(game.title(), 'Twinfold Solitaire | 732689/T65Q9/AJA5T/27T58/J3J3Q/KAJ4K/823KQ/677698 .. 59QT44A24K 0 | playing | moves 0');
  assert.deepEqual(game.state().log.map((e) => [e.x, e.y, e.did]), [[79, 228, 'ignored'], [150, 25, 'play']]);
});

test('presses select, pair, remove kings, park and move cards as the program expects', () => {
  const { game, press } = table('A5/78/K/-/-/2/-/- .. 6J 0');
  const steps = [
    [POINT.pile[0][0], 'select pile (0, 0)', 'A5*/78/K/-/-/2/-/- .. 6J 0'],
    [POINT.pile[0][0], 'deselect', 'A5/78/K/-/-/2/-/- .. 6J 0'],
    [POINT.pile[0][0], 'select pile (0, 0)', 'A5*/78/K/-/-/2/-/- .. 6J 0'],
    // A card that does not pair only clears the selection; it is not selected.
    [POINT.stock, 'deselect', 'A5/78/K/-/-/2/-/- .. 6J 0'],
    [POINT.pile[1][0], 'remove the king from the pile (0, 1)', 'A5/78/-/-/-/2/-/- .. 6J 0'],
    [POINT.pile[0][0], 'select pile (0, 0)', 'A5*/78/-/-/-/2/-/- .. 6J 0'],
    [POINT.pile[0][1], 'move 0 0 0 1 0', 'A/7/-/-/-/2/-/- .. 6J 0'],
    [POINT.stock, 'select stock', 'A/7/-/-/-/2/-/- .. 6J* 0'],
    [POINT.pile[2][1], 'move 1 -1 -1 1 2', 'A/7/-/-/-/-/-/- .. 6 1'],
    [POINT.pile[0][1], 'select pile (1, 0)', 'A/7*/-/-/-/-/-/- .. 6 1'],
    [POINT.cell[1], 'move 0 1 0 1 -1', 'A/-/-/-/-/-/-/- .7 6 1'],
    [POINT.cell[1], 'select cell 1', 'A/-/-/-/-/-/-/- .7* 6 1'],
    [POINT.pile[3][1], 'move 0 1 -1 1 3', 'A/-/-/-/-/-/-/7 .. 6 2'],
    [[400, 20], 'ignored', 'A/-/-/-/-/-/-/7 .. 6 2'],
  ];
  for (const [point, did, after] of steps) {
    assert.equal(press(point), did);
    assert.equal(game.state().position, after, did);
  }
  assert.equal(game.moves, 5);
  const last = game.state().log.at(-2);
  assert.deepEqual(last, { x: 310, y: 369, did: 'move 0 1 -1 1 3', move: [0, 1, -1, 1, 3] });
  assert.ok(game.state().history.includes('A5*/78/K/-/-/2/-/- .. 6J 0'));
});

test('the free-cell pair points of the program pair the two cells', () => {
  const { game } = table('22/33/44/55/22/33/44/55 49 - 0');
  assert.equal(game.press(197 - 20, 62), 'select cell 1');
  assert.equal(game.press(264 - 20, 62), 'pair the two free cells');
  assert.equal(game.state().position, '22/33/44/55/22/33/44/55 .. - 1');
});

test('a cleared table shows its prompt, then the end screen, then a new deal', () => {
  const { game, now, press } = table('A/Q/-/-/-/-/-/- .. - 0', { seed: 5 });
  press(POINT.pile[0][0]);
  press(POINT.pile[0][1]);
  assert.equal(game.status, 'won');
  assert.match(game.title(), /\| won \| moves 1$/);
  assert.equal(press(POINT.pile[0][0]), 'ignored');
  now.advance(END_DELAY_MS);
  game.tick();
  assert.equal(game.screen, 1);
  assert.equal(game.press(260 - 20, 295), 'ok');
  assert.equal(game.screen, 12);
  assert.equal(game.press(250 - 20, 280), 'play again');
  now.advance(DEAL_MS);
  game.tick();
  assert.equal(game.screen, 0);
  assert.equal(game.seed, 6);
  assert.equal(game.status, 'playing');
  assert.equal(game.moves, 0);
});

test('a game is lost when nothing can be removed any more, or when the time runs out', () => {
  const stuck = table('A5/8/2/-/-/-/-/- xx - 0');
  stuck.press(POINT.pile[0][0]);
  stuck.press(POINT.pile[0][1]);
  assert.equal(stuck.game.status, 'lost');
  stuck.now.advance(END_DELAY_MS);
  stuck.game.tick();
  assert.equal(stuck.game.screen, 12);
  assert.equal(stuck.game.endText, 'NO MORE MOVES');

  const timed = table('A5/8/2/-/-/-/-/- .. - 0', { time: 30 });
  assert.equal(timed.game.timeLeft(), 30);
  timed.now.advance(29999);
  timed.game.tick();
  assert.equal(timed.game.status, 'playing');
  timed.now.advance(1);
  timed.game.tick();
  assert.equal(timed.game.status, 'lost');
  assert.equal(timed.game.screen, 12);
  assert.equal(timed.game.endText, 'TIME IS UP');
});

test('pop-ups come at fixed moves, block the table and close with their close box', () => {
  const { game, press } = table('-/-/-/-/-/-/-/- .. 2J2J2J2J2J2J2J2J2JKK 0', { popups: true });
  const closeBoxes = { 3: [423, 179], 4: [415, 200], 5: [415, 197], 6: [410, 185] };
  const seen = [];
  for (let i = 0; i < 40 && game.status === 'playing'; i++) {
    if (game.screen) {
      seen.push(game.screen);
      assert.equal(press(POINT.stock), 'ignored');
      assert.equal(press(closeBoxes[game.screen]), 'close');
      continue;
    }
    press(POINT.stock);
    if (game.screen === 0 && game.position.stock.at(-1)?.selected) press(POINT.cell[0]);
  }
  assert.deepEqual(seen.slice(0, 2), [3, 4]);
});

test('a screen asked for by number stays until its button is pressed', () => {
  const now = clock();
  for (const [screen, point, did] of [[11, [250, 300], 'ignored'], [7, [205, 278], 'new game'], [10, [302, 160], 'close']]) {
    const game = new Game({ seed: 3, screen, now });
    now.advance(10 * DEAL_MS);
    game.tick();
    assert.equal(game.screen, screen);
    assert.equal(game.press(point[0] - 20, point[1]), did);
  }
});
