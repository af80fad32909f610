// The panel's controls in Chromium against the test server's panel fixture: each description
// variant gives every operation the state the native side computes (hidden, disabled with its
// reason, active), the tabs the page draws from them and the lists the controller loads; a
// description fetched now but a register in offline_blocked keeps the panel offline; the page
// keeps one controller per business, and a business change or a logout stops its timers.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { inPage, settle, quiet as waitAnswered } from './support/harness.mjs';
import {
  openPanelSession,
  panelFields,
  lastSequence,
  requestsSince,
  requestArrives,
} from './support/panel_session.mjs';

// The operation catalogue: [key, offline policy, permission, reason when server-only, profile].
const CATALOGUE = [
  ['header.logout', 'offline', null, null, null],
  ['header.account', 'offline', null, null, null],
  ['work_session', 'server', 'order_view', "حضور و غیاب به اتصال سرور نیاز دارد.", null],
  ['order.create', 'allowlist', 'order_create', null, null],
  ['order.view', 'offline', 'order_view', null, null],
  ['order.update', 'allowlist', 'order_create', null, null],
  ['order.status', 'allowlist', 'order_view', null, null],
  ['order.settle', 'allowlist', 'order_settle', null, null],
  ['order.discount', 'server', 'order_settle', "تخفیف در حالت آفلاین فقط پس از اتصال ثبت می\u200cشود.", null],
  ['order.assign', 'server', 'order_assign', "ارسال به آماده\u200cسازی به ایستگاه سرور نیاز دارد.", null],
  ['order.delete', 'server', 'order_delete', "حذف سند مالی در آفلاین غیرفعال است.", null],
  ['order.pager', 'server', 'order_assign', "پیجر به سرور نیاز دارد.", null],
  ['order.deliver', 'server', 'order_assign', "تکمیل مستقیم سفارش به سرور نیاز دارد.", null],
  ['menu.view', 'offline', 'menu_view', null, null],
  ['menu.price', 'allowlist', 'menu_manage', null, null],
  ['menu.toggle', 'allowlist', 'menu_manage', null, null],
  ['menu.add', 'server', 'menu_manage', "افزودن آیتم منو در آفلاین غیرفعال است.", null],
  ['menu.structure', 'server', 'menu_manage', "تغییر ساختار منو در آفلاین غیرفعال است.", null],
  ['menu.delete', 'server', 'menu_manage', "حذف آیتم منو در آفلاین غیرفعال است.", null],
  ['expense.create', 'allowlist', 'expense_manage', null, null],
  ['expense.view', 'offline', 'expense_view', null, null],
  ['expense.update', 'server', 'expense_manage', "ویرایش هزینه در آفلاین غیرفعال است.", null],
  ['expense.delete', 'server', 'expense_manage', "حذف هزینه در آفلاین غیرفعال است.", null],
  ['settled.view', 'offline', 'order_view', null, null],
  ['drawer.view', 'offline', 'drawer_use', null, null],
  ['drawer.open', 'allowlist', 'drawer_use', null, null],
  ['drawer.close', 'server', 'drawer_use', "بستن و تحویل صندوق به سرور نیاز دارد.", null],
  ['drawer.receive', 'server', 'drawer_receive', "تحویل\u200cگیری صندوق همکار به سرور نیاز دارد.", null],
  ['accounting', 'server', 'report_view', "امور مالی و گزارش\u200cها به اتصال سرور نیاز دارند.", null],
  ['receipt.print', 'allowlist', null, null, null],
  ['notification', 'server', null, "اعلان\u200cها به سرور نیاز دارند.", null],
  ['invoice.create', 'allowlist', 'order_create', null, 'universal_min'],
];

const ALLOWLIST_REASON = "این عملیات در مجوز آفلاین این دستگاه نیست.";
const ALL_TABS = ['invoice', 'order', 'orders', 'expenses', 'settled', 'drawer', 'accounting', 'menu', 'settings'];
// The loads a reload starts, by the control that allows each (the menu's second list with the
// management flag).
const LOAD_PATHS = ['/work/panel', '/menu', '/menu/manage', '/orders', '/expenses/list', '/settled-orders',
                    '/cash-drawer/current'];

// What each variant's description gives: the user's permissions (all or none), the offline
// profile, and whether it was fetched now. On the stored copy the stored permit's profile (the
// fixture's full food profile) stands for the description's.
const VARIANTS = [
  { name: 'all_active', permissions: true, profile: 'universal_min', online: true,
    tabs: ALL_TABS, loads: LOAD_PATHS },
  { name: 'settings_only', permissions: false, profile: 'food_full', online: true, tabs: ['settings'], loads: [] },
  { name: 'stored_copy', permissions: true, profile: 'food_full', online: false,
    tabs: ALL_TABS.filter((key) => key !== 'invoice'), loads: [] },
];

function expectedControl([key, policy, permission, reason, profile], variant) {
  if ((profile && profile !== variant.profile) || (permission && !variant.permissions)) {
    return { key, state: 'hidden', reason: null, permission };
  }
  if (variant.online || policy === 'offline' || policy === 'allowlist') {
    return { key, state: 'active', reason: null, permission };
  }
  return { key, state: 'disabled', reason, permission };
}

let session;
let page;
let server;

before(async () => {
  session = await openPanelSession('all_active');
  page = session.page;
  server = session.server;
});

after(async () => {
  await session?.stop();
});

// The controller's answer for every catalogue key and the tabs the page drew.
function readControls() {
  return inPage(page, (m, keys) => {
    const panel = m.currentPanel();
    return {
      controls: keys.map((key) => {
        const control = panel.control(key);
        return { key, state: panel.stateOf(key), can: panel.can(key), reason: control?.reason ?? null,
                 permission: control?.permission ?? null };
      }),
      online: panel.online,
      cached: panel.bootstrap.cached,
      tabs: [...document.querySelectorAll('.panel-tabs [data-view]')].map((b) => b.getAttribute('data-view')),
    };
  }, CATALOGUE.map(([key]) => key));
}

// A new description from the server, as the page takes it after a change: the page's whole
// state is loaded again and the panel reloaded.
async function refreshFromServer() {
  await inPage(page, (m) => m.currentPanel().host.refreshStatus());
  await settle(page);
}

test('each description variant gives every control its state, the tabs and the loads', async () => {
  for (const variant of VARIANTS) {
    await server.control('panel/variant', { name: variant.name });
    const since = await lastSequence(server);
    await refreshFromServer();
    if (variant.name === 'stored_copy') {
      // The first description of this variant is served now; the next one is refused, and the
      // register falls back to its stored copy.
      await refreshFromServer();
    }
    const seen = await readControls();
    assert.equal(seen.online, variant.online, variant.name);
    assert.equal(seen.cached, !variant.online, variant.name);
    for (const [i, row] of CATALOGUE.entries()) {
      const want = expectedControl(row, variant);
      assert.deepEqual(seen.controls[i], { ...want, can: want.state === 'active' }, `${variant.name} ${row[0]}`);
    }
    assert.deepEqual(seen.tabs, variant.tabs, variant.name);
    if (variant.name === 'stored_copy') {
      // Drawn: the orders tab of the stored copy shows each server-only order control as its
      // locked notice with the native side's reason and the permission it stands for.
      await page.click('.panel-tabs [data-view="orders"]');
      const blocks = await page.evaluate(() => [...document.querySelectorAll('.control-disabled')].map((el) =>
        [el.getAttribute('data-pos-permission'), el.getAttribute('data-pos-offline'), el.querySelector('p').textContent]));
      const rows = ['order.assign', 'order.deliver', 'order.pager', 'order.discount', 'order.delete']
        .map((key) => CATALOGUE.find(([k]) => k === key));
      assert.deepEqual(blocks, rows.map(([, , permission, reason]) => [permission, 'disabled', reason]));
      await page.click('.panel-tabs [data-view="order"]');
    } else {
      const loads = (await requestsSince(server, since)).map((r) => r.path).filter((p) => LOAD_PATHS.includes(p));
      assert.deepEqual([...new Set(loads)].sort(), [...variant.loads].sort(), variant.name);
    }
  }
  // The stored copy's reload asks the server nothing.
  const since = await lastSequence(server);
  await inPage(page, (m) => m.reloadPanel());
  assert.deepEqual((await requestsSince(server, since)).map((r) => r.path), []);
  await server.control('panel/variant', { name: 'all_active' });
  await refreshFromServer();
  assert.equal((await readControls()).online, true);
});

test('a description fetched now with the register offline_blocked: no loads, offline lists', async () => {
  // A local order in today's ledger, and the register's sync state ended.
  const [item] = await session.command('menu');
  const doc = await session.command('create_order', {
    table: '12', items: [{ name: item.name, qty: 2, unit_price: item.price, discount: 0 }], note: '' });
  assert.equal(doc.total, 2 * item.price, JSON.stringify(doc));
  await inPage(page, (m) => {
    m.currentPanel().orders.pending = [{ id: 999, client_uuid: 'from-server' }];
    m.uiState.status = { ...m.uiState.status, state: 'offline_blocked' };
    m.renderApp();
  });
  const since = await lastSequence(server);
  await inPage(page, (m) => m.reloadPanel());
  const fields = await panelFields(page, ['orders.pending', 'menu.items', 'orders.refreshTimer', 'menu.refreshTimer', 'drawer.data']);
  const local = await inPage(page, async (m) => ({
    panel: m.currentPanel().online,
    cached: m.currentPanel().bootstrap.cached,
    menu: (await m.commands.menu()).map((item) => item.name),
    banner: document.querySelector('.stored-copy') !== null,
  }));
  assert.deepEqual([local.panel, local.cached, local.banner], [false, false, false]);
  assert.deepEqual((await requestsSince(server, since)).filter((r) => LOAD_PATHS.includes(r.path)), []);
  assert.deepEqual(fields['orders.pending'].map((o) => [o.client_uuid, o.table_number, o.total_price, o.id]),
                   [[doc.client_uuid, '12', 2 * item.price, 0]]);
  assert.deepEqual(fields['menu.items'].map((item) => item.name), local.menu);
  assert.deepEqual([fields['orders.refreshTimer'], fields['menu.refreshTimer'], fields['drawer.data']], [null, null, null]);

  // A minute of the page's clock: no panel tick asks the server anything.
  const quiet = await lastSequence(server);
  await page.clock.runFor(60_000);
  await waitAnswered(page);
  assert.deepEqual((await requestsSince(server, quiet)).filter((r) => !r.path.startsWith('/notifications')), []);

  await inPage(page, async (m) => {
    m.uiState.status = await m.commands.status();
    m.renderApp();
    await m.reloadPanel();
  });
  assert.equal((await panelFields(page, ['online'])).online, true);
});

test('one controller per business: drafts survive a new description, another business starts afresh', async () => {
  await inPage(page, (m) => {
    const panel = m.currentPanel();
    panel.mark = 'kept';
    panel.view = 'orders';
    panel.order.cart = [{ name: 'دمنوش', price: 20000, qty: 1 }];
    panel.openCards.add('expenses-form');
  });
  await refreshFromServer();
  const same = await inPage(page, (m) => {
    const panel = m.currentPanel();
    return { mark: panel.mark, view: panel.view, cart: panel.order.cart.length, cards: [...panel.openCards] };
  });
  assert.deepEqual(same, { mark: 'kept', view: 'orders', cart: 1, cards: ['expenses-form'] });

  // The orders timer runs for this business.
  const since = await lastSequence(server);
  await page.clock.runFor(10_000);
  assert.ok(await requestArrives(server, since, '/orders'), 'the orders tick ran');

  const swapped = await inPage(page, (m) => {
    const old = m.currentPanel();
    m.uiState.panel = { ...m.uiState.panel, business: { ...m.uiState.panel.business, id: m.uiState.panel.business.id + 1 } };
    m.renderApp();
    const fresh = m.currentPanel();
    // Every request of the old controller from here on is counted.
    window.__oldRequests = 0;
    // Each feature, and each accounting sub-section, sends through its own requests.
    const counted = (owner) => {
      if (!owner?.requests) return;
      owner.requests = Object.fromEntries(Object.entries(owner.requests).map(([name, call]) =>
        [name, (...args) => { window.__oldRequests += 1; return call(...args); }]));
    };
    for (const feature of old.features) counted(feature);
    for (const section of Object.values(old.accounting.subs)) counted(section);
    return { disposed: old.disposed, oldTimers: [old.orders.refreshTimer, old.menu.refreshTimer, old.attendance.heartbeatTimer],
             fresh: fresh !== old, mark: fresh.mark ?? null, view: fresh.view, cart: fresh.order.cart.length };
  });
  assert.deepEqual(swapped, { disposed: true, oldTimers: [null, null, null], fresh: true, mark: null, view: 'order', cart: 0 });
  await page.clock.runFor(60_000);
  await waitAnswered(page);
  assert.equal(await page.evaluate(() => window.__oldRequests), 0, 'the old controller sends nothing more');
  await refreshFromServer();
});

test('a register left without a description drops its panel with the panel\'s timers', async () => {
  const seen = await inPage(page, (m) => {
    const old = m.currentPanel();
    const running = old.orders.refreshTimer !== null;
    const real = m.uiState.panel;
    m.uiState.panel = null;
    m.renderApp();
    const after = { running, disposed: old.disposed, timer: old.orders.refreshTimer, current: m.currentPanel(),
                    local: document.querySelector('main.content .local-tabs') !== null };
    m.uiState.panel = real;
    m.renderApp();
    return after;
  });
  assert.deepEqual(seen, { running: true, disposed: true, timer: null, current: null, local: true });
  await refreshFromServer();
});

test('a panel disposed while its reload runs starts no timer', async () => {
  const result = await inPage(page, async (m) => {
    const panel = m.currentPanel();
    const reload = panel.reload();
    m.disposePanel();
    await reload;
    return [panel.disposed, panel.orders.refreshTimer, panel.menu.refreshTimer, m.currentPanel()];
  });
  assert.deepEqual(result, [true, null, null, null]);
  await inPage(page, (m) => m.renderApp());
  await refreshFromServer();
});

test('after a logout no panel timer asks the server anything', async () => {
  let since = await lastSequence(server);
  await page.clock.runFor(10_000);
  assert.ok(await requestArrives(server, since, '/orders'), 'the orders tick ran');
  await page.click('#logout');
  await page.click('#logout-confirm');
  await page.waitForSelector('#open-status', { state: 'detached' });
  assert.equal(await inPage(page, (m) => m.currentPanel()), null);
  // What the tick and the logout sent lands before the count starts.
  await waitAnswered(page);
  since = await lastSequence(server);
  await page.clock.runFor(120_000);
  await waitAnswered(page);
  assert.deepEqual(await requestsSince(server, since), []);
  assert.deepEqual(session.consoleErrors, []);
  assert.deepEqual(await session.policyViolations(), []);
});
