// Receipt printing as an image: the page draws the receipt with its own Persian font on an
// off-screen canvas exactly as wide as the paper's printable dots, packs it into a one-bit
// raster and hands that to the native side, which wraps it into an ESC/POS raster job. The
// printer never needs to know the script. Every print reads the device's print settings anew,
// so a saved change applies to the next receipt.

import { commands } from '../core/commands.js';
import { layoutReceipt, drawReceipt } from './receipt_canvas.js';
import { packRaster } from './raster.js';
import * as T from '../core/texts/print.js';

// Printable dots per paper width; any other paper counts as 80 mm.
export const PAPER_DOTS = Object.freeze({ 58: 384, 80: 576 });

export function paperDots(paper) {
  return paper === '58' ? PAPER_DOTS[58] : PAPER_DOTS[80];
}

// The business's word for a table, set by the panel on the page (`TABLE_WORD`) before it
// prints an order.
export function tableWord() {
  const word = globalThis.TABLE_WORD;
  return typeof word === 'string' && word.trim() !== '' ? word : T.TABLE_DEFAULT;
}

// Waits for the receipt's two faces; a face that does not load leaves the canvas to fall back
// along the family list, which is no reason to stop a print.
export async function loadReceiptFonts() {
  try {
    const fonts = globalThis.document?.fonts;
    if (!fonts) return;
    await Promise.all([fonts.load('24px "Vazir"'), fonts.load('bold 24px "Vazir"')]);
  } catch {
    // ignored: see above
  }
}

function unavailable() {
  return { message: T.PRINT_IMAGE_UNAVAILABLE, code: 'unknown' };
}

function newCanvas(width, height) {
  if (globalThis.document?.createElement) {
    const canvas = globalThis.document.createElement('canvas');
    canvas.width = width;
    canvas.height = height;
    return canvas;
  }
  if (typeof globalThis.OffscreenCanvas === 'function') {
    return new globalThis.OffscreenCanvas(width, height);
  }
  return null;
}

function context2d(canvas, options) {
  try {
    return canvas?.getContext('2d', options) ?? null;
  } catch {
    return null;
  }
}

// Draws the receipt and returns its raster {widthBytes, height, data}. Throws the page's error
// value when the browser gives no 2D context.
export function rasterizeReceipt(receipt, settings) {
  const width = paperDots(settings?.paper);
  const measuring = context2d(newCanvas(1, 1));
  if (!measuring) throw unavailable();
  const measure = (text, font) => {
    measuring.font = font;
    return measuring.measureText(text).width;
  };
  const list = layoutReceipt(receipt, settings, width, measure, tableWord());
  const canvas = newCanvas(list.width, list.height);
  // The pixels are read back once, so keep them in memory rather than on the GPU.
  const ctx = context2d(canvas, { willReadFrequently: true });
  if (!ctx) throw unavailable();
  drawReceipt(ctx, list);
  const pixels = ctx.getImageData(0, 0, list.width, list.height).data;
  return packRaster(pixels, list.width, list.height);
}

// Who hears where each print went: the native side answers null for a print on the saved
// printer, or {fallback_printer, unknown_printer} when the saved name is unknown to the print
// service and the receipt went to its default destination instead. The page installs one.
let printedOn = () => {};

export function onPrintDestination(listener) {
  printedOn = typeof listener === 'function' ? listener : () => {};
}

function tellDestination(answer) {
  const fallback =
    answer !== null && typeof answer === 'object' && typeof answer.fallback_printer === 'string';
  try {
    printedOn(
      fallback
        ? { unknown: String(answer.unknown_printer ?? ''), used: answer.fallback_printer }
        : null,
    );
  } catch {
    // the receipt is printed whatever its notice does
  }
}

async function printWithSettings(receipt, settings) {
  await loadReceiptFonts();
  const raster = rasterizeReceipt(receipt, settings);
  const answer = await commands.printRaster(
    raster.widthBytes,
    raster.height,
    raster.data,
    settings?.copies,
  );
  tellDestination(answer);
  return answer;
}

// Prints a receipt record built by the caller (the panel's receipts, the one a `create_invoice`
// answer carries, or one from `receipt`).
export async function printReceiptImage(receipt) {
  const settings = await commands.printSettings();
  return printWithSettings(receipt, settings);
}

async function printDocumentOnce(clientUuid) {
  const [receipt, settings] = await Promise.all([
    commands.receipt(clientUuid),
    commands.printSettings(),
  ]);
  return printWithSettings(receipt, settings);
}

// The prints of local documents' receipts still running, by client UUID.
const printing = new Map();

// Prints the receipt of a local document by its client UUID. A second request for a receipt
// whose print still runs (a double click on its button, a press while the slow printer works)
// is that same print: one receipt comes out. Once it has ended, the receipt may be printed again.
export function printDocumentReceipt(clientUuid) {
  const running = printing.get(clientUuid);
  if (running) return running;
  const print = printDocumentOnce(clientUuid).finally(() => printing.delete(clientUuid));
  printing.set(clientUuid, print);
  return print;
}
