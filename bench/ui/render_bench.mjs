// The page's own render overhead: the median time of a full `renderApp` (markup, bindings, icons,
// view snapshot) against assigning the same output markup to a detached element, for the lock
// screen, the panel (as it loads, its open orders tab with 300 orders, its order form with a
// menu of 500 items, the accounting inventory with 1,000 stock items, a page of the activity
// log) and the local tabs. Not a test; run it by hand:
//   ZELKOR_BROWSER_HOST=build/release/tests/browser/zelkor-browser-host \
//   ZELKOR_TEST_SERVER=build/release/tests/support/zelkor-test-server node bench/ui/render_bench.mjs
import { startSession, BUNDLE } from '../../tests/browser/support/harness.mjs';

const ROUNDS = Number(process.env.ROUNDS || 60);
// The page's timer is coarse (0.1 ms): each sample times a batch and divides.
const BATCH = 10;
const HEAVY_ROUNDS = Number(process.env.HEAVY_ROUNDS || 9);

// `rounds` and `batch` are fewer for the views that take a good part of a second to draw.
function measure(page, rounds = ROUNDS, batch = BATCH) {
  return page.evaluate(`(async () => {
    const m = await import(${JSON.stringify(BUNDLE)});
    const median = (xs) => { const s = [...xs].sort((a, b) => a - b); return s[Math.floor(s.length / 2)]; };
    const renders = [];
    for (let i = 0; i < ${rounds}; i += 1) {
      const t = performance.now();
      for (let j = 0; j < ${batch}; j += 1) m.renderApp();
      renders.push((performance.now() - t) / ${batch});
    }
    const markup = m.pageRoot.innerHTML;
    const detached = document.createElement('div');
    const assigns = [];
    for (let i = 0; i < ${rounds}; i += 1) {
      const t = performance.now();
      for (let j = 0; j < ${batch}; j += 1) detached.innerHTML = markup;
      assigns.push((performance.now() - t) / ${batch});
    }
    return { render: median(renders), assign: median(assigns), bytes: markup.length };
  })()`);
}

function report(scene, { render, assign, bytes }) {
  const ratio = assign > 0 ? (render / assign).toFixed(2) : 'n/a';
  console.log(`${scene.padEnd(16)} markup ${String(bytes).padStart(6)} B  renderApp ${render.toFixed(3)} ms` +
    `  assign ${assign.toFixed(3)} ms  ratio ${ratio}`);
}

const session = await startSession({ panel: 'all_active' });
try {
  const { page } = session;
  await page.waitForSelector('main.content .card.narrow');
  report('locked', await measure(page));
  await page.evaluate(`(async () => {
    const m = await import(${JSON.stringify(BUNDLE)});
    await m.commands.login({ username: 'cashier', password: 'secret', pin: '1234', businessId: null });
    await m.startApp();
  })()`);
  await page.waitForSelector('#open-status');
  report('unlocked panel', await measure(page));
  // The panel's heaviest views: the open orders tab with 300 orders, the order form with a menu
  // of 500 items.
  await page.evaluate(`(async () => {
    const m = await import(${JSON.stringify(BUNDLE)});
    const panel = m.currentPanel();
    const statuses = ['pending', 'confirmed', 'preparing', 'ready', 'awaiting_settlement'];
    panel.orders.pending = Array.from({ length: 300 }, (_, i) => ({
      id: 10000 + i, status: statuses[i % statuses.length], date_label: '12:' + String(i % 60).padStart(2, '0'),
      customer_phone: '0912' + String(1000000 + i), table_number: String(1 + (i % 20)),
      source: i % 7 === 0 ? 'showcase_qr' : 'staff', distance_m: i % 14 === 0 ? 120 + i : undefined,
      pager_number: i % 3 === 0 ? 1 + (i % 99) : null,
      stations: { bar: { id: 1, started: i % 2, done: 0 }, kitchen: { id: 2, started: 1, done: i % 2 } },
      items: [
        { name: 'قهوه ترک', qty: 2, price: 45000, unit: 'فنجان', sent: true, prepared: i % 2 === 0 },
        { name: 'کیک شکلاتی', qty: 1, price: 60000, sent: i % 4 !== 0 },
        { name: 'آب معدنی', qty: 12, price: 8000, sell_qty: 1, sell_unit: 'carton', sent: true },
      ],
      item_discounts: i % 5 === 0 ? [{ item_index: 1, amount: 5000 }] : [],
      discount: i % 6 === 0 ? { type: 'percent', value: 10 } : null,
      subtotal_amount: 246000, service_fee_percent: 10, service_fee_amount: 24600, tax_percent: 9,
      tax_amount: 24354, total_price: 294954,
    }));
    panel.view = 'orders';
    m.renderApp();
  })()`);
  report('orders 300', await measure(page, HEAVY_ROUNDS, 1));
  await page.evaluate(`(async () => {
    const m = await import(${JSON.stringify(BUNDLE)});
    const panel = m.currentPanel();
    const categories = ['نوشیدنی گرم', 'نوشیدنی سرد', 'کیک و دسر', 'صبحانه', 'غذای اصلی'];
    panel.menu.items = Array.from({ length: 500 }, (_, i) => ({
      id: 20000 + i, name: 'آیتم منو ' + i, price: 10000 + (i % 50) * 1000,
      category: categories[i % categories.length], subcategory: 'گروه ' + (i % 8), unit: '',
      is_active: true, available: true,
    }));
    panel.orders.pending = panel.orders.pending.slice(0, 10);
    panel.view = 'order';
    m.renderApp();
  })()`);
  report('order entry 500', await measure(page, HEAVY_ROUNDS, 1));
  // The accounting inventory with 1,000 stock items, loaded from the test server's fixture.
  const units = [['کیلوگرم', 1000, true], ['بسته', 250, false], ['عدد', 0, false]];
  await session.server.control('panel/state', { accounting: { inventory: Array.from({ length: 1000 }, (_, i) => ({
    id: 30000 + i, name: 'قلم انبار ' + i, unit: units[i % 3][0], category: 'دسته ' + (i % 12),
    grams_per_unit: units[i % 3][1], is_weight_unit: units[i % 3][2], reorder_level: 5, notes: '',
    stock: (i % 40) + 0.25, unit_cost: 10000 + (i % 90) * 500,
  })) } });
  await page.evaluate(`(async () => {
    const m = await import(${JSON.stringify(BUNDLE)});
    const panel = m.currentPanel();
    panel.view = 'accounting';
    panel.accSub = 'inventory';
    await panel.accLoad('inventory');
    m.renderApp();
  })()`);
  report('inventory 1000', await measure(page, HEAVY_ROUNDS, 1));
  // A page of the activity log (50 of the fixture's 500 entries, an icon on each), with its group
  // chips and pager.
  await page.evaluate(`(async () => {
    const m = await import(${JSON.stringify(BUNDLE)});
    const panel = m.currentPanel();
    panel.accSub = 'activity';
    await panel.accLoad('activity');
    m.renderApp();
  })()`);
  report('activity page', await measure(page));
  await page.evaluate(`(async () => {
    const m = await import(${JSON.stringify(BUNDLE)});
    m.uiState.panel = null;
    m.renderApp();
  })()`);
  report('unlocked local', await measure(page));
} finally {
  await session.stop();
}
