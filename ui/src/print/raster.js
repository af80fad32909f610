// One-bit packing of a drawn receipt for a thermal printer: each byte holds eight dots from left
// to right, the most significant bit the leftmost dot, a set bit black, rows from the top. The
// printer has no grey, so the anti-aliased edges of the text are cut at a luminance threshold
// that keeps thin strokes of the Persian letters whole.

// A dot is black below luminance 160, with luminance 0.299 R + 0.587 G + 0.114 B. The weights
// are taken in thousandths so the comparison is exact: in floating point a few colours of
// luminance exactly 160 would come out a hair below it.
const RED = 299;
const GREEN = 587;
const BLUE = 114;
const BLACK_BELOW = 160 * 1000;

// True when an RGBA pixel prints black. A fully transparent pixel is paper, whatever its colour.
export function isBlackPixel(red, green, blue, alpha) {
  return alpha !== 0 && RED * red + GREEN * green + BLUE * blue < BLACK_BELOW;
}

// Packs `rgba` (width × height × 4 bytes, row after row, as a canvas reads back) into a raster
// {widthBytes, height, data}; `width` must be a multiple of 8. The buffer is read once, in
// order.
export function packRaster(rgba, width, height) {
  const widthBytes = width >> 3;
  // Packed straight into the plain list the command sends; copying a typed array into one
  // costs more than the packing itself.
  const packed = new Array(widthBytes * height);
  let source = 0;
  for (let target = 0; target < packed.length; target += 1) {
    let byte = 0;
    for (let bit = 0; bit < 8; bit += 1) {
      const black =
        rgba[source + 3] !== 0 &&
        RED * rgba[source] + GREEN * rgba[source + 1] + BLUE * rgba[source + 2] < BLACK_BELOW;
      byte = (byte << 1) | (black ? 1 : 0);
      source += 4;
    }
    packed[target] = byte;
  }
  return { widthBytes, height, data: packed };
}
