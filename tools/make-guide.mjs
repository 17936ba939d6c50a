// Builds the user guide page that the program installs (Help > Instructions) from the README's sections
// for users, so that the two never say different things.
//
//   node tools/make-guide.mjs README.md OUT.html
//
// Knows the little Markdown the README uses: headings, paragraphs, "-" and "1." lists, indented and
// fenced code, `code`, **bold**, [text](address) and pipe tables. Pictures are left out: their files
// are the source tree's, not the installed program's. Every heading gets an id from its
// words ("## Feedback" is "#feedback"). The same README gives the same bytes.

import { readFileSync, writeFileSync, mkdirSync } from 'node:fs';
import { dirname } from 'node:path';

// The README's sections for users, in the guide's order; the others are for developers.
const USER_SECTIONS = [
  'Using it with the game in your own browser',
  'Using the window',
  'Settings',
  'Command line',
  'Installing',
  'Feedback',
];

const escape = (s) => s.replace(/&/g, '&amp;').replace(/</g, '&lt;').replace(/>/g, '&gt;').replace(/"/g, '&quot;');
const slug = (s) => s.toLowerCase().replace(/[^a-z0-9]+/g, '-').replace(/^-|-$/g, '');

function inline(text) {
  const parts = text.split(/(`[^`]*`)/);
  return parts
    .map((p) => {
      if (p.startsWith('`') && p.endsWith('`') && p.length > 1) return `<code>${escape(p.slice(1, -1))}</code>`;
      return escape(p)
        .replace(/\*\*([^*]+)\*\*/g, '<strong>$1</strong>')
        .replace(/\[([^\]]+)\]\(([^)\s]+)\)/g, (_, t, href) => `<a href="${href}">${t}</a>`);
    })
    .join('');
}

function render(lines) {
  lines = lines.map((l) => (l.startsWith('    ') ? l : l.replace(/!\[[^\]]*\]\([^)]*\)/g, '').trimEnd()));
  const out = [];
  let i = 0;
  const para = [];
  const flush = () => {
    if (para.length) out.push(`<p>${inline(para.join(' '))}</p>`);
    para.length = 0;
  };
  while (i < lines.length) {
    const line = lines[i];
    if (line.trim() === '') {
      flush();
      ++i;
    } else if (line.startsWith('```')) {
      flush();
      const code = [];
      for (++i; i < lines.length && !lines[i].startsWith('```'); ++i) code.push(lines[i]);
      ++i;
      out.push(`<pre><code>${escape(code.join('\n'))}</code></pre>`);
    } else if (line.startsWith('    ') && para.length === 0) {
      const code = [];
      while (i < lines.length && (lines[i].startsWith('    ') || (lines[i].trim() === '' && lines[i + 1]?.startsWith('    ')))) {
        code.push(lines[i].slice(4));
        ++i;
      }
      out.push(`<pre><code>${escape(code.join('\n'))}</code></pre>`);
    } else if (/^#{3,4} /.test(line)) {
      flush();
      const title = line.replace(/^#+ /, '');
      out.push(`<h3 id="${slug(title)}">${inline(title)}</h3>`);
      ++i;
    } else if (/^(- |\d+\. )/.test(line)) {
      flush();
      const ordered = /^\d+\. /.test(line);
      const items = [];
      while (i < lines.length && (/^(- |\d+\. )/.test(lines[i]) || /^ {2,}\S/.test(lines[i]))) {
        if (/^(- |\d+\. )/.test(lines[i])) items.push(lines[i].replace(/^(- |\d+\. )/, ''));
        else items[items.length - 1] += ' ' + lines[i].trim();
        ++i;
      }
      const tag = ordered ? 'ol' : 'ul';
      out.push(`<${tag}>${items.map((t) => `<li>${inline(t)}</li>`).join('')}</${tag}>`);
    } else if (line.startsWith('|')) {
      flush();
      const rows = [];
      while (i < lines.length && lines[i].startsWith('|')) rows.push(lines[i++]);
      const cells = (r) => r.replace(/^\||\|$/g, '').split('|').map((c) => c.trim());
      const head = cells(rows[0]);
      const body = rows.slice(2).map(cells);
      out.push(
        `<table><tr>${head.map((c) => `<th>${inline(c)}</th>`).join('')}</tr>` +
          body.map((r) => `<tr>${r.map((c) => `<td>${inline(c)}</td>`).join('')}</tr>`).join('') +
          '</table>',
      );
    } else {
      para.push(line.trim());
      ++i;
    }
  }
  flush();
  return out.join('\n');
}

const [readmePath, outPath] = process.argv.slice(2);
if (!readmePath || !outPath) {
  console.error('usage: node tools/make-guide.mjs README.md OUT.html');
  process.exit(2);
}
const readme = readFileSync(readmePath, 'utf8').split('\n');
const sections = new Map();
let intro = [];
let current = null;
for (const line of readme) {
  if (line.startsWith('# ')) continue;
  if (line.startsWith('## ')) {
    current = line.slice(3).trim();
    sections.set(current, []);
  } else if (current) sections.get(current).push(line);
  else intro.push(line);
}
const missing = USER_SECTIONS.filter((s) => !sections.has(s));
if (missing.length) {
  console.error(`make-guide: the README has no section ${missing.map((m) => `"${m}"`).join(', ')}`);
  process.exit(1);
}

const body = USER_SECTIONS.map((title) => `<h2 id="${slug(title)}">${inline(title)}</h2>\n${render(sections.get(title))}`);
const toc = USER_SECTIONS.map((t) => `<li><a href="#${slug(t)}">${inline(t)}</a></li>`).join('');
const page = `<!DOCTYPE html>
<html lang="en">
<head>
<meta charset="utf-8">
<title>Twinfold Aide: user guide</title>
<style>
body { font-family: "DejaVu Sans", sans-serif; max-width: 52em; margin: 2em auto; padding: 0 1em; line-height: 1.45; color: #222; }
h1 { color: #8a1010; } h2 { border-bottom: 1px solid #ccc; margin-top: 2em; }
code, pre { font-family: "DejaVu Sans Mono", monospace; background: #f4f4f4; }
pre { padding: 0.6em; overflow-x: auto; } table { border-collapse: collapse; } td, th { border: 1px solid #ccc; padding: 0.2em 0.5em; }
</style>
</head>
<body>
<h1>Twinfold Aide</h1>
${render(intro)}
<ul>${toc}</ul>
${body.join('\n')}
</body>
</html>
`;
mkdirSync(dirname(outPath), { recursive: true });
writeFileSync(outPath, page);
