// Joins the game's modules into twinfold.js, one classic script, so that
// index.html also works when opened straight from the disk, where browsers
// refuse to load modules. Run it after changing src/: node bundle.mjs
// (a test checks that the committed twinfold.js is up to date).

import { readFileSync, writeFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

const here = dirname(fileURLToPath(import.meta.url));
const ORDER = ['glyphs', 'layout', 'deal', 'notation', 'rules', 'draw', 'screens', 'render', 'game', 'main'];

function convert(name) {
  let src = readFileSync(join(here, 'src', `${name}.js`), 'utf8');
  const lines = [];
  src = src.replace(/^import \{([^}]*)\} from '\.\/([\w-]+)\.js';\n/gm, (_, names, from) => {
    const list = names.split(',').map((n) => n.trim()).filter(Boolean).map((n) => n.replace(/ as /, ': '));
    lines.push(`  const { ${list.join(', ')} } = modules.${from};`);
    return '';
  });
  if (/^import /m.test(src)) throw new Error(`${name}.js: unsupported import`);
  const exported = [];
  src = src.replace(/^export (async function|function|const|let|class) (\w+)/gm, (_, kind, id) => {
    exported.push(id);
    return `${kind} ${id}`;
  });
  if (/^export /m.test(src)) throw new Error(`${name}.js: unsupported export`);
  const body = src.trim().split('\n').map((l) => (l ? `  ${l}` : l)).join('\n');
  return `modules.${name} = (() => {\n${lines.join('\n')}${lines.length ? '\n' : ''}${body}\n  return { ${exported.join(', ')} };\n})();\n`;
}

export function bundle() {
  const parts = ORDER.map(convert);
  return `// Generated from src/ by bundle.mjs; do not edit.\n'use strict';\n(() => {\nconst modules = {};\n${parts.join('\n')}})();\n`;
}

if (process.argv[1] === fileURLToPath(import.meta.url)) {
  writeFileSync(join(here, 'twinfold.js'), bundle());
}
