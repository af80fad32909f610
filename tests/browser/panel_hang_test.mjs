// The management panel against a server that stops answering, in Chromium through the browser
// host on the page's clock. The host holds the panel's requests until the server resumes (its
// time-out is far beyond the flow) while a heartbeat gives up after 5 s: with the open orders
// tab open, the heartbeat still counts three failed contacts within four polls and the chip shows
// offline with the panel on its stored copy, and no timer sends again while its own request waits;
// an order pressed then is the register's own; once the server answers, one poll brings the chip
// and the panel back online and the order reaches the server once. A create whose answer is cut tells the cashier the order may have
// arrived, reloads the open orders, and sends the same cart again only once the cashier confirms.
//
// Nothing waits a fixed time: the clock moves only when the test moves it; a held request is
// known from the server's count, an answered one from the page's own request. (Chromium opens at
// most six connections to the host: the held requests, one per timer, leave the poll its own.)
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { inPage, settle, quiet, pauseClock } from './support/harness.mjs';
import { openPanelSession } from './support/panel_session.mjs';

const POLL_MS = 15000;
const TEA = 'چای';
const PHONE = '09121234567';
const OFFLINE = 'آفلاین، عملیات در انتظار';
const ONLINE = 'آنلاین، سینک\u200cشده';
const MAYBE_ARRIVED =
  'ممکن است این سفارش ثبت شده باشد؛ سفارش\u200cهای باز دوباره خوانده می\u200cشوند. پیش از ارسال دوباره، آن\u200cها را ببینید.';
const RESEND_TITLE = 'ارسال دوبارهٔ سفارش';
const RESEND_LABEL = 'ارسال دوباره';

// The page's command calls by name (and by path for the panel's relay): how many are out now,
// the most that were out at once, and how many came back.
function watchCommands(page) {
  const counts = new Map();
  const entry = (key) => {
    if (!counts.has(key)) counts.set(key, { out: 0, most: 0, answered: 0, waiters: [] });
    return counts.get(key);
  };
  const keyOf = (request) => {
    if (!request.url().endsWith('/__command')) return null;
    try {
      const { name, args } = JSON.parse(request.postData() ?? '');
      return typeof args?.path === 'string' ? `${name} ${args.path}` : name;
    } catch {
      return null;
    }
  };
  page.on('request', (request) => {
    const key = keyOf(request);
    if (!key) return;
    const e = entry(key);
    e.out += 1;
    e.most = Math.max(e.most, e.out);
  });
  const finished = (request) => {
    const key = keyOf(request);
    if (!key) return;
    const e = entry(key);
    e.out -= 1;
    e.answered += 1;
    const due = e.waiters.filter((w) => e.answered >= w.count);
    e.waiters = e.waiters.filter((w) => e.answered < w.count);
    for (const w of due) w.resolve();
  };
  page.on('requestfinished', finished);
  page.on('requestfailed', finished);
  return {
    // The most calls of one kind that were out at once, by kind.
    most: () => Object.fromEntries([...counts].map(([key, e]) => [key, e.most])),
    answered: (key) => entry(key).answered,
    // Resolves once `count` calls of that kind have come back. The bound only reports a call
    // that never comes back.
    answeredTimes(key, count, limitMs = 60_000) {
      const e = entry(key);
      if (e.answered >= count) return Promise.resolve();
      return new Promise((resolve, reject) => {
        const timer = setTimeout(() => reject(new Error(
          `${key}: ${e.answered} of ${count} call(s) answered`)), limitMs);
        e.waiters.push({ count, resolve: () => { clearTimeout(timer); resolve(); } });
      });
    },
  };
}

const chipText = (page) => page.evaluate(() => document.querySelector('#open-status')?.textContent);

// The orders the server holds whose items are this cart's.
async function ordersOfCart(server, name) {
  const { orders } = await server.control('panel/state');
  return orders.filter((order) => JSON.stringify(order.items ?? []).includes(name) &&
                                  order.customer_phone === PHONE);
}

// A form holding one tea for the customer, on the order tab.
async function fillOrder(page) {
  await page.click('[data-view="order"]');
  await page.click(`[data-add="${TEA}"]`);
  await page.fill('#panel-phone', PHONE);
  if (await page.$('#panel-table')) await page.fill('#panel-table', '3');
  await settle(page);
}

test('orders tab open on a hung server: offline within four polls with the panel, one request per timer, the order recorded once, online one poll after the server answers', async () => {
  const session = await openPanelSession('all_active', {
    hostArgs: ['--http-timeout-ms', '600000', '--heartbeat-timeout-ms', '5000'],
  });
  const { page, server } = session;
  try {
    await quiet(page);
    await pauseClock(page);
    const calls = watchCommands(page);
    await fillOrder(page);
    const before = (await ordersOfCart(server, TEA)).length;
    await page.click('[data-view="orders"]');
    await settle(page);
    await server.control('hang', {});

    // Four polls (the orders tick runs more often): the heartbeat gives up each time while every
    // panel request stays held, and the third failed contact shows offline.
    const chips = [];
    for (let poll = 1; poll <= 4; poll += 1) {
      // The poll's last call is the offline report; the page is redrawn right after it.
      const answered = calls.answered('offline_report');
      await page.clock.runFor(POLL_MS);
      await calls.answeredTimes('offline_report', answered + 1);
      await settle(page);
      chips.push(await chipText(page));
      if (chips.at(-1).startsWith(OFFLINE)) break;
    }
    assert.ok(chips.at(-1).startsWith(OFFLINE), JSON.stringify([chips, calls.most()]));
    const most = calls.most();
    for (const [key, count] of Object.entries(most)) {
      assert.ok(count <= 1, `${key}: ${count} out at once (${JSON.stringify(most)})`);
    }

    // The panel reads offline with the chip: it shows its stored copy from that same redraw, so
    // an order pressed now is the register's own, recorded without the server.
    assert.deepEqual(await inPage(page, (m) => [m.currentPanel().online,
                                                 m.uiState.panel?.cached === true]), [false, true]);
    assert.equal(await page.isVisible('.banner-strip .stored-copy'), true);
    await page.click('[data-view="order"]');
    await page.click('#panel-submit-order');
    await settle(page);
    await session.screenshots('panel-hang-offline');

    // The server answers: one poll brings the chip and the panel back together, and the order
    // recorded meanwhile reaches the server once, through the register's sync.
    await server.control('resume', {});
    await quiet(page);
    await page.clock.runFor(POLL_MS);
    await quiet(page);
    assert.equal(await chipText(page), ONLINE);
    assert.equal(await inPage(page, (m) => m.currentPanel().online), true);
    const recorded = (await session.command('today')).documents.filter((d) => d.kind === 'order' &&
      JSON.stringify(d.lines).includes(TEA));
    assert.equal(recorded.length, 1, JSON.stringify(recorded));
    const { operations } = await server.control('pushed');
    assert.equal(operations.filter((op) => op.client_uuid === recorded[0].client_uuid).length, 1);
    assert.equal((await ordersOfCart(server, TEA)).length, before, 'nothing went by the panel');
    assert.deepEqual(session.consoleErrors, []);
  } finally {
    await server.control('resume', {}).catch(() => {});
    await session.stop();
  }
});

test('an order whose answer is cut may have arrived: the list is reloaded and the same cart is sent again only once the cashier confirms', async () => {
  const session = await openPanelSession('all_active', {});
  const { page, server } = session;
  try {
    await quiet(page);
    const calls = watchCommands(page);
    await fillOrder(page);
    const before = (await ordersOfCart(server, TEA)).length;
    // The server carries the order out and the answer never reaches the register.
    await server.control('script', { endpoint: 'panel', path: '/panel/cafe/staff-order',
                                     action: 'lost_answer' });
    const listed = calls.answered('panel_request /orders');
    await page.click('#panel-submit-order');
    await calls.answeredTimes('panel_request /staff-order', 1);
    await quiet(page);
    const toast = await page.evaluate(() => document.querySelector('.toast')?.firstChild
      ?.textContent ?? null);
    assert.ok(toast?.endsWith(`\n${MAYBE_ARRIVED}`), toast);
    assert.ok(calls.answered('panel_request /orders') > listed, 'the open orders were reloaded');
    assert.equal((await ordersOfCart(server, TEA)).length, before + 1);
    // A send that may have arrived puts nothing back into the form: the next order starts empty.
    assert.equal(await page.$('.order-cart-card .cart-row'), null);

    // The same cart entered again: the cashier is asked first, and nothing is sent until the
    // answer.
    await fillOrder(page);
    await page.click('#panel-submit-order');
    await quiet(page);
    const asked = await page.evaluate(() => document.querySelector('.modal-card')
      ?.getAttribute('aria-label') ?? null);
    assert.equal(asked, RESEND_TITLE);
    assert.equal(calls.answered('panel_request /staff-order'), 1);
    assert.equal((await ordersOfCart(server, TEA)).length, before + 1);
    await session.screenshots('panel-order-maybe-arrived');
    assert.equal(await page.textContent('#panel-confirm-run').then((t) => t.trim()), RESEND_LABEL);
    await page.click('#panel-confirm-run');
    await calls.answeredTimes('panel_request /staff-order', 2);
    await quiet(page);
    assert.equal((await ordersOfCart(server, TEA)).length, before + 2);
    assert.equal(await page.$('.order-cart-card .cart-row'), null, 'the form is emptied');
    assert.deepEqual(session.consoleErrors, []);
  } finally {
    await session.stop();
  }
});
