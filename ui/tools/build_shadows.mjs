// Writes the pre-blurred shadow images that the cards and the panel's dialogs draw as a nine-piece
// border image instead of a blurred box-shadow.
// Usage: node tools/build_shadows.mjs <output folder>
//
// Why: the window draws the page without composited layers, so a key typed into a field redraws
// the field's rectangle with everything under it, the blurred shadow of the card it sits in too;
// blurring that shadow again for every key cost the panel's forms several frames. An image of the
// same shadow, blurred once here, costs a copy. Each image is the shadow of a rounded box at its
// corners and edges with the box itself cut out, so it looks as the box-shadow it replaces does;
// the stylesheet stretches its middle along each edge and never draws its centre. A change of
// the shadow, the radius or the sizes below needs the images written again and the numbers in the
// stylesheet (cards.css, dialog-frame.css) kept in step with what this prints.
import { mkdirSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { deflateSync } from 'node:zlib';

// `shadows` as CSS gives them (x and y offsets, blur radius, colour with alpha), `radius` the
// box's corner radius, `outset` how far the image reaches past the box (top, sides, bottom: where
// the blur has faded below half a level of 255), `depth` how far into the box the corner pieces
// reach (past it the shadow along an edge no longer changes).
const IMAGES = [
  {
    file: 'card-shadow.png',
    shadows: [
      { y: 1, blur: 2, rgb: [20, 30, 22], alpha: 0.06 },
      { y: 8, blur: 26, rgb: [20, 30, 22], alpha: 0.06 },
    ],
    radius: 14,
    outset: { top: 18, side: 26, bottom: 34 },
    depth: 36,
  },
  {
    file: 'modal-shadow.png',
    shadows: [{ y: 18, blur: 50, rgb: [12, 24, 16], alpha: 0x42 / 255 }],
    radius: 14,
    outset: { top: 44, side: 62, bottom: 80 },
    depth: 72,
  },
  {
    file: 'status-dialog-shadow.png',
    shadows: [{ y: 24, blur: 60, rgb: [15, 25, 18], alpha: 0x42 / 255 }],
    radius: 14,
    outset: { top: 52, side: 76, bottom: 100 },
    depth: 80,
  },
];

// The part of the pixel at (x, y) inside the rounded box [x0, x1) by [y0, y1), from 4 by 4 samples.
function coverage(x, y, box, radius) {
  let inside = 0;
  for (let i = 0; i < 4; i += 1) {
    for (let j = 0; j < 4; j += 1) {
      const px = x + (i + 0.5) / 4;
      const py = y + (j + 0.5) / 4;
      if (px < box.x0 || px > box.x1 || py < box.y0 || py > box.y1) continue;
      const cx = Math.min(Math.max(px, box.x0 + radius), box.x1 - radius);
      const cy = Math.min(Math.max(py, box.y0 + radius), box.y1 - radius);
      if ((px - cx) ** 2 + (py - cy) ** 2 <= radius * radius) inside += 1;
    }
  }
  return inside / 16;
}

// A Gaussian blur of standard deviation blur / 2 (as CSS defines a shadow's blur), rows then
// columns, over a width by height field of numbers.
function blurField(field, width, height, blur) {
  const sigma = blur / 2;
  if (sigma <= 0) return field;
  const reach = Math.ceil(sigma * 3);
  const kernel = [];
  let sum = 0;
  for (let k = -reach; k <= reach; k += 1) {
    const weight = Math.exp(-(k * k) / (2 * sigma * sigma));
    kernel.push(weight);
    sum += weight;
  }
  const weights = kernel.map((weight) => weight / sum);
  const pass = (source, along) => {
    const out = new Float64Array(width * height);
    for (let y = 0; y < height; y += 1) {
      for (let x = 0; x < width; x += 1) {
        let value = 0;
        for (let k = -reach; k <= reach; k += 1) {
          const sx = along === 'x' ? x + k : x;
          const sy = along === 'y' ? y + k : y;
          if (sx < 0 || sy < 0 || sx >= width || sy >= height) continue;
          value += source[sy * width + sx] * weights[k + reach];
        }
        out[y * width + x] = value;
      }
    }
    return out;
  };
  return pass(pass(field, 'x'), 'y');
}

// The image's pixels, straight (not premultiplied) RGBA.
function shadowPixels(image) {
  const { outset, depth, radius } = image;
  const middle = 4;
  const width = 2 * (outset.side + depth) + middle;
  const height = outset.top + outset.bottom + 2 * depth + middle;
  const box = {
    x0: outset.side,
    y0: outset.top,
    x1: width - outset.side,
    y1: height - outset.bottom,
  };
  // Each shadow's alpha, drawn over the ones before it as the later shadows of a list go under.
  const alpha = new Float64Array(width * height);
  const red = new Float64Array(width * height);
  const green = new Float64Array(width * height);
  const blue = new Float64Array(width * height);
  for (const shadow of [...image.shadows].reverse()) {
    const shape = new Float64Array(width * height);
    const moved = { x0: box.x0, x1: box.x1, y0: box.y0 + shadow.y, y1: box.y1 + shadow.y };
    for (let y = 0; y < height; y += 1) {
      for (let x = 0; x < width; x += 1) shape[y * width + x] = coverage(x, y, moved, radius);
    }
    const blurred = blurField(shape, width, height, shadow.blur);
    for (let i = 0; i < width * height; i += 1) {
      const top = blurred[i] * shadow.alpha;
      const under = alpha[i] * (1 - top);
      const total = top + under;
      if (total > 0) {
        red[i] = (shadow.rgb[0] * top + red[i] * under) / total;
        green[i] = (shadow.rgb[1] * top + green[i] * under) / total;
        blue[i] = (shadow.rgb[2] * top + blue[i] * under) / total;
      }
      alpha[i] = total;
    }
  }
  // The box itself is cut out, as a box-shadow is never drawn under its own box.
  const rgba = Buffer.alloc(width * height * 4);
  for (let y = 0; y < height; y += 1) {
    for (let x = 0; x < width; x += 1) {
      const i = y * width + x;
      const a = alpha[i] * (1 - coverage(x, y, box, radius));
      rgba[i * 4] = Math.round(red[i]);
      rgba[i * 4 + 1] = Math.round(green[i]);
      rgba[i * 4 + 2] = Math.round(blue[i]);
      rgba[i * 4 + 3] = Math.round(a * 255);
    }
  }
  return { width, height, rgba };
}

const CRC_TABLE = Array.from({ length: 256 }, (_, n) => {
  let c = n;
  for (let k = 0; k < 8; k += 1) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
  return c >>> 0;
});

function crc32(bytes) {
  let c = 0xffffffff;
  for (const byte of bytes) c = CRC_TABLE[(c ^ byte) & 0xff] ^ (c >>> 8);
  return (c ^ 0xffffffff) >>> 0;
}

function chunk(type, data) {
  const head = Buffer.alloc(8);
  head.writeUInt32BE(data.length, 0);
  head.write(type, 4, 'latin1');
  const crc = Buffer.alloc(4);
  crc.writeUInt32BE(crc32(Buffer.concat([head.subarray(4), data])), 0);
  return Buffer.concat([head, data, crc]);
}

function png({ width, height, rgba }) {
  const header = Buffer.alloc(13);
  header.writeUInt32BE(width, 0);
  header.writeUInt32BE(height, 4);
  header.set([8, 6, 0, 0, 0], 8);
  const rows = Buffer.alloc(height * (width * 4 + 1));
  for (let y = 0; y < height; y += 1) {
    rgba.copy(rows, y * (width * 4 + 1) + 1, y * width * 4, (y + 1) * width * 4);
  }
  return Buffer.concat([
    Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
    chunk('IHDR', header),
    chunk('IDAT', deflateSync(rows, { level: 9 })),
    chunk('IEND', Buffer.alloc(0)),
  ]);
}

const [outDir] = process.argv.slice(2);
if (!outDir) {
  console.error('usage: node tools/build_shadows.mjs <output folder>');
  process.exit(1);
}
mkdirSync(outDir, { recursive: true });
for (const image of IMAGES) {
  const pixels = shadowPixels(image);
  writeFileSync(path.join(outDir, image.file), png(pixels));
  const { top, side, bottom } = image.outset;
  const slice = `${top + image.depth} ${side + image.depth} ${bottom + image.depth}`;
  console.log(
    `${image.file}: ${pixels.width}x${pixels.height}; border-image-slice: ${slice}; ` +
      `border-image-width: ${slice.replaceAll(' ', 'px ')}px; ` +
      `border-image-outset: ${top}px ${side}px ${bottom}px`,
  );
}
