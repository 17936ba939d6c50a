// Writes the program's start-up sound, resources/sounds/Velmora.wav: a soft two-note chime (E5, then
// C5 a little later, each a bell of three partials dying away), 16-bit mono PCM at 22050 Hz.
//
//   node tools/make-chime.mjs [--check]
//
// Pure arithmetic, no randomness: every run writes the same bytes. --check writes nothing and exits
// with 1 when the file in the tree is not what this script makes.

import { readFileSync, writeFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

const ROOT = join(dirname(fileURLToPath(import.meta.url)), '..');
const OUT = join(ROOT, 'resources', 'sounds', 'Velmora.wav');

const RATE = 22050;
const SECONDS = 1.3;
// Each note: start (s), fundamental (Hz), loudness. A falling major third, the second note softer.
const NOTES = [
  { at: 0.0, freq: 659.26, gain: 0.42 },
  { at: 0.32, freq: 523.25, gain: 0.36 },
];
// Partials of a small bell: frequency ratio, relative loudness, decay rate (1/s).
const PARTIALS = [
  { ratio: 1, level: 1.0, decay: 3.2 },
  { ratio: 2.0, level: 0.35, decay: 5.5 },
  { ratio: 3.01, level: 0.12, decay: 8.0 },
];
// A short rise avoids a click at each note's start.
const ATTACK = 0.006;
// And a short fade at the very end avoids one when the file stops.
const RELEASE = 0.05;

function sample(t) {
  let v = 0;
  for (const note of NOTES) {
    const s = t - note.at;
    if (s < 0) continue;
    const rise = Math.min(1, s / ATTACK);
    for (const p of PARTIALS)
      v += note.gain * p.level * rise * Math.exp(-p.decay * s) * Math.sin(2 * Math.PI * note.freq * p.ratio * s);
  }
  const left = SECONDS - t;
  return left < RELEASE ? (v * left) / RELEASE : v;
}

function wave() {
  const count = Math.round(RATE * SECONDS);
  const data = Buffer.alloc(count * 2);
  for (let i = 0; i < count; ++i) {
    const v = Math.max(-1, Math.min(1, sample(i / RATE)));
    data.writeInt16LE(Math.round(v * 32767), i * 2);
  }
  const header = Buffer.alloc(44);
  header.write('RIFF', 0, 'ascii');
  header.writeUInt32LE(36 + data.length, 4);
  header.write('WAVE', 8, 'ascii');
  header.write('fmt ', 12, 'ascii');
  header.writeUInt32LE(16, 16); // size of the format block
  header.writeUInt16LE(1, 20); // PCM
  header.writeUInt16LE(1, 22); // mono
  header.writeUInt32LE(RATE, 24);
  header.writeUInt32LE(RATE * 2, 28); // bytes per second
  header.writeUInt16LE(2, 32); // bytes per frame
  header.writeUInt16LE(16, 34); // bits per sample
  header.write('data', 36, 'ascii');
  header.writeUInt32LE(data.length, 40);
  return Buffer.concat([header, data]);
}

const bytes = wave();
if (process.argv.includes('--check')) {
  let same = false;
  try {
    same = readFileSync(OUT).equals(bytes);
  } catch {
    same = false;
  }
  if (!same) {
    console.error(`${OUT} is not what tools/make-chime.mjs makes: run it again`);
    process.exit(1);
  }
} else {
  writeFileSync(OUT, bytes);
  console.log(`wrote ${OUT} (${bytes.length} bytes)`);
}
