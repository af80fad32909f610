// One order's money as another writer leaves it, in Chromium against the real command surface and
// the test server: the panel (reached by a second device, a plain client of the test server)
// gives the order a discount, or the server sends the order's new total without its lines. At
// every step the row, the drawn ticket, the `receipt` record, the `today` report and the server
// agree on the total, and where the lines do not make it the ticket names why: the discount, or
// the row's note that the lines have not come. An edit keeps the discount given elsewhere (its
// editor opens on the row's total); an order whose lines have not come takes no edit of them.
//
// The test machine has no receipt printer: the page's raster print is answered here, and the
// texts the page drew on the ticket are read from its canvas.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { inPage, quiet, signInWithForm } from './support/harness.mjs';
import {
  addOrderLine, moneyOf as money, openLocalTabs, orderRowOf, recordDrawnTexts, takeRasterPrint,
  toastAfter,
} from './support/local_tabs.mjs';
import { secondDevice } from './support/panel_session.mjs';

const TOTAL_ONLY =
  'این سفارش در جای دیگری تغییر کرده است؛ مبلغ بالا مبلغ سرور است و اقلام تازهٔ آن به این دستگاه نرسیده است.';
const LINES_MISSING =
  'اقلام تازهٔ این سفارش هنوز به این دستگاه نرسیده است؛ تا سینک بعدی آن\u200cها را بیاورد، اقلام آن ویرایش نمی\u200cشود.';
const EDIT_SAVED = 'ویرایش سفارش ثبت و در صف سینک قرار گرفت.';
const GRAND_TOTAL = 'جمع کل';
const DISCOUNT = 'تخفیف';

let session;
let page;
let device;

async function answerCommand(route) {
  const { name } = JSON.parse(route.request().postData() || '{}');
  return takeRasterPrint(route, name) ?? route.continue();
}

before(async () => {
  session = await openLocalTabs();
  page = session.page;
  await page.route('**/__command', answerCommand);
  await signInWithForm(page, 'cashier', 'secret', '1234');
  await page.click('.tabs [data-view="orders"]');
  await page.waitForSelector('.order-grid');
  // The panel answers the second device from the orders the registers push and pull.
  await session.server.control('panel/variant', { name: 'all_active' });
  device = await secondDevice(session.server);
});

after(async () => {
  assert.deepEqual(session.consoleErrors, []);
  await session?.stop();
});

const price = async (name) => (await session.command('menu')).find((i) => i.name === name).price;
const serverOrder = async (uuid) =>
  (await session.server.control('orders')).orders.find((o) => o.client_uuid === uuid);
const todayRow = async (uuid) =>
  (await session.command('today')).documents.find((d) => d.client_uuid === uuid);

// Records an order through the editor and syncs it; gives back its today row.
async function takeSyncedOrder(lines) {
  for (const [name, qty] of lines) await addOrderLine(page, name, qty);
  const known = new Set((await session.command('today')).documents.map((d) => d.client_uuid));
  await page.click('#submit-order');
  await quiet(page);
  const fresh = (await session.command('today')).documents.filter((d) => !known.has(d.client_uuid));
  assert.equal(fresh.length, 1);
  await session.command('sync_now');
  return fresh[0];
}

// A sync, then the ledger read again as after any sync the page runs.
async function sync() {
  const status = await session.command('sync_now');
  await inPage(page, async (m) => { await m.refreshLedger(); m.renderApp(); });
  await quiet(page);
  return status;
}

const readRow = (uuid) => orderRowOf(page, uuid);

// The ticket the row's print button draws: its texts, and what stands beside "جمع کل".
async function drawnTicket(uuid) {
  await recordDrawnTexts(page);
  await page.click(`[data-print="${uuid}"]`);
  await quiet(page);
  const texts = await page.evaluate(() => window.__drawn);
  const at = texts.indexOf(GRAND_TOTAL);
  assert.ok(at >= 0, JSON.stringify(texts));
  return { texts, grandTotal: texts[at + 1], joined: texts.join(' ') };
}

// Every place the order's money shows holds `total`.
async function assertTotalEverywhere(uuid, total) {
  assert.equal((await serverOrder(uuid)).total, total);
  const row = await todayRow(uuid);
  assert.equal(row.total, total);
  assert.equal(row.total_label, money(total));
  assert.ok((await readRow(uuid)).total.includes(money(total)), (await readRow(uuid)).total);
  assert.equal((await session.command('receipt', { clientUuid: uuid })).total, total);
  assert.equal((await drawnTicket(uuid)).grandTotal, money(total));
}

test('a discount the panel gives is the total everywhere, and an edit keeps it', async () => {
  const order = await takeSyncedOrder([['چای', '1'], ['قهوه', '1']]);
  const uuid = order.client_uuid;
  const lines = (await price('چای')) + (await price('قهوه'));
  const { id } = await serverOrder(uuid);
  await device.post(`/orders/${id}/discount`,
                    { order_id: id, discount_type: 'amount', discount_value: 30000 });
  const discounted = lines - 30000;
  assert.equal((await serverOrder(uuid)).total, discounted);

  await sync();
  await assertTotalEverywhere(uuid, discounted);
  // The ticket names the difference: the lines' sum, then the discount.
  const ticket = await drawnTicket(uuid);
  const at = ticket.texts.indexOf(DISCOUNT);
  assert.ok(at >= 0, JSON.stringify(ticket.texts));
  assert.equal(ticket.texts[at + 1], money(30000));
  await session.screenshots('order-total-discount-elsewhere');

  // The editor opens on the row's total; a cake added keeps the discount, at the server too.
  await page.click(`[data-edit-order="${uuid}"]`);
  await quiet(page);
  const editorTotal = () => page.textContent('.order-grid .total-row strong');
  assert.equal(await editorTotal(), money(discounted));
  await addOrderLine(page, 'کیک', '1');
  const edited = discounted + (await price('کیک'));
  assert.equal(await editorTotal(), money(edited));
  const saved = await toastAfter(page, () => page.click('#submit-order'));
  assert.deepEqual(saved, { text: EDIT_SAVED, error: false });
  assert.equal((await sync()).conflicts, 0);
  await assertTotalEverywhere(uuid, edited);
  assert.equal((await session.command('receipt', { clientUuid: uuid })).charges.discount_amount,
               30000);
});

test('a total sent without its lines is the total everywhere, with the row\'s note on the ticket', async () => {
  const order = await takeSyncedOrder([['چای', '1']]);
  const uuid = order.client_uuid;
  const moved = (await price('چای')) + (await price('کیک'));
  await session.server.control('orders', { client_uuid: uuid, total: moved,
                                           payload: { items: null } });
  await sync();
  await assertTotalEverywhere(uuid, moved);
  assert.deepEqual((await readRow(uuid)).notes, [TOTAL_ONLY]);
  const receipt = await session.command('receipt', { clientUuid: uuid });
  assert.equal(receipt.total_note, TOTAL_ONLY);
  const ticket = await drawnTicket(uuid);
  assert.ok(ticket.joined.includes(TOTAL_ONLY.split(' ').slice(0, 5).join(' ')), ticket.joined);
  await session.screenshots('order-total-without-lines');

  // Its lines are not edited over: the editor says why and stays on a new order.
  const refused = await toastAfter(page, () => page.click(`[data-edit-order="${uuid}"]`));
  assert.deepEqual(refused, { text: LINES_MISSING, error: true });
  assert.equal(await page.$('#cancel-order-edit'), null);

  // Settled at the row's total, the server holds it paid at that total.
  await page.click(`[data-settle-order="${uuid}"]`);
  await quiet(page);
  assert.equal((await sync()).conflicts, 0);
  const atServer = await serverOrder(uuid);
  assert.equal(atServer.settled, true);
  assert.equal(atServer.total, moved);
});
