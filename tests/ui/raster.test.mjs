// One-bit packing of a drawn receipt: which pixels print black, how eight dots make a byte and
// how rows follow each other.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { isBlackPixel, packRaster } from '../../ui/src/print/raster.js';

test('a pixel is black below luminance 160 unless fully transparent', () => {
  const cases = [
    [[0, 0, 0, 255], true],
    [[255, 255, 255, 255], false],
    [[0, 0, 0, 0], false], // transparent counts as white paper
    [[0, 0, 0, 1], true], // any alpha at all keeps the colour
    [[159, 159, 159, 255], true],
    [[160, 160, 160, 255], false],
    [[9, 255, 66, 255], true], // luminance 159.9
    [[10, 250, 90, 255], false], // luminance 160
    [[3, 239, 165, 255], false], // exactly 160, although floating point makes it 159.99…
    [[255, 0, 0, 255], true], // red: 76.2
    [[0, 255, 0, 255], true], // green: 149.7
    [[0, 255, 255, 128], false], // cyan: 178.8
  ];
  for (const [[r, g, b, a], black] of cases) {
    assert.equal(isBlackPixel(r, g, b, a), black, `${r},${g},${b},${a}`);
  }
});

// An RGBA buffer from rows of '#' (black) and '.' (white).
function picture(rows) {
  const width = rows[0].length;
  const rgba = new Uint8ClampedArray(width * rows.length * 4);
  rows.forEach((row, y) => {
    [...row].forEach((dot, x) => {
      const i = (y * width + x) * 4;
      const v = dot === '#' ? 0 : 255;
      rgba.set([v, v, v, 255], i);
    });
  });
  return { rgba, width, height: rows.length };
}

test('eight dots to a byte, the leftmost the most significant bit, rows from the top', () => {
  const cases = [
    [['#.......', '.......#'], 1, [0x80, 0x01]],
    [['#.#..#.#........', '........########'], 2, [0xa5, 0x00, 0x00, 0xff]],
    [['################', '................', '.#..............'], 2,
     [0xff, 0xff, 0x00, 0x00, 0x40, 0x00]],
  ];
  for (const [rows, widthBytes, data] of cases) {
    const { rgba, width, height } = picture(rows);
    const raster = packRaster(rgba, width, height);
    assert.deepEqual(raster, { widthBytes, height, data }, rows.join('|'));
    assert.ok(Array.isArray(raster.data), 'the command carries a plain list of numbers');
  }
});

test('paper widths pack to 48 and 72 bytes a row; a blank page is all zero', () => {
  for (const [width, widthBytes] of [[384, 48], [576, 72]]) {
    const height = 3;
    const rgba = new Uint8ClampedArray(width * height * 4); // transparent
    const raster = packRaster(rgba, width, height);
    assert.equal(raster.widthBytes, widthBytes);
    assert.equal(raster.data.length, widthBytes * height);
    assert.ok(raster.data.every((byte) => byte === 0));
    // The last dot of the last row lands in the last bit.
    rgba.set([0, 0, 0, 255], rgba.length - 4);
    assert.equal(packRaster(rgba, width, height).data.at(-1), 0x01);
  }
});
