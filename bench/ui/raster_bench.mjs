// Receipt raster time: the median time of `rasterizeReceipt` (measuring and wrapping, drawing,
// reading the pixels back and packing them to one bit) for a 58 mm and an 80 mm receipt of 60
// lines, against the bare canvas draw of the same drawing list on a canvas of the same size: the
// ratio is what layout, read-back and packing add to the drawing itself. Not a test; run by hand:
//   ZELKOR_BROWSER_HOST=build/release/tests/browser/zelkor-browser-host \
//   ZELKOR_TEST_SERVER=build/release/tests/support/zelkor-test-server node bench/ui/raster_bench.mjs
import { startSession, loadPrintModules } from '../../tests/browser/support/harness.mjs';

const ROUNDS = Number(process.env.ROUNDS || 40);
const LINES = 60;

const names = ['چای', 'قهوهٔ ترک', 'کیک شکلاتی خانگی با خامه', 'آب معدنی', 'ساندویچ مرغ گریل'];
const receipt = {
  local_number: 'INV-7f3a-000042', title: 'فاکتور فروش', business_name: 'کافه نارنج',
  cashier_name: 'سارا', issued_at_local: '۱۴۰۵/۰۱/۱۵ ۱۳:۴۵',
  items: Array.from({ length: LINES }, (_, i) => ({
    name: names[i % names.length], qty: 1 + (i % 3), unit_price: 15000 + 1000 * i,
    discount: i % 7 === 0 ? 2000 : 0,
  })),
  pending_sync: true, server_id: null,
  charges: { subtotal: 3000000, service_fee_percent: 10, service_fee_amount: 300000,
             discount_amount: 0, tax_percent: 9, tax_amount: 297000, total: 3597000 },
  table_number: '12', customer_phone: '', delivery_code: '', pager_number: '', is_takeaway: false,
};

const session = await startSession({ server: false });
try {
  await session.page.waitForSelector('main.content');
  await loadPrintModules(session.page);
  for (const paper of ['58', '80']) {
    const result = await session.page.evaluate(async ([r, p, rounds]) => {
      const P = window.__receiptPrint;
      const settings = { paper: p, show_logo: true, footer_text: 'از خرید شما سپاسگزاریم' };
      await P.loadReceiptFonts();
      const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
      P.rasterizeReceipt(r, settings); // warm-up
      const full = [];
      let raster;
      for (let i = 0; i < rounds; i += 1) {
        const t = performance.now();
        raster = P.rasterizeReceipt(r, settings);
        full.push(performance.now() - t);
      }
      const measuring = document.createElement('canvas').getContext('2d');
      const list = P.layoutReceipt(r, settings, raster.widthBytes * 8, (text, font) => {
        measuring.font = font;
        return measuring.measureText(text).width;
      });
      const bare = [];
      for (let i = 0; i < rounds; i += 1) {
        const t = performance.now();
        const canvas = document.createElement('canvas');
        canvas.width = list.width;
        canvas.height = list.height;
        const ctx = canvas.getContext('2d');
        P.drawReceipt(ctx, list);
        ctx.getImageData(0, 0, 1, 1); // make the draw happen before the clock stops
        bare.push(performance.now() - t);
      }
      return { full: median(full), bare: median(bare), width: list.width, height: list.height };
    }, [receipt, paper, ROUNDS]);
    const ratio = result.bare > 0 ? (result.full / result.bare).toFixed(2) : 'n/a';
    console.log(`${paper} mm, ${LINES} lines  ${result.width}x${result.height}  ` +
      `rasterizeReceipt ${result.full.toFixed(2)} ms  bare draw ${result.bare.toFixed(2)} ms  ` +
      `ratio ${ratio}`);
  }
} finally {
  await session.stop();
}
