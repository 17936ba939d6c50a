// Draws the game area: the card table, with one of the other screens over it
// or, for the start screen, instead of it.

import { COLORS, bitmap, centeredText, drawCard, fill, frame, text } from './draw.js';
import {
  AREA_H, AREA_W, CELL_CARD, CELL_LAMP, CELL_TRAY, HEADER, LOGO, METER_LAMPS, RAISE_CELL, RAISE_PILE,
  RAISE_STOCK, SHELF, STOCK_STEP, STOCK_TOP_CARD, STOCK_TRAY, TOP_SLOT, pileCardRect, pileSlot,
} from './layout.js';
import { drawScreen, drawStartScreen } from './screens.js';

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

export function drawTable(ops, scene) {
  const pos = scene.position;
  fill(ops, 0, 0, AREA_W, AREA_H, COLORS.felt);
  drawHeader(ops, scene);
  drawCells(ops, pos);
  drawPiles(ops, pos);
  drawStock(ops, pos);
  drawMeter(ops, pos.meter);
}

export function renderScene(scene) {
  const ops = [];
  if (scene.screen === 13) {
    drawStartScreen(ops, scene);
    return ops;
  }
  drawTable(ops, scene);
  if (scene.screen) drawScreen(ops, scene);
  return ops;
}

