// One order edited by two cashiers on one register, in Chromium against the real command surface
// and the test server (scripted through its control routes): a save made in an editor opened on
// an older version of the order is refused with a text naming the change and keeps the editor's
// lines; an edit the server answers "failed" is sent again before the settle made after it; and a
// refused edit's sync issue names the order by its Latin number with the total it asked for. Each
// step compares the editor, the `today` answer, the ticket and what the server holds.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import {
  fa,
  quiet,
  signInWithForm,
} from './support/harness.mjs';
import { orderRowOf } from './support/local_tabs.mjs';
import { pushingDevice } from './support/pushing_device.mjs';
import { SARA, startOrderTabSession } from './support/order_tab.mjs';

const EDIT_HEADING = 'ویرایش سفارش';
const EDIT_SAVED = 'ویرایش سفارش ثبت و در صف سینک قرار گرفت.';
const LINES_CHANGED =
  'اقلام این سفارش پس از باز شدن ویرایش تغییر کرده است؛ سفارش تازه را ببینید و تغییر خود را دوباره ثبت کنید.';
const LTR = (text) => `\u2066${text}\u2069`;
const money = (digits) => `${fa(digits)} تومان`;

// The session and the order tab's helpers on it (startOrderTabSession), from before().
let tab;
let session;
let page;

function readEditor() {
  return page.evaluate(() => {
    const editor = document.querySelector('.order-grid > section:first-child');
    const all = (s, root) => (root ? [...root.querySelectorAll(s)] : []);
    const toast = document.querySelector('.toast');
    return {
      heading: editor?.querySelector('.card-head h2')?.textContent ?? null,
      lines: all('table.lines tbody tr', editor).map((tr) => all('td', tr)
        .map((td) => td.textContent).slice(0, 2)),
      toast: toast ? { text: toast.textContent, error: toast.classList.contains('error') } : null,
    };
  });
}

async function clearToast() {
  await tab.inPage((m) => { m.uiState.toast = null; m.renderApp(); });
}

async function lock() {
  await page.click('#lock');
  await page.waitForSelector('#unlock-form');
  await quiet(page);
}

async function unlockAs(name, pin) {
  await page.click(`[data-cashier]:has-text("${name}")`);
  await page.fill('#unlock-pin', pin);
  await page.press('#unlock-pin', 'Enter');
  await page.waitForSelector('#lock');
  await quiet(page);
}

const price = async (name) => (await session.command('menu')).find((i) => i.name === name).price;
const ticketLines = async (uuid) =>
  (await session.command('receipt', { clientUuid: uuid })).items.map((i) => [i.name, i.qty]);

const readRow = (uuid) => orderRowOf(page, uuid);

const reloadLedger = () => tab.inPage(async (m) => { await m.refreshLedger(); m.renderApp(); });

before(async () => {
  tab = await startOrderTabSession();
  ({ session, page } = tab);
  await signInWithForm(page, 'sara', 'pw', '5678');
  await lock();
  await page.click('#show-login');
  await signInWithForm(page, 'cashier', 'secret', '1234');
  await tab.openOrdersTab();
});

after(async () => {
  assert.deepEqual(session.consoleErrors, []);
  await session?.stop();
});

// The server answers the next edits "failed"; the cashier adds `line` ([name, quantity]) to
// order `uuid` in the editor, saves, and the register syncs.
async function saveEditTheServerFails(uuid, line) {
  await session.server.control('operation', { type: 'order.update', status: 'failed' });
  await page.click(`[data-edit-order="${uuid}"]`);
  await tab.settle();
  await tab.addLine(...line);
  await page.click('#submit-order');
  await tab.idle();
  await session.command('sync_now');
}

// Test Cashier opens the edit of `order`, adds `mine` ([name, quantity]) and locks without
// saving; Sara then edits the same order, adds `hers`, saves it and locks.
async function colleagueSavesOverOpenEdit(order, mine, hers) {
  const uuid = order.client_uuid;
  await page.click(`[data-edit-order="${uuid}"]`);
  await tab.settle();
  assert.equal((await readEditor()).heading, `${EDIT_HEADING} ${LTR(order.local_number)}`);
  await tab.addLine(...mine);
  await lock();
  await unlockAs(SARA, '5678');
  await tab.openOrdersTab();
  await page.click(`[data-edit-order="${uuid}"]`);
  await tab.settle();
  await tab.addLine(...hers);
  await page.click('#submit-order');
  await tab.idle();
  assert.equal((await readEditor()).toast?.text, EDIT_SAVED);
  await lock();
}

test('a save over the order a colleague changed since the editor opened is refused', async () => {
  const order = await tab.takeSyncedOrder([['قهوه', '1']]);
  const uuid = order.client_uuid;

  // Test Cashier opens the edit, adds a cake and locks without saving; Sara adds two teas.
  await colleagueSavesOverOpenEdit(order, ['کیک', '1'], ['چای', '2']);
  const saras = [['قهوه', 1], ['چای', 2]];

  // Test Cashier comes back to her editor and saves: refused, naming the change; her lines stay.
  await unlockAs('Test Cashier', '1234');
  await tab.openOrdersTab();
  let editor = await readEditor();
  assert.deepEqual(editor.lines, [['قهوه', fa('1')], ['کیک', fa('1')]]);
  await clearToast();
  await page.click('#submit-order');
  await tab.idle();
  editor = await readEditor();
  assert.deepEqual(editor.toast, { text: LINES_CHANGED, error: true });
  assert.deepEqual(editor.lines, [['قهوه', fa('1')], ['کیک', fa('1')]]);
  assert.match(editor.heading, new RegExp(`^${EDIT_HEADING}`));
  await session.screenshots('order-edit-over-a-newer-order');

  // Sara's lines stand: the today answer, the ticket and, after a sync, the server.
  const row = await tab.todayRow(uuid);
  assert.deepEqual(row.lines.map((l) => l.name), saras.map(([n]) => n));
  assert.deepEqual(await ticketLines(uuid), saras);
  await session.command('sync_now');
  const atServer = await tab.serverOrder(uuid);
  assert.deepEqual(atServer.items.map((i) => [i.name, i.qty]), saras);
  assert.equal(row.total_label, money(Number(atServer.total).toLocaleString('en-US')));
  assert.equal(atServer.total, (await price('قهوه')) + 2 * (await price('چای')));

  // The editor now stands on the newer order: a second save is the cashier's knowing choice.
  await clearToast();
  await page.click('#submit-order');
  await tab.idle();
  assert.equal((await readEditor()).toast?.text, EDIT_SAVED);
});

test('an edit the server answered "failed" reaches it before the settle made after it', async () => {
  const order = await tab.takeSyncedOrder([['قهوه', '1']]);
  const uuid = order.client_uuid;
  await saveEditTheServerFails(uuid, ['کیک', '1']);

  // Settled at the edited total while the edit waits; the server fails the edit once more.
  await page.click(`[data-settle-order="${uuid}"]`);
  await tab.idle();
  await session.server.control('operation', { type: 'order.update', status: 'failed' });
  await session.command('sync_now');
  assert.equal((await tab.serverOrder(uuid)).settled, false, 'the settle overtook the edit');

  // The next sync sends the edit, then the settle: every view holds what was charged.
  await session.command('sync_now');
  const charged = (await price('قهوه')) + (await price('کیک'));
  const atServer = await tab.serverOrder(uuid);
  assert.equal(atServer.settled, true);
  assert.equal(atServer.total, charged);
  const row = await tab.todayRow(uuid);
  assert.equal(row.total_label, money(charged.toLocaleString('en-US')));
  assert.equal(row.state, 'synced');
  assert.equal(row.pending_settlement, false);
  assert.deepEqual(await ticketLines(uuid), [['قهوه', 1], ['کیک', 1]]);
  const status = await session.command('status');
  assert.equal(status.conflicts, 0);
});

test('a refused edit\'s issue names its order in Latin digits and what the edit asked', async () => {
  const order = await tab.takeSyncedOrder([['چای', '1']]);
  const uuid = order.client_uuid;
  await session.server.control('operation', { type: 'order.update', status: 'conflict',
    conflict_type: 'version_mismatch' });
  await page.click(`[data-edit-order="${uuid}"]`);
  await tab.settle();
  await tab.addLine('کیک', '2');
  await page.click('#submit-order');
  await tab.idle();
  await session.command('sync_now');

  // The register holds the server's order; the ledger's issue card names what was asked.
  const tea = await price('چای');
  const asked = tea + 2 * (await price('کیک'));
  assert.equal((await tab.todayRow(uuid)).total_label, money(tea.toLocaleString('en-US')));
  assert.equal((await tab.serverOrder(uuid)).total, tea);
  // The page reads the ledger again as after any sync it runs.
  await tab.inPage(async (m) => { await m.refreshLedger(); m.renderApp(); });
  await page.click('.tabs [data-view="history"]');
  await page.waitForSelector('.ledger .issues-card .issue-row');
  const subjects = await page.evaluate(() =>
    [...document.querySelectorAll('.issue-row .issue-subject')].map((p) => p.textContent));
  const subject = subjects.find((text) => text.includes(order.local_number));
  assert.ok(subject, JSON.stringify(subjects));
  assert.ok(subject.startsWith(`سفارش ${LTR(order.local_number)}، ${money(asked.toLocaleString('en-US'))}`),
    subject);
  await session.screenshots('order-refused-edit-issue');
  await tab.openOrdersTab();
  // Settled on the server's order, the conflict ends with the settle the server accepted.
  await page.click(`[data-settle-order="${uuid}"]`);
  await tab.idle();
  assert.equal((await session.command('sync_now')).conflicts, 0);
});

test('a conflict ends once the order went on from the server\'s version', async () => {
  const order = await tab.takeSyncedOrder([['چای', '1']]);
  const uuid = order.client_uuid;
  await session.server.control('operation', { type: 'order.update', status: 'conflict',
    conflict_type: 'version_mismatch' });
  await page.click(`[data-edit-order="${uuid}"]`);
  await tab.settle();
  await tab.addLine('قهوه', '1');
  await page.click('#submit-order');
  await tab.idle();
  assert.equal((await session.command('sync_now')).state, 'sync_conflict');

  // Settled on the server's order and synced: the row, the ticket, the report and the chip
  // follow the accepted settle.
  await tab.inPage(async (m) => { await m.refreshLedger(); m.renderApp(); });
  await page.click(`[data-settle-order="${uuid}"]`);
  await tab.idle();
  const status = await session.command('sync_now');
  assert.equal(status.state, 'online_synced');
  assert.equal(status.conflicts, 0);
  const row = await tab.todayRow(uuid);
  assert.equal(row.state, 'synced');
  assert.equal(row.pending_settlement, false);
  assert.equal(row.total_label, money((await price('چای')).toLocaleString('en-US')));
  const atServer = await tab.serverOrder(uuid);
  assert.equal(atServer.settled, true);
  assert.equal(atServer.total, await price('چای'));
  assert.equal((await session.command('receipt', { clientUuid: uuid })).pending_sync, false);
  assert.equal((await session.command('offline_report')).documents_conflict, 0);
  await tab.inPage(async (m) => { await m.refreshLedger(); m.renderApp(); });
  await tab.settle();
  const shown = await page.evaluate((id) => {
    const row = [...document.querySelectorAll('.order-row')]
      .find((r) => r.querySelector(`[data-print="${id}"]`));
    return {
      pill: row?.querySelector('.order-row-head .pill')?.className ?? null,
      pending: row?.querySelector('.settlement-pending')?.textContent ?? null,
      chip: document.querySelector('#open-status')?.textContent.trim() ?? null,
    };
  }, uuid);
  assert.equal(shown.pending, null);
  assert.ok(!shown.chip.includes('تعارض'), shown.chip);
});

test('a menu item\'s copy comes back to the server\'s while the cashier keeps changing it', async () => {
  await page.click('.tabs [data-view="menu"]');
  await page.waitForSelector('form[data-menu-price]');
  const cake = (await session.command('menu')).find((i) => i.name === 'کیک');
  // Types a price as the cashier does and gives back the toast that answers it.
  const setPrice = async (value) => {
    await clearToast();
    const form = `form[data-menu-price="${cake.id}"]`;
    await page.fill(`${form} input[name="price"]`, String(value));
    await page.click(`${form} button[type="submit"]`);
    await page.waitForSelector('.toast');
    return page.evaluate(() => {
      const node = document.querySelector('.toast');
      return { text: node.textContent, error: node.classList.contains('error') };
    });
  };
  const local = async () => (await session.command('menu')).find((i) => i.id === cake.id);

  // The register's change is failed once and waits; the server changes the item meanwhile, and
  // the pull brings it while the change still waits, so it is passed over.
  await session.server.control('operation', { type: 'menu.price', status: 'failed' });
  await setPrice(130000);
  await session.command('sync_now');
  const changed = await session.server.control('menu', { id: cake.id, price: 125000 });
  await session.server.control('operation', { type: 'menu.price', status: 'failed' });
  await session.command('sync_now');
  // Sent again, it is refused on the server's newer version; the catalogue cannot be fetched
  // after it.
  await session.server.control('script', { endpoint: 'catalog_snapshot', action: 'refuse',
    status: 500, code: 'down', message: 'down' });
  assert.equal((await session.command('sync_now')).state, 'sync_conflict');
  assert.notEqual((await local()).version, changed.version);

  // A change on the version the register knows to be old is refused; nothing is queued.
  const refused = await setPrice(135000);
  assert.deepEqual(refused, { text: 'نسخهٔ آیتم منو در دسترس نیست؛ ابتدا سینک کنید.',
    error: true });

  // The next completed sync brings the server's copy; a change on it is taken.
  await session.command('sync_now');
  const fetched = await local();
  assert.equal(fetched.price, changed.price);
  assert.equal(fetched.version, changed.version);
  assert.equal((await setPrice(140000)).error, false);
  assert.equal((await local()).price, 140000);
  await session.command('sync_now');
  const atServer = (await session.server.control('menu')).menu.find((i) => i.id === cake.id);
  assert.equal(atServer.price, 140000);
  assert.equal((await local()).version, atServer.version);
  await tab.openOrdersTab();
});

test('a save refused for the app\'s version leaves the editor on the version it opened', async () => {
  const order = await tab.takeSyncedOrder([['چای', '1']]);
  const uuid = order.client_uuid;

  // Test Cashier opens the edit, adds a coffee and locks without saving; Sara adds two cakes.
  await colleagueSavesOverOpenEdit(order, ['قهوه', '1'], ['کیک', '2']);
  const saras = [['چای', 1], ['کیک', 2]];

  // Test Cashier saves while the server refuses this app's version: refused for that.
  await session.server.control('settings', { min_app_version: '99.0.0' });
  await unlockAs('Test Cashier', '1234');
  await session.command('heartbeat');
  await tab.openOrdersTab();
  await clearToast();
  await page.click('#submit-order');
  await tab.idle();
  let editor = await readEditor();
  assert.equal(editor.toast?.error, true);
  assert.match(editor.toast.text, /^نسخهٔ این برنامه قدیمی است/);
  assert.deepEqual(editor.lines, [['چای', fa('1')], ['قهوه', fa('1')]]);

  // Once the version is accepted again her save is still checked against the version she
  // opened: refused, naming the change, and Sara's cakes stand everywhere.
  await session.server.control('settings', { min_app_version: null });
  await session.command('heartbeat');
  await clearToast();
  await page.click('#submit-order');
  await tab.idle();
  editor = await readEditor();
  assert.deepEqual(editor.toast, { text: LINES_CHANGED, error: true });
  assert.deepEqual(editor.lines, [['چای', fa('1')], ['قهوه', fa('1')]]);
  const total = (await price('چای')) + 2 * (await price('کیک'));
  const row = await tab.todayRow(uuid);
  assert.deepEqual(row.lines.map((l) => [l.name, l.qty]), saras);
  assert.equal(row.total_label, money(total.toLocaleString('en-US')));
  assert.deepEqual((await readRow(uuid)).lines, saras.map(([n, q]) => `${n} × ${fa(String(q))}`));
  assert.deepEqual(await ticketLines(uuid), saras);
  await session.command('sync_now');
  const atServer = await tab.serverOrder(uuid);
  assert.deepEqual(atServer.items.map((i) => [i.name, i.qty]), saras);
  assert.equal(atServer.total, total);
  await page.click('#cancel-order-edit');
});

test('an order another device changed at the server is shown, printed and settled as the server holds it', async () => {
  const order = await tab.takeSyncedOrder([['چای', '1']]);
  const uuid = order.client_uuid;
  const device = await pushingDevice(session);
  const pushed = await device.update(uuid, [['چای', 1], ['کیک', 2]]);
  assert.equal(pushed.status, 'synced');
  const total = (await price('چای')) + 2 * (await price('کیک'));
  const atServer = await tab.serverOrder(uuid);
  assert.equal(atServer.total, total);

  // After a sync the row, the today answer and the ticket hold the server's order.
  await session.command('sync_now');
  await reloadLedger();
  await tab.settle();
  const both = [['چای', 1], ['کیک', 2]];
  const shown = await readRow(uuid);
  assert.ok(shown.total.endsWith(money(total.toLocaleString('en-US'))), shown.total);
  assert.deepEqual(shown.lines, both.map(([n, q]) => `${n} × ${fa(String(q))}`));
  assert.deepEqual(shown.notes, []);
  const row = await tab.todayRow(uuid);
  assert.equal(row.total, total);
  assert.equal(row.state, 'synced');
  assert.deepEqual(await ticketLines(uuid), both);
  await session.screenshots('order-changed-by-another-device');

  // Settled at the total shown, on the server's version: the server takes it, no conflict.
  await clearToast();
  await page.click(`[data-settle-order="${uuid}"]`);
  await tab.idle();
  const status = await session.command('sync_now');
  assert.equal(status.conflicts, 0);
  assert.equal(status.state, 'online_synced');
  const settled = await tab.serverOrder(uuid);
  assert.equal(settled.settled, true);
  assert.equal(settled.total, total);
  const after = await tab.todayRow(uuid);
  assert.equal(after.settled, true);
  assert.equal(after.total, total);
  await reloadLedger();
  assert.ok(!(await readRow(uuid)).chip.includes('تعارض'));
});

test('a settle pressed on a total the row no longer holds is refused, and the row shows the new one', async () => {
  const order = await tab.takeSyncedOrder([['چای', '1']]);
  const uuid = order.client_uuid;
  const tea = await price('چای');
  // The row shows the tea's total; another device adds a coffee; a sync brings it before the
  // page has drawn it (the press carries the total the row showed).
  const device = await pushingDevice(session);
  assert.equal((await device.update(uuid, [['چای', 1], ['قهوه', 1]])).status, 'synced');
  await session.command('sync_now');
  const total = tea + (await price('قهوه'));
  await clearToast();
  await page.click(`[data-settle-order="${uuid}"]`);
  await tab.idle();
  const toast = (await readEditor()).toast;
  assert.equal(toast?.error, true);
  assert.equal(toast.text, `مبلغ این سفارش پس از نمایش تغییر کرده و اکنون ${money(total.toLocaleString('en-US'))} است؛ مبلغ تازه را ببینید و دوباره تسویه کنید.`);
  assert.equal((await tab.todayRow(uuid)).settled, false);
  assert.ok((await readRow(uuid)).total.endsWith(money(total.toLocaleString('en-US'))));
  // The next press carries the total now shown and is taken.
  await page.click(`[data-settle-order="${uuid}"]`);
  await tab.idle();
  await session.command('sync_now');
  const atServer = await tab.serverOrder(uuid);
  assert.equal(atServer.settled, true);
  assert.equal(atServer.total, total);
});

test('the panel changing an order the register recorded is a second writer the register follows', async () => {
  const order = await tab.takeSyncedOrder([['چای', '1']]);
  const uuid = order.client_uuid;
  const { id } = await tab.serverOrder(uuid);
  const tea = await price('چای');
  const coffee = await price('قهوه');
  // The management panel, through this register's relay, gives the order two coffees.
  const items = JSON.stringify([{ name: 'چای', price: tea, qty: 1 }, { name: 'قهوه', price: coffee, qty: 2 }]);
  await session.command('panel_request', { method: 'POST', path: `/orders/${id}/items`,
                                           body: { order_id: id, items } });
  const total = tea + 2 * coffee;
  const atServer = await tab.serverOrder(uuid);
  assert.equal(atServer.total, total);
  assert.equal(atServer.version, '2');

  // The register follows: the row, the today answer, the ticket.
  await session.command('sync_now');
  await reloadLedger();
  await tab.settle();
  const both = [['چای', 1], ['قهوه', 2]];
  assert.deepEqual((await readRow(uuid)).lines, both.map(([n, q]) => `${n} × ${fa(String(q))}`));
  assert.equal((await tab.todayRow(uuid)).total, total);
  assert.deepEqual(await ticketLines(uuid), both);

  const listed = (await session.command('panel_request', { method: 'POST', path: '/orders', body: {} }))
    .find((o) => o.client_uuid === uuid);
  assert.equal(listed?.total, total);

  // Settled at that total on the panel's version: taken, and the panel no longer lists it open.
  await page.click(`[data-settle-order="${uuid}"]`);
  await tab.idle();
  assert.equal((await session.command('sync_now')).conflicts, 0);
  const settledAtServer = await tab.serverOrder(uuid);
  assert.equal(settledAtServer.settled, true);
  assert.equal(settledAtServer.total, total);
  const open = await session.command('panel_request', { method: 'POST', path: '/orders', body: {} });
  assert.ok(Array.isArray(open), JSON.stringify(open).slice(0, 200));
  assert.equal(open.some((o) => o.client_uuid === uuid), false);
});

test('what was taken for an order whose edit the server refused is told on the reprint, the day and the offline report', async () => {
  const order = await tab.takeSyncedOrder([['چای', '1']]);
  const uuid = order.client_uuid;
  // The edit adding a cake fails once; the order is settled at the edited total meanwhile.
  await saveEditTheServerFails(uuid, ['کیک', '1']);
  await reloadLedger();
  await page.click(`[data-settle-order="${uuid}"]`);
  await tab.idle();
  // Sent again, the edit is refused: the register holds the server's order, settled at its total.
  await session.server.control('operation', { type: 'order.update', status: 'conflict',
    conflict_type: 'version_mismatch' });
  await session.command('sync_now');
  const tea = await price('چای');
  const taken = tea + (await price('کیک'));
  const atServer = await tab.serverOrder(uuid);
  assert.equal(atServer.settled, true);
  assert.equal(atServer.total, tea);

  const label = (n) => money(n.toLocaleString('en-US'));
  const perOrder = `برای این سفارش ${label(taken)} دریافت شد؛ سرور آن را با مبلغ ${label(tea)} نگه می\u200cدارد.`;
  const receipt = await session.command('receipt', { clientUuid: uuid });
  assert.equal(receipt.charged_note, perOrder);
  const today = await session.command('today');
  assert.equal(today.documents.find((d) => d.client_uuid === uuid).charged_note, perOrder);
  assert.ok(today.charged_note.includes(label(taken)), today.charged_note);
  assert.ok(today.charged_note.includes(label(tea)), today.charged_note);
  const report = await session.command('offline_report');
  assert.ok(report.charged_note.includes(label(taken)), report.charged_note);

  // The today tab says it beside its figures and on the order's line.
  await reloadLedger();
  await tab.inPage(async (m) => { m.uiState.report = await m.commands.offlineReport(); m.renderApp(); });
  await page.click('.tabs [data-view="history"]');
  await page.waitForSelector('.ledger');
  const said = await page.evaluate(() => ({
    day: document.querySelector('.ledger > .charged-note')?.textContent ?? null,
    line: [...document.querySelectorAll('.ledger table .charged-note')].map((p) => p.textContent),
    report: document.querySelector('.report-card .charged-note')?.textContent ?? null,
  }));
  assert.equal(said.day, today.charged_note);
  assert.ok(said.line.includes(perOrder), JSON.stringify(said.line));
  assert.equal(said.report, report.charged_note);
  await session.screenshots('order-taken-beside-the-server-figure');
  await tab.openOrdersTab();
});

test('a settle held behind an edit the server keeps failing says so, and the cashier can end it keeping the server\'s order', async () => {
  const order = await tab.takeSyncedOrder([['چای', '1']]);
  const uuid = order.client_uuid;
  // The server answers every edit of lines "failed" from now on.
  await session.server.control('operation', { type: 'order.update', status: 'failed',
    message: 'سرور در دسترس نیست', sticky: true });
  await page.click(`[data-edit-order="${uuid}"]`);
  await tab.settle();
  await tab.addLine('کیک', '1');
  await page.click('#submit-order');
  await tab.idle();
  await reloadLedger();
  await page.click(`[data-settle-order="${uuid}"]`);
  await tab.idle();
  await session.command('sync_now');
  await session.command('sync_now');
  const tea = await price('چای');
  const taken = tea + (await price('کیک'));
  assert.equal((await tab.serverOrder(uuid)).settled, false, 'the settle waits behind the edit');

  // The row and the issue say the payment has not reached the server, and why.
  await reloadLedger();
  await tab.settle();
  const row = await tab.todayRow(uuid);
  assert.ok(row.stuck_note.startsWith('پرداخت این سفارش هنوز به سرور نرسیده است'), row.stuck_note);
  assert.ok(row.stuck_note.includes('سرور در دسترس نیست'), row.stuck_note);
  const held = await readRow(uuid);
  assert.ok(held.notes.includes(row.stuck_note));
  // The chip names it, not a sync under way.
  assert.ok(held.chip.startsWith('آنلاین، تغییری پشت ویرایش ناموفق مانده است'), held.chip);
  const issues = await session.command('sync_issues');
  const edit = issues.find((i) => i.kind === 'order.update' && i.status === 'failed'
    && i.now_holds.includes(row.stuck_note));
  assert.ok(edit, JSON.stringify(issues.map((i) => [i.kind, i.status, i.now_holds])));
  await session.screenshots('order-settle-held-behind-a-failed-edit');

  // The cashier keeps the server's order: the edit ends, the settle goes on the server's order,
  // and what was taken is told beside the server's total.
  await clearToast();
  await page.click(`[data-keep-server-order="${uuid}"]`);
  await page.click('#keep-server-order-confirm');
  await tab.idle();
  assert.equal((await readEditor()).toast?.error, false);
  const status = await session.command('sync_now');
  const atServer = await tab.serverOrder(uuid);
  assert.equal(atServer.settled, true);
  assert.equal(atServer.total, tea);
  const after = await tab.todayRow(uuid);
  assert.equal(after.stuck_note, '');
  assert.equal(after.total, tea);
  assert.equal(after.charged_note, `برای این سفارش ${money(taken.toLocaleString('en-US'))} دریافت شد؛ سرور آن را با مبلغ ${money(tea.toLocaleString('en-US'))} نگه می\u200cدارد.`);
  assert.equal((await session.command('receipt', { clientUuid: uuid })).charged_note, after.charged_note);
  assert.equal(status.conflicts, 0);
  await tab.inPage(async (m) => { m.uiState.status = await m.commands.status(); m.renderApp(); });
  await reloadLedger();
  const kept = await readRow(uuid);
  assert.ok(!kept.chip.includes('ناموفق'));
  // Her own choice is told in its plain note, not among the server's notes and refusals.
  assert.deepEqual(kept.ended, [after.ended_note]);
  assert.ok(after.ended_note !== '' && !kept.notes.includes(after.ended_note), JSON.stringify(kept));
  await session.server.control('reset', {});
  await session.server.control('script', { endpoint: 'panel_bootstrap', action: 'refuse',
    status: 503, code: 'unavailable', message: 'down', sticky: true });
});
