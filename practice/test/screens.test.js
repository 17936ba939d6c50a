import test from 'node:test';
import assert from 'node:assert/strict';
import { Picture, countColour, findTemplate, matchesAt } from '../src/raster.js';
import { renderScene } from '../src/render.js';
import { deal } from '../src/deal.js';
import { parsePosition } from '../src/notation.js';
import { SCREENS } from '../src/layout.js';

function picture(screen, position = deal(1), extra = {}) {
  return Picture.fromOps(renderScene({ screen, position, moves: 12, seed: 1, timeLeft: null, ...extra }));
}

// Tables in many states: selections, absent and filled cells, empty stock,
// every meter value, a clock.
const TABLES = [
  picture(0),
  picture(0, deal(9, 1), { timeLeft: 75, moves: 140 }),
  picture(0, parsePosition('A23456*/789TJ*/QK2/-/TJQKA/23456/789TJ/QKA234 xx 56789TJQKA* 3')),
  picture(0, parsePosition('-/-/-/-/-/-/-/- K*Q - 1')),
  picture(0, parsePosition('55/88/-/99/-/-/77/- .9 - 2')),
];
const SCREEN_PICTURES = Object.fromEntries(
  Array.from({ length: 13 }, (_, i) => [i + 1, picture(i + 1, deal(4), { endText: 'YOU CLEARED THE TABLE!' })]),
);

const distanceOf = (n) => (n === 11 ? 25 : 28);

test('each screen is recognised at its spot and nowhere else', () => {
  for (let n = 1; n <= 12; n++) {
    for (const [i, probe] of SCREENS[n].probes.entries()) {
      const template = SCREEN_PICTURES[n].crop(probe.x, probe.y, probe.w, probe.h);
      const d = distanceOf(n);
      assert.ok(matchesAt(template, picture(n, deal(8), { endText: 'NO MORE MOVES', moves: 3 }), probe.x, probe.y, d), `screen ${n} probe ${i} over another deal`);
      // The end screen's last spot is its button, which is checked only after
      // its banner matched; the banner spots must be its own.
      const mustBeUnique = !(n === 12 && i === 2);
      for (let other = 1; other <= 13 && mustBeUnique; other++) {
        if (other !== n) assert.ok(!matchesAt(template, SCREEN_PICTURES[other], probe.x, probe.y, d), `screen ${n} probe ${i} on screen ${other}`);
      }
      TABLES.forEach((pic, t) => assert.ok(!matchesAt(template, pic, probe.x, probe.y, d), `screen ${n} probe ${i} on table ${t}`));
    }
  }
});

test('no screen spot is one flat colour', () => {
  for (let n = 1; n <= 12; n++) {
    for (const probe of SCREENS[n].probes) {
      const crop = SCREEN_PICTURES[n].crop(probe.x, probe.y, probe.w, probe.h);
      const first = crop.get(0, 0);
      let varied = false;
      for (let y = 0; y < crop.h; y++) {
        for (let x = 0; x < crop.w; x++) {
          const c = crop.get(x, y);
          if (Math.hypot(c[0] - first[0], c[1] - first[1], c[2] - first[2]) > 28) varied = true;
        }
      }
      assert.ok(varied, `screen ${n}`);
    }
  }
});

const WHOLE = { x: 0, y: 0, w: 500, h: 490 };

test('the game emblem is found at (89, 19) on the table and every screen but the start screen', () => {
  const emblem = TABLES[0].crop(82, 12, 15, 15);
  const third = picture(0, parsePosition('A/-/-/-/-/-/-/- .. - 0')).crop(145, 20, 11, 11);
  for (const pic of [...TABLES, ...Object.values(SCREEN_PICTURES).slice(0, 12)]) {
    assert.deepEqual(findTemplate(emblem, pic, WHOLE, 75), { x: 89, y: 19 });
  }
  // The third form fits the left tray's corner only, not the right tray's.
  for (const pic of [TABLES[0], picture(0, parsePosition('A/-/-/-/-/-/-/- .. - 0'))]) {
    assert.deepEqual(findTemplate(third, pic, WHOLE, 25), { x: 150, y: 25 });
    assert.equal(findTemplate(third, pic, { x: 151, y: 0, w: 349, h: 490 }, 25), null);
  }
  const start = SCREEN_PICTURES[13];
  assert.equal(findTemplate(emblem, start, WHOLE, 75), null);
  assert.equal(findTemplate(third, start, WHOLE, 25), null);
});

test('the play button shows only on the start screen, where its check passes', () => {
  const start = SCREEN_PICTURES[13];
  const edges = [start.crop(86, 8, 7, 23), start.crop(85, 8, 8, 23)];
  for (const edge of edges) {
    const p = findTemplate(edge, start, WHOLE, 35);
    assert.deepEqual(p, { x: 89, y: 19 });
    const label = { x: p.x + 35, y: p.y - 8, w: 106, h: 19 };
    assert.ok(countColour(start, [0x21, 0x21, 0x21], label, 5) >= 50);
    const rim = { x: p.x + 20, y: p.y + 12, w: 11, h: 17 };
    assert.ok(countColour(start, [255, 150, 0], rim, 35) >= 10);
  }
  // Where the program looks for it around the emblem on the other screens.
  const around = { x: 89 - 69, y: 19 - 24, w: 212, h: 94 };
  for (const pic of [...TABLES, ...Object.values(SCREEN_PICTURES).slice(0, 12)]) {
    for (const edge of edges) assert.equal(findTemplate(edge, pic, around, 35), null);
  }
});

test('the game area holds no pure white, the pictures\' "do not compare" colour', () => {
  for (const pic of [...TABLES, ...Object.values(SCREEN_PICTURES)]) {
    assert.equal(countColour(pic, [255, 255, 255], WHOLE, 0), 0);
  }
});
