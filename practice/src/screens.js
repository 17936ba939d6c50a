// The screens other than the card table: prompts, pop-ups, the dealing screen,
// the end of a game and the start screen. Each keeps the spot by which the
// program recognises it (layout.js, probes) free of anything that changes.

import { COLORS, bitmap, centeredText, drawCard, fill, frame, text } from './draw.js';
import { textWidth } from './glyphs.js';
import { AREA_H, AREA_W, HEADER, PLAY_BUTTON, SCREENS, SHELF } from './layout.js';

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

export function drawScreen(ops, scene) {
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

export function drawStartScreen(ops, scene) {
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
