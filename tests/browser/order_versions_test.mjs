// One order edited by two cashiers on one register, in Chromium against the real command surface
// and the test server (scripted through its control routes): a save made in an editor opened on
// an older version of the order is refused with a text naming the change and keeps the editor's
// lines; an edit the server answers "failed" is sent again before the settle made after it; and a
// refused edit's sync issue names the order by its Latin number with the total it asked for. Each
// step compares the editor, the `today` answer, the ticket and what the server holds.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import {
  startSession,
  fa,
  inPage as runInPage,
  quiet,
  settle as settlePage,
  signInWithForm,
} from './support/harness.mjs';

const SARA = 'سارا';
const EDIT_HEADING = 'ویرایش سفارش';
const EDIT_SAVED = 'ویرایش سفارش ثبت و در صف سینک قرار گرفت.';
const LINES_CHANGED =
  'اقلام این سفارش پس از باز شدن ویرایش تغییر کرده است؛ سفارش تازه را ببینید و تغییر خود را دوباره ثبت کنید.';
const LTR = (text) => `\u2066${text}\u2069`;
const money = (digits) => `${fa(digits)} تومان`;

let session;
let page;

const settle = (rounds = 30) => settlePage(page, rounds);
const inPage = (fn, arg) => runInPage(page, fn, arg);

// Every print goes to a printer that takes the job: the machine has none.
async function answerCommand(route) {
  const { name } = JSON.parse(route.request().postData() || '{}');
  if (name !== 'print_raster') return route.continue();
  return route.fulfill({ contentType: 'application/json', body: '{"ok":true,"value":null}' });
}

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

async function idle() {
  for (let turn = 0; turn < 500; turn += 1) {
    await settle();
    if (await inPage((m) => m.uiState.busy === false)) return;
  }
  throw new Error('the page stayed busy');
}

async function openOrdersTab() {
  await page.click('.tabs [data-view="orders"]');
  await page.waitForSelector('.order-grid');
}

async function addLine(name, qty) {
  await page.selectOption('select[name="menu_item"]', { label: name });
  await page.fill('#order-line-form input[name="qty"]', qty);
  await page.click('#order-line-form button[type="submit"]');
}

async function clearToast() {
  await inPage((m) => { m.uiState.toast = null; m.renderApp(); });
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

// Records an order through a fresh editor and syncs it; gives back the today row.
async function takeSyncedOrder(lines) {
  if (await page.$('#cancel-order-edit')) await page.click('#cancel-order-edit');
  for (const [name, qty] of lines) await addLine(name, qty);
  const known = new Set((await session.command('today')).documents.map((d) => d.client_uuid));
  await page.click('#submit-order');
  await idle();
  const fresh = (await session.command('today')).documents.filter((d) => !known.has(d.client_uuid));
  assert.equal(fresh.length, 1);
  await session.command('sync_now');
  return fresh[0];
}

const todayRow = async (uuid) =>
  (await session.command('today')).documents.find((d) => d.client_uuid === uuid);
const serverOrder = async (uuid) =>
  (await session.server.control('orders')).orders.find((o) => o.client_uuid === uuid);
const price = async (name) => (await session.command('menu')).find((i) => i.name === name).price;
const ticketLines = async (uuid) =>
  (await session.command('receipt', { clientUuid: uuid })).items.map((i) => [i.name, i.qty]);

before(async () => {
  session = await startSession({ controlled: true, clock: true,
                                 serverArgs: ['--cashier', `sara:pw:8:${SARA}`] });
  page = session.page;
  await page.clock.pauseAt(Date.now() + 60_000);
  await page.route('**/__command', answerCommand);
  // No panel description: the register shows its local tabs.
  await session.server.control('script', { endpoint: 'panel_bootstrap', action: 'refuse',
    status: 503, code: 'unavailable', message: 'down', sticky: true });
  await page.waitForSelector('#login-form');
  await signInWithForm(page, 'sara', 'pw', '5678');
  await lock();
  await page.click('#show-login');
  await signInWithForm(page, 'cashier', 'secret', '1234');
  await openOrdersTab();
});

after(async () => {
  assert.deepEqual(session.consoleErrors, []);
  await session?.stop();
});

test('a save over the order a colleague changed since the editor opened is refused', async () => {
  const order = await takeSyncedOrder([['قهوه', '1']]);
  const uuid = order.client_uuid;

  // Test Cashier opens the edit, adds a cake and locks without saving.
  await page.click(`[data-edit-order="${uuid}"]`);
  await settle();
  assert.equal((await readEditor()).heading, `${EDIT_HEADING} ${LTR(order.local_number)}`);
  await addLine('کیک', '1');
  await lock();

  // Sara edits the same order: two teas, saved.
  await unlockAs(SARA, '5678');
  await openOrdersTab();
  await page.click(`[data-edit-order="${uuid}"]`);
  await settle();
  await addLine('چای', '2');
  await page.click('#submit-order');
  await idle();
  assert.equal((await readEditor()).toast?.text, EDIT_SAVED);
  const saras = [['قهوه', 1], ['چای', 2]];
  await lock();

  // Test Cashier comes back to her editor and saves: refused, naming the change; her lines stay.
  await unlockAs('Test Cashier', '1234');
  await openOrdersTab();
  let editor = await readEditor();
  assert.deepEqual(editor.lines, [['قهوه', fa('1')], ['کیک', fa('1')]]);
  await clearToast();
  await page.click('#submit-order');
  await idle();
  editor = await readEditor();
  assert.deepEqual(editor.toast, { text: LINES_CHANGED, error: true });
  assert.deepEqual(editor.lines, [['قهوه', fa('1')], ['کیک', fa('1')]]);
  assert.match(editor.heading, new RegExp(`^${EDIT_HEADING}`));
  await session.screenshots('order-edit-over-a-newer-order');

  // Sara's lines stand: the today answer, the ticket and, after a sync, the server.
  const row = await todayRow(uuid);
  assert.deepEqual(row.lines.map((l) => l.name), saras.map(([n]) => n));
  assert.deepEqual(await ticketLines(uuid), saras);
  await session.command('sync_now');
  const atServer = await serverOrder(uuid);
  assert.deepEqual(atServer.items.map((i) => [i.name, i.qty]), saras);
  assert.equal(row.total_label, money(Number(atServer.total).toLocaleString('en-US')));
  assert.equal(atServer.total, (await price('قهوه')) + 2 * (await price('چای')));

  // The editor now stands on the newer order: a second save is the cashier's knowing choice.
  await clearToast();
  await page.click('#submit-order');
  await idle();
  assert.equal((await readEditor()).toast?.text, EDIT_SAVED);
});

test('an edit the server answered "failed" reaches it before the settle made after it', async () => {
  const order = await takeSyncedOrder([['قهوه', '1']]);
  const uuid = order.client_uuid;
  await session.server.control('operation', { type: 'order.update', status: 'failed' });
  await page.click(`[data-edit-order="${uuid}"]`);
  await settle();
  await addLine('کیک', '1');
  await page.click('#submit-order');
  await idle();
  await session.command('sync_now');

  // Settled at the edited total while the edit waits; the server fails the edit once more.
  await page.click(`[data-settle-order="${uuid}"]`);
  await idle();
  await session.server.control('operation', { type: 'order.update', status: 'failed' });
  await session.command('sync_now');
  assert.equal((await serverOrder(uuid)).settled, false, 'the settle overtook the edit');

  // The next sync sends the edit, then the settle: every view holds what was charged.
  await session.command('sync_now');
  const charged = (await price('قهوه')) + (await price('کیک'));
  const atServer = await serverOrder(uuid);
  assert.equal(atServer.settled, true);
  assert.equal(atServer.total, charged);
  const row = await todayRow(uuid);
  assert.equal(row.total_label, money(charged.toLocaleString('en-US')));
  assert.equal(row.state, 'synced');
  assert.equal(row.pending_settlement, false);
  assert.deepEqual(await ticketLines(uuid), [['قهوه', 1], ['کیک', 1]]);
  const status = await session.command('status');
  assert.equal(status.conflicts, 0);
});

test('a refused edit\'s issue names its order in Latin digits and what the edit asked', async () => {
  const order = await takeSyncedOrder([['چای', '1']]);
  const uuid = order.client_uuid;
  await session.server.control('operation', { type: 'order.update', status: 'conflict',
    conflict_type: 'version_mismatch' });
  await page.click(`[data-edit-order="${uuid}"]`);
  await settle();
  await addLine('کیک', '2');
  await page.click('#submit-order');
  await idle();
  await session.command('sync_now');

  // The register holds the server's order; the ledger's issue card names what was asked.
  const tea = await price('چای');
  const asked = tea + 2 * (await price('کیک'));
  assert.equal((await todayRow(uuid)).total_label, money(tea.toLocaleString('en-US')));
  assert.equal((await serverOrder(uuid)).total, tea);
  // The page reads the ledger again as after any sync it runs.
  await inPage(async (m) => { await m.refreshLedger(); m.renderApp(); });
  await page.click('.tabs [data-view="history"]');
  await page.waitForSelector('.ledger .issues-card .issue-row');
  const subjects = await page.evaluate(() =>
    [...document.querySelectorAll('.issue-row .issue-subject')].map((p) => p.textContent));
  const subject = subjects.find((text) => text.includes(order.local_number));
  assert.ok(subject, JSON.stringify(subjects));
  assert.ok(subject.startsWith(`سفارش ${LTR(order.local_number)}، ${money(asked.toLocaleString('en-US'))}`),
    subject);
  await session.screenshots('order-refused-edit-issue');
  await openOrdersTab();
  // Settled on the server's order, the conflict ends with the settle the server accepted.
  await page.click(`[data-settle-order="${uuid}"]`);
  await idle();
  assert.equal((await session.command('sync_now')).conflicts, 0);
});

test('a conflict ends once the order went on from the server\'s version', async () => {
  const order = await takeSyncedOrder([['چای', '1']]);
  const uuid = order.client_uuid;
  await session.server.control('operation', { type: 'order.update', status: 'conflict',
    conflict_type: 'version_mismatch' });
  await page.click(`[data-edit-order="${uuid}"]`);
  await settle();
  await addLine('قهوه', '1');
  await page.click('#submit-order');
  await idle();
  assert.equal((await session.command('sync_now')).state, 'sync_conflict');

  // Settled on the server's order and synced: the row, the ticket, the report and the chip
  // follow the accepted settle.
  await inPage(async (m) => { await m.refreshLedger(); m.renderApp(); });
  await page.click(`[data-settle-order="${uuid}"]`);
  await idle();
  const status = await session.command('sync_now');
  assert.equal(status.state, 'online_synced');
  assert.equal(status.conflicts, 0);
  const row = await todayRow(uuid);
  assert.equal(row.state, 'synced');
  assert.equal(row.pending_settlement, false);
  assert.equal(row.total_label, money((await price('چای')).toLocaleString('en-US')));
  const atServer = await serverOrder(uuid);
  assert.equal(atServer.settled, true);
  assert.equal(atServer.total, await price('چای'));
  assert.equal((await session.command('receipt', { clientUuid: uuid })).pending_sync, false);
  assert.equal((await session.command('offline_report')).documents_conflict, 0);
  await inPage(async (m) => { await m.refreshLedger(); m.renderApp(); });
  await settle();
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
  await openOrdersTab();
});
