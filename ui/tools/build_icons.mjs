// Writes the icon script, the classic script the page loads as /js/vesk-icons.js.
// Usage: node tools/build_icons.mjs <icon source folder> <output file>
//
// The source folder holds the runtime (runtime.js, with two table placeholders), the map from
// our icon names to the pinned Lucide package's files (lucide_names.mjs) and our own drawings
// (own_drawings.mjs). Each Lucide file gives its inner SVG markup only: the outer <svg> element
// and comments are dropped. A missing file, a name given twice or markup other than plain
// shapes stops the build with a message and exit status 1, so a broken icon never ships.
import { readFileSync, writeFileSync, existsSync } from 'node:fs';
import path from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));
const LUCIDE_DIR = path.resolve(here, '../node_modules/lucide-static/icons');

const SHAPES = new Set(['path', 'circle', 'rect', 'line', 'polyline', 'polygon', 'ellipse']);
const GEOMETRY = new Set([
  'd',
  'cx',
  'cy',
  'r',
  'rx',
  'ry',
  'x',
  'y',
  'x1',
  'y1',
  'x2',
  'y2',
  'width',
  'height',
  'points',
]);
// A few drawings paint one shape differently (a filled eye of a tag); only the text colour.
const PAINT = new Map([
  ['fill', new Set(['currentColor', 'none'])],
  ['stroke', new Set(['currentColor', 'none'])],
]);

class BuildError extends Error {}

function fail(message) {
  throw new BuildError(message);
}

// Only plain shapes with geometry (and the text colour as paint) may enter the page's markup.
function checkedMarkup(markup, origin) {
  const rest = markup.replace(/<(\w+)((?:\s+[\w-]+="[^"<>]*")*)\s*\/>/g, (tag, name, attrs) => {
    if (!SHAPES.has(name)) fail(`${origin}: element <${name}> is not a plain shape`);
    for (const [, attr, value] of attrs.matchAll(/([\w-]+)="([^"]*)"/g)) {
      if (GEOMETRY.has(attr) || PAINT.get(attr)?.has(value)) continue;
      fail(`${origin}: attribute ${attr}="${value}" on <${name}> is neither geometry nor paint`);
    }
    return '';
  });
  if (rest.trim() !== '') fail(`${origin}: unexpected markup ${JSON.stringify(rest.trim())}`);
  if (markup === '') fail(`${origin}: empty drawing`);
  return markup;
}

// The inner markup of one Lucide file, on one line, self-closing tags written "<x .../>".
function lucideInner(file) {
  const where = path.join(LUCIDE_DIR, `${file}.svg`);
  if (!existsSync(where)) fail(`Lucide file missing: ${where}`);
  const text = readFileSync(where, 'utf8').replace(/<!--[\s\S]*?-->/g, '');
  const match = /<svg\b[^>]*>([\s\S]*)<\/svg>\s*$/.exec(text);
  if (!match) fail(`${where}: no <svg> element`);
  const inner = match[1]
    .split('\n')
    .map((line) => line.trim())
    .filter((line) => line !== '')
    .join('')
    .replace(/\s+/g, ' ')
    .replace(/\s*\/>/g, '/>');
  return checkedMarkup(inner, where);
}

async function build(sourceDir, output) {
  const load = (name) => import(pathToFileURL(path.resolve(sourceDir, name)).href);
  const { SAME_NAME, RENAMED } = await load('lucide_names.mjs');
  const { OWN_DRAWINGS, FILLED } = await load('own_drawings.mjs');

  const drawings = new Map();
  const add = (name, markup) => {
    if (drawings.has(name)) fail(`icon "${name}" is given twice`);
    drawings.set(name, markup);
  };
  const missing = [];
  const lucide = [...SAME_NAME.map((name) => [name, name]), ...Object.entries(RENAMED)];
  for (const [name, file] of lucide) {
    try {
      add(name, lucideInner(file));
    } catch (error) {
      if (!(error instanceof BuildError) || !error.message.startsWith('Lucide file missing')) {
        throw error;
      }
      missing.push(`${name} → ${file}.svg`);
    }
  }
  if (missing.length > 0) {
    fail(
      `Lucide files missing in ${LUCIDE_DIR} (is lucide-static installed?):\n  ` +
        missing.join('\n  '),
    );
  }
  for (const [name, markup] of Object.entries(OWN_DRAWINGS)) {
    add(name, checkedMarkup(markup, `own drawing "${name}"`));
  }
  if (!drawings.has('dot')) fail('the fallback drawing "dot" is missing');
  for (const name of FILLED) {
    if (!drawings.has(name)) fail(`filled icon "${name}" has no drawing`);
  }

  const templatePath = path.resolve(sourceDir, 'runtime.js');
  let script = readFileSync(templatePath, 'utf8');
  const sorted = Object.fromEntries([...drawings].sort(([a], [b]) => (a < b ? -1 : 1)));
  const tables = {
    '/*@DRAWINGS@*/ {}': JSON.stringify(sorted, null, 2).replace(/\n/g, '\n  '),
    '/*@FILLED@*/ {}': JSON.stringify(Object.fromEntries(FILLED.map((name) => [name, 1]))),
  };
  for (const [placeholder, table] of Object.entries(tables)) {
    if (script.split(placeholder).length !== 2) {
      fail(`${templatePath}: placeholder ${placeholder} must appear exactly once`);
    }
    script = script.replace(placeholder, () => table);
  }
  writeFileSync(output, script);
  return drawings.size;
}

const [sourceDir, output] = process.argv.slice(2);
if (!sourceDir || !output) {
  console.error('usage: node tools/build_icons.mjs <icon source folder> <output file>');
  process.exit(2);
}
try {
  await build(sourceDir, output);
} catch (error) {
  console.error(`build_icons: ${error instanceof BuildError ? error.message : error.stack}`);
  process.exit(1);
}
