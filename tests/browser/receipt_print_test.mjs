// Receipts drawn in Chromium with the page's own Vazir font and printed end to end: the raster
// the page computes, the same raster as the ESC/POS job that reaches a real CUPS queue (the
// capture printer), and the failures a cashier sees. The 58 and 80 mm receipts are written to
// build/test-artifacts/ui/receipt-58.png and receipt-80.png for people to look at.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { mkdirSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import zlib from 'node:zlib';
import {
  startSession,
  loadPrintModules,
  BUNDLE,
  artifactsDir,
} from './support/harness.mjs';

let session;

before(async () => {
  session = await startSession({ printer: true, serverArgs: ['--profile', 'universal_min'] });
  await session.page.waitForSelector('main.content .card.narrow');
  await loadPrintModules(session.page);
});

after(() => session?.stop());

// A one-bit PNG of a raster (PNG's one-bit grey has 1 for white, the printer 1 for black).
function rasterPng({ widthBytes, height, data }) {
  const crcTable = Array.from({ length: 256 }, (_, n) => {
    let c = n;
    for (let k = 0; k < 8; k += 1) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
    return c >>> 0;
  });
  const crc = (bytes) => {
    let c = 0xffffffff;
    for (const b of bytes) c = crcTable[(c ^ b) & 0xff] ^ (c >>> 8);
    return (c ^ 0xffffffff) >>> 0;
  };
  const chunk = (type, body) => {
    const head = Buffer.alloc(8);
    head.writeUInt32BE(body.length, 0);
    head.write(type, 4, 'latin1');
    const tail = Buffer.alloc(4);
    tail.writeUInt32BE(crc(Buffer.concat([head.subarray(4), body])), 0);
    return Buffer.concat([head, body, tail]);
  };
  const header = Buffer.alloc(13);
  header.writeUInt32BE(widthBytes * 8, 0);
  header.writeUInt32BE(height, 4);
  header.set([1, 0, 0, 0, 0], 8); // one bit, grey, deflate, no filter choice, no interlace
  const rows = Buffer.alloc(height * (widthBytes + 1));
  for (let y = 0; y < height; y += 1) {
    for (let x = 0; x < widthBytes; x += 1) {
      rows[y * (widthBytes + 1) + 1 + x] = ~data[y * widthBytes + x] & 0xff;
    }
  }
  return Buffer.concat([Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
                        chunk('IHDR', header), chunk('IDAT', zlib.deflateSync(rows)),
                        chunk('IEND', Buffer.alloc(0))]);
}

const dot = ({ widthBytes, data }, x, y) => (data[y * widthBytes + (x >> 3)] >> (7 - (x & 7))) & 1;

// The ESC/POS raster job the native side builds: reset, the image per copy with a short feed,
// then cut and drawer pulse.
function rasterJob({ widthBytes, height, data }, copies) {
  const image = Buffer.concat([
    Buffer.from([0x1d, 0x76, 0x30, 0x00, widthBytes & 0xff, widthBytes >> 8, height & 0xff,
                 height >> 8]),
    Buffer.from(data), Buffer.from([0x0a, 0x0a, 0x0a])]);
  return Buffer.concat([Buffer.from([0x1b, 0x40]), ...Array(Math.max(copies, 1)).fill(image),
                        Buffer.from([0x1d, 0x56, 0x00, 0x1b, 0x70, 0x00, 0x19, 0xfa])]);
}

const SAMPLE = {
  local_number: 'INV-7f3a-000042',
  title: 'فاکتور فروش',
  business_name: 'کافه نارنج',
  cashier_name: 'سارا احمدی',
  issued_at_local: '۱۴۰۵/۰۱/۱۵ ۱۳:۴۵',
  items: [
    { name: 'چای ماسالا', qty: 2, unit_price: 45000, discount: 0 },
    { name: 'کیک شکلاتی خانگی با خامه و گردوی تازه', qty: 1, unit_price: 120000,
      discount: 20000 },
    { name: 'آب معدنی', qty: 3, unit_price: 15000, discount: 0 },
    { name: 'قهوه', qty: 1.5, unit_price: 80000, discount: 0 },
  ],
  pending_sync: true,
  server_id: 5001,
  charges: { subtotal: 355000, service_fee_percent: 10, service_fee_amount: 35500,
             discount_amount: 5000, tax_percent: 9, tax_amount: 31950, total: 417450 },
  table_number: '12',
  customer_phone: '09121234567',
  delivery_code: '',
  pager_number: '7',
  is_takeaway: true,
};

test('58 and 80 mm receipts: paper-wide rasters with white margins and solid rules', async () => {
  mkdirSync(artifactsDir, { recursive: true });
  for (const [paper, widthBytes, left] of [['58', 48, 15], ['80', 72, 23]]) {
    const settings = { paper, show_logo: true, footer_text: 'از خرید شما سپاسگزاریم' };
    const { raster, list } = await session.page.evaluate(async ([receipt, s]) => {
      const P = window.__receiptPrint;
      await P.loadReceiptFonts();
      const r = P.rasterizeReceipt(receipt, s);
      const measuring = document.createElement('canvas').getContext('2d');
      const layout = P.layoutReceipt(receipt, s, r.widthBytes * 8, (text, font) => {
        measuring.font = font;
        return measuring.measureText(text).width;
      });
      return { raster: r, list: { height: layout.height, lines: layout.lines } };
    }, [SAMPLE, settings]);
    writeFileSync(path.join(artifactsDir, `receipt-${paper}.png`), rasterPng(raster));

    const width = widthBytes * 8;
    const right = width - left;
    assert.equal(raster.widthBytes, widthBytes);
    assert.equal(raster.height, list.height);
    assert.equal(raster.data.length, widthBytes * raster.height);
    assert.ok(raster.data.every((b) => Number.isInteger(b) && b >= 0 && b <= 255));
    let black = 0;
    for (let y = 0; y < raster.height; y += 1) {
      for (let x = 0; x < width; x += 1) {
        const set = dot(raster, x, y);
        black += set;
        if (set && (x < left - 2 || x > right + 1 || y < 2 || y >= raster.height - 2)) {
          assert.fail(`paper ${paper}: black dot in the margin at ${x},${y}`);
        }
      }
    }
    assert.ok(black > (width * raster.height) / 50, `paper ${paper}: the receipt has ink`);
    // Each one-dot rule straddles its row: the two rows around it are black from edge to edge.
    for (const line of list.lines) {
      for (const y of [line.y1 - 1, line.y1]) {
        for (let x = left; x < right; x += 1) {
          if (!dot(raster, x, y)) assert.fail(`paper ${paper}: rule at ${line.y1} open at ${x}`);
        }
      }
    }
  }
});

// A receipt whose names are single long words: Persian compounds joined by non-joiners and a
// Latin word without any seam, beside seven-digit prices.
const LONG_NAMES = {
  ...SAMPLE,
  local_number: 'INV-54e57cca-000001',
  title: 'سفارش میز 4',
  table_number: '4',
  items: [
    { name: 'سیب\u200cزمینی\u200cسرخ\u200cکرده\u200cمخصوص\u200cسرآشپز\u200cبا\u200cسس\u200cقارچ\u200cو\u200cپنیر',
      qty: 2, unit_price: 1250000, discount: 0 },
    { name: 'Cappuccinoextragrandewithoatmilkandcinnamon', qty: 1, unit_price: 980000,
      discount: 0 },
    { name: 'چای', qty: 3, unit_price: 45000, discount: 0 },
  ],
  charges: null,
};

test('long one-word names wrap inside the name column on 58 and 80 mm and never touch the numbers', async () => {
  mkdirSync(artifactsDir, { recursive: true });
  for (const paper of ['58', '80']) {
    const settings = { paper, show_logo: true, footer_text: '' };
    const { raster, layout } = await session.page.evaluate(async ([receipt, s]) => {
      const P = window.__receiptPrint;
      await P.loadReceiptFonts();
      const r = P.rasterizeReceipt(receipt, s);
      const measuring = document.createElement('canvas').getContext('2d');
      const measure = (text, font) => {
        measuring.font = font;
        return measuring.measureText(text).width;
      };
      const list = P.layoutReceipt(receipt, s, r.widthBytes * 8, measure);
      const texts = list.texts.map((t) => ({ ...t, width: measure(t.text, P.receiptFont(t.size, t.bold)) }));
      return { raster: r, layout: { texts, columns: P.receiptColumns(P.receiptMetrics(r.widthBytes * 8)) } };
    }, [LONG_NAMES, settings]);
    writeFileSync(path.join(artifactsDir, `receipt-long-names-${paper}.png`), rasterPng(raster));

    const { nameX, nameWidth } = layout.columns;
    const edge = nameX - nameWidth;
    for (const item of LONG_NAMES.items) {
      const parts = layout.texts.filter((t) => t.x === nameX && t.align === 'right' &&
                                               t.text !== '' && item.name.includes(t.text));
      assert.equal(parts.map((t) => t.text).join(''), item.name, `paper ${paper}: all of the name`);
      for (const part of parts) {
        assert.ok(part.width <= nameWidth, `paper ${paper}: "${part.text}" ${part.width} > ${nameWidth}`);
      }
      // The rows of a name's own continuation lines hold no ink left of the name column.
      for (const part of parts.slice(1)) {
        const size = Math.round(part.size);
        for (let y = Math.max(0, part.y - size); y < part.y + Math.round(size / 3); y += 1) {
          for (let x = 0; x < edge - 1; x += 1) {
            if (dot(raster, x, y)) assert.fail(`paper ${paper}: "${part.text}" inks ${x},${y} left of ${edge}`);
          }
        }
      }
    }
    // The identifiers and the table read as the screens write them.
    const drawn = layout.texts.map((t) => t.text);
    assert.ok(drawn.includes('سفارش میز ۴ #\u2066INV-54e57cca-000001\u2069'), drawn.join(' | '));
    assert.ok(drawn.includes('شماره فاکتور: \u2066INV-54e57cca-000001\u2069'));
    assert.ok(drawn.includes('میز: ۴'));
  }
});

test('a quick invoice prints as the raster job of its receipt, copies included', async () => {
  const { page } = session;
  const login = await session.command('login', { username: 'cashier', password: 'secret',
                                                 pin: '1234', businessId: null });
  assert.equal(login.rejected, undefined, JSON.stringify(login.rejected));
  const result = await page.evaluate(async (bundle) => {
    const m = await import(bundle);
    const P = window.__receiptPrint;
    const settings = await m.commands.printSettings();
    await m.commands.savePrintSettings({ ...settings, paper: '58', copies: 2 });
    const invoice = await m.commands.createInvoice(
      [{ name: 'چای', qty: 2, unit_price: 50000, discount: 0 },
       { name: 'کیک', qty: 1, unit_price: 120000, discount: 10000 }], 'cash');
    const uuid = invoice.document.client_uuid;
    // What the page will draw: the stored receipt with the stored settings.
    const receipt = await m.commands.receipt(uuid);
    await P.loadReceiptFonts();
    const raster = P.rasterizeReceipt(receipt, await m.commands.printSettings());
    await P.printDocumentReceipt(uuid);
    // The panel's own receipts go through the same road.
    const own = { ...receipt, local_number: '', title: 'آزمایش چاپ', items: [], charges: null };
    const ownRaster = P.rasterizeReceipt(own, await m.commands.printSettings());
    await P.printReceiptImage(own);
    return { uuid, receipt, raster, ownRaster };
  }, BUNDLE);
  assert.match(result.receipt.local_number, /^INV-/);
  assert.equal(result.raster.widthBytes, 48);

  const jobs = await session.printer.waitForJobs(2);
  assert.equal(jobs.length, 2);
  assert.ok(jobs[0].equals(rasterJob(result.raster, 2)), 'the invoice job is its raster twice');
  assert.ok(jobs[1].equals(rasterJob(result.ownRaster, 2)), 'the page-built receipt job');
  session.lastInvoice = result.uuid;
});

test('failed prints reject with the Persian text and send nothing', async () => {
  const uuid = session.lastInvoice;
  assert.ok(uuid, 'runs after the invoice test');
  const before = session.printer.jobs().length;
  const failures = await session.page.evaluate(async ([bundle, clientUuid]) => {
    const m = await import(bundle);
    const P = window.__receiptPrint;
    const settings = await m.commands.printSettings();
    await m.commands.savePrintSettings({ ...settings, printer_name: 'no-such-printer' });
    const missing = await P.printDocumentReceipt(clientUuid).then(() => 'printed', (e) => e);
    const unknown = await P.printDocumentReceipt('00000000-0000-4000-8000-000000000000')
      .then(() => 'printed', (e) => e);
    await m.commands.savePrintSettings(settings);
    // A browser that gives no 2D context: nothing is drawn and nothing is sent.
    const getContext = HTMLCanvasElement.prototype.getContext;
    HTMLCanvasElement.prototype.getContext = () => null;
    let noCanvas;
    try {
      noCanvas = await P.printDocumentReceipt(clientUuid).then(() => 'printed', (e) => e);
    } finally {
      HTMLCanvasElement.prototype.getContext = getContext;
    }
    return { missing, unknown, noCanvas };
  }, [BUNDLE, uuid]);
  assert.equal(failures.missing.code, 'validation');
  assert.ok(failures.missing.message.startsWith('چاپگر باز نشد: '), failures.missing.message);
  assert.deepEqual(failures.unknown, { message: 'سند محلی یافت نشد.', code: 'validation' });
  assert.equal(failures.noCanvas.message, 'امکان آماده\u200cسازی تصویر چاپ وجود ندارد.');
  // The queue takes jobs in the order sent: once a good print sent after the failures has
  // arrived, a wrongly sent job would have arrived before it.
  await session.page.evaluate(
    (clientUuid) => window.__receiptPrint.printDocumentReceipt(clientUuid), uuid);
  const arrived = await session.printer.waitForJobs(before + 1);
  assert.equal(arrived.length - 1, before);
});
