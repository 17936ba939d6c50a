// A model of how the desktop program reads this table: rank pictures compared
// at fixed points in a fixed order, the first match winning. The tests use it
// to prove that pictures cut from the table read every position back.

import { matchesAt } from '../src/raster.js';
import { cutRankTemplates } from '../src/templates.js';

export const PROBES = {
  stockArea: { x: 60, y: 435, w: 261, h: 1, d: 70 },
  cellSlot: [
    { x: 207, y: 100, w: 59, h: 1, d: 140 },
    { x: 143, y: 97, w: 61, h: 1, d: 140 },
  ],
  cellCover: [
    { x: 227, y: 72, w: 4, h: 6, d: 140 },
    { x: 164, y: 72, w: 5, h: 6, d: 140 },
  ],
  meter: [
    { x: 419, y: 487, w: 5, h: 3, d: 70 },
    { x: 456, y: 487, w: 5, h: 3, d: 70 },
    { x: 488, y: 487, w: 4, h: 3, d: 70 },
  ],
};

export function cutLayoutTemplates(pictures) {
  const crop = (pic, p) => pic.crop(p.x, p.y, p.w, p.h);
  return {
    stockArea: crop(pictures.emptyStock, PROBES.stockArea),
    cellSlot: PROBES.cellSlot.map((p) => crop(pictures.emptyCells, p)),
    cellCover: PROBES.cellCover.map((p) => crop(pictures.absentCells, p)),
    meter: PROBES.meter.map((p) => crop(pictures.fullMeter, p)),
  };
}

export class Reader {
  constructor(rankTemplates = cutRankTemplates(), layoutTemplates) {
    this.t = rankTemplates;
    this.layout = layoutTemplates;
    const extra = (id) => this.t.extra.find((e) => e.id === id).picture;
    this.rightExtras = [
      [extra(5095), 10],
      [extra(5096), 5],
      [extra(5089), 5],
    ];
    this.commonExtras = [
      [extra(5071), 6],
      [extra(5072), 6],
      [extra(5079), 6],
      [extra(5080), 7],
      [extra(5083), 4],
      [extra(5084), 11],
      [extra(5088), 12],
    ];
  }

  // family 0 = any, 1 = left piles, 2 = right piles; 0 = no match.
  readCardAt(pic, x, y, family) {
    const t = this.t;
    if (family !== 2) {
      for (let i = 1; i <= 12; i++) if (matchesAt(t.left[i], pic, x, y, 90)) return i;
      if (matchesAt(t.left[13], pic, x, y, 100)) return 13;
    }
    if (family !== 1) {
      for (const [tpl, rank] of this.rightExtras) if (matchesAt(tpl, pic, x, y, 100)) return rank;
      for (let i = 1; i <= 12; i++) if (matchesAt(t.right[i], pic, x, y, 100)) return i;
      if (matchesAt(t.right[13], pic, x, y, 130)) return 13;
    }
    for (let i = 1; i <= 13; i++) if (matchesAt(t.common[i], pic, x, y, 100)) return i;
    for (const [tpl, rank] of this.commonExtras) if (matchesAt(tpl, pic, x, y, 130)) return rank;
    return 0;
  }

  matches(pic, tpl, p) {
    return matchesAt(tpl, pic, p.x, p.y, p.d);
  }

  // The position in the notation's terms, as the program's scan reads it.
  read(pic) {
    const pos = { piles: [[], [], [], [], [], [], [], []], cells: [], stock: [], meter: 0 };
    for (let r = 0; r < 4; r++) {
      const y = 117 + 73 * r;
      for (let x = 47; x <= 159; x += 16) {
        let rank = this.readCardAt(pic, x, y, 1);
        let selected = false;
        if (!rank) {
          rank = this.readCardAt(pic, x - 3, y - 3, 1);
          selected = rank > 0;
        }
        if (rank) pos.piles[r * 2].push({ rank, selected });
      }
    }
    for (let r = 0; r < 4; r++) {
      const y = 159 + 73 * r;
      for (let x = 304; x <= 416; x += 16) {
        let rank = this.readCardAt(pic, x, y, 2);
        let selected = false;
        if (!rank) {
          rank = this.readCardAt(pic, x - 3, y - 3, 2);
          selected = rank > 0;
        }
        if (!rank) rank = this.readCardAt(pic, x + 2, y, 2);
        if (rank) pos.piles[r * 2 + 1].unshift({ rank, selected });
      }
    }
    if (!this.matches(pic, this.layout.stockArea, PROBES.stockArea)) {
      for (const x of [11, 25, 39, 53, 67, 81, 95, 109, 123, 151]) {
        let rank = this.readCardAt(pic, x, 412, 0);
        for (let y = 404; !rank && y <= 416; y++) rank = this.readCardAt(pic, x, y, 0);
        if (rank) pos.stock.push({ rank, selected: false });
      }
    }
    const cellPoints = [
      [215, 27, true],
      [152, 27, false],
    ];
    for (let k = 0; k < 2; k++) {
      const [x, y, third] = cellPoints[k];
      const cell = { rank: 0, selected: false, available: false };
      if (this.matches(pic, this.layout.cellSlot[k], PROBES.cellSlot[k]) && !this.matches(pic, this.layout.cellCover[k], PROBES.cellCover[k])) {
        cell.available = true;
      } else {
        let rank = this.readCardAt(pic, x, y, 0);
        if (!rank) {
          rank = this.readCardAt(pic, x, y - 3, 0);
          cell.selected = rank > 0;
        }
        if (!rank && third) rank = this.readCardAt(pic, x, y + 1, 0);
        if (rank) {
          cell.rank = rank;
          cell.available = true;
        }
      }
      pos.cells.push(cell);
    }
    for (let m = 0; m < 3; m++) if (this.matches(pic, this.layout.meter[m], PROBES.meter[m])) pos.meter = m + 1;
    return pos;
  }
}
