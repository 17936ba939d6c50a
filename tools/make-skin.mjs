// Draws the program's own artwork: the main window's background and its
// button faces, the board view's card glyphs and hint markers, and the icons.
//
//   node tools/make-skin.mjs [--preview FILE.png] [--chromium BINARY]
//
// Writes resources/skin/<id>.png (24-bit RGB: button faces 168-185, hint
// markers 573 and 574, glyph strips 575 and 576, background 577) and
// resources/icons/ (RGBA: twinfold-aide-<size>.png for the program icon,
// 128.png = its 32-pixel form, 137.png the open folder, 138.png the play
// triangle). Smooth shapes and text are painted by headless Chromium's canvas
// with Debian's DejaVu fonts; pixel glyphs, markers and the folder are drawn
// here from hand-made bitmaps. No randomness and no timestamps: the same
// machine writes the same bytes every run. --preview also writes a 3x
// picture of the window, expanded and collapsed, with a sample board drawn
// the way the board view draws it, every face and every icon.

import { existsSync, mkdirSync, writeFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { Chromium } from './chromium.mjs';
import { encodePng, encodePngRgba } from '../practice/src/png.js';
import { Picture, parseColor } from '../practice/src/raster.js';
import { SMALL_SUITS } from '../practice/src/glyphs.js';
import { bitmap, text } from '../practice/src/draw.js';

const ROOT = join(dirname(fileURLToPath(import.meta.url)), '..');
const SKIN = join(ROOT, 'resources', 'skin');
const ICONS = join(ROOT, 'resources', 'icons');

// ---------------------------------------------------------------------------
// Geometry of the main window

// Dialog units to pixels for the template's 8-point MS Sans Serif at 96 dpi:
// 6 x 13 pixels per 4 x 8 units, rounded down.
const duX = (d) => Math.floor((d * 6) / 4);
const duY = (d) => Math.floor((d * 13) / 8);
const duRect = (x, y, w, h) => ({ x: duX(x), y: duY(y), w: duX(w), h: duY(h) });

export const BACKGROUND = { w: 227, h: 215 };
// The board view (0, 0, 231 x 151) spans the client's whole width; what it
// draws ends at row 144, so the felt ends there and the panel begins at the
// row the collapsed window starts from.
export const CLIENT = { w: duX(150), h: duY(132) };
export const SLOTS = {
  showHint: duRect(18, 94, 46, 12),
  playHint: duRect(18, 109, 46, 12),
  start: duRect(85, 94, 46, 12),
  collapse: duRect(85, 109, 46, 12),
};
// The collapsed window shows the background from this row down.
export const COLLAPSE = 145;
// Status text is drawn in rows H-14..H-2 (pane 0 from x 9, pane 1 from
// x 180); the plain strip under it begins below this row, early enough for a
// client area of either 214 or 215 rows.
export const STATUS_TOP = BACKGROUND.h - 17;

export const FACE = { w: 72, h: 20 };
export const FACES = [
  { slot: 'start', label: 'Autoplay', normal: 174, pressed: 173, disabled: 172 },
  { slot: 'start', label: 'Stop', normal: 183, pressed: 185, disabled: 184 },
  { slot: 'playHint', label: 'Play Hint', normal: 171, pressed: 182, disabled: 181 },
  { slot: 'showHint', label: 'Show Hint', normal: 170, pressed: 169, disabled: 168 },
  { slot: 'collapse', label: 'Collapse', normal: 177, pressed: 176, disabled: 175 },
  { slot: 'collapse', label: 'Expand', normal: 180, pressed: 179, disabled: 178 },
];

export const MARKER = { size: 23, key: [127, 127, 127], from: 573, to: 574 };
export const GLYPHS = { w: 11, h: 13, stripW: 143, stripH: 14, normal: 575, highlight: 576 };
export const CARD_ORANGE = [245, 138, 80];
export const ICON_SIZES = [16, 22, 24, 32, 48, 64, 128, 256];

// Where the board view draws (left piles, right piles, stock, cells).
const PILE_ROW_Y = (r) => 40 + 16 * r;
const STOCK_Y = 117;
const CELLS = [{ x: 105, y: 2 }, { x: 86, y: 2 }];

// ---------------------------------------------------------------------------
// Palette: felt and brass from the practice table, pink and purple buttons
// on a cream panel.

const PALETTE = {
  feltLight: '#2b8250',
  feltDark: '#1a5a35',
  feltDeep: '#123f26',
  feltLine: '#3d7a55',
  brass: '#c9a24a',
  brassLight: '#ecd28e',
  brassDark: '#8a6a2a',
  gold: '#e0b84c',
  goldDim: '#8fb89c',
  panel: '#f4e7d3',
  panelLow: '#efdfc6',
  strip: '#fcf6ea',
  stripEdge: '#dcc9a6',
  pinkTop: '#fcc6de',
  pinkBottom: '#f08fbb',
  pinkEdge: '#a2447f',
  pressedTop: '#e27aab',
  pressedBottom: '#f09cc3',
  disabledTop: '#f8e2eb',
  disabledBottom: '#f0d2de',
  disabledEdge: '#cfa9bc',
  purple: '#4c1c72',
  purpleDeep: '#3a1158',
  greyText: '#a3929b',
  cream: '#fbf4e4',
  heart: '#e8558f',
};

// ---------------------------------------------------------------------------
// Rank glyphs: 6 x 10 bold pixels in an 11 x 13 cell, one column in and one
// row down. Lower pile cards show only part of a glyph (the left pile's next
// card covers columns 9 and 10, the right pile's covers column 0, the stock's
// columns 7 to 10), so every rank keeps to columns 1 to 6; "10" alone needs
// more and stays readable from its left half.

const RANK_ROWS = [
  ['..##..', '.####.', '##..##', '##..##', '##..##', '######', '######', '##..##', '##..##', '##..##'],
  ['.####.', '######', '##..##', '....##', '...###', '..###.', '.###..', '###...', '######', '######'],
  ['.####.', '######', '##..##', '....##', '..###.', '..####', '....##', '##..##', '######', '.####.'],
  ['...##.', '..###.', '.####.', '##.##.', '##.##.', '######', '######', '...##.', '...##.', '...##.'],
  ['######', '######', '##....', '#####.', '######', '....##', '....##', '##..##', '######', '.####.'],
  ['.####.', '######', '##..##', '##....', '#####.', '######', '##..##', '##..##', '######', '.####.'],
  ['######', '######', '....##', '...##.', '...##.', '..##..', '..##..', '.##...', '.##...', '.##...'],
  ['.####.', '######', '##..##', '##..##', '.####.', '######', '##..##', '##..##', '######', '.####.'],
  ['.####.', '######', '##..##', '##..##', '######', '.#####', '....##', '##..##', '######', '.####.'],
  ['.##..###.', '###.##.##', '.##.##.##', '.##.##.##', '.##.##.##', '.##.##.##', '.##.##.##', '.##.##.##', '.##.##.##', '.##..###.'],
  ['..####', '..####', '....##', '....##', '....##', '....##', '##..##', '##..##', '######', '.####.'],
  ['.####.', '######', '##..##', '##..##', '##..##', '##..##', '##.###', '######', '.#####', '....##'],
  ['##..##', '##.##.', '####..', '###...', '###...', '####..', '##.##.', '##..##', '##..##', '##..##'],
];

function put(pic, x, y, rgb) {
  if (x >= 0 && y >= 0 && x < pic.w && y < pic.h) pic.data.set(rgb, (y * pic.w + x) * 3);
}

export function glyphStrip(ink, paper) {
  const pic = new Picture(GLYPHS.stripW, GLYPHS.stripH);
  for (let i = 0; i < pic.w * pic.h; i++) pic.data.set(paper, i * 3);
  RANK_ROWS.forEach((rows, i) => {
    rows.forEach((row, y) => {
      for (let x = 0; x < row.length; x++) if (row[x] === '#') put(pic, GLYPHS.w * i + 1 + x, 1 + y, ink);
    });
  });
  return pic;
}

// ---------------------------------------------------------------------------
// Hint markers: solid-edged triangles on the exact key grey, so nothing
// between the grey and the triangle survives the transparent copy as a halo.
// A light rim, a dark line, then a fill that brightens toward the base.

function marker(pointsDown, fill, dark, light) {
  const { size, key } = MARKER;
  const pic = new Picture(size, size);
  for (let i = 0; i < size * size; i++) pic.data.set(key, i * 3);
  // Base 21 wide on the square's edge, apex on the middle row.
  const baseY = pointsDown ? 0 : size - 1;
  const apexY = (size - 1) / 2;
  const inside = (x, y) => {
    const t = (y - baseY) / (apexY - baseY);
    if (t < 0 || t > 1) return false;
    const half = 10.5 * (1 - t) + 0.5 * t;
    return Math.abs(x - 11) <= half;
  };
  // Coverage from 4 x 4 samples decides each pixel once: in or out.
  const covered = (x, y) => {
    let n = 0;
    for (let j = 0; j < 4; j++) for (let i = 0; i < 4; i++) n += inside(x - 0.375 + i / 4, y - 0.375 + j / 4) ? 1 : 0;
    return n >= 8;
  };
  const mask = Array.from({ length: size }, (_, y) => Array.from({ length: size }, (_, x) => covered(x, y)));
  const at = (x, y) => x >= 0 && y >= 0 && x < size && y < size && mask[y][x];
  const depth = (x, y) => {
    for (let d = 0; d < 4; d++) {
      for (let j = -d; j <= d; j++) for (let i = -d; i <= d; i++) if (!at(x + i, y + j)) return d;
    }
    return 4;
  };
  const [f0, f1] = fill.map(parseColor);
  for (let y = 0; y < size; y++) {
    for (let x = 0; x < size; x++) {
      if (!mask[y][x]) continue;
      const d = depth(x, y);
      if (d === 1) put(pic, x, y, parseColor(light));
      else if (d === 2) put(pic, x, y, parseColor(dark));
      else {
        const t = Math.abs(y - apexY) / Math.abs(baseY - apexY);
        put(pic, x, y, f0.map((c, k) => Math.round(c + (f1[k] - c) * t)));
      }
    }
  }
  return pic;
}

// ---------------------------------------------------------------------------
// Small icons drawn pixel by pixel: 16 x 16 leaves no room for smooth edges.

const FOLDER = {
  colors: { o: '#6e4a14', b: '#c8932e', f: '#f3cf6c', h: '#fbe7a8', p: '#fffaf0', s: '#e0b24c' },
  rows: [
    '................',
    '................',
    '.oooo...........',
    'obbbbo..........',
    'obbbbbooooooo...',
    'obpppppppppppo..',
    'obpoooooooooooo.',
    'obohhhhhhhhhhhho',
    'oboffffffffffffo',
    'obofffffffffffo.',
    'oofffffffffffso.',
    'oofffffffffsso..',
    'oofffffffsssso..',
    'ooooooooooooo...',
    '................',
    '................',
  ],
};

function pixelIcon({ colors, rows }) {
  const size = rows.length;
  const rgba = new Uint8Array(size * size * 4);
  rows.forEach((row, y) => {
    for (let x = 0; x < size; x++) {
      const c = colors[row[x]];
      if (!c) continue;
      rgba.set([...parseColor(c), 255], (y * size + x) * 4);
    }
  });
  return { w: size, h: size, rgba };
}

// The program icon at 16 to 32 pixels: the large icon's tile and
// cards, upright and on whole pixels, so that they stay sharp in a panel.
// Cards are [x, y, w, h] with their outline; pips are placed by their
// top-left pixel. At 16 the back card has no room for a pip of its own.
const SMALL_ICONS = {
  16: { radius: 3.5, rim: 1, back: [2, 2, 7, 10], front: [7, 4, 7, 10], heart: [9, 7], spark: [12, 2, 1], pips: 3 },
  22: { radius: 5, rim: 1, back: [2, 3, 10, 13], front: [11, 6, 9, 13], spade: [5, 7], heart: [13, 10], spark: [17, 3, 2], pips: 5 },
  24: { radius: 5.5, rim: 1, back: [3, 3, 10, 14], front: [11, 7, 10, 14], spade: [5, 7], heart: [13, 11], spark: [19, 3, 2], pips: 5 },
  32: { radius: 7.5, rim: 2, back: [4, 5, 13, 19], front: [15, 9, 13, 19], spade: [7, 11], heart: [18, 15], spark: [24, 5, 3], pips: 7 },
};
const PIPS = {
  3: { heart: ['#.#', '###', '.#.'] },
  5: { spade: ['..#..', '.###.', '#####', '#####', '..#..'], heart: ['##.##', '#####', '.###.', '..#..'] },
  7: {
    spade: ['...#...', '..###..', '.#####.', '#######', '#######', '...#...', '..###..'],
    heart: ['.##.##.', '#######', '#######', '.#####.', '..###..', '...#...'],
  },
};

function smallIcon(size) {
  const d = SMALL_ICONS[size];
  const rgba = new Uint8Array(size * size * 4);
  const inRound = (x, y, inset, r) => {
    const lo = inset;
    const hi = size - inset;
    if (x < lo || y < lo || x > hi || y > hi) return false;
    const cx = Math.min(Math.max(x, lo + r), hi - r);
    const cy = Math.min(Math.max(y, lo + r), hi - r);
    return (x - cx) ** 2 + (y - cy) ** 2 <= r * r;
  };
  const coverage = (x, y, inset, r) => {
    let n = 0;
    for (let j = 0; j < 4; j++) for (let i = 0; i < 4; i++) n += inRound(x + (i + 0.5) / 4, y + (j + 0.5) / 4, inset, r) ? 1 : 0;
    return n / 16;
  };
  const [top, bottom, brass] = [PALETTE.feltLight, PALETTE.feltDeep, PALETTE.brass].map(parseColor);
  const put4 = (x, y, rgb, a = 255) => rgba.set([...rgb, a], (y * size + x) * 4);
  for (let y = 0; y < size; y++) {
    const felt = top.map((c, k) => Math.round(c + ((bottom[k] - c) * y) / (size - 1)));
    for (let x = 0; x < size; x++) {
      const outer = coverage(x, y, 0, d.radius);
      if (outer === 0) continue;
      const inner = coverage(x, y, d.rim, d.radius - d.rim);
      put4(x, y, felt.map((c, k) => Math.round(brass[k] + (c - brass[k]) * inner)), Math.round(255 * outer));
    }
  }
  const card = ([x0, y0, w, h]) => {
    for (let y = y0; y < y0 + h; y++) {
      for (let x = x0; x < x0 + w; x++) {
        const edgeX = x === x0 || x === x0 + w - 1;
        const edgeY = y === y0 || y === y0 + h - 1;
        if (edgeX && edgeY) continue;
        put4(x, y, parseColor(edgeX || edgeY ? PALETTE.purple : PALETTE.cream));
      }
    }
  };
  const pip = (rows, [x0, y0], color) => {
    rows.forEach((row, j) => {
      for (let i = 0; i < row.length; i++) if (row[i] === '#') put4(x0 + i, y0 + j, parseColor(color));
    });
  };
  card(d.back);
  if (d.spade) pip(PIPS[d.pips].spade, d.spade, PALETTE.purple);
  card(d.front);
  pip(PIPS[d.pips].heart, d.heart, PALETTE.heart);
  // The spark: a cross whose longer arms fade to brass at their tips.
  const [sx, sy, arm] = d.spark;
  for (let k = -arm; k <= arm; k++) {
    const color = parseColor(arm > 1 && Math.abs(k) === arm ? PALETTE.brass : PALETTE.brassLight);
    put4(sx + k, sy, color);
    put4(sx, sy + k, color);
  }
  return { w: size, h: size, rgba };
}

// Title and suit marks on the felt in the practice table's own 5 x 7 font.
function feltPixelOps() {
  const ops = [];
  text(ops, 'TWINFOLD', 7, 6, PALETTE.gold);
  text(ops, 'AIDE', 7, 16, PALETTE.goldDim);
  const suitColors = [PALETTE.goldDim, PALETTE.gold, PALETTE.gold, PALETTE.goldDim];
  SMALL_SUITS.forEach((rows, s) => bitmap(ops, rows, 180 + 9 * s, 7, suitColors[s]));
  return ops;
}

// ---------------------------------------------------------------------------
// The browser's part: everything with smooth edges or text. Runs in the page,
// so it may use nothing from this module but its argument.

function paintInBrowser(spec) {
  const P = spec.palette;
  const FONT = '"DejaVu Sans"';
  const FONT_CONDENSED = '"DejaVu Sans Condensed"';
  // A missing font would silently fall back to another face: the condensed
  // face must measure apart from both the regular one and the fallback.
  const probe = document.createElement('canvas').getContext('2d');
  probe.font = `bold 11px ${FONT}, monospace`;
  const withFont = probe.measureText('Show Hint Wmi').width;
  probe.font = `bold 11px ${FONT_CONDENSED}, monospace`;
  const withCondensed = probe.measureText('Show Hint Wmi').width;
  probe.font = 'bold 11px monospace';
  const fallback = probe.measureText('Show Hint Wmi').width;
  if (withFont === fallback || withCondensed === fallback || withFont === withCondensed) {
    throw new Error('the DejaVu Sans fonts are missing (Debian packages fonts-dejavu-core and fonts-dejavu-extra)');
  }

  const canvas = (w, h) => {
    const c = document.createElement('canvas');
    c.width = w;
    c.height = h;
    return c;
  };
  const pixels = (c) => {
    const d = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
    let s = '';
    for (let i = 0; i < d.length; i += 0x8000) s += String.fromCharCode.apply(null, d.subarray(i, i + 0x8000));
    return { w: c.width, h: c.height, rgba: btoa(s) };
  };
  const roundRect = (g, x, y, w, h, r) => {
    g.beginPath();
    g.roundRect(x, y, w, h, r);
  };
  // Integer hash of a pixel: the felt's grain, the same every run.
  const grain = (x, y) => {
    let h = Math.imul(x + 11, 0x9e3779b1) ^ Math.imul(y + 37, 0x85ebca77);
    h ^= h >>> 15;
    h = Math.imul(h, 0x2c1b3c6d);
    h ^= h >>> 12;
    return ((h >>> 0) % 5) - 2;
  };

  // ---- Background
  const bg = canvas(spec.background.w, spec.background.h);
  const g = bg.getContext('2d');
  const W = spec.background.w;
  const feltH = spec.collapse;

  const felt = g.createRadialGradient(W / 2, 64, 10, W / 2, 64, 150);
  felt.addColorStop(0, P.feltLight);
  felt.addColorStop(1, P.feltDark);
  g.fillStyle = felt;
  g.fillRect(0, 0, W, feltH);
  const img = g.getImageData(0, 0, W, feltH);
  for (let y = 0; y < feltH; y++) {
    for (let x = 0; x < W; x++) {
      const n = grain(x, y);
      for (let c = 0; c < 3; c++) img.data[(y * W + x) * 4 + c] += n;
    }
  }
  g.putImageData(img, 0, 0);
  // Shade under the menu bar.
  const shade = g.createLinearGradient(0, 0, 0, 5);
  shade.addColorStop(0, 'rgba(0,0,0,0.28)');
  shade.addColorStop(1, 'rgba(0,0,0,0)');
  g.fillStyle = shade;
  g.fillRect(0, 0, W, 5);

  // The free-cell shelf and its two places.
  g.fillStyle = P.feltDeep;
  roundRect(g, 81.5, -4.5, 45, 38, 4);
  g.fill();
  g.strokeStyle = P.brassDark;
  g.lineWidth = 1;
  g.stroke();
  g.strokeStyle = P.feltLine;
  for (const c of spec.cells) {
    roundRect(g, c.x + 0.5, c.y + 0.5, 15, 27, 2);
    g.stroke();
  }
  // The stock tray along the bottom left, just below the last pile row.
  g.fillStyle = 'rgba(10,40,24,0.4)';
  roundRect(g, 2.5, spec.stockY - 1.5, 113, 40, 3);
  g.fill();
  g.strokeStyle = 'rgba(224,184,76,0.35)';
  g.stroke();
  // The fold: a faint line down the middle with a brass pip between the two
  // piles of each row.
  g.strokeStyle = 'rgba(224,184,76,0.25)';
  g.beginPath();
  g.moveTo(112.5, spec.rowYs[0] + 8);
  g.lineTo(112.5, spec.rowYs[3] + 26);
  g.stroke();
  g.fillStyle = P.brass;
  for (const y of spec.rowYs) {
    g.beginPath();
    g.moveTo(112.5, y + 5);
    g.lineTo(115.5, y + 8);
    g.lineTo(112.5, y + 11);
    g.lineTo(109.5, y + 8);
    g.closePath();
    g.fill();
  }
  for (const [x, y, w, h, color] of spec.feltOps) {
    g.fillStyle = color;
    g.fillRect(x, y, w, h);
  }

  // The control panel: a brass rail, cream, and the light status strip.
  const H = spec.background.h;
  const panel = g.createLinearGradient(0, feltH, 0, spec.statusTop);
  panel.addColorStop(0, P.panel);
  panel.addColorStop(1, P.panelLow);
  g.fillStyle = panel;
  g.fillRect(0, feltH, W, spec.statusTop - feltH);
  g.fillStyle = P.brassDark;
  g.fillRect(0, feltH, W, 1);
  g.fillStyle = P.brassLight;
  g.fillRect(0, feltH + 1, W, 1);
  g.fillStyle = P.brass;
  g.fillRect(0, feltH + 2, W, 1);
  g.fillStyle = 'rgba(120,80,20,0.12)';
  g.fillRect(0, feltH + 3, W, 1);
  // The fold again, between the two columns of buttons.
  const mid = (spec.slots.showHint.x + spec.slots.showHint.w + spec.slots.start.x) / 2;
  const midY = (spec.slots.showHint.y + spec.slots.playHint.y + spec.slots.playHint.h) / 2;
  g.strokeStyle = 'rgba(160,110,40,0.35)';
  g.beginPath();
  g.moveTo(mid, spec.slots.showHint.y + 3);
  g.lineTo(mid, spec.slots.playHint.y + spec.slots.playHint.h - 3);
  g.stroke();
  g.fillStyle = P.brass;
  g.beginPath();
  g.moveTo(mid, midY - 4);
  g.lineTo(mid + 4, midY);
  g.lineTo(mid, midY + 4);
  g.lineTo(mid - 4, midY);
  g.closePath();
  g.fill();
  g.fillStyle = P.stripEdge;
  g.fillRect(0, spec.statusTop, W, 1);
  g.fillStyle = P.strip;
  g.fillRect(0, spec.statusTop + 1, W, H - spec.statusTop - 1);

  // ---- Button faces: the pill on the background it covers. A button shows
  // its face's top-left part at its own size (69 x 19), unscaled, so the
  // pill fills exactly that and the face's last columns and row continue the
  // background; a button as large as the whole face looks the same.
  const faces = {};
  for (const f of spec.faces) {
    const slot = spec.slots[f.slot];
    for (const state of ['normal', 'pressed', 'disabled']) {
      const c = canvas(spec.face.w, spec.face.h);
      const b = c.getContext('2d');
      b.drawImage(bg, -slot.x, -slot.y);
      const w = slot.w;
      const h = slot.h;
      const top = state === 'normal' ? P.pinkTop : state === 'pressed' ? P.pressedTop : P.disabledTop;
      const bottom = state === 'normal' ? P.pinkBottom : state === 'pressed' ? P.pressedBottom : P.disabledBottom;
      const fill = b.createLinearGradient(0, 0, 0, h);
      fill.addColorStop(0, top);
      fill.addColorStop(1, bottom);
      roundRect(b, 0.5, 0.5, w - 1, h - 1, 6);
      b.fillStyle = fill;
      b.fill();
      b.strokeStyle = state === 'disabled' ? P.disabledEdge : P.pinkEdge;
      b.lineWidth = 1;
      b.stroke();
      if (state === 'normal') {
        b.strokeStyle = 'rgba(255,255,255,0.65)';
        b.beginPath();
        b.moveTo(5, 1.5);
        b.lineTo(w - 5, 1.5);
        b.stroke();
      } else if (state === 'pressed') {
        b.strokeStyle = 'rgba(70,0,50,0.22)';
        b.beginPath();
        b.moveTo(4, 1.5);
        b.lineTo(w - 4, 1.5);
        b.stroke();
      }
      b.font = `bold 11px ${FONT_CONDENSED}`;
      b.textAlign = 'center';
      b.textBaseline = 'alphabetic';
      const d = state === 'pressed' ? 1 : 0;
      const tx = Math.floor(w / 2) + d;
      const ty = 13 + d;
      if (state !== 'disabled') {
        b.fillStyle = 'rgba(255,255,255,0.35)';
        b.fillText(f.label, tx, ty + 1);
      }
      b.fillStyle = state === 'normal' ? P.purple : state === 'pressed' ? P.purpleDeep : P.greyText;
      b.fillText(f.label, tx, ty);
      faces[f[state]] = pixels(c);
    }
  }

  // ---- The program icon above 32 pixels: two cards fanned on a felt
  // tile with a brass rim, and a spark for the help it gives. Drawn on a
  // 256-unit square and scaled; the small sizes are drawn pixel by pixel.
  const icon = (size) => {
    const c = canvas(size, size);
    const q = c.getContext('2d');
    q.scale(size / 256, size / 256);
    const unit = 256 / size;
    const rim = Math.max(10, unit * 1.25);
    const tile = q.createLinearGradient(0, 0, 0, 256);
    tile.addColorStop(0, P.feltLight);
    tile.addColorStop(1, P.feltDeep);
    roundRect(q, 8, 8, 240, 240, 54);
    q.fillStyle = tile;
    q.fill();
    q.lineWidth = rim;
    q.strokeStyle = P.brass;
    roundRect(q, 8 + rim / 2, 8 + rim / 2, 240 - rim, 240 - rim, 54 - rim / 2);
    q.stroke();
    const line = Math.max(7, unit * 1.1);
    const card = (angle, dx, pip, color) => {
      q.save();
      q.translate(128 + dx, 212);
      q.rotate(angle);
      const cw = 90;
      const ch = 126;
      roundRect(q, -cw / 2, -ch, cw, ch, 12);
      q.fillStyle = P.cream;
      q.fill();
      q.lineWidth = line;
      q.strokeStyle = P.purple;
      q.stroke();
      q.fillStyle = color;
      q.translate(0, -ch / 2);
      q.scale(0.85, 0.85);
      if (pip === 'heart') {
        q.beginPath();
        q.moveTo(0, 34);
        q.bezierCurveTo(-46, 0, -34, -40, 0, -18);
        q.bezierCurveTo(34, -40, 46, 0, 0, 34);
        q.fill();
      } else {
        q.beginPath();
        q.moveTo(0, -38);
        q.bezierCurveTo(40, -6, 44, 22, 14, 20);
        q.lineTo(20, 36);
        q.lineTo(-20, 36);
        q.lineTo(-14, 20);
        q.bezierCurveTo(-44, 22, -40, -6, 0, -38);
        q.fill();
      }
      q.restore();
    };
    card(-0.24, -24, 'spade', P.purple);
    card(0.18, 26, 'heart', P.heart);
    const spark = (x, y, r) => {
      q.beginPath();
      q.moveTo(x, y - r);
      q.quadraticCurveTo(x, y, x + r, y);
      q.quadraticCurveTo(x, y, x, y + r);
      q.quadraticCurveTo(x, y, x - r, y);
      q.quadraticCurveTo(x, y, x, y - r);
      q.fillStyle = P.brassLight;
      q.fill();
    };
    spark(190, 56, 26);
    spark(218, 88, 11);
    return pixels(c);
  };
  const icons = {};
  for (const s of spec.iconSizes) if (s > 32) icons[s] = icon(s);

  // The play triangle of the sound test button.
  const play = canvas(16, 16);
  {
    const q = play.getContext('2d');
    const fill = q.createLinearGradient(0, 2, 0, 14);
    fill.addColorStop(0, '#9a5cd6');
    fill.addColorStop(1, P.purple);
    q.beginPath();
    q.moveTo(4.5, 2.5);
    q.lineTo(13.5, 8);
    q.lineTo(4.5, 13.5);
    q.closePath();
    q.fillStyle = fill;
    q.fill();
    q.strokeStyle = P.purpleDeep;
    q.lineWidth = 1;
    q.lineJoin = 'round';
    q.stroke();
  }

  return { background: pixels(bg), faces, icons, play: pixels(play) };
}

// ---------------------------------------------------------------------------
// The preview: the window as it will look, at 3x.

function previewInBrowser(spec) {
  const canvas = (w, h) => {
    const c = document.createElement('canvas');
    c.width = w;
    c.height = h;
    return c;
  };
  const fromRgb = (p) => {
    const c = canvas(p.w, p.h);
    const raw = atob(p.rgb);
    const img = c.getContext('2d').createImageData(p.w, p.h);
    for (let i = 0; i < p.w * p.h; i++) {
      img.data[i * 4] = raw.charCodeAt(i * 3);
      img.data[i * 4 + 1] = raw.charCodeAt(i * 3 + 1);
      img.data[i * 4 + 2] = raw.charCodeAt(i * 3 + 2);
      img.data[i * 4 + 3] = p.alpha ? raw.charCodeAt(p.w * p.h * 3 + i) : 255;
    }
    c.getContext('2d').putImageData(img, 0, 0);
    return c;
  };
  const Z = 3;
  const win = (expanded) => {
    const c = canvas(spec.client.w, expanded ? spec.client.h : spec.client.h - spec.collapse);
    const g = c.getContext('2d');
    g.drawImage(fromRgb(expanded ? spec.board : spec.background), 0, expanded ? 0 : -spec.collapse);
    for (const [slot, id] of Object.entries(spec.shown)) {
      const r = spec.slots[slot];
      g.drawImage(fromRgb(spec.faces[id]), 0, 0, r.w, r.h, r.x, r.y - (expanded ? 0 : spec.collapse), r.w, r.h);
    }
    g.font = '11px "Liberation Sans", "Nimbus Sans", Arial, sans-serif';
    g.fillStyle = 'rgb(74,57,3)';
    g.textBaseline = 'top';
    const H = c.height;
    g.fillText(spec.status[0], 9, H - 14);
    g.fillText(spec.status[1], 180, H - 14);
    return c;
  };
  const pad = 12;
  const full = win(true);
  const small = win(false);
  const out = canvas(pad * 4 + (full.width + small.width) * Z + 6 * 74 * 2, pad * 2 + full.height * Z + 300);
  const g = out.getContext('2d');
  g.imageSmoothingEnabled = false;
  g.fillStyle = '#d8dde4';
  g.fillRect(0, 0, out.width, out.height);
  g.drawImage(full, pad, pad, full.width * Z, full.height * Z);
  g.drawImage(small, pad * 2 + full.width * Z, pad, small.width * Z, small.height * Z);
  // Every face at 2x, a column per button.
  const fx = pad * 3 + (full.width + small.width) * Z;
  spec.faceColumns.forEach((col, i) => {
    col.forEach((id, j) => g.drawImage(fromRgb(spec.faces[id]), fx + i * 150, pad + j * 46, 144, 40));
  });
  // Glyph strips and markers at 4x.
  const gy = pad + 3 * 46 + 10;
  g.drawImage(fromRgb(spec.strips[0]), fx, gy, 143 * 4, 14 * 4);
  g.drawImage(fromRgb(spec.strips[1]), fx, gy + 60, 143 * 4, 14 * 4);
  g.drawImage(fromRgb(spec.markers[0]), fx + 600, gy, 23 * 4, 23 * 4);
  g.drawImage(fromRgb(spec.markers[1]), fx + 700, gy, 23 * 4, 23 * 4);
  // Icons at their size on a light and a dark panel, and the small ones at 4x.
  const iy = gy + 130;
  g.fillStyle = '#2d2f33';
  g.fillRect(fx, iy + 270, 900, 270);
  let x = fx;
  for (const icon of spec.icons) {
    const c = fromRgb(icon);
    g.drawImage(c, x, iy + 256 - icon.h);
    g.drawImage(c, x, iy + 270 + 256 - icon.h);
    x += icon.w + 8;
  }
  let sx = pad;
  for (const icon of spec.icons.filter((i) => i.w <= 32).concat(spec.small)) {
    g.drawImage(fromRgb(icon), sx, pad * 2 + full.height * Z, icon.w * 4, icon.h * 4);
    sx += icon.w * 4 + pad;
  }
  const d = g.getImageData(0, 0, out.width, out.height).data;
  let s = '';
  for (let i = 0; i < d.length; i += 0x8000) s += String.fromCharCode.apply(null, d.subarray(i, i + 0x8000));
  return { w: out.width, h: out.height, rgba: btoa(s) };
}

// ---------------------------------------------------------------------------
// Moving pictures between the page and node

const rgbaToPicture = ({ w, h, rgba }) => {
  const src = Buffer.from(rgba, 'base64');
  const pic = new Picture(w, h);
  for (let i = 0; i < w * h; i++) pic.data.set(src.subarray(i * 4, i * 4 + 3), i * 3);
  return pic;
};
const rgbaBytes = ({ w, h, rgba }) => ({ w, h, rgba: new Uint8Array(Buffer.from(rgba, 'base64')) });

// A sample position drawn as the board view draws one.
function drawSampleBoard(background, strips) {
  const pic = new Picture(background.w, background.h);
  pic.data.set(background.data);
  const rect = (x0, y0, x1, y1, rgb) => {
    for (let y = y0; y < y1; y++) for (let x = x0; x < x1; x++) put(pic, x, y, rgb);
  };
  const card = (x, y, rank, selected) => {
    rect(x, y, x + 16, y + 28, [0, 0, 0]);
    rect(x + 2, y + 2, x + 15, y + 26, selected ? [255, 255, 255] : CARD_ORANGE);
    for (const [cx, cy] of [[x + 2, y + 2], [x + 14, y + 2], [x + 14, y + 25], [x + 2, y + 25]]) put(pic, cx, cy, [0, 0, 0]);
    if (rank > 0) {
      const strip = strips[selected ? 1 : 0];
      for (let j = 0; j < GLYPHS.h; j++) for (let i = 0; i < GLYPHS.w; i++) put(pic, x + 3 + i, y + 3 + j, strip.get(GLYPHS.w * (rank - 1) + i, j));
    }
  };
  const left = [[12, 6, 11, 11, 5], [10, 2, 9], [2, 7, 13, 5], [12, 13, 9, 3, 5, 1, 4, 8]];
  const right = [[4, 7, 3, 12], [5, 2, 9, 8, 11], [11, 2, 13, 4, 9], [3, 10, 1]];
  left.forEach((pile, r) => pile.forEach((rank, i) => card(98 - 12 * (pile.length - i), PILE_ROW_Y(r), rank, false)));
  right.forEach((pile, r) => pile.forEach((rank, i) => card(112 + 12 * (pile.length - i), PILE_ROW_Y(r), rank, r === 0 && i === pile.length - 1)));
  const stock = [4, 6, 13, 3, 1, 8, 10];
  stock.forEach((rank, i) => card(106 - 10 * (stock.length - i), STOCK_Y, rank, false));
  card(CELLS[0].x, CELLS[0].y, 6, false);
  card(CELLS[1].x, CELLS[1].y, 0, false);
  return pic;
}

function stamp(pic, sprite, x0, y0) {
  const key = sprite.get(0, 0).join();
  for (let y = 0; y < sprite.h; y++) {
    for (let x = 0; x < sprite.w; x++) if (sprite.get(x, y).join() !== key) put(pic, x0 + x, y0 + y, sprite.get(x, y));
  }
}

// Pictures go to the page as base64 RGB, followed by the alpha plane if any.
const b64rgb = (pic) => ({ w: pic.w, h: pic.h, alpha: false, rgb: Buffer.from(pic.data).toString('base64') });
const rgbaToB64rgb = ({ w, h, rgba }) => {
  const rgb = Buffer.alloc(w * h * 3);
  const a = Buffer.alloc(w * h);
  for (let i = 0; i < w * h; i++) {
    rgb[i * 3] = rgba[i * 4];
    rgb[i * 3 + 1] = rgba[i * 4 + 1];
    rgb[i * 3 + 2] = rgba[i * 4 + 2];
    a[i] = rgba[i * 4 + 3];
  }
  return { w, h, alpha: true, rgb: Buffer.concat([rgb, a]).toString('base64') };
};

// The name and role of every skin picture, for the build's named picture constants.
function manifest() {
  const word = (label) => label.replace(/ /g, '');
  const entries = [
    [577, 'Background', 'the main window\'s client area; collapsed, it shows from row 145 down'],
    [MARKER.from, 'HintFromMarker', "the hint's source marker on grey 127,127,127"],
    [MARKER.to, 'HintToMarker', "the hint's target marker on grey 127,127,127"],
    [GLYPHS.normal, 'CardGlyphs', 'rank glyphs A..K of the board view, 11 x 13 each'],
    [GLYPHS.highlight, 'CardGlyphsSelected', 'rank glyphs of selected cards'],
  ];
  for (const f of FACES) {
    const name = f.label === 'Autoplay' ? 'Start' : word(f.label);
    entries.push([f.normal, `${name}Face`, `button face "${f.label}"`]);
    entries.push([f.pressed, `${name}FacePressed`, `button face "${f.label}", pressed`]);
    entries.push([f.disabled, `${name}FaceDisabled`, `button face "${f.label}", disabled`]);
  }
  entries.sort((x, y) => x[0] - y[0]);
  return ['# Made by tools/make-skin.mjs; do not edit. id<TAB>name<TAB>role', ...entries.map((e) => e.join('\t'))].join('\n') + '\n';
}

async function main(args) {
  const option = (name) => {
    const i = args.indexOf(name);
    return i >= 0 ? args[i + 1] : undefined;
  };
  const previewFile = option('--preview');
  const binary = option('--chromium') ?? '/usr/bin/chromium';
  if (!existsSync(binary)) throw new Error(`no Chromium at ${binary}: install it (scripts/deps.sh) or pass --chromium BINARY`);
  const browser = await Chromium.launch(binary);
  try {
    await browser.load('about:blank', 400, 300);
    const spec = {
      palette: PALETTE,
      background: BACKGROUND,
      collapse: COLLAPSE,
      statusTop: STATUS_TOP,
      slots: SLOTS,
      face: FACE,
      faces: FACES,
      cells: CELLS,
      stockY: STOCK_Y,
      rowYs: [0, 1, 2, 3].map(PILE_ROW_Y),
      feltOps: feltPixelOps(),
      iconSizes: ICON_SIZES,
    };
    const painted = await browser.evaluate(`(${paintInBrowser})(${JSON.stringify(spec)})`);

    const background = rgbaToPicture(painted.background);
    const faces = Object.fromEntries(Object.entries(painted.faces).map(([id, p]) => [id, rgbaToPicture(p)]));
    const strips = [glyphStrip([0, 0, 0], CARD_ORANGE), glyphStrip([212, 20, 30], [255, 255, 255])];
    const markers = [
      marker(true, ['#1d4fc4', '#5b94ff'], '#0b2566', '#eef4ff'),
      marker(false, ['#c4141c', '#ff5a4e'], '#5c0a0e', '#fff1ec'),
    ];
    const icons = Object.fromEntries(ICON_SIZES.map((s) => [s, s in SMALL_ICONS ? smallIcon(s) : rgbaBytes(painted.icons[s])]));
    const folder = pixelIcon(FOLDER);
    const play = rgbaBytes(painted.play);

    mkdirSync(SKIN, { recursive: true });
    mkdirSync(ICONS, { recursive: true });
    const skin = (id, pic) => writeFileSync(join(SKIN, `${id}.png`), encodePng(pic));
    const iconFile = (name, p) => writeFileSync(join(ICONS, name), encodePngRgba(p.w, p.h, p.rgba));
    skin(577, background);
    for (const [id, pic] of Object.entries(faces)) skin(id, pic);
    skin(GLYPHS.normal, strips[0]);
    skin(GLYPHS.highlight, strips[1]);
    skin(MARKER.from, markers[0]);
    skin(MARKER.to, markers[1]);
    writeFileSync(join(SKIN, 'pictures.txt'), manifest());
    for (const s of ICON_SIZES) iconFile(`twinfold-aide-${s}.png`, icons[s]);
    iconFile('128.png', icons[32]);
    iconFile('137.png', folder);
    iconFile('138.png', play);

    if (previewFile) {
      const board = drawSampleBoard(background, strips);
      stamp(board, markers[0], 86 - 4, PILE_ROW_Y(2) - 2);
      stamp(board, markers[1], 124 - 4, PILE_ROW_Y(1) + 6);
      const preview = await browser.evaluate(`(${previewInBrowser})(${JSON.stringify({
        client: CLIENT,
        collapse: COLLAPSE,
        slots: SLOTS,
        background: b64rgb(background),
        board: b64rgb(board),
        faces: Object.fromEntries(Object.entries(faces).map(([id, p]) => [id, b64rgb(p)])),
        shown: { start: 174, playHint: 171, showHint: 168, collapse: 177 },
        faceColumns: FACES.map((f) => [f.normal, f.pressed, f.disabled]),
        strips: strips.map((s) => b64rgb(s)),
        markers: markers.map((m) => b64rgb(m)),
        icons: ICON_SIZES.map((s) => rgbaToB64rgb(icons[s])),
        small: [rgbaToB64rgb(folder), rgbaToB64rgb(play)],
        status: ['Playing', '0:12:47'],
      })})`);
      writeFileSync(previewFile, encodePng(rgbaToPicture(preview)));
    }
  } finally {
    await browser.close();
  }
}

if (process.argv[1] === fileURLToPath(import.meta.url)) {
  main(process.argv.slice(2)).catch((e) => {
    console.error(`make-skin: ${e.message}`);
    process.exit(1);
  });
}
