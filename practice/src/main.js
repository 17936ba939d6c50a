// The page: reads the URL parameters, paints the game area on the canvas,
// turns mouse presses into game presses and keeps the title and
// window.twinfold up to date.

import { Game } from './game.js';
import { renderScene } from './render.js';
import { parsePosition } from './notation.js';
import { AREA_H, AREA_W, BOARD_DX } from './layout.js';

export function readOptions(search) {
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
