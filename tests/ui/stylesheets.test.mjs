// The stylesheet's files, read from the sources: index.css imports every file of the folder
// exactly once (a file it leaves out would style nothing), the tokens stand first and the
// viewport rules last, and each file opens with a comment saying what it styles.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const STYLES = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../../ui/src/styles');

const imports = [...fs.readFileSync(path.join(STYLES, 'index.css'), 'utf8').matchAll(
  /^@import '\.\/([^']+)';$/gm)].map((match) => match[1]);
const files = fs.readdirSync(STYLES).filter((name) => name.endsWith('.css') && name !== 'index.css');

test('index.css imports every stylesheet once, tokens first and the viewport rules last', () => {
  assert.deepEqual([...imports].sort(), [...files].sort());
  assert.equal(new Set(imports).size, imports.length);
  assert.equal(imports[0], 'tokens.css');
  assert.equal(imports.at(-1), 'viewport.css');
});

test('every stylesheet opens with a comment saying what it styles', () => {
  for (const name of files) {
    const head = /^\/\* (\S[\s\S]*?)\*\/\n\n/.exec(fs.readFileSync(path.join(STYLES, name), 'utf8'));
    assert.ok(head && head[1].trim().length > 20, name);
  }
});

// The page's own font has no emoji: the body's stack ends in the colour emoji font, so a name or
// a note that holds one never draws an empty box.
test('the body font stack falls back to the colour emoji font', () => {
  const base = fs.readFileSync(path.join(STYLES, 'base.css'), 'utf8');
  const stack = /html,\s*body\s*\{[^}]*?font-family:\s*([^;]+);/.exec(base)?.[1] ?? '';
  const families = stack.split(',').map((family) => family.trim().replace(/^'|'$/g, ''));
  assert.equal(families[0], 'Vazir', stack);
  assert.equal(families.at(-1), 'Noto Color Emoji', stack);
});
