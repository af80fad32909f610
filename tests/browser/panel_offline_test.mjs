// The panel without its server, in Chromium against the browser host and the test server: a
// register whose description now comes from its stored copy keeps working on its own commands.
// Each action's offline branch calls its local command (visible in today's ledger and the local
// menu through the native command surface), refuses what needs the server with its message,
// and the offline loaders take the register's own data; the server hears nothing of it.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { inPage, settle } from './support/harness.mjs';
import { openPanelSession, callPanel, panelFields, setPanelFields, lastSequence, requestsSince } from './support/panel_session.mjs';

let session;
let page;
let server;
let menu;
let orderWord;
let sinceStart;

before(async () => {
  session = await openPanelSession('stored_copy');
  page = session.page;
  server = session.server;
  // The first description was fetched now; from here on the register serves its stored copy.
  await inPage(page, (m) => m.currentPanel().host.refreshStatus());
  await settle(page);
  const state = await inPage(page, (m) => ({ online: m.currentPanel().online,
                                             cached: m.currentPanel().bootstrap.cached,
                                             order: m.currentPanel().bootstrap.vocabulary?.order }));
  assert.deepEqual([state.online, state.cached], [false, true]);
  orderWord = state.order || 'سفارش';
  menu = (await session.command('menu')).filter((item) => item.is_active !== false);
  sinceStart = await lastSequence(server);
});

after(async () => {
  await session?.stop();
});

async function todayOrders() {
  return (await session.command('today')).documents.filter((doc) => doc.kind === 'order');
}

// Runs one offline branch from a clean toast; gives its result and the toast it showed.
async function act(method, ...args) {
  await inPage(page, (m) => { m.uiState.toast = null; });
  const result = await callPanel(page, method, ...args);
  const toast = await inPage(page, (m) => m.uiState.toast);
  return { result, toast: toast && [toast.text, toast.kind ?? null] };
}

const setFields = (fields) => setPanelFields(page, fields);

test('orders: a new local order, its edit, a status, a settlement; a foreign order is refused', async () => {
  const [first, second] = menu;
  await setFields({ 'order.cart': [{ name: first.name, price: first.price, qty: 2, unit: '' }], 'order.table': '7' });
  let step = await act('order.submitLocal');
  let [doc] = await todayOrders();
  assert.deepEqual(step.toast, [`${orderWord} \u2066${doc.local_number}\u2069 محلی ثبت شد و در صف سینک است.`, 'ok']);
  assert.deepEqual([doc.table_number, doc.lines.map((l) => [l.name, l.qty])], ['7', [[first.name, 2]]]);
  let fields = await panelFields(page, ['order.cart', 'order.table', 'orders.pending', 'online']);
  assert.deepEqual([fields['order.cart'], fields['order.table'], fields.online], [[], '', false]);
  assert.deepEqual(fields['orders.pending'].map((o) => [o.client_uuid, o.total_price]), [[doc.client_uuid, 2 * first.price]]);

  // A change of the register's order carries the version the form took it in on: without one it
  // is refused and nothing changes.
  await setFields({ 'order.editingUuid': doc.client_uuid, 'order.editingRevision': null,
                    'order.cart': [{ name: second.name, price: second.price, qty: 1 }] });
  step = await act('order.submitLocal');
  assert.deepEqual(step.toast, ['ویرایش بدون نسخهٔ سفارشی که باز شده بود رسید؛ سفارش را دوباره برای ویرایش باز کنید.', 'error']);
  assert.deepEqual((await todayOrders())[0].lines.map((l) => [l.name, l.qty]), [[first.name, 2]]);
  await setFields({ 'order.editingRevision': doc.revision });
  step = await act('order.submitLocal');
  assert.deepEqual(step.toast, [`${orderWord} محلی ویرایش شد.`, 'ok']);
  [doc] = await todayOrders();
  assert.deepEqual(doc.lines.map((l) => [l.name, l.qty]), [[second.name, 1]]);
  assert.equal((await panelFields(page, ['order.editingUuid']))['order.editingUuid'], null);

  const order = (await panelFields(page, ['orders.pending']))['orders.pending'][0];
  const foreign = { id: 9876, client_uuid: 'another-device' };
  const MISSING = ['سند محلی پیدا نشد.', 'error'];
  const cases = [
    { method: 'orders.setStatus', args: [order, 'preparing'], ok: true,
      toast: ['وضعیت سفارش محلی ثبت شد.', 'ok'], status: 'preparing' },
    { method: 'orders.setStatus', args: [foreign, 'ready'], ok: false, toast: MISSING, status: 'preparing' },
    { method: 'orders.settle', args: [order, 'mixed'], ok: false,
      toast: ['تسویهٔ ترکیبی در آفلاین پشتیبانی نمی\u200cشود.', 'error'], settled: false },
    // An order with a server id that the register never held waits for the server.
    { method: 'orders.settle', args: [foreign, 'cash'], ok: false,
      toast: ['این سفارش روی سرور ثبت شده است؛ تسویهٔ آن پس از بازگشت اتصال ممکن است.', 'error'],
      settled: false },
    { method: 'orders.settle', args: [order, 'card'], ok: true,
      toast: ['تسویهٔ محلی ثبت شد و در انتظار تأیید سرور است.', 'ok'], settled: true },
  ];
  for (const c of cases) {
    step = await act(c.method, ...c.args);
    const label = `${c.method} ${JSON.stringify(c.args.slice(1))} ${c.args[0].client_uuid}`;
    assert.equal(step.result.value, c.ok, label);
    assert.deepEqual(step.toast, c.toast, label);
    [doc] = await todayOrders();
    if (c.status) assert.equal(doc.status, c.status, label);
    if (c.settled !== undefined) assert.equal(doc.settled || doc.pending_settlement, c.settled, label);
    // The order list is rebuilt from the ledger as it now stands.
    const listed = (await panelFields(page, ['orders.pending']))['orders.pending'][0];
    assert.deepEqual([listed.status, listed.settled, listed.pending_settlement],
                     [doc.status, doc.settled, doc.pending_settlement], label);
  }
});

test('expense and menu: local commands; the server-only menu and drawer actions refused', async () => {
  const [item] = menu;
  let step = await act('expenses.add', '۲۵۰۰۰', 'سایر', 'نان');
  assert.deepEqual(step.toast, ['هزینه محلی ثبت شد و در صف سینک است.', 'ok']);
  const expense = (await session.command('today')).documents.find((doc) => doc.kind === 'expense');
  assert.ok(expense, 'an expense document in today\'s ledger');
  assert.deepEqual((await panelFields(page, ['expenses.draft']))['expenses.draft'],
                   { id: 0, amount: '', category: 'سایر', description: '' });

  // Toggling sends the negation of the item's own flag; a missing flag counts as active.
  const toggles = [
    [{ ...item, is_active: true }, false],
    [{ ...item, is_active: false }, true],
    [{ id: item.id, name: item.name }, false],
    [{ ...item, is_active: false }, true],
  ];
  for (const [shown, active] of toggles) {
    await setFields({ 'menu.items': [shown] });
    step = await act('menu.toggle', 0);
    assert.deepEqual(step.toast, ['وضعیت آیتم محلی تغییر کرد.', 'ok'], JSON.stringify(shown));
    const local = (await session.command('menu')).find((entry) => entry.id === item.id);
    assert.equal(local.is_active, active, JSON.stringify(shown));
    const listed = (await panelFields(page, ['menu.items']))['menu.items'].find((entry) => entry.id === item.id);
    assert.equal(listed.is_active, active, 'the panel\'s menu is the local one again');
  }
  await setFields({ 'menu.items': [item] });
  step = await act('menu.updatePrice', 0, '۵۵٬۰۰۰');
  assert.deepEqual(step.toast, ['قیمت محلی به\u200cروزرسانی شد.', 'ok']);
  assert.equal((await session.command('menu')).find((entry) => entry.id === item.id).price, 55000);
  await setFields({ 'menu.items': [{ name: 'بدون شناسه' }] });
  step = await act('menu.toggle', 0);
  assert.deepEqual([step.result.value, step.toast], [false, null]);

  const refusals = [
    ['menu.save', [0, { name: item.name, price: '1000' }], 'افزودن یا ویرایش منو در آفلاین غیرفعال است.'],
    ['menu.remove', [0], 'حذف آیتم منو در آفلاین غیرفعال است.'],
    ['drawer.open', [], 'باز کردن کشو در آفلاین از طریق چاپ رسید انجام می\u200cشود.'],
  ];
  for (const [method, args, text] of refusals) {
    step = await act(method, ...args);
    assert.deepEqual([step.result.value, step.toast], [false, [text, 'error']], method);
  }
});

test('offline loaders: the local lists; expenses and settled kept; the drawer emptied', async () => {
  await setFields({ 'expenses.list': [{ id: 1 }], 'settled.list': [{ id: 2 }], 'drawer.data': { open: { id: 3 } }, 'drawer.current': { id: 3 } });
  for (const load of ['loadToday', 'menu.load', 'orders.load', 'expenses.load', 'settled.load', 'drawer.load', 'reload']) {
    await callPanel(page, load);
  }
  const fields = await panelFields(page, ['expenses.list', 'settled.list', 'drawer.data', 'drawer.current', 'menu.items', 'orders.pending', 'orders.refreshTimer']);
  assert.deepEqual([fields['expenses.list'], fields['settled.list'], fields['drawer.data'], fields['drawer.current'], fields['orders.refreshTimer']],
                   [[{ id: 1 }], [{ id: 2 }], null, null, null]);
  const local = await session.command('menu');
  assert.deepEqual(fields['menu.items'], local.map(({ id, name, category, price, is_active, version }) =>
    ({ id, name, category, price, is_active, version })));
  assert.deepEqual(fields['orders.pending'].map((o) => o.client_uuid), (await todayOrders()).map((d) => d.client_uuid));

  // Nothing of the offline work reached the panel's server (the bell is not the panel's).
  const relayed = (await requestsSince(server, sinceStart)).filter((r) => !r.path.startsWith('/notifications'));
  assert.deepEqual(relayed, []);
  assert.deepEqual(session.consoleErrors, []);
});
