// The shadow images beside the stylesheets are the ones their tool writes from the shadows it
// names, and the stylesheets slice each as the tool says: a shadow changed in one place and not
// the other fails here, not on a screen.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, readdirSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const ui = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../../ui');
const styles = path.join(ui, 'src/styles');

test('each shadow image is the tool\'s, byte for byte, and sliced as the tool prints', () => {
  const out = mkdtempSync(path.join(tmpdir(), 'zelkor-shadows-'));
  try {
    const printed = execFileSync(process.execPath, [path.join(ui, 'tools/build_shadows.mjs'), out], {
      encoding: 'utf8',
    });
    const written = readdirSync(out).sort();
    assert.deepEqual(written, readdirSync(path.join(styles, 'shadows')).sort());
    const css = readdirSync(styles)
      .filter((name) => name.endsWith('.css'))
      .map((name) => readFileSync(path.join(styles, name), 'utf8'))
      .join('\n')
      .replace(/\s+/g, ' ');
    for (const file of written) {
      assert.ok(
        readFileSync(path.join(out, file)).equals(readFileSync(path.join(styles, 'shadows', file))),
        `${file} is not what the tool writes`,
      );
      const line = printed.split('\n').find((l) => l.startsWith(`${file}:`)) ?? '';
      const slice = /border-image-slice: ([\d ]+);/.exec(line)?.[1];
      const width = /border-image-width: ([\dpx ]+);/.exec(line)?.[1];
      const outset = /border-image-outset: ([\dpx ]+)$/.exec(line)?.[1];
      assert.ok(slice && width && outset, line);
      assert.ok(
        css.includes(`url('./shadows/${file}') ${slice} / ${width} / ${outset}`),
        `the stylesheet slices ${file} otherwise than ${line}`,
      );
    }
  } finally {
    rmSync(out, { recursive: true, force: true });
  }
});
