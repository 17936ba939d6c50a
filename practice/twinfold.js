// Generated from src/ by bundle.mjs; do not edit.
'use strict';
(() => {
const modules = {};
modules.glyphs = (() => {
  const GLYPH_W = 7;
  const GLYPH_H = 10;
  const RANK_GLYPHS = [null,
    ['..###..', '.##.##.', '##...##', '##...##', '##...##', '#######', '##...##', '##...##', '##...##', '##...##'],
    ['.#####.', '##...##', '.....##', '....##.', '...##..', '..##...', '.##....', '##.....', '##.....', '#######'],
    ['.######', '....##.', '...##..', '..####.', '.....##', '.....##', '.....##', '##...##', '##...##', '.#####.'],
    ['....##.', '...###.', '..####.', '.##.##.', '##..##.', '#######', '....##.', '....##.', '....##.', '....##.'],
    ['#######', '##.....', '##.....', '######.', '.....##', '.....##', '.....##', '##...##', '##...##', '.#####.'],
    ['..####.', '.##....', '##.....', '##.###.', '###..##', '##...##', '##...##', '##...##', '##...##', '.#####.'],
    ['#######', '#....##', '#....##', '....##.', '...##..', '...##..', '..##...', '..##...', '..##...', '..##...'],
    ['.#####.', '##...##', '##...##', '.##.##.', '##...##', '##...##', '##...##', '##...##', '##...##', '.#####.'],
    ['.#####.', '##...##', '##...##', '##...##', '.######', '.....##', '.....##', '.....##', '....##.', '.####..'],
    ['.#..##.', '##.#..#', '.#.#..#', '.#.#..#', '.#.#..#', '.#.#..#', '.#.#..#', '.#.#..#', '.#.#..#', '###.##.'],
    ['..#####', '....##.', '....##.', '....##.', '....##.', '....##.', '....##.', '##..##.', '##..##.', '.###...'],
    ['.####..', '###.##.', '##..##.', '##..##.', '##..##.', '##..##.', '##.###.', '##..##.', '.###.##', '.....##'],
    ['##...##', '##..##.', '##.##..', '####...', '###....', '####...', '##.##..', '##..##.', '##...##', '##...##'],
  ];

  // A 5 x 7 pixel font for every caption inside the game area: the picture is
  // read pixel by pixel, so no text there is anti-aliased.
  const FONT_ROWS = {
    A: ['.###.', '#...#', '#...#', '#####', '#...#', '#...#', '#...#'],
    B: ['####.', '#...#', '#...#', '####.', '#...#', '#...#', '####.'],
    C: ['.###.', '#...#', '#....', '#....', '#....', '#...#', '.###.'],
    D: ['####.', '#...#', '#...#', '#...#', '#...#', '#...#', '####.'],
    E: ['#####', '#....', '#....', '####.', '#....', '#....', '#####'],
    F: ['#####', '#....', '#....', '####.', '#....', '#....', '#....'],
    G: ['.###.', '#...#', '#....', '#.###', '#...#', '#...#', '.####'],
    H: ['#...#', '#...#', '#...#', '#####', '#...#', '#...#', '#...#'],
    I: ['.###.', '..#..', '..#..', '..#..', '..#..', '..#..', '.###.'],
    J: ['..###', '...#.', '...#.', '...#.', '...#.', '#..#.', '.##..'],
    K: ['#...#', '#..#.', '#.#..', '##...', '#.#..', '#..#.', '#...#'],
    L: ['#....', '#....', '#....', '#....', '#....', '#....', '#####'],
    M: ['#...#', '##.##', '#.#.#', '#.#.#', '#...#', '#...#', '#...#'],
    N: ['#...#', '#...#', '##..#', '#.#.#', '#..##', '#...#', '#...#'],
    O: ['.###.', '#...#', '#...#', '#...#', '#...#', '#...#', '.###.'],
    P: ['####.', '#...#', '#...#', '####.', '#....', '#....', '#....'],
    Q: ['.###.', '#...#', '#...#', '#...#', '#.#.#', '#..#.', '.##.#'],
    R: ['####.', '#...#', '#...#', '####.', '#.#..', '#..#.', '#...#'],
    S: ['.####', '#....', '#....', '.###.', '....#', '....#', '####.'],
    T: ['#####', '..#..', '..#..', '..#..', '..#..', '..#..', '..#..'],
    U: ['#...#', '#...#', '#...#', '#...#', '#...#', '#...#', '.###.'],
    V: ['#...#', '#...#', '#...#', '#...#', '#...#', '.#.#.', '..#..'],
    W: ['#...#', '#...#', '#...#', '#.#.#', '#.#.#', '#.#.#', '.#.#.'],
    X: ['#...#', '#...#', '.#.#.', '..#..', '.#.#.', '#...#', '#...#'],
    Y: ['#...#', '#...#', '.#.#.', '..#..', '..#..', '..#..', '..#..'],
    Z: ['#####', '....#', '...#.', '..#..', '.#...', '#....', '#####'],
    0: ['.###.', '#...#', '#..##', '#.#.#', '##..#', '#...#', '.###.'],
    1: ['..#..', '.##..', '..#..', '..#..', '..#..', '..#..', '.###.'],
    2: ['.###.', '#...#', '....#', '...#.', '..#..', '.#...', '#####'],
    3: ['####.', '....#', '....#', '.###.', '....#', '....#', '####.'],
    4: ['...#.', '..##.', '.#.#.', '#..#.', '#####', '...#.', '...#.'],
    5: ['#####', '#....', '####.', '....#', '....#', '#...#', '.###.'],
    6: ['..##.', '.#...', '#....', '####.', '#...#', '#...#', '.###.'],
    7: ['#####', '....#', '...#.', '..#..', '.#...', '.#...', '.#...'],
    8: ['.###.', '#...#', '#...#', '.###.', '#...#', '#...#', '.###.'],
    9: ['.###.', '#...#', '#...#', '.####', '....#', '...#.', '.##..'],
    ' ': ['.....', '.....', '.....', '.....', '.....', '.....', '.....'],
    '.': ['.....', '.....', '.....', '.....', '.....', '.##..', '.##..'],
    ',': ['.....', '.....', '.....', '.....', '.##..', '..#..', '.#...'],
    ':': ['.....', '.##..', '.##..', '.....', '.##..', '.##..', '.....'],
    '!': ['..#..', '..#..', '..#..', '..#..', '..#..', '.....', '..#..'],
    '?': ['.###.', '#...#', '....#', '...#.', '..#..', '.....', '..#..'],
    '-': ['.....', '.....', '.....', '.###.', '.....', '.....', '.....'],
    '+': ['.....', '..#..', '..#..', '#####', '..#..', '..#..', '.....'],
    '/': ['....#', '....#', '...#.', '..#..', '.#...', '#....', '#....'],
    "'": ['..#..', '..#..', '.#...', '.....', '.....', '.....', '.....'],
    '(': ['...#.', '..#..', '.#...', '.#...', '.#...', '..#..', '...#.'],
    ')': ['.#...', '..#..', '...#.', '...#.', '...#.', '..#..', '.#...'],
    '=': ['.....', '.....', '#####', '.....', '#####', '.....', '.....'],
    '*': ['.....', '#.#.#', '.###.', '#####', '.###.', '#.#.#', '.....'],
  };

  const FONT_W = 5;
  const FONT_H = 7;

  function fontGlyph(ch) {
    return FONT_ROWS[ch.toUpperCase()] ?? FONT_ROWS['?'];
  }

  function textWidth(text, scale = 1) {
    return text.length ? (text.length * (FONT_W + 1) - 1) * scale : 0;
  }

  // Suit marks: 0 spades, 1 hearts, 2 diamonds, 3 clubs.
  const SMALL_SUITS = [
    ['..#..', '.###.', '#####', '..#..', '.###.'],
    ['.#.#.', '#####', '#####', '.###.', '..#..'],
    ['..#..', '.###.', '#####', '.###.', '..#..'],
    ['.###.', '.###.', '#####', '#####', '..#..'],
  ];

  const BIG_SUITS = [
    ['.....#.....', '....###....', '...#####...', '..#######..', '.#########.', '###########', '###########', '.###.#.###.', '.....#.....', '....###....', '...#####...'],
    ['..##...##..', '.####.####.', '###########', '###########', '###########', '.#########.', '..#######..', '...#####...', '....###....', '.....#.....', '...........'],
    ['.....#.....', '....###....', '...#####...', '..#######..', '.#########.', '###########', '.#########.', '..#######..', '...#####...', '....###....', '.....#.....'],
    ['....###....', '...#####...', '...#####...', '.##.###.##.', '###########', '###########', '.##..#..##.', '.....#.....', '....###....', '...#####...', '...........'],
  ];
  return { GLYPH_W, GLYPH_H, RANK_GLYPHS, FONT_W, FONT_H, fontGlyph, textWidth, SMALL_SUITS, BIG_SUITS };
})();

modules.layout = (() => {
  // Where everything lies in the 500 x 490 game area. Coordinates are pixels of
  // the game area ("capture" points); the desktop program clicks at board points,
  // whose x is BOARD_DX larger for the same pixel. Rectangles are {x, y, w, h}
  // with x, y the top-left pixel.

  const AREA_W = 500;
  const AREA_H = 490;
  const BOARD_DX = 20;

  const CARD_W = 40;
  const CARD_H = 58;
  // Every card carries its rank index twice: at the top left (read on the left
  // piles, the stock and the cells) and at the bottom right (read on the right
  // piles, whose cards show only their right strip).
  const LEFT_INDEX = { dx: 2, dy: 3 };
  const RIGHT_INDEX = { dx: 29, dy: 45 };
  const FAN_STEP = 16;
  const STOCK_STEP = 14;
  const RAISE_PILE = { dx: -3, dy: -3 };
  const RAISE_CELL = { dx: 0, dy: -3 };
  const RAISE_STOCK = { dx: 0, dy: -3 };

  const ROW_STEP = 73;
  const ROW_TOP = 114;

  function inRect(r, x, y) {
    return x >= r.x && y >= r.y && x < r.x + r.w && y < r.y + r.h;
  }

  // Left piles fan to the left of their top card, which always lies at slot 7;
  // right piles fan to the right of their top card at slot 0. Slot i of a left
  // pile has its index at x = 47 + 16 i, of a right pile at x = 304 + 16 i.
  function leftIndexPoint(slot, row) {
    return { x: 47 + FAN_STEP * slot, y: 117 + ROW_STEP * row };
  }

  function rightIndexPoint(slot, row) {
    return { x: 304 + FAN_STEP * slot, y: 159 + ROW_STEP * row };
  }

  function pileCardRect(side, row, slot) {
    const x = side === 0 ? leftIndexPoint(slot, row).x - LEFT_INDEX.dx : rightIndexPoint(slot, row).x - RIGHT_INDEX.dx;
    return { x, y: ROW_TOP + ROW_STEP * row, w: CARD_W, h: CARD_H };
  }

  // Slot of card i (0 = farthest from the middle) of a pile of n cards.
  function pileSlot(side, i, n) {
    return side === 0 ? 8 - n + i : n - 1 - i;
  }

  const TOP_SLOT = [7, 0];

  function raisedUnion(r, raise) {
    return {
      x: r.x + Math.min(0, raise.dx),
      y: r.y + Math.min(0, raise.dy),
      w: r.w + Math.abs(raise.dx),
      h: r.h + Math.abs(raise.dy),
    };
  }

  // Free cells: cell 0 is the right one, cell 1 the left one.
  const CELL_INDEX = [
    { x: 215, y: 27 },
    { x: 152, y: 27 },
  ];
  const CELL_CARD = CELL_INDEX.map((p) => ({ x: p.x - LEFT_INDEX.dx, y: p.y - LEFT_INDEX.dy, w: CARD_W, h: CARD_H }));
  const CELL_TRAY = CELL_CARD.map((c) => ({ x: c.x - 5, y: 18, w: CARD_W + 10, h: 87 }));
  // The lamp under each tray lights while the cell holds a card.
  const CELL_LAMP = CELL_TRAY.map((t) => ({ x: t.x + 2, y: 93, w: t.w - 4, h: 9 }));
  const SHELF = { x: 137, y: 8, w: 134, h: 101 };

  const STOCK_INDEX_Y = 412;
  function stockIndexPoint(k) {
    return { x: 11 + STOCK_STEP * k, y: STOCK_INDEX_Y };
  }
  const STOCK_TOP_INDEX = { x: 151, y: STOCK_INDEX_Y };
  const STOCK_TOP_CARD = { x: 149, y: 409, w: CARD_W, h: CARD_H };
  const STOCK_TRAY = { x: 3, y: 401, w: 194, h: 74 };

  const METER_LAMPS = [
    { x: 409, y: 481, w: 24, h: 9 },
    { x: 446, y: 481, w: 24, h: 9 },
    { x: 478, y: 481, w: 22, h: 9 },
  ];

  const HEADER = { x: 0, y: 0, w: AREA_W, h: 40 };
  // The game's emblem, the picture by which the program finds the game.
  const LOGO = { x: 82, y: 12, w: 15, h: 15 };
  // On the start screen the play button's left edge takes the emblem's place.
  const PLAY_BUTTON = { x: 86, y: 8, w: 147, h: 35 };

  function pileZone(side, row) {
    return raisedUnion(pileCardRect(side, row, TOP_SLOT[side]), RAISE_PILE);
  }

  const STOCK_ZONE = raisedUnion(STOCK_TOP_CARD, RAISE_STOCK);

  // What a press on the card table can reach, in hit-test order.
  const TABLE_ELEMENTS = [
    ...[0, 1, 2, 3].flatMap((row) => [0, 1].map((side) => ({ place: { kind: 'pile', side, row }, rect: pileZone(side, row) }))),
    ...[0, 1].map((k) => ({ place: { kind: 'cell', k }, rect: CELL_TRAY[k] })),
    { place: { kind: 'stock' }, rect: STOCK_ZONE },
  ];

  function tablePlaceAt(x, y) {
    return TABLE_ELEMENTS.find((e) => inRect(e.rect, x, y))?.place ?? null;
  }

  // The game's other screens. Each has the panel it draws, its buttons (with the
  // action a press on them starts) and the distinctive spot by which the program
  // tells it from every other screen.
  const SCREENS = {
    1: {
      name: 'table cleared',
      panel: { x: 150, y: 196, w: 200, h: 126 },
      buttons: [{ label: 'OK', scale: 2, action: 'cleared-ok', rect: { x: 206, y: 280, w: 68, h: 30 } }],
      probes: [{ x: 229, y: 293, w: 7, h: 4 }],
    },
    2: {
      name: 'time is up',
      panel: { x: 150, y: 200, w: 200, h: 130 },
      buttons: [{ label: 'NEW GAME', scale: 1, action: 'new-game', rect: { x: 196, y: 290, w: 84, h: 26 }, textY: 297 }],
      probes: [{ x: 210, y: 300, w: 55, h: 1 }],
    },
    3: {
      name: 'special offer',
      panel: { x: 110, y: 160, w: 310, h: 170 },
      buttons: [{ close: 'box', action: 'close', rect: { x: 392, y: 168, w: 22, h: 20 } }],
      probes: [{ x: 396, y: 175, w: 5, h: 2 }],
    },
    4: {
      name: 'rate the game',
      panel: { x: 120, y: 180, w: 300, h: 150 },
      buttons: [{ close: 'disc', action: 'close', rect: { x: 383, y: 188, w: 24, h: 24 } }],
      probes: [{ x: 385, y: 192, w: 4, h: 4 }],
    },
    5: {
      name: 'new feature',
      panel: { x: 130, y: 176, w: 290, h: 150 },
      buttons: [{ close: 'pill', action: 'close', rect: { x: 377, y: 186, w: 36, h: 22 } }],
      probes: [{ x: 380, y: 191, w: 7, h: 3 }],
    },
    6: {
      name: 'tournament',
      panel: { x: 100, y: 165, w: 320, h: 160 },
      buttons: [{ close: 'text', action: 'close', rect: { x: 370, y: 173, w: 42, h: 24 } }],
      probes: [{ x: 373, y: 177, w: 9, h: 1 }],
    },
    7: {
      name: 'new game?',
      panel: { x: 120, y: 200, w: 260, h: 110 },
      buttons: [
        { label: 'NEW GAME', scale: 1, action: 'new-game', rect: { x: 150, y: 264, w: 80, h: 28 }, textY: 274 },
        { label: 'KEEP PLAYING', scale: 1, action: 'close', rect: { x: 256, y: 264, w: 100, h: 28 }, textY: 274 },
      ],
      probes: [{ x: 157, y: 276, w: 34, h: 2 }],
    },
    8: {
      name: 'out of moves',
      panel: { x: 140, y: 164, w: 220, h: 164 },
      buttons: [{ label: 'NEW GAME', scale: 1, action: 'new-game', rect: { x: 250, y: 286, w: 84, h: 28 }, textY: 297 }],
      probes: [{ x: 164, y: 180, w: 40, h: 1 }],
    },
    9: {
      name: 'daily bonus',
      panel: { x: 150, y: 140, w: 200, h: 170 },
      buttons: [{ label: 'OK', scale: 2, action: 'close', rect: { x: 205, y: 216, w: 70, h: 28 } }],
      probes: [{ x: 233, y: 294, w: 5, h: 3 }],
    },
    10: {
      name: 'tip',
      panel: { x: 130, y: 96, w: 240, h: 90 },
      buttons: [{ label: 'OK', scale: 2, action: 'close', rect: { x: 250, y: 148, w: 62, h: 26 }, textX: 270, textY: 154 }],
      probes: [{ x: 266, y: 154, w: 17, h: 1 }],
    },
    11: {
      name: 'dealing',
      buttons: [],
      probes: [{ x: 169, y: 360, w: 3, h: 4 }],
    },
    12: {
      name: 'game over',
      panel: { x: 110, y: 150, w: 280, h: 170 },
      buttons: [{ label: 'PLAY AGAIN', scale: 2, action: 'play-again', rect: { x: 170, y: 264, w: 160, h: 30 } }],
      probes: [
        { x: 234, y: 188, w: 75, h: 1 },
        { x: 236, y: 185, w: 62, h: 1 },
        { x: 197, y: 277, w: 45, h: 1 },
      ],
    },
    13: {
      name: 'start',
      buttons: [{ action: 'play', rect: PLAY_BUTTON }],
      probes: [],
    },
  };

  const POPUP_SCREENS = [3, 4, 5, 6];

  function screenButtonAt(screen, x, y) {
    return SCREENS[screen]?.buttons.find((b) => inRect(b.rect, x, y)) ?? null;
  }
  return { AREA_W, AREA_H, BOARD_DX, CARD_W, CARD_H, LEFT_INDEX, RIGHT_INDEX, FAN_STEP, STOCK_STEP, RAISE_PILE, RAISE_CELL, RAISE_STOCK, ROW_STEP, inRect, leftIndexPoint, rightIndexPoint, pileCardRect, pileSlot, TOP_SLOT, CELL_INDEX, CELL_CARD, CELL_TRAY, CELL_LAMP, SHELF, STOCK_INDEX_Y, stockIndexPoint, STOCK_TOP_INDEX, STOCK_TOP_CARD, STOCK_TRAY, METER_LAMPS, HEADER, LOGO, PLAY_BUTTON, pileZone, STOCK_ZONE, TABLE_ELEMENTS, tablePlaceAt, SCREENS, POPUP_SCREENS, screenButtonAt };
})();

modules.deal = (() => {
  // The seeded deal shared with the desktop program: the same seed gives the
  // same position here and in the core library.

  function mulberry32(seed) {
    let state = seed >>> 0;
    return () => {
      state = (state + 0x6d2b79f5) >>> 0;
      let z = state;
      z = Math.imul(z ^ (z >>> 15), z | 1);
      z ^= z + Math.imul(z ^ (z >>> 7), z | 61);
      return (z ^ (z >>> 14)) >>> 0;
    };
  }

  const PILE_SIZES = [6, 5, 5, 5, 5, 5, 5, 6];

  // Suits only colour the pictures; the game itself looks at ranks alone.
  function shuffledDeck(seed) {
    const deck = [];
    for (let suit = 0; suit < 4; suit++) {
      for (let rank = 1; rank <= 13; rank++) deck.push({ rank, suit });
    }
    const next = mulberry32(seed);
    for (let i = 51; i >= 1; i--) {
      const j = Math.floor((next() / 4294967296) * (i + 1));
      const t = deck[i];
      deck[i] = deck[j];
      deck[j] = t;
    }
    return deck;
  }

  // cells: how many free cells the game has (2, 1 or 0); with one, the left
  // cell (cell 1) is the absent one.
  function deal(seed, cells = 2) {
    const deck = shuffledDeck(seed);
    let at = 0;
    const take = () => ({ ...deck[at++], selected: false });
    const piles = PILE_SIZES.map((size) => Array.from({ length: size }, take));
    const stock = Array.from({ length: 52 - at }, take);
    return {
      piles,
      cells: [0, 1].map((k) => ({ rank: 0, suit: 0, selected: false, available: k < cells })),
      stock,
      meter: 0,
    };
  }
  return { mulberry32, PILE_SIZES, shuffledDeck, deal };
})();

modules.notation = (() => {
  // The one-line position notation shared with the desktop program:
  //   P0/P1/.../P7 C0C1 STOCK METER
  // Piles in element order (row * 2 + side), each from the card farthest from
  // the middle to the top; cell 0 (right) before cell 1 (left).

  const RANKS = 'A23456789TJQK';

  function rankChar(rank) {
    return RANKS[rank - 1];
  }

  function cardsText(cards) {
    if (cards.length === 0) return '-';
    return cards.map((c) => rankChar(c.rank) + (c.selected ? '*' : '')).join('');
  }

  function cellText(cell) {
    if (!cell.available) return 'x';
    if (cell.rank === 0) return '.';
    return rankChar(cell.rank) + (cell.selected ? '*' : '');
  }

  function formatPosition(pos) {
    return [
      pos.piles.map(cardsText).join('/'),
      cellText(pos.cells[0]) + cellText(pos.cells[1]),
      cardsText(pos.stock),
      String(pos.meter),
    ].join(' ');
  }

  class NotationError extends Error {}

  // Cards parsed from text get suits by order of appearance so that the
  // pictures still show four suits of each rank.
  function parseCards(text, what, column, suits) {
    const cards = [];
    if (text === '-') return cards;
    if (text === '') throw new NotationError(`${what} at column ${column} is empty (write - for none)`);
    for (let i = 0; i < text.length; i++) {
      const rank = RANKS.indexOf(text[i]) + 1;
      if (rank === 0) {
        throw new NotationError(`${what}: '${text[i]}' at column ${column + i} is not a rank (A23456789TJQK)`);
      }
      const card = { rank, suit: suits[rank]++ % 4, selected: false };
      if (text[i + 1] === '*') {
        card.selected = true;
        i++;
      }
      cards.push(card);
    }
    return cards;
  }

  function parsePosition(text) {
    if (typeof text !== 'string') throw new NotationError('position is not text');
    const fields = text.split(' ');
    if (fields.length !== 4 || fields.some((f) => f === '')) {
      throw new NotationError(`expected 4 fields separated by single spaces (piles, cells, stock, meter), found ${fields.length}`);
    }
    const [pilesText, cellsText, stockText, meterText] = fields;
    const suits = new Array(14).fill(0);
    const pileTexts = pilesText.split('/');
    if (pileTexts.length !== 8) {
      throw new NotationError(`expected 8 piles separated by /, found ${pileTexts.length}`);
    }
    let column = 1;
    const piles = pileTexts.map((p, i) => {
      const cards = parseCards(p, `pile ${i}`, column, suits);
      column += p.length + 1;
      return cards;
    });
    const cellColumn = pilesText.length + 2;
    const cells = [];
    let i = 0;
    for (let k = 0; k < 2; k++) {
      const ch = cellsText[i];
      const where = `cell ${k} at column ${cellColumn + i}`;
      if (ch === undefined) throw new NotationError(`${where} is missing`);
      i++;
      if (ch === 'x') cells.push({ rank: 0, suit: 0, selected: false, available: false });
      else if (ch === '.') cells.push({ rank: 0, suit: 0, selected: false, available: true });
      else {
        const rank = RANKS.indexOf(ch) + 1;
        if (rank === 0) throw new NotationError(`${where}: '${ch}' is not a rank, . or x`);
        const selected = cellsText[i] === '*';
        if (selected) i++;
        cells.push({ rank, suit: suits[rank]++ % 4, selected, available: true });
      }
    }
    if (i !== cellsText.length) {
      throw new NotationError(`cells at column ${cellColumn}: unexpected '${cellsText.slice(i)}' after two cells`);
    }
    const stock = parseCards(stockText, 'stock', cellColumn + cellsText.length + 1, suits);
    if (!/^[0-3]$/.test(meterText)) {
      throw new NotationError(`meter '${meterText}' at column ${text.length - meterText.length + 1} is not a digit 0..3`);
    }
    return { piles, cells, stock, meter: Number(meterText) };
  }
  return { rankChar, formatPosition, NotationError, parsePosition };
})();

modules.rules = (() => {
  // The rules of Twinfold Solitaire as the table enforces them. Moves use the
  // desktop program's five integers (fromStock, fromSide, fromRow, toSide,
  // toRow): a pile is (side, row), free cell k is (k, -1), the stock (-1, -1).

  const KING = 13;

  function pileIndex(side, row) {
    return row * 2 + side;
  }

  function clonePosition(pos) {
    return {
      piles: pos.piles.map((p) => p.map((c) => ({ ...c }))),
      cells: pos.cells.map((c) => ({ ...c })),
      stock: pos.stock.map((c) => ({ ...c })),
      meter: pos.meter,
    };
  }

  function top(cards) {
    if (cards.length === 0) throw new RangeError('no card on an empty pile or stock');
    return cards[cards.length - 1];
  }

  function fits(target, card) {
    return target.rank === 0 || target.rank + card.rank === 13;
  }

  function advance(pos) {
    pos.meter = pos.meter + 1 >= 4 ? 0 : pos.meter + 1;
  }

  function emptyCell(cell) {
    cell.rank = 0;
    cell.suit = 0;
    cell.selected = false;
  }

  function fillCell(cell, card) {
    cell.rank = card.rank;
    cell.suit = card.suit;
    cell.selected = card.selected;
  }

  // Changes pos in place; a move whose pairing condition fails changes nothing.
  // cellPair (both free cells pair with each other) is the table's one move
  // beyond the five-integer shapes.
  function applyMove(pos, move) {
    if (move.cellPair) {
      const [a, b] = pos.cells;
      if (a.rank !== 0 && b.rank !== 0 && a.rank + b.rank === 13) {
        emptyCell(a);
        emptyCell(b);
        advance(pos);
      }
      return;
    }
    const { fromStock, fromSide, fromRow, toSide, toRow } = move;
    if (fromStock) {
      const card = top(pos.stock);
      if (toSide === -1 && toRow === -1) {
        pos.stock.pop();
        if (card.rank === KING) pos.meter = 0;
      } else if (toRow === -1) {
        const cell = pos.cells[toSide];
        if (cell.rank === 0) {
          fillCell(cell, card);
          pos.stock.pop();
        } else if (cell.rank + card.rank === 13) {
          emptyCell(cell);
          pos.stock.pop();
          advance(pos);
        }
      } else {
        const pile = pos.piles[pileIndex(toSide, toRow)];
        if (pile.length > 0 && fits(top(pile), card)) {
          pile.pop();
          pos.stock.pop();
          advance(pos);
        }
      }
      return;
    }
    if (fromRow === -1) {
      const cell = pos.cells[fromSide];
      const pile = pos.piles[pileIndex(toSide, toRow)];
      if (pile.length === 0) {
        pile.push({ rank: cell.rank, suit: cell.suit, selected: cell.selected });
        emptyCell(cell);
        advance(pos);
      } else if (fits(top(pile), cell)) {
        pile.pop();
        emptyCell(cell);
        advance(pos);
      }
      return;
    }
    const source = pos.piles[pileIndex(fromSide, fromRow)];
    if (fromSide === toSide && fromRow === toRow) {
      if (source.length > 0) source.pop();
      pos.meter = 0;
      return;
    }
    const card = top(source);
    if (toRow === -1) {
      const cell = pos.cells[toSide];
      if (cell.rank === 0) {
        fillCell(cell, card);
        source.pop();
      } else if (fits(cell, card)) {
        emptyCell(cell);
        source.pop();
        advance(pos);
      }
      return;
    }
    const target = pos.piles[pileIndex(toSide, toRow)];
    if (target.length === 0) {
      target.push({ ...card });
      source.pop();
    } else if (fits(top(target), card)) {
      target.pop();
      source.pop();
      if (fromRow === toRow) pos.meter = 0;
      else advance(pos);
    }
  }

  // A place on the table: { kind: 'pile', side, row }, { kind: 'cell', k } or
  // { kind: 'stock' }.
  function exposedCard(pos, place) {
    if (place.kind === 'pile') {
      const pile = pos.piles[pileIndex(place.side, place.row)];
      return pile.length ? pile[pile.length - 1] : null;
    }
    if (place.kind === 'stock') return pos.stock.length ? pos.stock[pos.stock.length - 1] : null;
    const cell = pos.cells[place.k];
    return cell.available && cell.rank !== 0 ? cell : null;
  }

  function samePlace(a, b) {
    if (!a || !b || a.kind !== b.kind) return false;
    if (a.kind === 'pile') return a.side === b.side && a.row === b.row;
    if (a.kind === 'cell') return a.k === b.k;
    return true;
  }

  function findSelected(pos) {
    for (let row = 0; row < 4; row++) {
      for (let side = 0; side < 2; side++) {
        const place = { kind: 'pile', side, row };
        if (exposedCard(pos, place)?.selected) return place;
      }
    }
    if (exposedCard(pos, { kind: 'stock' })?.selected) return { kind: 'stock' };
    for (let k = 0; k < 2; k++) if (exposedCard(pos, { kind: 'cell', k })?.selected) return { kind: 'cell', k };
    return null;
  }

  function clearSelection(pos) {
    for (const pile of pos.piles) for (const c of pile) c.selected = false;
    for (const c of pos.stock) c.selected = false;
    for (const c of pos.cells) c.selected = false;
  }

  function placeCoords(place) {
    if (place.kind === 'pile') return [place.side, place.row];
    if (place.kind === 'cell') return [place.k, -1];
    return [-1, -1];
  }

  // The move that pairs the exposed cards of two places (in either order of
  // selection), or null when they do not pair or cannot pair.
  function pairMove(pos, a, b) {
    const ca = exposedCard(pos, a);
    const cb = exposedCard(pos, b);
    if (!ca || !cb || samePlace(a, b) || ca.rank + cb.rank !== 13) return null;
    if (a.kind === 'cell' && b.kind === 'cell') return { cellPair: true };
    // The stock top is always the card that moves, whichever was pressed first.
    if (b.kind === 'stock') [a, b] = [b, a];
    const [fromSide, fromRow] = placeCoords(a);
    const [toSide, toRow] = placeCoords(b);
    return { fromStock: a.kind === 'stock' ? 1 : 0, fromSide, fromRow, toSide, toRow };
  }

  // The move of the selected card onto an empty place, or null when it may not go
  // there: pile tops and the stock top park in an empty free cell, pile tops and
  // free-cell cards go onto an empty pile.
  function placeMove(pos, from, to) {
    if (!exposedCard(pos, from) || exposedCard(pos, to)) return null;
    if (to.kind === 'cell') {
      if (!pos.cells[to.k].available || from.kind === 'cell') return null;
      if (from.kind === 'stock') return { fromStock: 1, fromSide: -1, fromRow: -1, toSide: to.k, toRow: -1 };
      return { fromStock: 0, fromSide: from.side, fromRow: from.row, toSide: to.k, toRow: -1 };
    }
    if (to.kind !== 'pile' || from.kind === 'stock') return null;
    const [fromSide, fromRow] = placeCoords(from);
    return { fromStock: 0, fromSide, fromRow, toSide: to.side, toRow: to.row };
  }

  function kingMove(pos, place) {
    const card = exposedCard(pos, place);
    if (!card || card.rank !== KING || place.kind === 'cell') return null;
    if (place.kind === 'stock') return { fromStock: 1, fromSide: -1, fromRow: -1, toSide: -1, toRow: -1 };
    return { fromStock: 0, fromSide: place.side, fromRow: place.row, toSide: place.side, toRow: place.row };
  }

  // Every place a card can be pressed on: the piles in element order, the two cells, the stock.
  const PLACES = [
    ...[0, 1, 2, 3].flatMap((row) => [0, 1].map((side) => ({ kind: 'pile', side, row }))),
    { kind: 'cell', k: 0 },
    { kind: 'cell', k: 1 },
    { kind: 'stock' },
  ];

  // Every move a player can make now: Kings, pairs, parking and moves onto empty piles.
  function legalMoves(pos) {
    const moves = [];
    for (const a of PLACES) {
      const k = kingMove(pos, a);
      if (k) moves.push(k);
      for (const b of PLACES) {
        const m = pairMove(pos, a, b) ?? placeMove(pos, a, b);
        if (m) moves.push(m);
      }
    }
    return moves;
  }

  function countCards(pos) {
    let n = pos.stock.length;
    for (const p of pos.piles) n += p.length;
    for (const c of pos.cells) if (c.rank !== 0) n++;
    return n;
  }

  function isCleared(pos) {
    return countCards(pos) === 0;
  }

  // The search below works on ranks alone: piles as arrays of ranks, the
  // available free cells as ranks (0 = empty) and the stock as its length, since
  // only its top can leave it.
  function canRemoveNow(state, stock) {
    const ranks = [];
    for (const p of state.piles) if (p.length) ranks.push(p[p.length - 1]);
    if (state.stockLength) ranks.push(stock[state.stockLength - 1]);
    if (ranks.includes(KING)) return true;
    for (const r of state.cells) if (r) ranks.push(r);
    const seen = new Set();
    for (const r of ranks) {
      if (seen.has(13 - r)) return true;
      seen.add(r);
    }
    return false;
  }

  // Pile order and which free cell holds a card do not change what can still be
  // removed, so positions that differ only in those count as one.
  function canonicalKey(state) {
    const piles = state.piles.map((p) => p.join(',')).sort();
    return `${piles.join('/')}|${[...state.cells].sort().join(',')}|${state.stockLength}`;
  }

  function rearrangements(state, stock) {
    const out = [];
    const park = state.cells.indexOf(0);
    const empty = state.piles.findIndex((p) => p.length === 0);
    const derive = (change) => {
      const next = { piles: state.piles.slice(), cells: state.cells.slice(), stockLength: state.stockLength };
      change(next);
      out.push(next);
    };
    state.piles.forEach((pile, i) => {
      if (!pile.length) return;
      const top = pile[pile.length - 1];
      if (park >= 0) {
        derive((n) => {
          n.piles[i] = pile.slice(0, -1);
          n.cells[park] = top;
        });
      }
      if (empty >= 0 && pile.length > 1) {
        derive((n) => {
          n.piles[i] = pile.slice(0, -1);
          n.piles[empty] = [top];
        });
      }
    });
    if (state.stockLength && park >= 0) {
      derive((n) => {
        n.stockLength--;
        n.cells[park] = stock[state.stockLength - 1];
      });
    }
    state.cells.forEach((rank, k) => {
      if (rank && empty >= 0) {
        derive((n) => {
          n.piles[empty] = [rank];
          n.cells[k] = 0;
        });
      }
    });
    return out;
  }

  // True while some sequence of moves can still remove a card: the search walks
  // every way of parking cards and moving them onto empty piles. The limit only
  // guards against a pathological position; reaching it counts as "can still".
  function canStillRemove(pos, limit = 50000) {
    const stock = pos.stock.map((c) => c.rank);
    const start = {
      piles: pos.piles.map((p) => p.map((c) => c.rank)),
      cells: pos.cells.filter((c) => c.available).map((c) => c.rank),
      stockLength: stock.length,
    };
    const seen = new Set([canonicalKey(start)]);
    const queue = [start];
    for (let at = 0; at < queue.length; at++) {
      const state = queue[at];
      if (canRemoveNow(state, stock)) return true;
      for (const next of rearrangements(state, stock)) {
        const key = canonicalKey(next);
        if (seen.has(key)) continue;
        if (seen.size >= limit) return true;
        seen.add(key);
        queue.push(next);
      }
    }
    return false;
  }
  return { KING, pileIndex, clonePosition, applyMove, exposedCard, samePlace, findSelected, clearSelection, pairMove, placeMove, kingMove, PLACES, legalMoves, countCards, isCleared, canStillRemove };
})();

modules.draw = (() => {
  const { BIG_SUITS, RANK_GLYPHS, SMALL_SUITS, fontGlyph, textWidth } = modules.glyphs;
  const { CARD_H, CARD_W, LEFT_INDEX, RIGHT_INDEX } = modules.layout;
  // Drawing primitives shared by the table and the screens. Everything is a
  // filled rectangle with integer coordinates and one flat colour, so the
  // browser's canvas and the tests' pixel buffer hold the same pixels.


  // The card face is not pure white: white is the "don't compare" colour of the
  // program's templates. Ink is used for rank indices only; every other mark on
  // a card has a colour far from both ink and face, so it can never pass for
  // part of an index.
  const COLORS = {
    felt: '#237244',
    feltDark: '#1b5c37',
    feltLine: '#2f8a56',
    face: '#f6f0e0',
    ink: '#181820',
    border: '#968c7c',
    selectedBorder: '#f0a818',
    red: '#d0242c',
    blue: '#244cc4',
    gold: '#daa834',
    header: '#10281c',
    headerLine: '#3a6a4a',
    headerText: '#e0b84c',
    headerDim: '#8fb89c',
    shelf: '#0c2016',
    shelfEdge: '#6a5430',
    tray: '#17402a',
    trayEdge: '#8a7040',
    slotMark: '#3d7a55',
    lampOff: '#233a2c',
    lampOn: '#ffc640',
    lampAbsent: '#5a1e1e',
    shutterLight: '#c89a4a',
    shutterDark: '#5a4020',
    shutterRail: '#2a1e10',
    logoFace: '#fbf4e4',
    playFace: '#ffd23c',
    playRim: '#ff9600',
    playLabel: '#212121',
  };

  function fill(ops, x, y, w, h, color) {
    if (w > 0 && h > 0) ops.push([x, y, w, h, color]);
  }

  // Rows of '#' (ink) and '.' (nothing), drawn as horizontal runs.
  function bitmap(ops, rows, x, y, color, scale = 1) {
    rows.forEach((row, j) => {
      let i = 0;
      while (i < row.length) {
        if (row[i] !== '#') {
          i++;
          continue;
        }
        let e = i;
        while (row[e] === '#') e++;
        fill(ops, x + i * scale, y + j * scale, (e - i) * scale, scale, color);
        i = e;
      }
    });
  }

  function text(ops, str, x, y, color, scale = 1) {
    for (let i = 0; i < str.length; i++) bitmap(ops, fontGlyph(str[i]), x + i * 6 * scale, y, color, scale);
  }

  function centeredText(ops, str, cx, y, color, scale = 1) {
    text(ops, str, cx - Math.floor(textWidth(str, scale) / 2), y, color, scale);
  }

  function frame(ops, r, color, t = 1) {
    fill(ops, r.x, r.y, r.w, t, color);
    fill(ops, r.x, r.y + r.h - t, r.w, t, color);
    fill(ops, r.x, r.y + t, t, r.h - 2 * t, color);
    fill(ops, r.x + r.w - t, r.y + t, t, r.h - 2 * t, color);
  }

  const CROWNS = {
    11: ['...#...', '..###..', '.#####.', '.#####.'],
    12: ['#..#..#', '#.###.#', '#######', '.#####.'],
    13: ['#.#.#.#', '#######', '#######', '#.#.#.#'],
  };

  function suitColor(suit) {
    return suit === 1 || suit === 2 ? COLORS.red : COLORS.blue;
  }

  function drawCard(ops, x, y, card) {
    const edge = card.selected ? COLORS.selectedBorder : COLORS.border;
    fill(ops, x + 1, y, CARD_W - 2, 1, edge);
    fill(ops, x + 1, y + CARD_H - 1, CARD_W - 2, 1, edge);
    fill(ops, x, y + 1, 1, CARD_H - 2, edge);
    fill(ops, x + CARD_W - 1, y + 1, 1, CARD_H - 2, edge);
    fill(ops, x + 1, y + 1, CARD_W - 2, CARD_H - 2, COLORS.face);
    const glyph = RANK_GLYPHS[card.rank];
    bitmap(ops, glyph, x + LEFT_INDEX.dx, y + LEFT_INDEX.dy, COLORS.ink);
    bitmap(ops, glyph, x + RIGHT_INDEX.dx, y + RIGHT_INDEX.dy, COLORS.ink);
    const sc = suitColor(card.suit);
    // Suit marks stay clear of everything the program compares at an index.
    bitmap(ops, SMALL_SUITS[card.suit], x + 9, y + 17, sc);
    bitmap(ops, SMALL_SUITS[card.suit], x + 30, y + 37, sc);
    bitmap(ops, BIG_SUITS[card.suit], x + 15, y + 24, sc);
    if (CROWNS[card.rank]) bitmap(ops, CROWNS[card.rank], x + 17, y + 18, COLORS.gold);
  }
  return { COLORS, fill, bitmap, text, centeredText, frame, suitColor, drawCard };
})();

modules.screens = (() => {
  const { COLORS, bitmap, centeredText, drawCard, fill, frame, text } = modules.draw;
  const { textWidth } = modules.glyphs;
  const { AREA_H, AREA_W, HEADER, PLAY_BUTTON, SCREENS, SHELF } = modules.layout;
  // The screens other than the card table: prompts, pop-ups, the dealing screen,
  // the end of a game and the start screen. Each keeps the spot by which the
  // program recognises it (layout.js, probes) free of anything that changes.


  const PANEL = {
    1: { bg: '#12404a', edge: COLORS.gold },
    2: { bg: '#4a1420', edge: '#e07040' },
    3: { bg: '#3a1850', edge: '#c070e0' },
    4: { bg: '#2a3648', edge: '#9aa8c0' },
    5: { bg: '#0f3a3a', edge: '#40c0b0' },
    6: { bg: '#3c1010', edge: '#e0b84c' },
    7: { bg: '#18224a', edge: '#7088d0' },
    8: { bg: '#3a2410', edge: '#d09050' },
    9: { bg: '#241a50', edge: '#b0a0f0' },
    10: { bg: '#173820', edge: '#80c080' },
    12: { bg: '#101c3a', edge: COLORS.gold },
  };

  const TITLE = '#f0d070';
  const BODY = '#d8e4ec';

  const BUTTON = {
    1: { face: '#2e9a4e', edge: '#15502a', label: '#f2eed8' },
    2: { face: '#c85a1e', edge: '#6a2a08', label: '#fff0d0' },
    7: { face: '#3a9a5a', edge: '#164a28', label: '#f4f4e0' },
    8: { face: '#d07a28', edge: '#5a3008', label: '#231408' },
    9: { face: '#6a5ad0', edge: '#2a2070', label: '#f4f0ff' },
    10: { face: '#3a8a40', edge: '#1a4a1c', label: '#f0f8e0' },
    12: { face: '#f0a020', edge: '#7a4a08', label: '#2a1a08' },
  };

  const CONTENT = {
    1: { title: 'TABLE CLEARED!', lines: ['ALL FIFTY-TWO CARDS ARE GONE.', 'WELL PLAYED!'] },
    2: { title: 'TIME IS UP!', lines: ['THE ROUND CLOCK RAN OUT.', 'TRY A FRESH DEAL.'] },
    3: { title: 'SPECIAL OFFER!', lines: ['GET 500 BONUS COINS', 'FOR PLAYING EVERY DAY.', '', 'OFFER ENDS SOON!'] },
    4: { title: 'ENJOYING IT?', lines: ['TELL YOUR FRIENDS ABOUT', 'TWINFOLD SOLITAIRE.', '', '* * * * *'] },
    5: { title: 'NEW CHALLENGE', lines: ['A NEW DAILY CHALLENGE', 'WAITS FOR YOU EVERY', 'MORNING.'] },
    6: { title: 'TOURNAMENT', lines: ['THE WEEKEND TOURNAMENT', 'STARTS ON SATURDAY.', '', 'CLEAR TABLES, WIN PRIZES!'] },
    7: { title: 'NEW GAME?', lines: ['THIS GAME WILL BE LOST.'] },
    8: { title: 'OUT OF MOVES', lines: ['NO PAIR CAN BE MADE.', 'BETTER LUCK NEXT DEAL!'] },
    9: { title: 'DAILY BONUS!', lines: ['+50 COINS'] },
    10: { title: 'TIP', lines: ['PAIR TWO CARDS THAT', 'ADD UP TO 13.'] },
  };

  function panel(ops, n) {
    const r = SCREENS[n].panel;
    const p = PANEL[n];
    fill(ops, r.x + 3, r.y + 3, r.w, r.h, '#0a140e');
    fill(ops, r.x, r.y, r.w, r.h, p.bg);
    frame(ops, r, p.edge, 2);
    return r;
  }

  function labelButton(ops, n, b) {
    const s = BUTTON[n];
    const r = b.rect;
    fill(ops, r.x, r.y, r.w, r.h, s.edge);
    fill(ops, r.x + 2, r.y + 2, r.w - 4, r.h - 5, s.face);
    const w = textWidth(b.label, b.scale);
    const x = b.textX ?? r.x + Math.floor((r.w - w) / 2);
    const y = b.textY ?? r.y + Math.floor((r.h - 7 * b.scale) / 2);
    text(ops, b.label, x, y, s.label, b.scale);
  }

  const X_ROWS = ['#....#', '##..##', '.####.', '..##..', '.####.', '##..##', '#....#'];

  function closeButton(ops, b) {
    const r = b.rect;
    if (b.close === 'box') {
      fill(ops, r.x, r.y, r.w, r.h, '#7a1014');
      fill(ops, r.x + 1, r.y + 1, r.w - 2, r.h - 2, '#c8282c');
      bitmap(ops, X_ROWS, r.x + 4, r.y + 3, '#f8e8e8', 2);
    } else if (b.close === 'disc') {
      // A round disc: a dark ring around a light face.
      const disc = (inset, color) => {
        for (const [dx, dy] of [[6, 0], [4, 1], [2, 2], [1, 4], [0, 6]]) {
          fill(ops, r.x + dx + inset, r.y + dy + inset, r.w - 2 * (dx + inset), r.h - 2 * (dy + inset), color);
        }
      };
      disc(0, '#50545c');
      disc(2, '#9aa0aa');
      bitmap(ops, X_ROWS, r.x + 6, r.y + 5, '#30343c', 2);
    } else if (b.close === 'pill') {
      fill(ops, r.x + 2, r.y, r.w - 4, r.h, '#303848');
      fill(ops, r.x, r.y + 2, r.w, r.h - 4, '#303848');
      bitmap(ops, X_ROWS, r.x + 4, r.y + 4, '#f0c040', 2);
      text(ops, 'ESC', r.x + 18, r.y + 8, '#a8b4c8');
    } else {
      fill(ops, r.x, r.y, r.w, r.h, '#5a1a14');
      text(ops, 'CLOSE', r.x + 6, r.y + 4, '#f0e0c0');
      fill(ops, r.x + 6, r.y + 14, 29, 2, '#e0b84c');
    }
  }

  function progressBar(ops) {
    const bar = { x: 150, y: 355, w: 200, h: 14 };
    fill(ops, bar.x - 2, bar.y - 2, bar.w + 4, bar.h + 4, '#e0b84c');
    for (let y = 0; y < bar.h; y++) {
      let x = 0;
      while (x < bar.w) {
        const lit = (x + y) % 8 < 4;
        let e = x;
        while (e < bar.w && ((e + y) % 8 < 4) === lit) e++;
        fill(ops, bar.x + x, bar.y + y, e - x, 1, lit ? '#f0c040' : '#2a4a30');
        x = e;
      }
    }
  }

  function drawScreen(ops, scene) {
    const n = scene.screen;
    const def = SCREENS[n];
    if (n === 11) {
      fill(ops, 0, HEADER.h + 1, AREA_W, AREA_H - HEADER.h - 1, '#143a24');
      // No cells while dealing: the shelf gives way to the plain header.
      fill(ops, SHELF.x, 0, SHELF.w, HEADER.h, COLORS.header);
      fill(ops, SHELF.x, HEADER.h, SHELF.w, 1, COLORS.headerLine);
      centeredText(ops, 'SHUFFLING', 250, 250, TITLE, 2);
      centeredText(ops, 'AND DEALING THE CARDS...', 250, 280, BODY);
      progressBar(ops);
      return;
    }
    const r = panel(ops, n);
    const cx = r.x + Math.floor(r.w / 2);
    if (n === 12) {
      centeredText(ops, 'GAME OVER', 250, 180, TITLE, 2);
      centeredText(ops, scene.endText || 'NO MORE MOVES', cx, 210, BODY);
      centeredText(ops, `MOVES MADE: ${scene.moves ?? 0}`, cx, 226, BODY);
      centeredText(ops, `CARDS LEFT: ${scene.cardsLeft ?? 0}`, cx, 240, BODY);
    } else if (n === 10) {
      text(ops, CONTENT[n].title, r.x + 12, r.y + 12, TITLE, 2);
      CONTENT[n].lines.forEach((line, i) => text(ops, line, r.x + 12, r.y + 36 + 11 * i, BODY));
    } else {
      const c = CONTENT[n];
      const titleY = n === 8 ? 176 : r.y + 12;
      centeredText(ops, c.title, cx, titleY, TITLE, 2);
      const lineY = n === 9 ? 180 : titleY + 28;
      c.lines.forEach((line, i) => centeredText(ops, line, cx, lineY + 12 * i, BODY, n === 9 ? 2 : 1));
      if (n === 8) {
        centeredText(ops, `MOVES MADE: ${scene.moves ?? 0}`, cx, 236, BODY);
        centeredText(ops, `CARDS LEFT: ${scene.cardsLeft ?? 0}`, cx, 250, BODY);
      }
      if (n === 9) {
        centeredText(ops, 'COME BACK TOMORROW', cx, 264, BODY);
        centeredText(ops, 'FOR ANOTHER BONUS!', cx, 290, BODY);
      }
    }
    for (const b of def.buttons) {
      if (b.close) closeButton(ops, b);
      else labelButton(ops, n, b);
    }
  }

  const PLAY_LABEL_X = 136;

  function playButton(ops) {
    const r = PLAY_BUTTON;
    // An orange rim beside a yellow face, the rim thickest at the bottom, and a
    // dark label: the picture the program looks for on a start screen.
    fill(ops, r.x, r.y, r.w, r.h, COLORS.playRim);
    fill(ops, r.x + 3, r.y + 3, r.w - 6, r.h - 8, COLORS.playFace);
    text(ops, 'PLAY', PLAY_LABEL_X, 13, COLORS.playLabel, 2);
    bitmap(ops, ['#...', '##..', '###.', '####', '###.', '##..', '#...'], 114, 13, COLORS.playLabel, 2);
  }

  const SAMPLE_CARDS = [
    { rank: 13, suit: 0 },
    { rank: 1, suit: 1 },
    { rank: 12, suit: 2 },
    { rank: 6, suit: 3 },
    { rank: 7, suit: 1 },
  ];

  function drawStartScreen(ops, scene) {
    fill(ops, 0, 0, AREA_W, AREA_H, COLORS.felt);
    fill(ops, 0, 0, AREA_W, 50, COLORS.header);
    fill(ops, 0, 50, AREA_W, 1, COLORS.headerLine);
    playButton(ops);
    text(ops, 'PRACTICE TABLE', 300, 15, COLORS.headerText);
    text(ops, 'PRESS PLAY TO DEAL', 300, 27, COLORS.headerDim);
    centeredText(ops, 'TWINFOLD', 250, 84, TITLE, 4);
    centeredText(ops, 'SOLITAIRE', 250, 122, COLORS.headerText, 2);
    SAMPLE_CARDS.forEach((card, i) => drawCard(ops, 150 + 42 * i, 156 + (i === 2 ? 0 : i === 1 || i === 3 ? 6 : 14), card));
    const rules = [
      'PAIR TWO CARDS WHOSE RANKS ADD UP TO 13:',
      'A+Q  2+J  3+10  4+9  5+8  6+7',
      'A KING IS REMOVED ON ITS OWN.',
      'PARK A CARD IN A FREE CELL WHEN STUCK.',
      'CLEAR THE WHOLE TABLE TO WIN.',
    ];
    rules.forEach((line, i) => centeredText(ops, line, 250, 250 + 16 * i, BODY));
    centeredText(ops, 'GOOD LUCK!', 250, 350, TITLE, 2);
    const cells = scene.position.cells.filter((c) => c.available).length;
    const t = scene.timeLeft;
    const round = t == null ? 'NO TIME LIMIT' : `ROUND ${Math.floor(t / 60)}:${String(t % 60).padStart(2, '0')}`;
    centeredText(ops, `GAME ${scene.seed ?? 0}   ${cells} FREE CELL${cells === 1 ? '' : 'S'}   ${round}`, 250, 430, COLORS.headerDim);
  }
  return { drawScreen, drawStartScreen };
})();

modules.render = (() => {
  const { COLORS, bitmap, centeredText, drawCard, fill, frame, text } = modules.draw;
  const { AREA_H, AREA_W, CELL_CARD, CELL_LAMP, CELL_TRAY, HEADER, LOGO, METER_LAMPS, RAISE_CELL, RAISE_PILE, RAISE_STOCK, SHELF, STOCK_STEP, STOCK_TOP_CARD, STOCK_TRAY, TOP_SLOT, pileCardRect, pileSlot } = modules.layout;
  const { drawScreen, drawStartScreen } = modules.screens;
  // Draws the game area: the card table, with one of the other screens over it
  // or, for the start screen, instead of it.


  function drawEmptyPlace(ops, r) {
    frame(ops, { x: r.x + 2, y: r.y + 2, w: r.w - 4, h: r.h - 4 }, COLORS.feltLine);
  }

  const LOGO_ROWS = [
    '...............',
    '.GGGGGGGG......',
    '.GWWWWWWG......',
    '.GWRRWWWG......',
    '.GWRRWGGGGGGGG.',
    '.GWWWWGWWWWWWG.',
    '.GWWWWGWWWWWWG.',
    '.GWWWWGWWBBWWG.',
    '.GWWWWGWWBBWWG.',
    '.GWWWWGWWWWWWG.',
    '.GGGGGGWWWWWWG.',
    '......GWWWWWWG.',
    '......GWWWWWWG.',
    '......GGGGGGGG.',
    '...............',
  ];

  function drawLogo(ops) {
    const palette = { G: COLORS.gold, W: COLORS.logoFace, R: COLORS.red, B: COLORS.blue };
    fill(ops, LOGO.x, LOGO.y, LOGO.w, LOGO.h, COLORS.header);
    for (const [key, color] of Object.entries(palette)) {
      bitmap(ops, LOGO_ROWS.map((row) => row.replace(/./g, (c) => (c === key ? '#' : '.'))), LOGO.x, LOGO.y, color);
    }
  }

  function drawHeader(ops, scene) {
    fill(ops, HEADER.x, HEADER.y, HEADER.w, HEADER.h, COLORS.header);
    fill(ops, 0, HEADER.h, AREA_W, 1, COLORS.headerLine);
    drawLogo(ops);
    text(ops, 'TWINFOLD', 24, 10, COLORS.headerText);
    text(ops, 'SOLITAIRE', 18, 21, COLORS.headerDim);
    text(ops, `MOVES ${scene.moves ?? 0}`, 300, 10, COLORS.headerText);
    const t = scene.timeLeft;
    const clock = t == null ? 'NO TIME LIMIT' : `TIME ${Math.floor(t / 60)}:${String(t % 60).padStart(2, '0')}`;
    text(ops, clock, 300, 21, COLORS.headerDim);
    text(ops, `GAME ${scene.seed ?? 0}`, 420, 10, COLORS.headerDim);
  }

  function drawCells(ops, pos) {
    fill(ops, SHELF.x, SHELF.y, SHELF.w, SHELF.h, COLORS.shelf);
    frame(ops, SHELF, COLORS.shelfEdge);
    centeredText(ops, 'FREE CELLS', SHELF.x + SHELF.w / 2, 10, COLORS.headerDim);
    for (let k = 0; k < 2; k++) {
      const cell = pos.cells[k];
      const tray = CELL_TRAY[k];
      const card = CELL_CARD[k];
      const lamp = CELL_LAMP[k];
      fill(ops, tray.x, tray.y, tray.w, tray.h, COLORS.tray);
      frame(ops, tray, COLORS.trayEdge);
      // A rivet in the left tray's corner: the locator's third picture is cut
      // there, and without it the right tray's corner would look the same.
      if (k === 1) fill(ops, tray.x + 3, tray.y + 3, 2, 2, COLORS.trayEdge);
      if (!cell.available) {
        // A closed shutter: this game has no such cell.
        const shutter = { x: tray.x + 2, y: tray.y + 2, w: tray.w - 4, h: lamp.y - tray.y - 3 };
        fill(ops, shutter.x, shutter.y, shutter.w, shutter.h, COLORS.shutterDark);
        for (let y = shutter.y + 2; y < shutter.y + shutter.h - 2; y += 6) {
          fill(ops, shutter.x + 1, y, shutter.w - 2, 3, COLORS.shutterLight);
        }
        frame(ops, shutter, COLORS.shutterRail, 2);
        fill(ops, lamp.x, lamp.y, lamp.w, lamp.h, COLORS.lampAbsent);
        continue;
      }
      fill(ops, lamp.x, lamp.y, lamp.w, lamp.h, cell.rank ? COLORS.lampOn : COLORS.lampOff);
      if (cell.rank) {
        drawCard(ops, card.x + (cell.selected ? RAISE_CELL.dx : 0), card.y + (cell.selected ? RAISE_CELL.dy : 0), cell);
      } else {
        drawEmptyPlace(ops, card);
      }
    }
  }

  function drawPiles(ops, pos) {
    for (let row = 0; row < 4; row++) {
      for (let side = 0; side < 2; side++) {
        const pile = pos.piles[row * 2 + side];
        if (pile.length === 0) {
          drawEmptyPlace(ops, pileCardRect(side, row, TOP_SLOT[side]));
          continue;
        }
        pile.forEach((card, i) => {
          const r = pileCardRect(side, row, pileSlot(side, i, pile.length));
          const raise = card.selected ? RAISE_PILE : { dx: 0, dy: 0 };
          drawCard(ops, r.x + raise.dx, r.y + raise.dy, card);
        });
      }
    }
  }

  function drawStock(ops, pos) {
    fill(ops, STOCK_TRAY.x, STOCK_TRAY.y, STOCK_TRAY.w, STOCK_TRAY.h, COLORS.feltDark);
    frame(ops, STOCK_TRAY, COLORS.feltLine);
    const n = pos.stock.length;
    if (n === 0) {
      centeredText(ops, 'STOCK EMPTY', STOCK_TRAY.x + STOCK_TRAY.w / 2, 454, COLORS.feltLine);
      return;
    }
    pos.stock.forEach((card, i) => {
      const isTop = i === n - 1;
      const x = isTop ? STOCK_TOP_CARD.x : STOCK_TOP_CARD.x - 140 + STOCK_STEP * i;
      const raise = card.selected ? RAISE_STOCK : { dx: 0, dy: 0 };
      drawCard(ops, x + raise.dx, STOCK_TOP_CARD.y + raise.dy, card);
    });
  }

  function drawMeter(ops, meter) {
    text(ops, 'BONUS', 409, 471, COLORS.headerDim);
    METER_LAMPS.forEach((r, i) => {
      fill(ops, r.x, r.y, r.w, r.h, COLORS.shelf);
      fill(ops, r.x + 1, r.y + 1, r.w - 2, r.h - 1, meter > i ? COLORS.lampOn : COLORS.lampOff);
    });
  }

  function drawTable(ops, scene) {
    const pos = scene.position;
    fill(ops, 0, 0, AREA_W, AREA_H, COLORS.felt);
    drawHeader(ops, scene);
    drawCells(ops, pos);
    drawPiles(ops, pos);
    drawStock(ops, pos);
    drawMeter(ops, pos.meter);
  }

  function renderScene(scene) {
    const ops = [];
    if (scene.screen === 13) {
      drawStartScreen(ops, scene);
      return ops;
    }
    drawTable(ops, scene);
    if (scene.screen) drawScreen(ops, scene);
    return ops;
  }
  return { drawTable, renderScene };
})();

modules.game = (() => {
  const { deal } = modules.deal;
  const { formatPosition } = modules.notation;
  const { BOARD_DX, POPUP_SCREENS, screenButtonAt, tablePlaceAt } = modules.layout;
  const { applyMove, canStillRemove, clearSelection, countCards, exposedCard, findSelected, isCleared, kingMove, pairMove, placeMove, samePlace } = modules.rules;
  // The game's flow: start screen, dealing, the table, prompts, pop-ups and the
  // end of a game. It knows nothing of the page: presses come in as game-area
  // points and the time from an injected clock, so tests can drive it.


  const DEAL_MS = 1000;
  const END_DELAY_MS = 800;
  // With pop-ups on, one appears after these many moves and every 12 moves more.
  const FIRST_POPUP_MOVE = 4;
  const POPUP_EVERY = 12;

  function placeName(place) {
    if (place.kind === 'pile') return `pile (${place.side}, ${place.row})`;
    if (place.kind === 'cell') return `cell ${place.k}`;
    return 'stock';
  }

  function moveWords(move) {
    if (move.cellPair) return 'pair the two free cells';
    return `move ${move.fromStock} ${move.fromSide} ${move.fromRow} ${move.toSide} ${move.toRow}`;
  }

  class Game {
    constructor({ seed = 1, cells = 2, autostart = false, time = 0, popups = false, screen = 0, position = null, now = () => 0 } = {}) {
      this.now = now;
      this.cells = cells;
      this.timeLimit = time;
      this.popups = popups;
      this.log = [];
      this.history = [];
      this.fixedScreen = screen > 0;
      this.newGame(seed, position);
      if (screen > 0) this.screen = screen;
      else if (autostart) this.showTable();
      else this.screen = 13;
      this.recordHistory();
    }

    newGame(seed, position = null) {
      this.seed = seed;
      this.position = position ?? deal(seed, this.cells);
      this.status = 'playing';
      this.moves = 0;
      this.popupCount = 0;
      this.endPending = null;
      this.endText = '';
      this.roundEndsAt = null;
      this.dealingUntil = null;
    }

    showTable() {
      this.screen = 0;
      if (this.timeLimit > 0 && this.roundEndsAt === null) this.roundEndsAt = this.now() + this.timeLimit * 1000;
    }

    startDealing(seed) {
      this.newGame(seed);
      this.screen = 11;
      this.dealingUntil = this.now() + DEAL_MS;
    }

    positionText() {
      return formatPosition(this.position);
    }

    title() {
      return `Twinfold Solitaire | ${this.positionText()} | ${this.status} | moves ${this.moves}`;
    }

    recordHistory() {
      const text = this.positionText();
      if (this.history[this.history.length - 1] !== text) this.history.push(text);
    }

    timeLeft() {
      if (this.timeLimit <= 0) return null;
      if (this.roundEndsAt === null) return this.timeLimit;
      return Math.max(0, Math.ceil((this.roundEndsAt - this.now()) / 1000));
    }

    scene() {
      return {
        screen: this.screen,
        position: this.position,
        moves: this.moves,
        seed: this.seed,
        timeLeft: this.timeLeft(),
        endText: this.endText,
        cardsLeft: countCards(this.position),
      };
    }

    state() {
      return {
        title: this.title(),
        position: this.positionText(),
        status: this.status,
        moves: this.moves,
        screen: this.screen,
        seed: this.seed,
        log: this.log.map((e) => ({ ...e })),
        history: [...this.history],
      };
    }

    // Moves the game on in time: the dealing screen, the end of a game shown
    // after a short look at the final table, and the round clock.
    tick() {
      if (this.fixedScreen) return;
      const t = this.now();
      if (this.screen === 11 && this.dealingUntil !== null && t >= this.dealingUntil) {
        this.dealingUntil = null;
        this.showTable();
      }
      if (this.endPending && t >= this.endPending.at) {
        const { won } = this.endPending;
        this.endPending = null;
        this.screen = won ? 1 : 12;
      }
      if (this.status === 'playing' && this.roundEndsAt !== null && t >= this.roundEndsAt && [0, 3, 4, 5, 6].includes(this.screen)) {
        this.status = 'lost';
        this.endText = 'TIME IS UP';
        this.endPending = null;
        clearSelection(this.position);
        this.screen = 12;
      }
      this.recordHistory();
    }

    // A press at game-area point (x, y); returns what it did.
    press(x, y) {
      this.tick();
      const did = this.screen === 0 ? this.pressTable(x, y) : this.pressScreen(x, y);
      this.log.push({ x: x + BOARD_DX, y, did: did.text, ...(did.move ? { move: did.move } : {}) });
      this.recordHistory();
      return did.text;
    }

    pressScreen(x, y) {
      const button = screenButtonAt(this.screen, x, y);
      if (!button) return { text: 'ignored' };
      this.fixedScreen = false;
      switch (button.action) {
        case 'play':
          this.screen = 11;
          this.dealingUntil = this.now() + DEAL_MS;
          return { text: 'play' };
        case 'cleared-ok':
          this.screen = 12;
          return { text: 'ok' };
        case 'close':
          this.screen = this.status === 'playing' ? 0 : 12;
          if (this.screen === 0) this.showTable();
          return { text: 'close' };
        case 'new-game':
          this.startDealing(this.seed + 1);
          return { text: 'new game' };
        case 'play-again':
          this.startDealing(this.seed + 1);
          return { text: 'play again' };
        default:
          return { text: 'ignored' };
      }
    }

    pressTable(x, y) {
      if (this.status !== 'playing' || this.endPending) return { text: 'ignored' };
      const place = tablePlaceAt(x, y);
      if (!place) return { text: 'ignored' };
      const pos = this.position;
      const selected = findSelected(pos);
      const card = exposedCard(pos, place);
      if (!selected) {
        const king = kingMove(pos, place);
        if (king) return this.play(king, `remove the king from the ${placeName(place)}`);
        if (!card) return { text: 'ignored' };
        card.selected = true;
        return { text: `select ${placeName(place)}` };
      }
      if (samePlace(selected, place)) {
        clearSelection(pos);
        return { text: 'deselect' };
      }
      const move = card ? pairMove(pos, selected, place) : placeMove(pos, selected, place);
      if (!move) {
        if (!card && place.kind === 'cell' && !pos.cells[place.k].available) return { text: 'ignored' };
        clearSelection(pos);
        return { text: 'deselect' };
      }
      return this.play(move, moveWords(move));
    }

    play(move, text) {
      clearSelection(this.position);
      applyMove(this.position, move);
      this.moves++;
      if (isCleared(this.position)) {
        this.status = 'won';
        this.endText = 'YOU CLEARED THE TABLE!';
        this.endPending = { at: this.now() + END_DELAY_MS, won: true };
      } else if (!canStillRemove(this.position)) {
        this.status = 'lost';
        this.endText = 'NO MORE MOVES';
        this.endPending = { at: this.now() + END_DELAY_MS, won: false };
      } else if (this.popups && this.moves >= FIRST_POPUP_MOVE && (this.moves - FIRST_POPUP_MOVE) % POPUP_EVERY === 0) {
        this.screen = POPUP_SCREENS[this.popupCount++ % POPUP_SCREENS.length];
      }
      const five = move.cellPair ? null : [move.fromStock, move.fromSide, move.fromRow, move.toSide, move.toRow];
      return { text, move: five ?? 'cell pair' };
    }
  }
  return { DEAL_MS, END_DELAY_MS, FIRST_POPUP_MOVE, POPUP_EVERY, Game };
})();

modules.main = (() => {
  const { Game } = modules.game;
  const { renderScene } = modules.render;
  const { parsePosition } = modules.notation;
  const { AREA_H, AREA_W, BOARD_DX } = modules.layout;
  // The page: reads the URL parameters, paints the game area on the canvas,
  // turns mouse presses into game presses and keeps the title and
  // window.twinfold up to date.


  function readOptions(search) {
    const params = new URLSearchParams(search);
    const notes = [];
    const int = (name, fallback, ok) => {
      if (!params.has(name)) return fallback;
      const text = params.get(name);
      const value = /^\d+$/.test(text) ? Number(text) : NaN;
      if (Number.isSafeInteger(value) && ok(value)) return value;
      notes.push(`${name}=${text} is not valid; using ${fallback}`);
      return fallback;
    };
    const flag = (name) => params.has(name) && !['0', 'false', 'no', 'off'].includes(params.get(name).toLowerCase());
    const options = {
      seed: int('seed', 1, (v) => v <= 0xffffffff),
      cells: int('cells', 2, (v) => v <= 2),
      time: int('time', 0, () => true),
      screen: int('screen', 0, (v) => v >= 1 && v <= 13),
      autostart: flag('autostart'),
      popups: flag('popups'),
      position: null,
    };
    if (params.has('position')) {
      try {
        options.position = parsePosition(params.get('position'));
      } catch (e) {
        notes.push(`position not used: ${e.message}`);
      }
    }
    return { options, notes };
  }

  function start() {
    const canvas = document.getElementById('game');
    canvas.width = AREA_W;
    canvas.height = AREA_H;
    const ctx = canvas.getContext('2d', { alpha: false });
    ctx.imageSmoothingEnabled = false;
    const { options, notes } = readOptions(window.location.search);
    const game = new Game({ ...options, now: () => performance.now() });
    const noteBox = document.getElementById('notes');
    if (noteBox) noteBox.textContent = notes.join('; ');

    let shown = '';
    const paint = () => {
      game.tick();
      const scene = game.scene();
      const key = `${scene.screen}|${game.positionText()}|${scene.moves}|${scene.timeLeft}|${game.status}|${scene.seed}`;
      if (key === shown) return;
      shown = key;
      for (const [x, y, w, h, color] of renderScene(scene)) {
        ctx.fillStyle = color;
        ctx.fillRect(x, y, w, h);
      }
      document.title = game.title();
    };

    canvas.addEventListener('mousedown', (e) => {
      if (e.button !== 0) return;
      const r = canvas.getBoundingClientRect();
      game.press(Math.floor(e.clientX - r.left), Math.floor(e.clientY - r.top));
      paint();
    });
    canvas.addEventListener('contextmenu', (e) => e.preventDefault());

    window.twinfold = {
      state: () => game.state(),
      // A press at a board point (x is 20 larger than the canvas x).
      press: (x, y) => {
        const did = game.press(x - BOARD_DX, y);
        paint();
        return did;
      },
    };
    paint();
    setInterval(paint, 100);
  }

  if (typeof document !== 'undefined') {
    if (document.readyState === 'loading') document.addEventListener('DOMContentLoaded', start);
    else start();
  }
  return { readOptions };
})();
})();
