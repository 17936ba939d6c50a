// Cuts the program's picture resources and its recognition fixtures from the
// practice table as headless Chromium paints it at scale factor 1.
//
//   node tools/make-templates.mjs [chromium binary]
//
// Writes resources/bitmaps/<id>.png (rank shapes, layout probes, meter marks,
// screen probes, anchors, play-button edges, button pictures) and
// tests/fixtures/ (browser-window screenshots, game-area rank sheets and
// fixtures.txt with each picture's true position). Run it again after the
// table's look changes, then re-run cmake so that the new pictures are
// compiled in. It refuses to write anything when a template would not tell
// its cases apart.

import { mkdirSync, readdirSync, rmSync, writeFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';
import { Chromium } from './chromium.mjs';
import { encodePng } from '../practice/src/png.js';
import { Picture, matchesAt } from '../practice/src/raster.js';
import { deal, mulberry32 } from '../practice/src/deal.js';
import { formatPosition, parsePosition } from '../practice/src/notation.js';
import { applyMove, exposedCard, legalMoves } from '../practice/src/rules.js';
import {
  AREA_H, AREA_W, BOARD_DX, CARD_H, CARD_W, CELL_CARD, CELL_INDEX, CELL_TRAY, LOGO, SCREENS, STOCK_TOP_CARD,
  STOCK_ZONE, leftIndexPoint, pileCardRect, pileZone, rightIndexPoint, stockIndexPoint,
} from '../practice/src/layout.js';
import { EXTRA_RANK_TEMPLATES, RANK_TEMPLATE_SIZES } from '../practice/src/templates.js';
import { PROBES, Reader } from '../practice/support/reader.js';

const ROOT = join(dirname(fileURLToPath(import.meta.url)), '..');
const PAGE = pathToFileURL(join(ROOT, 'practice', 'index.html')).href;
const BITMAPS = join(ROOT, 'resources', 'bitmaps');
const FIXTURES = join(ROOT, 'tests', 'fixtures');
const RANKS = 'A23456789TJQK';
const WHITE = [255, 255, 255];

// ---------------------------------------------------------------------------
// Pictures from the browser

// One state of the table in a browser window of width x height: the whole
// window's picture, the game area cut from it, and the table's own state.
async function capture(browser, { query, width = 860, height = 680, presses = [] }) {
  await browser.load(PAGE + query, width, height, 'window.twinfold !== undefined');
  const did = [];
  for (const [x, y] of presses) did.push(await browser.evaluate(`window.twinfold.press(${x}, ${y})`));
  await browser.frames();
  const info = await browser.evaluate(`(() => {
    const r = document.getElementById('game').getBoundingClientRect();
    return { state: window.twinfold.state(), x: r.left, y: r.top, w: r.width, h: r.height, scale: window.devicePixelRatio };
  })()`);
  if (info.scale !== 1 || info.w !== AREA_W || info.h !== AREA_H || !Number.isInteger(info.x) || !Number.isInteger(info.y)) {
    throw new Error(`${query}: the game area is not a ${AREA_W} x ${AREA_H} canvas at scale 1 (${JSON.stringify(info)})`);
  }
  const page = await browser.screenshot();
  if (page.w !== width || page.h !== height) throw new Error(`${query}: screenshot is ${page.w} x ${page.h}`);
  return { query, page, area: page.crop(info.x, info.y, AREA_W, AREA_H), at: { x: info.x, y: info.y }, state: info.state, did };
}

// The board point (what window.twinfold.press takes) at the middle of a rectangle.
const middle = (r) => [r.x + Math.floor(r.w / 2) + BOARD_DX, r.y + Math.floor(r.h / 2)];
const pressPile = (side, row) => middle(pileZone(side, row));
const pressCell = (k) => middle(CELL_TRAY[k]);
const pressStock = () => middle(STOCK_ZONE);

// ---------------------------------------------------------------------------
// The states to show

// Every rank everywhere: all eight piles full, both cells, a full stock. The
// raised sheet has every pile top, both cells and the stock top raised, and
// piles of every length so that empty places lie beside raised cards.
function sheetPosition(rank, raised) {
  const r = RANKS[rank - 1];
  if (!raised) return `${Array(8).fill(r.repeat(8)).join('/')} ${r}${r} ${r.repeat(10)} 0`;
  const lengths = [8, 3, 1, 8, 5, 6, 2, 7];
  return `${lengths.map((n) => r.repeat(n) + '*').join('/')} ${r}*${r}* ${r.repeat(10)}* 3`;
}

// Positions from play: random legal moves from a deal.
function playedPosition(seed, cells, steps) {
  const pos = deal(seed, cells);
  const rnd = mulberry32(seed * 7 + 3);
  for (let step = 0; step < steps; step++) {
    const moves = legalMoves(pos);
    if (!moves.length) break;
    applyMove(pos, moves[Math.floor((rnd() / 4294967296) * moves.length)]);
  }
  return pos;
}

// The first played position (trying seeds from `seed` on) that passes `test`.
function findPlayed(seed, cells, steps, test) {
  for (let s = seed; s < seed + 500; s++) {
    const pos = playedPosition(s, cells, steps);
    if (test(pos)) return formatPosition(pos);
  }
  throw new Error('no played position found');
}

const q = (params) => '?' + Object.entries(params).map(([k, v]) => `${k}=${encodeURIComponent(v)}`).join('&');

function fixtureStates() {
  const topIsNotKing = (pos, place) => exposedCard(pos, place) && exposedCard(pos, place).rank !== 13;
  const withCells = findPlayed(40, 2, 18, (p) => p.cells.every((c) => c.rank) && p.meter === 1);
  const meter2 = findPlayed(60, 2, 12, (p) => p.meter === 2 && p.cells.some((c) => c.rank));
  const meter3 = findPlayed(80, 1, 20, (p) => p.meter === 3);
  const noStock = findPlayed(100, 2, 40, (p) => p.stock.length === 0 && p.piles.some((x) => x.length));
  const raisedLeft = findPlayed(120, 2, 6, (p) => topIsNotKing(p, { kind: 'pile', side: 0, row: 2 }));
  const raisedRight = findPlayed(140, 0, 8, (p) => topIsNotKing(p, { kind: 'pile', side: 1, row: 3 }));
  const raisedStock = findPlayed(160, 2, 4, (p) => topIsNotKing(p, { kind: 'stock' }));
  return [
    { name: 'seed-1', query: q({ seed: 1, autostart: 1 }) },
    { name: 'seed-2024', query: q({ seed: 2024, autostart: 1 }), width: 1000, height: 720 },
    { name: 'seed-31337', query: q({ seed: 31337, autostart: 1 }), width: 800, height: 640 },
    { name: 'one-cell', query: q({ seed: 4242, autostart: 1, cells: 1 }) },
    { name: 'no-cell', query: q({ seed: 99, autostart: 1, cells: 0 }) },
    { name: 'raised-left', query: q({ autostart: 1, position: raisedLeft }), presses: [pressPile(0, 2)] },
    { name: 'raised-right', query: q({ autostart: 1, position: raisedRight }), presses: [pressPile(1, 3)] },
    { name: 'raised-cell-0', query: q({ autostart: 1, position: withCells }), presses: [pressCell(0)] },
    { name: 'raised-cell-1', query: q({ autostart: 1, position: withCells }), presses: [pressCell(1)], width: 1000, height: 720 },
    { name: 'raised-stock', query: q({ autostart: 1, position: raisedStock }), presses: [pressStock()] },
    { name: 'empty-stock', query: q({ autostart: 1, position: noStock }) },
    { name: 'meter-1', query: q({ autostart: 1, position: withCells }) },
    { name: 'meter-2', query: q({ autostart: 1, position: meter2 }) },
    { name: 'meter-3', query: q({ autostart: 1, position: meter3 }) },
    { name: 'no-card', query: q({ autostart: 1, position: '-/-/-/-/-/-/-/- .. - 2' }) },
    ...Object.entries(SCREENS).map(([n, s]) => ({
      name: `screen-${String(n).padStart(2, '0')}-${s.name.replace(/[^a-z]+/g, '-').replace(/-$/, '')}`,
      query: q({ seed: 10 + Number(n), screen: n }),
    })),
  ];
}

// Further states that only serve to see what changes between situations.
function variantStates() {
  return [
    ...Object.keys(SCREENS).map((n) => ({ screen: Number(n), query: q({ seed: 500 + Number(n), cells: 1, screen: n, position: '7/-/Q*/-/-/5/-/- 9x 3 3' }) })),
    { query: q({ autostart: 1, cells: 0, position: '-/-/-/-/-/-/-/- xx - 0' }) },
    { query: q({ autostart: 1, position: '-/-/-/-/-/-/-/- .x - 3' }) },
    { query: q({ autostart: 1, position: 'K/-/-/-/-/-/-/- x. - 1' }) },
  ];
}

// ---------------------------------------------------------------------------
// Cutting

// A template cut at (x, y) of the first sample; a pixel is kept only where it
// is the same in every sample and lies inside the sample's element (the card
// or the spot the template stands for). Everything else becomes white, the
// colour the program does not compare.
function cut(samples, w, h) {
  const base = samples[0];
  const out = base.pic.crop(base.x, base.y, w, h);
  for (let j = 0; j < h; j++) {
    for (let i = 0; i < w; i++) {
      const keep = samples.every((s) => {
        const inside = !s.rect || (s.x + i >= s.rect.x && s.x + i < s.rect.x + s.rect.w && s.y + j >= s.rect.y && s.y + j < s.rect.y + s.rect.h);
        return inside && s.pic.get(s.x + i, s.y + j).join() === base.pic.get(base.x + i, base.y + j).join();
      });
      if (!keep) out.data.set(WHITE, (j * w + i) * 3);
    }
  }
  return out;
}

// An exact crop that must be the same in every sample and hold no white: the
// locator compares every pixel of these.
function cutExact(samples, w, h, id) {
  const out = samples[0].pic.crop(samples[0].x, samples[0].y, w, h);
  const key = Buffer.from(out.data).toString('hex');
  for (const s of samples) {
    if (Buffer.from(s.pic.crop(s.x, s.y, w, h).data).toString('hex') !== key) throw new Error(`template ${id} differs between situations`);
  }
  for (let k = 0; k < out.data.length; k += 3) {
    if (out.data[k] === 255 && out.data[k + 1] === 255 && out.data[k + 2] === 255) throw new Error(`template ${id} holds white`);
  }
  return out;
}

const cardRect = (x, y) => ({ x, y, w: CARD_W, h: CARD_H });

// Where each family reads a rank on a sheet, with the card that lies there.
function familySamples(family, sheets) {
  const out = [];
  for (const raised of [false, true]) {
    const pos = parsePosition(sheets.text[raised ? 1 : 0]);
    const pic = sheets.area[raised ? 1 : 0];
    const lift = (card) => (card.selected ? 3 : 0);
    if (family === 'left' || family === 'right') {
      const side = family === 'left' ? 0 : 1;
      for (let row = 0; row < 4; row++) {
        const pile = pos.piles[row * 2 + side];
        pile.forEach((card, i) => {
          const slot = side === 0 ? 8 - pile.length + i : pile.length - 1 - i;
          const p = side === 0 ? leftIndexPoint(slot, row) : rightIndexPoint(slot, row);
          const r = pileCardRect(side, row, slot);
          const d = lift(card);
          out.push({ pic, x: p.x - d, y: p.y - d, rect: cardRect(r.x - d, r.y - d) });
        });
      }
    } else {
      pos.stock.forEach((card, k) => {
        const top = k === pos.stock.length - 1;
        const p = top ? { x: STOCK_TOP_CARD.x + 2, y: 412 } : stockIndexPoint(k);
        const d = lift(card);
        out.push({ pic, x: p.x, y: p.y - d, rect: cardRect(p.x - 2, STOCK_TOP_CARD.y - d) });
      });
      pos.cells.forEach((cell, k) => {
        const d = lift(cell);
        out.push({ pic, x: CELL_INDEX[k].x, y: CELL_INDEX[k].y - d, rect: cardRect(CELL_CARD[k].x, CELL_CARD[k].y - d) });
      });
    }
  }
  return out;
}

function cutRanks(sheetsByRank) {
  const ranks = { left: [null], right: [null], common: [null], extra: [] };
  for (const family of ['left', 'right', 'common']) {
    for (let rank = 1; rank <= 13; rank++) {
      const [w, h] = RANK_TEMPLATE_SIZES[family][rank - 1];
      ranks[family].push(cut(familySamples(family, sheetsByRank[rank]), w, h));
    }
  }
  for (const e of EXTRA_RANK_TEMPLATES) {
    ranks.extra.push({ ...e, picture: cut(familySamples(e.family, sheetsByRank[e.rank]), e.w, e.h) });
  }
  return ranks;
}

const probeSamples = (areas, p) => areas.map((pic) => ({ pic, x: p.x, y: p.y, rect: p }));

function cutLayout(tables) {
  const parsed = tables.map((t) => ({ pic: t.area, pos: parsePosition(t.state.position) }));
  const where = (test) => parsed.filter((t) => test(t.pos)).map((t) => t.pic);
  const need = (list, what) => {
    if (!list.length) throw new Error(`no table shows ${what}`);
    return list;
  };
  return {
    stockArea: cut(probeSamples(need(where((p) => p.stock.length === 0), 'an empty stock'), PROBES.stockArea), PROBES.stockArea.w, 1),
    cellSlot: [0, 1].map((k) => {
      const list = need(where((p) => p.cells[k].available && !p.cells[k].rank), `cell ${k} empty`);
      return cut(probeSamples(list, PROBES.cellSlot[k]), PROBES.cellSlot[k].w, PROBES.cellSlot[k].h);
    }),
    cellCover: [0, 1].map((k) => {
      const list = need(where((p) => !p.cells[k].available), `cell ${k} absent`);
      return cut(probeSamples(list, PROBES.cellCover[k]), PROBES.cellCover[k].w, PROBES.cellCover[k].h);
    }),
    meter: [0, 1, 2].map((m) => {
      const list = need(where((p) => p.meter > m), `meter mark ${m + 1}`);
      return cut(probeSamples(list, PROBES.meter[m]), PROBES.meter[m].w, PROBES.meter[m].h);
    }),
  };
}

// Probe templates of the screens, resource ids in the order of the screens' spots.
const SCREEN_PROBE_IDS = { 1: [5054], 2: [5055], 3: [5056], 4: [5057], 5: [5058], 6: [5059], 7: [5060], 8: [5062], 9: [5064], 10: [5065], 11: [5066], 12: [138, 139, 140] };

// The name and role of every resource, written to resources/bitmaps/pictures.txt; the build turns the
// list into the program's named picture constants (picture::kOkButton), so no code spells an id.
const RANK_NAMES = ['A', '2', '3', '4', '5', '6', '7', '8', '9', 'T', 'J', 'Q', 'K'];
const SCREEN_PROBE_NAMES = {
  5054: 'ScreenTableCleared', 5055: 'ScreenNewGamePrompt', 5056: 'ScreenCloseBox', 5057: 'ScreenCloseDisc',
  5058: 'ScreenClosePill', 5059: 'ScreenCloseButton', 5060: 'ScreenNewGameOffer', 5062: 'ScreenOutOfMoves',
  5064: 'ScreenPrompt', 5065: 'ScreenTip', 5066: 'ScreenDealing', 138: 'ScreenGameOver', 139: 'ScreenGameOverShort',
  140: 'ScreenPlayAgain',
};
function pictureNames() {
  const names = new Map([
    [51, ['CommonRankBlank', 'entry 0 of the common rank shapes: never matches']],
    [130, ['Blank', 'a white pixel: never matches']],
    [2000, ['CellSlot0', 'the slot of free cell 0 (the right one) when it is empty; entry 0 of the left rank shapes']],
    [151, ['CellSlot1', 'the slot of free cell 1 (the left one) when it is empty; entry 0 of the right rank shapes']],
    [5075, ['EmptyStock', 'the stock row with no card']],
    [5073, ['CellCover0', 'free cell 0 absent from the game']],
    [5074, ['CellCover1', 'free cell 1 absent from the game']],
    [5085, ['Meter1', 'first meter mark']],
    [5086, ['Meter2', 'second meter mark']],
    [5087, ['Meter3', 'third meter mark']],
    [5090, ['CloseBoxButton', 'board view picture: a pop-up closed']],
    [5092, ['NewGameButton', 'board view picture: a new game started']],
    [5093, ['PlayAgainButton', 'board view picture: the next game started']],
    [5094, ['OkButton', 'board view picture: a prompt answered']],
    [5097, ['PlayButton', 'board view picture: a game started from the start screen']],
    [165, ['GameAnchor', 'the game emblem, whose centre is the game origin']],
    [188, ['GameAnchorSecond', 'the game emblem on the dealing screen']],
    [187, ['GameAnchorThird', 'a corner of the left free-cell tray; origin = centre - (61, 6)']],
    [166, ['PlayButtonEdge', "left edge of the start screen's play button"]],
    [167, ['PlayButtonEdgeSecond', "left edge of the start screen's play button, one pixel wider"]],
  ]);
  for (let rank = 1; rank <= 13; rank++) {
    names.set(51 + rank, [`CommonRank${RANK_NAMES[rank - 1]}`, `rank ${RANK_NAMES[rank - 1]} in the stock and the free cells`]);
    names.set(151 + rank, [`RightRank${RANK_NAMES[rank - 1]}`, `rank ${RANK_NAMES[rank - 1]} on a right pile`]);
    names.set(2000 + rank, [`LeftRank${RANK_NAMES[rank - 1]}`, `rank ${RANK_NAMES[rank - 1]} on a left pile`]);
  }
  const extraCount = {};
  for (const e of EXTRA_RANK_TEMPLATES) {
    const family = e.family === 'right' ? 'Right' : 'Common';
    const base = `${family}Rank${RANK_NAMES[e.rank - 1]}`;
    const n = (extraCount[base] = (extraCount[base] ?? 0) + 1);
    names.set(e.id, [`${base}Extra${n}`, `another shape of rank ${RANK_NAMES[e.rank - 1]} (${e.family} family)`]);
  }
  for (const [n, ids] of Object.entries(SCREEN_PROBE_IDS))
    for (const id of ids) names.set(id, [SCREEN_PROBE_NAMES[id], `probe of game screen ${n}`]);
  return names;
}

function writeManifest(path, ids) {
  const names = pictureNames();
  const lines = ['# Made by tools/make-templates.mjs; do not edit. id<TAB>name<TAB>role'];
  for (const id of [...ids].sort((a, b) => a - b)) {
    const entry = names.get(id);
    if (!entry) throw new Error(`resource ${id} has no name`);
    lines.push(`${id}\t${entry[0]}\t${entry[1]}`);
  }
  writeFileSync(path, lines.join('\n') + '\n');
}
const screenDistance = (n) => (n === 11 ? 25 : 28);

function cutScreens(screenAreas) {
  const out = [];
  for (const [n, ids] of Object.entries(SCREEN_PROBE_IDS)) {
    SCREENS[n].probes.forEach((p, i) => {
      out.push({ id: ids[i], screen: Number(n), probe: p, picture: cut(probeSamples(screenAreas[n], p), p.w, p.h) });
    });
  }
  return out;
}

// A button as the board view shows it: on the panel's colour, 100 x 50,
// shrunk (every other pixel of a double-size picture) or enlarged as needed.
function buttonPicture(area, r, scale) {
  const out = new Picture(100, 50);
  const bg = area.get(r.x - 4, r.y + Math.floor(r.h / 2));
  const w = Math.floor(r.w * scale);
  const h = Math.floor(r.h * scale);
  const ox = Math.floor((100 - w) / 2);
  const oy = Math.floor((50 - h) / 2);
  for (let y = 0; y < 50; y++) {
    for (let x = 0; x < 100; x++) {
      const inside = x >= ox && x < ox + w && y >= oy && y < oy + h;
      const c = inside ? area.get(r.x + Math.floor((x - ox) / scale), r.y + Math.floor((y - oy) / scale)) : bg;
      out.data.set(c, (y * 100 + x) * 3);
    }
  }
  return out;
}

// ---------------------------------------------------------------------------
// Checks

function checkTemplates(all) {
  for (const [id, pic] of all) {
    let compared = 0;
    for (let k = 0; k < pic.data.length; k += 3) if (pic.data[k] + pic.data[k + 1] + pic.data[k + 2] !== 765) compared++;
    if (compared === 0 && id !== 51 && id !== 130) throw new Error(`template ${id} compares no pixel`);
  }
}

// The program cannot tell a raised stock card from a lying one.
function expectedReading(text) {
  const pos = parsePosition(text);
  for (const c of pos.stock) c.selected = false;
  return formatPosition(pos);
}

function checkReading(reader, pictures) {
  const wrong = [];
  for (const { name, area, position } of pictures) {
    const read = formatPosition(reader.read(area));
    if (read !== expectedReading(position)) wrong.push(`${name}: read ${read}, shows ${position}`);
  }
  if (wrong.length) throw new Error(`the templates misread:\n${wrong.join('\n')}`);
}

function checkScreens(probes, screenAreas, tableAreas) {
  const errors = [];
  for (const { id, screen, probe, picture } of probes) {
    const d = screenDistance(screen);
    for (const [n, areas] of Object.entries(screenAreas)) {
      for (const area of areas) {
        const hit = matchesAt(picture, area, probe.x, probe.y, d);
        // The end screen's button spot is looked at only after its banner matched.
        if (Number(n) === screen && !hit) errors.push(`${id} misses its screen ${n}`);
        if (Number(n) !== screen && hit && id !== 140) errors.push(`${id} matches screen ${n}`);
      }
    }
    for (const area of tableAreas) if (matchesAt(picture, area, probe.x, probe.y, d)) errors.push(`${id} matches a table`);
  }
  if (errors.length) throw new Error(`screen probes:\n${[...new Set(errors)].join('\n')}`);
}

// Every place where the locator's per-channel comparison finds `tpl` in `pic`,
// as match centres.
function allMatches(tpl, pic, tolerance) {
  const hits = [];
  for (let y0 = 0; y0 + tpl.h <= pic.h; y0++) {
    for (let x0 = 0; x0 + tpl.w <= pic.w; x0++) {
      let ok = true;
      for (let j = 0; j < tpl.h && ok; j++) {
        for (let i = 0; i < tpl.w && ok; i++) {
          const t = (j * tpl.w + i) * 3;
          const s = ((y0 + j) * pic.w + x0 + i) * 3;
          for (let c = 0; c < 3 && ok; c++) ok = Math.abs(tpl.data[t + c] - pic.data[s + c]) <= tolerance;
        }
      }
      if (ok) hits.push({ x: x0 + Math.floor(tpl.w / 2), y: y0 + Math.floor(tpl.h / 2) });
    }
  }
  return hits;
}

// The anchors must be found in every window picture at the game's origin and
// nowhere else; the start screen is found by its play-button edge instead.
function checkAnchors(anchors, shots) {
  const errors = [];
  for (const s of shots) {
    const origin = { x: s.at.x + 89, y: s.at.y + 19 };
    const start = s.state.screen === 13;
    for (const [id, tpl, tolerance, offset] of anchors) {
      const hits = allMatches(tpl, s.page, tolerance).map((p) => ({ x: p.x - offset.x, y: p.y - offset.y }));
      const edge = id === 166 || id === 167;
      const elsewhere = hits.filter((p) => p.x !== origin.x || p.y !== origin.y);
      if (elsewhere.length) errors.push(`${s.name}: ${id} also at ${JSON.stringify(elsewhere[0])}`);
      if (edge && start && !hits.length) errors.push(`${s.name}: ${id} not found`);
      if (id === 165 && !start && !hits.length) errors.push(`${s.name}: ${id} not found`);
      if (start && !edge && hits.length) errors.push(`${s.name}: ${id} found on the start screen`);
    }
  }
  if (errors.length) throw new Error(`anchors:\n${errors.join('\n')}`);
}

// ---------------------------------------------------------------------------

function writePng(path, picture) {
  mkdirSync(dirname(path), { recursive: true });
  writeFileSync(path, encodePng(picture));
}

function clearPngs(dir) {
  mkdirSync(dir, { recursive: true });
  for (const f of readdirSync(dir)) if (f.endsWith('.png')) rmSync(join(dir, f));
}

async function main() {
  const browser = await Chromium.launch(process.argv[2]);
  try {
    const sheetsByRank = [null];
    const sheetShots = [];
    for (let rank = 1; rank <= 13; rank++) {
      const text = [sheetPosition(rank, false), sheetPosition(rank, true)];
      const area = [];
      for (const [i, t] of text.entries()) {
        const shot = await capture(browser, { query: q({ autostart: 1, position: t }) });
        if (shot.state.position !== t) throw new Error(`the table shows ${shot.state.position} for ${t}`);
        area.push(shot.area);
        sheetShots.push({ name: `ranks/${RANKS[rank - 1]}-${i ? 'raised' : 'plain'}`, area: shot.area, position: t });
      }
      sheetsByRank.push({ text, area });
    }

    const shots = [];
    for (const f of fixtureStates()) {
      const shot = await capture(browser, f);
      for (const d of shot.did) if (!d.startsWith('select')) throw new Error(`${f.name}: a press did "${d}"`);
      shots.push({ ...f, ...shot });
    }
    const variants = [];
    for (const v of variantStates()) variants.push({ ...v, ...(await capture(browser, v)) });

    const tables = [...shots, ...variants].filter((s) => s.state.screen === 0);
    const screenAreas = {};
    for (const s of [...shots, ...variants]) if (s.state.screen) (screenAreas[s.state.screen] ??= []).push(s.area);

    const ranks = cutRanks(sheetsByRank);
    const layout = cutLayout(tables);
    const screenProbes = cutScreens(screenAreas);
    const table = tables[0].area;
    const emptyCell1 = tables.find((t) => {
      const c = parsePosition(t.state.position).cells[1];
      return c.available && !c.rank;
    });
    const start = screenAreas[13];
    const at = (areas, x, y) => areas.map((pic) => ({ pic, x, y }));
    const anchors = [
      [165, cutExact(at(tables.map((t) => t.area), LOGO.x, LOGO.y), 15, 15, 165), 75, { x: 0, y: 0 }],
      [188, cutExact(at(screenAreas[11], LOGO.x, LOGO.y), 15, 15, 188), 75, { x: 0, y: 0 }],
      [187, cutExact(at([emptyCell1.area], 145, 20), 11, 11, 187), 25, { x: 61, y: 6 }],
      [166, cutExact(at(start, 86, 8), 7, 23, 166), 35, { x: 0, y: 0 }],
      [167, cutExact(at(start, 85, 8), 8, 23, 167), 35, { x: 0, y: 0 }],
    ];

    const reader = new Reader(ranks, layout);
    checkReading(reader, [
      ...sheetShots,
      ...shots.filter((s) => s.state.screen === 0).map((s) => ({ name: s.name, area: s.area, position: s.state.position })),
    ]);
    checkScreens(screenProbes, screenAreas, tables.map((t) => t.area));
    checkAnchors(anchors, shots);

    const screenArea = (n) => shots.find((s) => s.state.screen === n).area;
    const buttons = (n, i) => SCREENS[n].buttons[i].rect;
    const white = new Picture(1, 1);
    white.data.fill(255);
    const resources = new Map([
      [51, white],
      [130, white],
      [2000, layout.cellSlot[0]],
      [151, layout.cellSlot[1]],
      [5075, layout.stockArea],
      [5073, layout.cellCover[0]],
      [5074, layout.cellCover[1]],
      [5085, layout.meter[0]],
      [5086, layout.meter[1]],
      [5087, layout.meter[2]],
      [5090, buttonPicture(screenArea(3), buttons(3, 0), 2)],
      [5092, buttonPicture(screenArea(8), buttons(8, 0), 1)],
      [5093, buttonPicture(screenArea(12), buttons(12, 0), 0.5)],
      [5094, buttonPicture(screenArea(1), buttons(1, 0), 1)],
      [5097, buttonPicture(screenArea(13), buttons(13, 0), 0.5)],
    ]);
    for (let rank = 1; rank <= 13; rank++) {
      resources.set(2000 + rank, ranks.left[rank]);
      resources.set(151 + rank, ranks.right[rank]);
      resources.set(51 + rank, ranks.common[rank]);
    }
    for (const e of ranks.extra) resources.set(e.id, e.picture);
    for (const p of screenProbes) resources.set(p.id, p.picture);
    for (const [id, pic] of anchors) resources.set(id, pic);
    checkTemplates(resources);

    clearPngs(BITMAPS);
    for (const [id, pic] of resources) writePng(join(BITMAPS, `${id}.png`), pic);
    writeManifest(join(BITMAPS, 'pictures.txt'), resources.keys());

    clearPngs(join(FIXTURES, 'window'));
    clearPngs(join(FIXTURES, 'ranks'));
    const lines = [
      '# Made by tools/make-templates.mjs from the practice table in headless Chromium; do not edit.',
      '# file<TAB>screen shown (0 = the card table)<TAB>top-left of the game area in the picture<TAB>position',
    ];
    for (const s of sheetShots) {
      writePng(join(FIXTURES, `${s.name}.png`), s.area);
      lines.push(`${s.name}.png\t0\t0,0\t${s.position}`);
    }
    for (const s of shots) {
      writePng(join(FIXTURES, 'window', `${s.name}.png`), s.page);
      lines.push(`window/${s.name}.png\t${s.state.screen}\t${s.at.x},${s.at.y}\t${s.state.position}`);
    }
    const bare = shots.find((s) => s.name === 'seed-2024');
    writePng(join(FIXTURES, 'area-seed-2024.png'), bare.area);
    lines.push(`area-seed-2024.png\t0\t0,0\t${bare.state.position}`);
    writeFileSync(join(FIXTURES, 'fixtures.txt'), lines.join('\n') + '\n');
    console.log(`${resources.size} resources in resources/bitmaps, ${sheetShots.length + shots.length + 1} fixtures in tests/fixtures`);
  } finally {
    await browser.close();
  }
}

main().catch((e) => {
  console.error(e.message);
  process.exitCode = 1;
});
