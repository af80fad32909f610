// The management panel's refresh timers in Chromium against the browser host and the test
// server's panel fixture, on Playwright's clock: the ten-second orders tick with the new-order
// alert (heard through a probe of the page's oscillators) and its end on the access refusal, the
// thirty-second menu refresh with its focus and visibility triggers, and no panel request at all
// while the register is locked or after the cashier has logged out.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { startPanelSession, count } from './support/panel_session.mjs';

const ACCESS_DENIED = 'دسترسی غیرمجاز';
const POLL = '/orders/notification-poll';
const ORDERS = '/orders';
const MENU = '/menu';
const HEARTBEAT = '/work/heartbeat';
const PAUSE = '/work/pause';
const ALERT_TONES = [880, 988];

let flow;
let page;

const orderPaths = (paths) => paths.filter((p) => p.startsWith('/orders')).sort();
const panelSet = (fields) => flow.inPage((m, f) => Object.assign(m.currentPanel(), f), fields);
const orderSet = (fields) => flow.inPage((m, f) => Object.assign(m.currentPanel().order, f), fields);
// A dotted name reads a feature's field ("menu.items").
const panelGet = (name) => flow.inPage((m, n) => n.split('.').reduce((at, key) => at[key], m.currentPanel()), name);

// Makes the page report itself hidden or visible, and tells it so.
const setVisibility = (state) => page.evaluate((s) => {
  Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => s });
  Object.defineProperty(document, 'hidden', { configurable: true, get: () => s === 'hidden' });
  document.dispatchEvent(new Event('visibilitychange'));
}, state);

// A new open order in the fixture; it also raises the server's new-order alert.
async function newOrder(id) {
  await flow.control('panel/append', {
    orders: [{ id, number: id, status: 'pending', table: '7', settled: false,
               items: [{ name: 'چای', qty: 1, price: 30000 }] }],
  });
}

before(async () => {
  flow = await startPanelSession();
  page = flow.page;
});

after(async () => {
  await flow?.session.stop();
});

test('orders tick: every 10 s the alert poll and the open orders; new orders sound two tones', async () => {
  await flow.openPanel();
  await flow.tones();
  let mark = await flow.mark();
  await flow.advance(9999);
  assert.deepEqual(orderPaths(await flow.pathsSince(mark)), [], 'nothing before ten seconds');
  await flow.advance(1);
  assert.deepEqual(orderPaths(await flow.pathsSince(mark)), [ORDERS, POLL].sort());
  assert.deepEqual(await flow.tones(), [], 'no alert while nothing is new');

  await panelSet({ view: 'orders' });
  await newOrder(5101);
  mark = await flow.mark();
  await flow.advance(10000);
  assert.deepEqual(await flow.tones(), ALERT_TONES);
  assert.ok((await panelGet('orders.pending')).some((order) => order.id === 5101), 'the list reloaded');
  assert.deepEqual(orderPaths(await flow.pathsSince(mark)), [ORDERS, POLL].sort());
});

test('orders tick: the alert is polled but the list left alone while the panel is occupied', async () => {
  await flow.openPanel();
  const cases = [
    ['hidden page', async () => setVisibility('hidden'), async () => setVisibility('visible')],
    ['open dialog', () => panelSet({ modal: 'confirm' }), () => panelSet({ modal: null })],
    ['running action', () => panelSet({ busy: true }), () => panelSet({ busy: false })],
  ];
  let id = 5200;
  for (const [name, occupy, release] of cases) {
    await occupy();
    await flow.quiet();
    id += 1;
    await newOrder(id);
    await flow.tones();
    const mark = await flow.mark();
    await flow.advance(10000);
    const paths = await flow.pathsSince(mark);
    assert.equal(count(paths, POLL), 1, name);
    assert.equal(count(paths, ORDERS), 0, name);
    assert.deepEqual(await flow.tones(), ALERT_TONES, `${name}: the alert still sounds`);
    assert.ok(!(await panelGet('orders.pending')).some((order) => order.id === id), name);
    // Becoming visible again refreshes the menu: that request lands before the next case.
    await release();
    await flow.quiet();
  }
});

// The cashier opens an order for editing and goes back to the list without saving or
// cancelling: new orders still come in; only the edited order's card stays as it was opened
// until the edit ends.
test('orders tick: an order left in edit keeps its card, and the other orders keep refreshing', async () => {
  await flow.openPanel();
  await panelSet({ view: 'orders' });
  await flow.quiet();
  const edited = (await panelGet('orders.pending'))[0];
  await page.click(`.order-row:has([data-edit]) [data-edit] >> nth=0`);
  await flow.quiet();
  assert.equal(await panelGet('order.editingOrderId'), edited.id);
  await page.click('[data-view="orders"]');
  await flow.quiet();

  const { orders } = await flow.state();
  await flow.patch({ orders: orders.map((order) =>
    (order.id === edited.id ? { ...order, table: '99' } : order)) });
  await newOrder(5301);
  await flow.tones();
  await flow.advance(10000);
  assert.deepEqual(await flow.tones(), ALERT_TONES);
  assert.ok((await panelGet('orders.pending')).some((order) => order.id === 5301),
            'the new order is on the list');
  assert.equal(await page.locator('.order-row').filter({ hasText: '۵۳۰۱' }).count(), 1,
               'and on the screen');
  const shown = (await panelGet('orders.pending')).find((order) => order.id === edited.id);
  assert.equal(shown.table, edited.table, 'the edited order is as it was opened');

  await orderSet({ editingOrderId: null, editingUuid: null, editingStatus: null });
  await flow.advance(10000);
  const after = (await panelGet('orders.pending')).find((order) => order.id === edited.id);
  assert.equal(after.table, '99', 'once the edit ends, its card refreshes too');
});

test('order alert: a refusal for lack of access ends the polling for good, others do not', async () => {
  await flow.openPanel();
  const cases = [
    // [refusal message, polls in the three ticks after the refused one]
    ['سرور در دسترس نیست', 3],
    [`${ACCESS_DENIED}: این بخش برای شما فعال نیست`, 0],
  ];
  for (const [message, pollsAfter] of cases) {
    await flow.refuseNext(POLL, message);
    await flow.clearToast();
    let mark = await flow.mark();
    await flow.advance(10000);
    assert.equal(count(await flow.pathsSince(mark), POLL), 1, message);
    assert.equal(await flow.toast(), null, 'the alert poll never toasts');
    mark = await flow.mark();
    // Tick by tick: a tick whose request is still out sends nothing.
    for (let tick = 0; tick < 3; tick += 1) await flow.advance(10000);
    const paths = await flow.pathsSince(mark);
    assert.equal(count(paths, POLL), pollsAfter, message);
    assert.equal(count(paths, ORDERS), 3, `${message}: the orders reload goes on`);
  }
  assert.equal(await panelGet('orders.alertSupported'), false);
});

test('menu refresh: every 30 s, on window focus and on visibility change; never under the user', async () => {
  await flow.openPanel();
  let mark = await flow.mark();
  await flow.advance(29999);
  assert.equal(count(await flow.pathsSince(mark), MENU), 0);
  await flow.advance(1);
  assert.equal(count(await flow.pathsSince(mark), MENU), 1);

  // A changed menu on the server shows at the next focus.
  const { menu } = await flow.state();
  const renamed = `${menu[0].name} ویژه`;
  await flow.patch({ menu: [{ ...menu[0], name: renamed }, ...menu.slice(1)] });
  mark = await flow.mark();
  await page.evaluate(() => window.dispatchEvent(new Event('focus')));
  await flow.quiet();
  assert.equal(count(await flow.pathsSince(mark), MENU), 1);
  assert.equal((await panelGet('menu.items'))[0].name, renamed);

  mark = await flow.mark();
  await setVisibility('visible');
  await flow.quiet();
  assert.equal(count(await flow.pathsSince(mark), MENU), 1, 'visibility change');

  const cases = [
    ['hidden page', () => setVisibility('hidden'), () => setVisibility('visible')],
    ['open dialog', () => panelSet({ modal: 'confirm' }), () => panelSet({ modal: null })],
    ['order being edited', () => orderSet({ editingOrderId: 3001 }),
     () => orderSet({ editingOrderId: null })],
    ['running action', () => panelSet({ busy: true }), () => panelSet({ busy: false })],
    ['typing in a field', () => page.evaluate(() => {
      const field = document.createElement('input');
      field.id = 'typing-probe';
      document.body.append(field);
      field.focus();
    }), () => page.evaluate(() => document.getElementById('typing-probe').remove())],
  ];
  for (const [name, occupy, release] of cases) {
    await occupy();
    await flow.quiet();
    mark = await flow.mark();
    await page.evaluate(() => window.dispatchEvent(new Event('focus')));
    await flow.advance(30000);
    assert.equal(count(await flow.pathsSince(mark), MENU), 0, name);
    // Becoming visible again refreshes the menu: that request lands before the next case.
    await release();
    await flow.quiet();
  }
});

test('locked register and logout: no panel request from any timer, nor from focus or visibility', async () => {
  // A working cashier idle past the warning: the heartbeat runs and the idle countdown with it.
  await flow.patch({ work: { session: { id: 77, status: 'active', role: 'cashier',
                                        role_label: 'Cashier', active_seconds: 120,
                                        paused_seconds: 0, idle_seconds: 0,
                                        last_activity_at: '2026-01-01T08:00:00Z' },
                             attendance_config: { heartbeat_seconds: 60, idle_warn_seconds: 28800,
                                                  idle_countdown_seconds: 300 } } });
  await flow.openPanel();
  await flow.inPage((m) => m.currentPanel().attendance.heartbeat()); // reports the load's activity
  await flow.patch({ work: { idle_seconds: 28900 } });
  await flow.inPage((m) => m.currentPanel().attendance.heartbeat());
  await flow.quiet();
  assert.equal(await flow.inPage((m) => m.currentPanel().attendance.work.idleRemaining), 200);

  // The dialog covers the page; the lock button is pressed without touching the dialog.
  await page.$eval('#lock', (button) => button.click());
  await page.waitForSelector('#unlock-form');
  await flow.quiet();
  let mark = await flow.mark();
  await flow.advance(600000);
  assert.deepEqual(await flow.pathsSince(mark), [], 'locked: nothing is sent');
  assert.equal(await flow.inPage((m) => m.currentPanel().attendance.work.idleRemaining), 200,
               'the countdown stands still and pauses nothing');
  await page.evaluate(() => window.dispatchEvent(new Event('focus')));
  await setVisibility('hidden');
  await setVisibility('visible');
  await flow.advance(60000);
  assert.deepEqual(await flow.pathsSince(mark), [], 'locked: focus and visibility send nothing');

  // Unlocked again, the same controller goes on.
  await page.fill('#unlock-form input[name=pin]', '1234');
  await page.click('#unlock-form button[type=submit]');
  await page.waitForSelector('#open-status');
  await flow.quiet();
  mark = await flow.mark();
  for (let tick = 0; tick < 6; tick += 1) await flow.advance(10000);
  const resumed = await flow.pathsSince(mark);
  assert.ok(count(resumed, POLL) >= 5 && count(resumed, HEARTBEAT) >= 1, resumed.join(' '));

  // Logging out disposes the controller with its timers and listeners.
  await page.click('#logout');
  await page.click('#logout-confirm');
  await page.waitForSelector('#login-form');
  assert.equal(await flow.inPage((m) => m.currentPanel()), null);
  await flow.quiet();
  mark = await flow.mark();
  await page.evaluate(() => window.dispatchEvent(new Event('focus')));
  await setVisibility('hidden');
  await setVisibility('visible');
  await flow.advance(600000);
  const after = await flow.pathsSince(mark);
  assert.deepEqual(after, []);
  assert.equal(count(after, PAUSE), 0);
});
