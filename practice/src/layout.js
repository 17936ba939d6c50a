// Where everything lies in the 500 x 490 game area. Coordinates are pixels of
// the game area ("capture" points); the desktop program clicks at board points,
// whose x is BOARD_DX larger for the same pixel. Rectangles are {x, y, w, h}
// with x, y the top-left pixel.

export const AREA_W = 500;
export const AREA_H = 490;
export const BOARD_DX = 20;

export const CARD_W = 40;
export const CARD_H = 58;
// Every card carries its rank index twice: at the top left (read on the left
// piles, the stock and the cells) and at the bottom right (read on the right
// piles, whose cards show only their right strip).
export const LEFT_INDEX = { dx: 2, dy: 3 };
export const RIGHT_INDEX = { dx: 29, dy: 45 };
export const FAN_STEP = 16;
export const STOCK_STEP = 14;
export const RAISE_PILE = { dx: -3, dy: -3 };
export const RAISE_CELL = { dx: 0, dy: -3 };
export const RAISE_STOCK = { dx: 0, dy: -3 };

export const ROW_STEP = 73;
const ROW_TOP = 114;

export function inRect(r, x, y) {
  return x >= r.x && y >= r.y && x < r.x + r.w && y < r.y + r.h;
}

// Left piles fan to the left of their top card, which always lies at slot 7;
// right piles fan to the right of their top card at slot 0. Slot i of a left
// pile has its index at x = 47 + 16 i, of a right pile at x = 304 + 16 i.
export function leftIndexPoint(slot, row) {
  return { x: 47 + FAN_STEP * slot, y: 117 + ROW_STEP * row };
}

export function rightIndexPoint(slot, row) {
  return { x: 304 + FAN_STEP * slot, y: 159 + ROW_STEP * row };
}

export function pileCardRect(side, row, slot) {
  const x = side === 0 ? leftIndexPoint(slot, row).x - LEFT_INDEX.dx : rightIndexPoint(slot, row).x - RIGHT_INDEX.dx;
  return { x, y: ROW_TOP + ROW_STEP * row, w: CARD_W, h: CARD_H };
}

// Slot of card i (0 = farthest from the middle) of a pile of n cards.
export function pileSlot(side, i, n) {
  return side === 0 ? 8 - n + i : n - 1 - i;
}

export const TOP_SLOT = [7, 0];

function raisedUnion(r, raise) {
  return {
    x: r.x + Math.min(0, raise.dx),
    y: r.y + Math.min(0, raise.dy),
    w: r.w + Math.abs(raise.dx),
    h: r.h + Math.abs(raise.dy),
  };
}

// Free cells: cell 0 is the right one, cell 1 the left one.
export const CELL_INDEX = [
  { x: 215, y: 27 },
  { x: 152, y: 27 },
];
export const CELL_CARD = CELL_INDEX.map((p) => ({ x: p.x - LEFT_INDEX.dx, y: p.y - LEFT_INDEX.dy, w: CARD_W, h: CARD_H }));
export const CELL_TRAY = CELL_CARD.map((c) => ({ x: c.x - 5, y: 18, w: CARD_W + 10, h: 87 }));
// The lamp under each tray lights while the cell holds a card.
export const CELL_LAMP = CELL_TRAY.map((t) => ({ x: t.x + 2, y: 93, w: t.w - 4, h: 9 }));
export const SHELF = { x: 137, y: 8, w: 134, h: 101 };

export const STOCK_INDEX_Y = 412;
export function stockIndexPoint(k) {
  return { x: 11 + STOCK_STEP * k, y: STOCK_INDEX_Y };
}
export const STOCK_TOP_INDEX = { x: 151, y: STOCK_INDEX_Y };
export const STOCK_TOP_CARD = { x: 149, y: 409, w: CARD_W, h: CARD_H };
export const STOCK_TRAY = { x: 3, y: 401, w: 194, h: 74 };

export const METER_LAMPS = [
  { x: 409, y: 481, w: 24, h: 9 },
  { x: 446, y: 481, w: 24, h: 9 },
  { x: 478, y: 481, w: 22, h: 9 },
];

export const HEADER = { x: 0, y: 0, w: AREA_W, h: 40 };
// The game's emblem, the picture by which the program finds the game.
export const LOGO = { x: 82, y: 12, w: 15, h: 15 };
// On the start screen the play button's left edge takes the emblem's place.
export const PLAY_BUTTON = { x: 86, y: 8, w: 147, h: 35 };

export function pileZone(side, row) {
  return raisedUnion(pileCardRect(side, row, TOP_SLOT[side]), RAISE_PILE);
}

export const STOCK_ZONE = raisedUnion(STOCK_TOP_CARD, RAISE_STOCK);

// What a press on the card table can reach, in hit-test order.
export const TABLE_ELEMENTS = [
  ...[0, 1, 2, 3].flatMap((row) => [0, 1].map((side) => ({ place: { kind: 'pile', side, row }, rect: pileZone(side, row) }))),
  ...[0, 1].map((k) => ({ place: { kind: 'cell', k }, rect: CELL_TRAY[k] })),
  { place: { kind: 'stock' }, rect: STOCK_ZONE },
];

export function tablePlaceAt(x, y) {
  return TABLE_ELEMENTS.find((e) => inRect(e.rect, x, y))?.place ?? null;
}

// The game's other screens. Each has the panel it draws, its buttons (with the
// action a press on them starts) and the distinctive spot by which the program
// tells it from every other screen.
export const SCREENS = {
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

export const POPUP_SCREENS = [3, 4, 5, 6];

export function screenButtonAt(screen, x, y) {
  return SCREENS[screen]?.buttons.find((b) => inRect(b.rect, x, y)) ?? null;
}
