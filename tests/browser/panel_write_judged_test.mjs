// A panel write whose answer never came, pressed again while a second device (a plain client of
// the test server, writing through the panel's own paths as the kitchen or another register
// does) changes the same records: what the page says is judged on what the server holds after
// the doubt, never on what it drew before, and after every step the flow compares what the
// manager is told with what the test server holds. A write builds on the server's current copy
// of its record; a switch ends where the manager chose or says plainly that it did not; the
// resend question belongs to the send whose answer was lost, not to a later one with the same
// figures.
//
// Nothing waits a fixed time: a write in flight is known from the page's quiet, a held request
// from the server's own count.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { fa, inPage, money, quiet } from './support/harness.mjs';
import {
  changeOrder, heldAt, lockControls, openPanelSession, openSharedPanelSession, orderOf, panelFlow,
  requestsTo, secondDevice,
} from './support/panel_session.mjs';

const MAYBE_ARRIVED =
  'ممکن است این درخواست انجام شده باشد؛ فهرست آن دوباره خوانده می\u200cشود. پیش از ارسال دوباره، آن را ببینید.';
const RESEND_TITLE = 'ارسال دوبارهٔ درخواست';
const NO_CONNECTION = 'ارتباط با سرور برقرار نشد';
const RESEND_QUESTION =
  'ممکن است همین درخواست پیش\u200cتر انجام شده باشد. اگر در فهرست نیست، دوباره ارسال شود؟';
const SENT_AT = 'درخواستی که پاسخ آن نرسید: فرستاده\u200cشده در ';
const TEA = 'چای';
const CAKE = 'کیک';
const LINE_REMOVED = 'قلم از فاکتور حذف شد.';
const LINE_MOVED =
  'این سفارش در این فاصله در جای دیگری تغییر کرد و این قلم دیگر در همان جای خود نیست؛ چیزی فرستاده نشد. قلم را دوباره انتخاب کنید.';
const SETTLE_ORDER_GONE =
  'این سفارش دیگر در سفارش\u200cهای باز نیست و تسویه\u200cشده هم نیست؛ تسویه فرستاده نشد.';
const PAYMENT_ABOVE_REMAINING =
  'مبلغ پرداخت نمی\u200cتواند از باقی\u200cماندهٔ فاکتور بیشتر باشد؛ باقی\u200cمانده: ';
const ITEM_EDITED = 'آیتم منو ویرایش شد.';
const EXPENSE_CREATED = 'هزینه ثبت شد.';
const DRAWER_CLOSED_OTHERWISE =
  'این صندوق در این فاصله با شمارشی دیگر بسته شده است؛ شمارش شما فرستاده نشد. صندوق\u200cهای اخیر را ببینید.';
const ITEM_CHANGED_ELSEWHERE =
  'این آیتم در این فاصله در جای دیگری هم تغییر کرد؛ نسخهٔ تازهٔ آن در فرم آمده است. پیش از ذخیره آن را ببینید.';

// The cake (item 201) as the server holds it.
const cakeAtServer = async (server) =>
  (await server.control('panel/state')).menu.find((item) => item.id === 201);

// The menu tab with its card open.
async function openMenu(flow) {
  await flow.click('nav.tabs [data-view="menu"]');
  await flow.openCard('menu');
}

const linesOf = (order) => order.items.map((line) => [line.name, line.qty]);
const cartText = (lines) =>
  JSON.stringify(lines.map(([name, price, qty]) => ({ name, price, qty })));

// The toast, checked to be the manager's word that the write may have arrived: it opens with
// what became of the answer, never with the words that no connection was made.
async function assertMaybeArrived(flow) {
  const [said, kind] = (await flow.toast()) ?? [];
  assert.ok(said?.endsWith(`\n${MAYBE_ARRIVED}`), said);
  assert.ok(!said.startsWith(NO_CONNECTION), said);
  assert.equal(kind, 'error');
}

const dropNext = (server, path) =>
  server.control('script', { endpoint: 'panel', path: `/panel/cafe${path}`, action: 'drop' });
const loseNext = (server, path) =>
  server.control('script', { endpoint: 'panel', path: `/panel/cafe${path}`, action: 'lost_answer' });

// The text of the card of order `id`'s lines, as the manager reads them.
const cardLines = (page, id) =>
  page.locator(`[data-order-card="${id}"] li`).allTextContents().then((all) => all.map((t) => t.trim()));

test('a line removal that never arrived, pressed again after another device renumbered the order, is judged by the item and its quantity and goes to the line where it now stands', async () => {
  const session = await openPanelSession('all_active');
  const { page, server } = session;
  const flow = panelFlow(session);
  try {
    const device = await secondDevice(server);
    await device.post('/orders/3001/items', {
      order_id: 3001, is_takeaway: false,
      items: cartText([[TEA, 45000, 2], [CAKE, 120000, 2]]),
    });
    await inPage(page, (m) => m.currentPanel().orders.load());
    await flow.click('[data-view="orders"]');
    await flow.click('[data-order-card="3001"] li:nth-child(2) [data-item-trash]');
    assert.equal(await flow.modal(), 'trash');
    await flow.click('[data-trash-qty="-1"]');

    // The removal of one cake never reaches the server.
    await dropNext(server, '/orders/3001/items/delete');
    await flow.click('#panel-submit-trash');
    await assertMaybeArrived(flow);
    assert.deepEqual(linesOf(await orderOf(server, 3001)), [[TEA, 2], [CAKE, 2]]);
    assert.ok((await cardLines(page, 3001))[1].includes(`${CAKE}`));
    assert.ok((await cardLines(page, 3001))[1].includes(fa('2')));

    // Another device takes the tea off: the cake is the first line now, under another id.
    await device.post('/orders/3001/items', {
      order_id: 3001, is_takeaway: false, items: cartText([[CAKE, 120000, 2]]),
    });
    assert.deepEqual((await orderOf(server, 3001)).items.map((line) => line.line_id), ['L1']);

    // Pressed again: two cakes are still there, so it is asked about, nothing sent meanwhile.
    const before = (await requestsTo(server, '/orders/3001/items/delete')).length;
    await flow.click('#panel-submit-trash');
    assert.equal(await flow.modal(), 'confirm');
    assert.equal(await page.getAttribute('.modal-card', 'aria-label'), RESEND_TITLE);
    const question = await flow.text('.modal-card');
    assert.ok(question.includes(SENT_AT), question);
    assert.ok(question.includes(RESEND_QUESTION), question);
    assert.equal((await requestsTo(server, '/orders/3001/items/delete')).length, before);
    assert.deepEqual(linesOf(await orderOf(server, 3001)), [[CAKE, 2]]);

    // Confirmed, it goes to the cake where it now stands.
    await flow.click('#panel-confirm-run');
    assert.deepEqual(await flow.toast(), [LINE_REMOVED, 'ok']);
    assert.deepEqual(linesOf(await orderOf(server, 3001)), [[CAKE, 1]]);
    const sent = (await requestsTo(server, '/orders/3001/items/delete')).at(-1).json;
    assert.equal(sent.item_index, 0);
    assert.equal(sent.line_id, 'L1');
    assert.equal(await flow.modal(), null);
    const lines = await cardLines(page, 3001);
    assert.equal(lines.length, 1);
    assert.ok(lines[0].includes(CAKE) && lines[0].includes(fa('1')), lines[0]);
    await session.screenshots('panel-line-removal-judged');
    assert.deepEqual(session.consoleErrors, []);
  } finally {
    await session.stop();
  }
});

test('a line discount whose line another device moved is not sent to the line now at its position', async () => {
  const session = await openPanelSession('all_active');
  const { page, server } = session;
  const flow = panelFlow(session);
  try {
    const device = await secondDevice(server);
    await flow.click('[data-view="orders"]');
    await flow.click('[data-order-card="3001"] li:nth-child(1) [data-item-discount]');
    assert.equal(await flow.modal(), 'discount');
    await page.fill('#panel-discount-value', '10');
    await quiet(page);
    // The other device puts the cake first: the tea's position now holds the cake.
    await device.post('/orders/3001/items', {
      order_id: 3001, is_takeaway: false, items: cartText([[CAKE, 120000, 1], [TEA, 45000, 2]]),
    });
    const before = (await requestsTo(server, '/orders/3001/items/0/discount')).length;
    await flow.click('#panel-apply-discount');
    assert.deepEqual(await flow.toast(), [LINE_MOVED, 'error']);
    assert.equal((await requestsTo(server, '/orders/3001/items/0/discount')).length, before);
    assert.deepEqual((await orderOf(server, 3001)).items.map((line) => line.discount), [null, null]);
    assert.equal(await flow.modal(), null);
    assert.ok((await cardLines(page, 3001))[0].includes(CAKE), 'the order as it now stands');
    assert.deepEqual(session.consoleErrors, []);
  } finally {
    await session.stop();
  }
});

test('a settlement that never arrived is not told done once another device removed the order: it is told plainly and nothing is sent', async () => {
  const session = await openPanelSession('all_active');
  const { page, server } = session;
  const flow = panelFlow(session);
  try {
    const device = await secondDevice(server);
    await flow.click('[data-view="orders"]');
    await flow.click('[data-order-card="3001"] [data-settle]');
    assert.equal(await flow.modal(), 'settle');
    await dropNext(server, '/orders/3001/settle');
    await flow.click('#panel-submit-settle');
    await assertMaybeArrived(flow);
    let held = await orderOf(server, 3001);
    assert.equal(held.settled, false);

    await device.post('/orders/3001/trash', { order_id: 3001, reason: 'مشتری رفت' });
    const before = (await requestsTo(server, '/orders/3001/settle')).length;
    await flow.click('#panel-submit-settle');
    assert.deepEqual(await flow.toast(), [SETTLE_ORDER_GONE, 'error']);
    // The guard ended the write: neither the question nor the settlement's dialog stays.
    assert.equal(await flow.modal(), null);
    assert.equal((await requestsTo(server, '/orders/3001/settle')).length, before);
    held = await orderOf(server, 3001);
    assert.equal(held.status, 'trashed');
    assert.equal(held.settled, false);
    assert.equal(held.payment, null);
    assert.equal(await flow.count('[data-order-card="3001"]'), 0);
    assert.deepEqual(session.consoleErrors, []);
  } finally {
    await session.stop();
  }
});

test('an automatic routing whose answer was lost opens no staff dialog: it may have gone, and the list is read again', async () => {
  const session = await openPanelSession('all_active');
  const { server } = session;
  const flow = panelFlow(session);
  try {
    await server.control('panel/state', { cashier_settings: { order_routing: { mode: 'auto' } } });
    await flow.click('[data-view="orders"]');
    await loseNext(server, '/orders/3001/auto-assign');
    await flow.click('[data-order-card="3001"] [data-send]');
    await assertMaybeArrived(flow);
    assert.equal(await flow.modal(), null);
    assert.equal((await requestsTo(server, '/orders/3001/auto-assign')).length, 1);
    assert.equal((await requestsTo(server, '/active-staff')).length, 0);
    assert.equal((await orderOf(server, 3001)).status, 'preparing');
    assert.deepEqual(session.consoleErrors, []);
  } finally {
    await session.stop();
  }
});

test('a handover another device confirmed meanwhile is told confirmed elsewhere, and its card goes', async () => {
  const session = await openPanelSession('all_active');
  const { page, server } = session;
  const flow = panelFlow(session);
  try {
    const device = await secondDevice(server);
    await server.control('panel/state', { drawer: { receivers: [{ id: 7, name: 'Test Cashier' }] } });
    await flow.click('[data-view="drawer"]');
    await flow.openCard('drawer');
    await flow.click('#panel-open-drawer');
    await page.fill('[data-drawer-counted="cash"]', '5000');
    await page.selectOption('#panel-drawer-receiver', '7');
    await flow.click('#panel-close-drawer');
    const id = await page.getAttribute('[data-confirm-handover]', 'data-confirm-handover');
    await page.fill(`[data-handover-received="${id}:cash"]`, '4000');
    await quiet(page);
    await device.post('/cash-drawer/confirm', { handover_id: Number(id), received: { cash: 5000, card: 0, transfer: 0 } });
    await flow.click(`[data-confirm-handover="${id}"]`);
    assert.deepEqual(await flow.toast(), [HANDOVER_ELSEWHERE, 'error']);
    assert.equal(await flow.count('[data-confirm-handover]'), 0);
    const { drawer } = await server.control('panel/state');
    assert.deepEqual(drawer.confirmed.map((handover) => handover.received?.cash), [5000]);
    assert.deepEqual(session.consoleErrors.filter((e) => !/status of 4\d\d/.test(e)), []);
  } finally {
    await session.stop();
  }
});

// What another device did to order 3001 meanwhile, and what the manager is told of her own send
// of the same, whether it was her first send or one pressed again after its answer was lost.
const SETTLED_ELSEWHERE = 'این سفارش در این فاصله در جای دیگری تسویه شده است';
const SETTLED_ELSEWHERE_END = '؛ تسویهٔ شما ثبت نشد.';
const BY_CARD = 'کارت\u200cخوان - ';
const REMOVED_ELSEWHERE = 'این سفارش در این فاصله در جای دیگری حذف شده است؛ درخواست حذف شما فرستاده نشد.';
const REMOVED_ALREADY =
  'این سفارش دیگر در فهرست سفارش\u200cها نیست؛ حذف شده است، با همین درخواست یا در جای دیگری.';
const REASON = 'مشتری رفت';
const HANDOVER_ELSEWHERE =
  'این تحویل صندوق در این فاصله در جای دیگری تأیید شده است و دیگر در انتظار نیست؛ مبلغ\u200cهای شما ثبت نشد.';

test('a settlement or a removal another device made meanwhile is told as done elsewhere, with how, never as hers', async () => {
  const settleByCard = (device) => device.post('/orders/3001/settle', { order_id: 3001, method: 'card' });
  const removeThere = (device) => device.post('/orders/3001/trash', { order_id: 3001, reason: REASON });
  const paidByCard = async (server) => {
    const held = await orderOf(server, 3001);
    assert.deepEqual([held.settled, held.payment?.method], [true, 'card']);
    return `${SETTLED_ELSEWHERE}: ${BY_CARD}${money(held.total.toLocaleString('en-US'))}${SETTLED_ELSEWHERE_END}`;
  };
  const removed = async (server) => {
    assert.equal((await orderOf(server, 3001)).status, 'trashed');
  };
  const settleDialog = async (page, flow) => {
    await flow.click('[data-order-card="3001"] [data-settle]');
    await page.selectOption('#panel-settle-method', 'cash');
    await quiet(page);
  };
  const trashDialog = async (page, flow) => {
    await flow.click('[data-order-card="3001"] [data-trash]');
    await page.fill('#panel-trash-reason', REASON);
    await quiet(page);
  };
  const cases = [
    { name: 'settlement, first send', open: settleDialog, press: '#panel-submit-settle', path: '/orders/3001/settle',
      other: settleByCard, lost: false, told: paidByCard, kind: 'error' },
    { name: 'settlement pressed again after a lost send', open: settleDialog, press: '#panel-submit-settle',
      path: '/orders/3001/settle', other: settleByCard, lost: true, told: paidByCard, kind: 'error' },
    { name: 'removal, first send', open: trashDialog, press: '#panel-submit-trash', path: '/orders/3001/trash',
      other: removeThere, lost: false, told: async (server) => (await removed(server), REMOVED_ELSEWHERE),
      kind: 'error' },
    { name: 'removal pressed again after a lost send', open: trashDialog, press: '#panel-submit-trash',
      path: '/orders/3001/trash', other: removeThere, lost: true,
      told: async (server) => (await removed(server), REMOVED_ALREADY), kind: 'ok' },
  ];
  for (const c of cases) {
    const session = await openPanelSession('all_active');
    const { page, server } = session;
    const flow = panelFlow(session);
    try {
      const device = await secondDevice(server);
      await flow.click('[data-view="orders"]');
      await c.open(page, flow);
      if (c.lost) {
        await dropNext(server, c.path);
        await flow.click(c.press);
        await assertMaybeArrived(flow);
        await flow.clearToast();
      }
      await c.other(device);
      const mine = (await requestsTo(server, c.path)).length;
      await flow.click(c.press);
      const told = await c.told(server);
      assert.deepEqual(await flow.toast(), [told, c.kind], c.name);
      assert.equal(await flow.modal(), null, c.name);
      // Judged on the server's state read just before it, her send goes no more.
      assert.equal((await requestsTo(server, c.path)).length, mine, c.name);
      assert.equal(await flow.count('[data-order-card="3001"]'), 0, c.name);
      if (c.name === 'settlement, first send') await session.screenshots('panel-settled-elsewhere');
      assert.deepEqual(session.consoleErrors.filter((e) => !/status of 409/.test(e)), [], c.name);
    } finally {
      await session.stop();
    }
  }
});

test('a supplier payment pressed again after its answer was lost is held to what the reloaded invoice owes', async () => {
  const session = await openPanelSession('all_active');
  const { page, server } = session;
  const flow = panelFlow(session);
  const invoice = async () =>
    (await server.control('panel/state')).accounting.invoices.find((entry) => entry.id === 7502);
  try {
    await flow.openSub('purchases');
    await flow.click('[data-acc-invoice-detail="7502"]');
    await flow.click('.modal-card [data-acc-invoice-pay="7502"]');
    await page.fill('#acc-pay-amount', '80000');
    await quiet(page);
    await loseNext(server, '/accounting/invoices/pay');
    await flow.click('#acc-payment-save');
    await assertMaybeArrived(flow);
    assert.equal((await invoice()).paid_amount, 80000);
    assert.equal((await invoice()).remaining, 65000);
    assert.equal(await flow.modal(), 'acc-payment');

    // Pressed again: above what is now owed, refused without a question, nothing sent.
    const before = (await requestsTo(server, '/accounting/invoices/pay')).length;
    await flow.click('#acc-payment-save');
    assert.deepEqual(await flow.toast(), [`${PAYMENT_ABOVE_REMAINING}${money('65,000')}`, 'error']);
    assert.equal(await flow.modal(), 'acc-payment');
    assert.equal((await requestsTo(server, '/accounting/invoices/pay')).length, before);
    assert.equal((await invoice()).paid_amount, 80000);
    assert.equal((await invoice()).payments.length, 1);
    // The dialog stays, over the invoice as it now stands.
    assert.ok((await flow.text('.modal-card .acc-note')).endsWith(money('65,000')));
    await session.screenshots('panel-payment-held-to-owed');
    assert.deepEqual(session.consoleErrors, []);
  } finally {
    await session.stop();
  }
});

test('a price typed in a menu row is saved over the server\'s copy of the item, keeping what another device changed', async () => {
  const session = await openPanelSession('all_active');
  const { page, server } = session;
  const flow = panelFlow(session);
  const cake = () => cakeAtServer(server);
  try {
    const device = await secondDevice(server);
    await openMenu(flow);
    assert.ok((await flow.text('[data-menu-row="2"]')).includes(CAKE));
    await device.post('/menu/update', {
      customer_id: 42, index: 2, item_id: 201, name: CAKE, price: 120000,
      category: 'شیرینی', subcategory: 'کیک خانگی', description: 'با گردو',
    });
    await page.fill('[data-menu-row="2"] form[data-price-index] input', '130000');
    await flow.click('[data-menu-row="2"] form[data-price-index] button[type="submit"]');
    assert.deepEqual(await flow.toast(), [ITEM_EDITED, 'ok']);
    const held = await cake();
    assert.deepEqual(
      [held.price, held.category, held.subcategory, held.description],
      [130000, 'شیرینی', 'کیک خانگی', 'با گردو'],
    );
    // The row shows the server's copy.
    assert.ok((await flow.text('[data-menu-row="2"]')).includes('کیک خانگی'));
    assert.deepEqual(session.consoleErrors, []);
  } finally {
    await session.stop();
  }
});

test('an item the editor opened and another device changed meanwhile: her own changes go over the newer copy, and a text both changed is shown before anything is sent', async () => {
  const session = await openPanelSession('all_active');
  const { page, server } = session;
  const flow = panelFlow(session);
  const cake = () => cakeAtServer(server);
  try {
    const device = await secondDevice(server);
    await openMenu(flow);
    await flow.click('[data-menu-row="2"] [data-edit-menu]');
    assert.equal(await flow.modal(), 'menu-item');
    await page.fill('#panel-menu-category', 'کیک\u200cها');
    await quiet(page);
    await device.post('/menu/update', {
      customer_id: 42, index: 2, item_id: 201, name: CAKE, price: 120000,
      category: 'شیرینی', subcategory: '', description: 'با گردو',
    });
    const before = (await requestsTo(server, '/menu/update')).length;
    await flow.click('#panel-save-menu-item');
    assert.deepEqual(await flow.toast(), [ITEM_CHANGED_ELSEWHERE, 'error']);
    assert.equal((await requestsTo(server, '/menu/update')).length, before, 'nothing sent');
    assert.equal(await flow.modal(), 'menu-item');
    assert.equal(await flow.value('#panel-menu-category'), 'کیک\u200cها', 'what she typed stays');
    assert.equal(await flow.value('#panel-menu-description'), 'با گردو', 'the newer copy shown');
    assert.equal((await cake()).category, 'شیرینی');
    await session.screenshots('panel-menu-item-changed-elsewhere');

    await flow.click('#panel-save-menu-item');
    assert.deepEqual(await flow.toast(), [ITEM_EDITED, 'ok']);
    const held = await cake();
    assert.deepEqual([held.category, held.description], ['کیک\u200cها', 'با گردو']);
    assert.deepEqual(session.consoleErrors, []);
  } finally {
    await session.stop();
  }
});

test('a menu switch that another device set while it was on its way is told plainly where it ended, never as a success', async () => {
  const session = await openPanelSession('all_active');
  const { page, server } = session;
  const flow = panelFlow(session);
  const path = '/panel/cafe/menu/toggle-active';
  const active = async () => (await cakeAtServer(server)).is_active;
  try {
    const device = await secondDevice(server);
    await openMenu(flow);
    assert.equal(await flow.text('[data-menu-row="2"] [data-toggle-index]'), 'فعال');
    // The manager turns the cake off; her switch waits at the server while the other device
    // turns it off too.
    await server.control('hold', { path, next: true });
    await page.click('[data-menu-row="2"] [data-toggle-index]');
    await heldAt(server, path);
    await device.post('/menu/toggle-active', { customer_id: 42, index: 2, item_id: 201 });
    assert.equal(await active(), false);
    await server.control('release', { path });
    await quiet(page);

    // The server flipped it back on: she is told so, in plain words, and the row shows it.
    assert.equal(await active(), true);
    const [said, kind] = (await flow.toast()) ?? [];
    assert.equal(kind, 'error');
    assert.ok(said.includes(CAKE) && said.includes('«فعال»'), said);
    assert.notEqual(said, 'وضعیت آیتم تغییر کرد.');
    assert.equal(await flow.text('[data-menu-row="2"] [data-toggle-index]'), 'فعال');
    assert.deepEqual(session.consoleErrors, []);
  } finally {
    await server.control('release', {}).catch(() => {});
    await session.stop();
  }
});

test('the resend question belongs to the expense whose answer was lost, named by its time and figures, not to a later expense with the same figures', async () => {
  const session = await openPanelSession('all_active');
  const { page, server } = session;
  const flow = panelFlow(session);
  const breads = async () => (await server.control('panel/state')).expenses
    .filter((expense) => expense.description === 'نان' && expense.amount === 50000).length;
  const type = async (amount, description) => {
    await page.fill('#panel-expense-form [name="amount"]', amount);
    await page.fill('#panel-expense-form [name="description"]', description);
    await quiet(page);
  };
  const submit = () => flow.click('#panel-expense-form [type="submit"]');
  try {
    await flow.click('[data-view="expenses"]');
    await type('50000', 'نان');
    await loseNext(server, '/expenses');
    await submit();
    await assertMaybeArrived(flow);
    assert.equal(await breads(), 1);

    // The form put nothing back; the same figures typed again on it and pressed: asked, the send
    // named by its time and figures.
    assert.equal(await flow.value('#panel-expense-form [name="amount"]'), '');
    await type('50000', 'نان');
    await submit();
    assert.equal(await flow.modal(), 'confirm');
    const question = await flow.text('.modal-card');
    await session.screenshots('panel-resend-named');
    await flow.click('.modal-card [data-modal-close]');
    assert.equal(await breads(), 1);

    // Another expense goes; then, in the evening, a new bread of the same figures: no question.
    await type('20000', 'شیر');
    await submit();
    assert.deepEqual(await flow.toast(), [EXPENSE_CREATED, 'ok']);
    await type('50000', 'نان');
    await submit();
    assert.equal(await flow.modal(), null);
    assert.deepEqual(await flow.toast(), [EXPENSE_CREATED, 'ok']);
    assert.equal(await breads(), 2);
    assert.ok(question.includes(SENT_AT), question);
    assert.ok(question.includes(money('50,000')) && question.includes('نان'), question);
    assert.deepEqual(session.consoleErrors, []);
  } finally {
    await session.stop();
  }
});

test('a drawer close that never arrived is not told done once another device closed the drawer with other counts', async () => {
  const session = await openPanelSession('all_active');
  const { page, server } = session;
  const flow = panelFlow(session);
  const drawer = async () => (await server.control('panel/state')).drawer;
  try {
    const device = await secondDevice(server);
    await flow.click('[data-view="drawer"]');
    await flow.openCard('drawer');
    await flow.click('#panel-open-drawer');
    await page.fill('[data-drawer-counted="cash"]', '120000');
    await page.selectOption('#panel-drawer-receiver', '8');
    await quiet(page);
    await dropNext(server, '/cash-drawer/close');
    await flow.click('#panel-close-drawer');
    await assertMaybeArrived(flow);
    assert.notEqual((await drawer()).open, null);

    await device.post('/cash-drawer/close', {
      counted: { cash: 90000, card: 0, transfer: 0 }, receiver_user_id: 8, shift_label: '', note: '',
    });
    const before = (await requestsTo(server, '/cash-drawer/close')).length;
    await flow.click('#panel-close-drawer');
    assert.deepEqual(await flow.toast(), [DRAWER_CLOSED_OTHERWISE, 'error']);
    assert.notEqual(await flow.modal(), 'confirm');
    assert.equal((await requestsTo(server, '/cash-drawer/close')).length, before);
    const held = await drawer();
    assert.equal(held.open, null);
    assert.equal(held.recent.length, 1);
    assert.equal(held.recent[0].counted.cash, 90000);
    assert.deepEqual(session.consoleErrors, []);
  } finally {
    await session.stop();
  }
});

test('the printer settings go back over the server\'s copy as it is now, keeping what another device changed in it', async () => {
  const session = await openPanelSession('all_active');
  const { page, server } = session;
  const flow = panelFlow(session);
  const copy = async () => (await server.control('panel/state')).print_settings.settings;
  try {
    const device = await secondDevice(server);
    await device.post('/print/settings/save', { settings: { cloud_queue: 'counter' } });
    await flow.click('nav.tabs [data-view="settings"]');
    await flow.click('#panel-refresh-printers');
    await device.post('/print/settings/save', { settings: { cloud_queue: 'kitchen' } });
    await page.fill('#panel-print-settings [name="footer_text"]', 'خوش آمدید');
    await quiet(page);
    await flow.click('#panel-print-settings [type="submit"]');
    const held = await copy();
    assert.equal(held.footer_text, 'خوش آمدید');
    assert.equal(held.cloud_queue, 'kitchen', 'what the other device set stays');
    assert.deepEqual(session.consoleErrors, []);
  } finally {
    await session.stop();
  }
});

// Each write's word goes to the cashier who pressed: one that ends after she locked is kept for
// her, and the cashier who unlocked meanwhile hears nothing of it.
const SENDER_CASES = [
  {
    name: 'a settlement',
    path: '/panel/cafe/orders/3001/settle',
    word: 'تسویه ثبت شد.',
    async press(flow) {
      await flow.click('[data-view="orders"]');
      await flow.click('[data-order-card="3001"] [data-settle]');
      await flow.page.click('#panel-submit-settle');
    },
    done: async (server) => (await orderOf(server, 3001)).settled === true,
  },
  {
    name: 'a pager',
    path: '/panel/cafe/orders/3001/pager',
    word: 'پیجر ثبت شد.',
    async press(flow) {
      await flow.click('[data-view="orders"]');
      await flow.click('[data-order-card="3001"] [data-pager]');
      await flow.page.fill('#panel-pager-value', '7');
      await quiet(flow.page);
      await flow.page.click('#panel-submit-pager');
    },
    done: async (server) => (await orderOf(server, 3001)).pager_number === 7,
  },
  {
    name: 'a menu price',
    path: '/panel/cafe/menu/update',
    word: ITEM_EDITED,
    async press(flow) {
      await openMenu(flow);
      await flow.page.fill('[data-menu-row="2"] form[data-price-index] input', '130000');
      await flow.page.click('[data-menu-row="2"] form[data-price-index] button[type="submit"]');
    },
    done: async (server) => (await cakeAtServer(server)).price === 130000,
  },
  {
    // Another device removes the order while the pager waits: the server refuses it on release.
    name: 'a refused pager',
    path: '/panel/cafe/orders/3001/pager',
    word: null,
    async press(flow) {
      await flow.click('[data-view="orders"]');
      await flow.click('[data-order-card="3001"] [data-pager]');
      await flow.page.fill('#panel-pager-value', '7');
      await quiet(flow.page);
      await flow.page.click('#panel-submit-pager');
    },
    meanwhile: (server) => changeOrder(server, 3001, (order) => ({ ...order, status: 'trashed' })),
    done: async (server) => (await orderOf(server, 3001)).pager_number !== 7,
  },
];

for (const c of SENDER_CASES) {
  test(`${c.name} that ends after its cashier locked is told to her when she is back, not to whoever unlocked`, async () => {
    const session = await openSharedPanelSession();
    const { page, server } = session;
    const flow = panelFlow(session);
    flow.page = page;
    const { lock, unlock } = lockControls(page, { fromPage: true });
    try {
      await server.control('hold', { path: c.path });
      await c.press(flow);
      await heldAt(server, c.path);
      await lock();
      await unlock(8, '5678');
      await flow.clearToast();
      await c.meanwhile?.(server);
      await server.control('release', { path: c.path });
      await quiet(page);
      assert.equal(await c.done(server), true);
      assert.equal(await flow.toast(), null, 'nothing said to the cashier who unlocked');

      await lock();
      await unlock(7, '1234');
      await quiet(page);
      const [said, kind] = (await flow.toast()) ?? [];
      if (c.word === null) {
        // A refusal: the server's own word, told to her as a failure.
        assert.ok(typeof said === 'string' && said !== '', said);
        assert.equal(kind, 'error');
      } else {
        assert.deepEqual([said, kind], [c.word, 'ok']);
        assert.equal(await flow.modal(), null, 'no dialog of the ended write is left open');
      }
      assert.deepEqual(session.consoleErrors.filter((e) => !/status of 409/.test(e)), []);
    } finally {
      await server.control('release', {}).catch(() => {});
      await session.stop();
    }
  });
}

// A confirmed deletion or booking whose answer never came: the manager is told it may have
// arrived, the list is read again, and the confirmation does not stay over it.
const CONFIRMED_CASES = [
  {
    name: 'an expense deletion',
    path: '/expenses/delete',
    async open(flow) {
      await flow.click('[data-view="expenses"]');
      await flow.openCard('expenses');
      await flow.click('[data-delete-expense="4001"]');
    },
    gone: async (server) =>
      !(await server.control('panel/state')).expenses.some((expense) => expense.id === 4001),
  },
  {
    name: 'a purchase invoice deletion',
    path: '/accounting/invoices/delete',
    async open(flow) {
      await flow.openSub('purchases');
      await flow.click('[data-acc-invoice-detail="7502"]');
      await flow.click('.modal-card [data-acc-invoice-delete]');
    },
    gone: async (server) => !(await server.control('panel/state')).accounting.invoices
      .some((invoice) => invoice.id === 7502),
  },
  {
    name: 'the month\'s base salaries booked from the plans',
    path: '/accounting/payroll/apply-month',
    async open(flow) {
      await flow.openSub('payroll');
      await flow.click('[data-acc-payroll-apply]');
    },
    gone: async (server) => (await requestsTo(server, '/accounting/payroll/apply-month')).length === 1,
  },
];

for (const c of CONFIRMED_CASES) {
  test(`${c.name} whose answer was lost closes its confirmation over the list read again`, async () => {
    const session = await openPanelSession('all_active');
    const { server } = session;
    const flow = panelFlow(session);
    try {
      await c.open(flow);
      assert.equal(await flow.modal(), 'confirm');
      await loseNext(server, c.path);
      await flow.click('#panel-confirm-run');
      await assertMaybeArrived(flow);
      assert.equal(await c.gone(server), true);
      assert.equal(await flow.modal(), null);
      assert.deepEqual(session.consoleErrors, []);
    } finally {
      await session.stop();
    }
  });
}

test('a write the server never received (the connection refused) is told as not sent, never as one that may have arrived', async () => {
  const session = await openPanelSession('all_active');
  const { page, server } = session;
  const flow = panelFlow(session);
  const NOT_SENT = 'این درخواست فرستاده نشد و کاری انجام نشد؛ کمی بعد دوباره تلاش کنید.';
  try {
    await flow.click('[data-view="expenses"]');
    await page.fill('#panel-expense-form [name="amount"]', '50000');
    await page.fill('#panel-expense-form [name="description"]', 'نان');
    await quiet(page);
    // Nothing listens on the server's port any more.
    await server.stop();
    await flow.click('#panel-expense-form [type="submit"]');
    const [said, kind] = (await flow.toast()) ?? [];
    assert.equal(kind, 'error');
    assert.ok(said.endsWith(`\n${NOT_SENT}`), said);
    assert.ok(!said.includes(MAYBE_ARRIVED), said);
    // Nothing is remembered as a send that may have arrived: the form keeps what was typed.
    assert.equal(await flow.value('#panel-expense-form [name="description"]'), 'نان');
    assert.equal(await flow.modal(), null);
  } finally {
    await session.stop();
  }
});
