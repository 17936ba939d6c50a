// Paints a list of rectangles into an RGB pixel buffer: the same pixels the
// canvas shows, for tests and for cutting template pictures in node.

import { AREA_H, AREA_W } from './layout.js';

export function parseColor(hex) {
  const v = parseInt(hex.slice(1), 16);
  return [(v >> 16) & 255, (v >> 8) & 255, v & 255];
}

export class Picture {
  constructor(w = AREA_W, h = AREA_H) {
    this.w = w;
    this.h = h;
    this.data = new Uint8Array(w * h * 3);
  }

  static fromOps(ops, w, h) {
    const pic = new Picture(w, h);
    const cache = new Map();
    for (const [x, y, rw, rh, color] of ops) {
      let rgb = cache.get(color);
      if (!rgb) cache.set(color, (rgb = parseColor(color)));
      const x0 = Math.max(0, x);
      const y0 = Math.max(0, y);
      const x1 = Math.min(pic.w, x + rw);
      const y1 = Math.min(pic.h, y + rh);
      for (let yy = y0; yy < y1; yy++) {
        for (let xx = x0; xx < x1; xx++) {
          const i = (yy * pic.w + xx) * 3;
          pic.data[i] = rgb[0];
          pic.data[i + 1] = rgb[1];
          pic.data[i + 2] = rgb[2];
        }
      }
    }
    return pic;
  }

  // Outside the picture reads black, as a screen capture does.
  get(x, y) {
    if (x < 0 || y < 0 || x >= this.w || y >= this.h) return [0, 0, 0];
    const i = (y * this.w + x) * 3;
    return [this.data[i], this.data[i + 1], this.data[i + 2]];
  }

  crop(x, y, w, h) {
    const out = new Picture(w, h);
    for (let j = 0; j < h; j++) {
      for (let i = 0; i < w; i++) {
        const [r, g, b] = this.get(x + i, y + j);
        const k = (j * w + i) * 3;
        out.data[k] = r;
        out.data[k + 1] = g;
        out.data[k + 2] = b;
      }
    }
    return out;
  }
}

const WHITE = [255, 255, 255];

// The program's comparison: every template pixel that is not white must lie
// within maxDistance (Euclidean, RGB) of the picture's pixel; at least one
// pixel must have been compared.
export function matchesAt(template, picture, x, y, maxDistance) {
  let compared = false;
  for (let j = 0; j < template.h; j++) {
    for (let i = 0; i < template.w; i++) {
      const t = template.get(i, j);
      if (t[0] === WHITE[0] && t[1] === WHITE[1] && t[2] === WHITE[2]) continue;
      const s = picture.get(x + i, y + j);
      const d = Math.hypot(t[0] - s[0], t[1] - s[1], t[2] - s[2]);
      if (d > maxDistance) return false;
      compared = true;
    }
  }
  return compared;
}

// The locator's comparison: each channel within the tolerance; first match in
// row-major order; the result is the centre of the match.
export function findTemplate(template, picture, rect, tolerance) {
  for (let y0 = rect.y; y0 + template.h <= rect.y + rect.h; y0++) {
    for (let x0 = rect.x; x0 + template.w <= rect.x + rect.w; x0++) {
      let ok = true;
      for (let j = 0; j < template.h && ok; j++) {
        for (let i = 0; i < template.w; i++) {
          const t = template.get(i, j);
          const s = picture.get(x0 + i, y0 + j);
          if (Math.abs(t[0] - s[0]) > tolerance || Math.abs(t[1] - s[1]) > tolerance || Math.abs(t[2] - s[2]) > tolerance) {
            ok = false;
            break;
          }
        }
      }
      if (ok) return { x: x0 + Math.floor(template.w / 2), y: y0 + Math.floor(template.h / 2) };
    }
  }
  return null;
}

export function countColour(picture, rgb, rect, tolerance) {
  let n = 0;
  for (let y = rect.y; y < rect.y + rect.h; y++) {
    for (let x = rect.x; x < rect.x + rect.w; x++) {
      const s = picture.get(x, y);
      if (s.every((v, c) => Math.abs(v - rgb[c]) <= tolerance)) n++;
    }
  }
  return n;
}
