// Drawing primitives shared by the table and the screens. Everything is a
// filled rectangle with integer coordinates and one flat colour, so the
// browser's canvas and the tests' pixel buffer hold the same pixels.

import { BIG_SUITS, RANK_GLYPHS, SMALL_SUITS, fontGlyph, textWidth } from './glyphs.js';
import { CARD_H, CARD_W, LEFT_INDEX, RIGHT_INDEX } from './layout.js';

// The card face is not pure white: white is the "don't compare" colour of the
// program's templates. Ink is used for rank indices only; every other mark on
// a card has a colour far from both ink and face, so it can never pass for
// part of an index.
export const COLORS = {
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

export function fill(ops, x, y, w, h, color) {
  if (w > 0 && h > 0) ops.push([x, y, w, h, color]);
}

// Rows of '#' (ink) and '.' (nothing), drawn as horizontal runs.
export function bitmap(ops, rows, x, y, color, scale = 1) {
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

export function text(ops, str, x, y, color, scale = 1) {
  for (let i = 0; i < str.length; i++) bitmap(ops, fontGlyph(str[i]), x + i * 6 * scale, y, color, scale);
}

export function centeredText(ops, str, cx, y, color, scale = 1) {
  text(ops, str, cx - Math.floor(textWidth(str, scale) / 2), y, color, scale);
}

export function frame(ops, r, color, t = 1) {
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

export function suitColor(suit) {
  return suit === 1 || suit === 2 ? COLORS.red : COLORS.blue;
}

export function drawCard(ops, x, y, card) {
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

