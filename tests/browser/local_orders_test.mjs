// The local orders tab in Chromium against the real command surface and the test server: an
// order taken from the offline menu, printed, moved through its statuses, edited, settled and
// reprinted as a cashier does it, with what the server received after a sync; the line form's
// checks, the busy guard, refused commands that keep the editor, the editor without a menu,
// hostile values in today's ledger, and the notice of a permit without orders.
//
// The test machine has no receipt printer: the page's raster print (`print_raster`) is answered
// here, as a printer that takes the job or one that is off. Every other command is real.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import {
  startSession,
  fa,
  inPage as runInPage,
  quiet,
  settle as settlePage,
} from './support/harness.mjs';

const ZWNJ = '\u200c';
const NEW_HEADING = 'سفارش جدید';
const EDIT_HEADING = 'ویرایش سفارش';
// The editor names the order it edits, its number isolated left to right.
const editHeading = (number) => `${EDIT_HEADING} \u2066${number}\u2069`;
const SUBMIT_ORDER = 'ثبت سفارش';
const SAVE_EDIT = 'ذخیرهٔ ویرایش';
const CANCEL_EDIT = 'انصراف';
const NO_LINES = 'هنوز قلمی افزوده نشده است.';
const NO_ORDERS = 'امروز سفارشی ثبت نشده است.';
const NO_MENU = 'منوی آفلاین موجود نیست؛ ابتدا آنلاین شوید.';
const ORDERS_NOT_ALLOWED = 'ثبت سفارش در مجوز آفلاین این دستگاه نیست.';
const SEND_WAITS = 'ارسال قبلی این فرم هنوز پاسخ نگرفته است؛ پس از پاسخ آن دوباره بفرستید.';
const TODAY_HEADING = `سفارش${ZWNJ}های امروز`;
const SETTLEMENT_PENDING = 'تسویه در انتظار تأیید سرور است.';
const QTY_INVALID = 'تعداد قلم باید مثبت باشد.';
const TABLE_TOO_LONG = 'شمارهٔ میز نباید بیش از ۵۰ نویسه باشد.';
const NOTE_TOO_LONG = 'یادداشت سفارش نباید بیش از ۱,۰۰۰ نویسه باشد.';
const QTY_UNREADABLE = 'تعداد باید عدد باشد؛ ممیز را با «/» یا «.» بنویسید.';
const EDIT_SAVED = 'ویرایش سفارش ثبت و در صف سینک قرار گرفت.';
const PICK_ITEM = 'انتخاب قلم…';
const PICK_ITEM_FIRST = 'ابتدا یک قلم از منو انتخاب کنید.';
const NEW_ORDER_HELD =
  `سفارش جدید کنار گذاشته شد و پس از ذخیره یا انصراف ویرایش به فرم برمی${ZWNJ}گردد.`;
const STATUS_QUEUED = 'تغییر وضعیت سفارش در صف سینک ثبت شد.';
const SETTLED_LOCALLY = 'تسویه محلی ثبت شد و در انتظار تأیید سرور است.';
const PRINT_SENT = 'رسید به چاپگر ارسال شد.';
// The local number is isolated left to right inside the sentence.
const recorded = (number) => `سفارش \u2066${number}\u2069 ثبت شد.`;
const printerOff = (number) => `سفارش \u2066${number}\u2069 ثبت شد؛ چاپگر در دسترس نیست.`;
// The native side's own refusal of an edit past confirmation.
const NOT_EDITABLE = 'این سفارش قابل ویرایش یا تغییر وضعیت آفلاین نیست.';
const STATUS_OPTIONS = [
  ['confirmed', `تأیید${ZWNJ}شده`],
  ['preparing', `در حال آماده${ZWNJ}سازی`],
  ['ready', 'آماده'],
  ['completed', `تکمیل${ZWNJ}شده`],
];
const SETTLE_OPTIONS = [['cash', 'نقدی'], ['card', 'کارت'], ['transfer', 'انتقال']];

let session;
let page;
// Every command the page sent, in order: {name, args}.
const sent = [];
// How the receipt printer answers `print_raster`: 'ok' takes the job, 'off' refuses it.
let printer = 'ok';
// Commands held back until their release is called.
const held = new Map();

function hold(name) {
  let release;
  const gate = new Promise((resolve) => { release = resolve; });
  held.set(name, gate);
  return () => { held.delete(name); release(); };
}

const sentNames = () => sent.map((c) => c.name);
const sentCount = (name) => sent.filter((c) => c.name === name).length;

async function answerCommand(route) {
  const { name, args } = JSON.parse(route.request().postData() || '{}');
  sent.push({ name, args });
  if (held.has(name)) await held.get(name);
  if (name !== 'print_raster') return route.continue();
  const answer = printer === 'ok'
    ? { ok: true, value: null }
    : { ok: false, error: { message: 'چاپگر باز نشد: POS-80', code: 'validation' } };
  return route.fulfill({ contentType: 'application/json', body: JSON.stringify(answer) });
}

const settle = (rounds = 30) => settlePage(page, rounds);

const inPage = (fn, arg) => runInPage(page, fn, arg);

// What the cashier sees of the orders tab.
function readTab() {
  return page.evaluate(() => {
    const q = (s, root = document) => (root ? root.querySelector(s) : null);
    const all = (s, root = document) => [...root.querySelectorAll(s)];
    const text = (node) => node?.textContent ?? null;
    const options = (select) => (select
      ? all('option', select).map((o) => [o.value, o.textContent, o.selected]) : null);
    const editor = q('.order-grid > section:first-child');
    const list = q('.order-grid > section:last-child');
    return {
      blocked: text(q('main.content .blocked span')),
      heading: text(q('.card-head h2', editor)),
      editorNotice: text(q('.blocked span', editor)),
      // The items offered; the select's first option says that none is picked yet.
      menu: editor ? all('select[name="menu_item"] option', editor).filter((o) => o.value !== '')
        .map((o) => o.textContent) : [],
      picked: q('select[name="menu_item"]', editor)?.value ?? null,
      pickedText: q('select[name="menu_item"]', editor)?.selectedOptions[0]?.textContent ?? null,
      lines: editor ? all('table.lines tbody tr', editor).map((tr) => all('td', tr)
        .map((td) => td.textContent).slice(0, 3)) : [],
      total: text(q('.total-row strong', editor)),
      table: q('#order-table')?.value ?? null,
      note: q('#order-note')?.value ?? null,
      submit: q('#submit-order')
        ? { text: q('#submit-order').textContent.trim(), disabled: q('#submit-order').disabled }
        : null,
      cancel: text(q('#cancel-order-edit')),
      listHeading: text(q('.card-head h2', list)),
      empty: text(q('p.muted', list)),
      orders: all('.order-row').map((row) => ({
        number: text(q('.order-row-head strong', row)),
        pill: text(q('.order-row-head .pill', row)),
        pillClass: q('.order-row-head .pill', row)?.className,
        meta: text(q(':scope > .muted', row)),
        lines: all('.order-lines li', row).map((li) => li.textContent),
        pending: text(q('.settlement-pending', row)),
        statuses: options(q('[data-order-status]', row)),
        edit: text(q('[data-edit-order]', row))?.trim() ?? null,
        print: text(q('[data-print]', row))?.trim() ?? null,
        methods: options(q('[data-settle-method]', row)),
        methodLabel: q('[data-settle-method]', row)?.getAttribute('aria-label') ?? null,
        settle: text(q('[data-settle-order]', row))?.trim() ?? null,
      })),
      toast: q('.toast') ? { text: q('.toast').textContent, kind: q('.toast').className } : null,
    };
  });
}

const orderRow = (number) => page.locator('.order-row', { hasText: number });

async function addLine(name, qty) {
  await page.selectOption('select[name="menu_item"]', { label: name });
  await page.fill('#order-line-form input[name="qty"]', qty);
  await page.click('#order-line-form button[type="submit"]');
}

// Waits until the page is no longer busy with an order action. The page's module is not
// reachable from a wait predicate, so the flag is read through the bundle each turn.
async function idle() {
  for (let turn = 0; turn < 500; turn += 1) {
    await settle();
    if (await inPage((m) => m.uiState.busy === false)) return;
  }
  throw new Error('the page stayed busy');
}

// Waits until `condition()` (of what the test has seen) holds, letting the page run meanwhile.
async function until(condition, what) {
  for (let turn = 0; turn < 2000; turn += 1) {
    if (condition()) return;
    await settle();
    await new Promise((resolve) => { setTimeout(resolve, 10); });
  }
  throw new Error(`never came: ${what}`);
}

// The uuid of today's order with that number.
async function uuidOf(number) {
  const today = await session.command('today');
  return today.documents.find((d) => d.local_number === number).client_uuid;
}

// Pushes the queue and gives back what the server received for one order, by kind.
async function pushedFor(clientUuid) {
  const status = await session.command('sync_now');
  assert.equal(status.rejected, undefined, JSON.stringify(status));
  const { operations } = await session.server.control('pushed');
  return operations.filter((op) => op.client_uuid === clientUuid
    || op.payload?.local_uuid === clientUuid);
}

async function openOrdersTab() {
  await page.click('.tabs [data-view="orders"]');
  await page.waitForSelector('.order-grid');
}

// Records an order through the editor; gives back its local number.
async function takeOrder(lines, table = '', note = '') {
  for (const [name, qty] of lines) await addLine(name, qty);
  await page.fill('#order-table', table);
  await page.fill('#order-note', note);
  const known = new Set((await session.command('today')).documents.map((d) => d.local_number));
  await page.click('#submit-order');
  await idle();
  const fresh = (await session.command('today')).documents
    .filter((d) => d.kind === 'order' && !known.has(d.local_number));
  assert.equal(fresh.length, 1);
  return fresh[0].local_number;
}

before(async () => {
  session = await startSession({ controlled: true, clock: true });
  page = session.page;
  await page.clock.pauseAt(Date.now() + 60_000);
  await page.route('**/__command', answerCommand);
  // No panel description: the register shows its local tabs.
  await session.server.control('script', { endpoint: 'panel_bootstrap', action: 'refuse',
    status: 503, code: 'unavailable', message: 'down', sticky: true });
  const login = await session.command('login',
    { username: 'cashier', password: 'secret', pin: '1234', businessId: null });
  assert.equal(login.unlocked, true, JSON.stringify(login));
  await page.reload();
  await page.waitForSelector('.tabs');
  await openOrdersTab();
});

after(async () => {
  assert.deepEqual(session.consoleErrors, []);
  assert.deepEqual(await session.policyViolations(), []);
  await session?.stop();
});

test('an order is taken from the menu with its table and note, printed and queued', async () => {
  let tab = await readTab();
  assert.equal(tab.heading, NEW_HEADING);
  assert.deepEqual([...tab.menu].sort(), ['چای', 'قهوه', 'کیک'].sort());
  assert.ok(!tab.menu.includes('ساندویچ'), 'an inactive item is not offered');
  assert.deepEqual(tab.lines, [[NO_LINES]]);
  assert.deepEqual(tab.submit, { text: SUBMIT_ORDER, disabled: true });
  assert.equal(tab.cancel, null);
  assert.equal(tab.listHeading, TODAY_HEADING);
  assert.equal(tab.empty, NO_ORDERS);

  // The same item twice gives two lines; typed digits may be Persian or Arabic-Indic.
  await addLine('چای', '۲');
  await addLine('کیک', '\u0661');
  await addLine('چای', '1.5');
  tab = await readTab();
  assert.deepEqual(tab.lines, [
    ['چای', fa('2'), `${fa('90,000')} تومان`],
    ['کیک', fa('1'), `${fa('120,000')} تومان`],
    ['چای', `${fa('1')}\u066b${fa('5')}`, `${fa('67,500')} تومان`],
  ]);
  assert.equal(tab.total, `${fa('277,500')} تومان`);
  assert.equal(await page.inputValue('#order-line-form input[name="qty"]'), '۱', 'the form is reset');

  // A removed line leaves the others.
  await page.click('[data-remove-order-line="1"]');
  tab = await readTab();
  assert.deepEqual(tab.lines.map((l) => l[0]), ['چای', 'چای']);
  assert.equal(tab.total, `${fa('157,500')} تومان`);

  printer = 'ok';
  const number = await takeOrder([['کیک', '۱']], ' ۱۲ ', 'بدون شکر');
  assert.match(number, /^ORD-/);
  tab = await readTab();
  assert.deepEqual(tab.toast, { text: recorded(number), kind: 'toast ok' });
  assert.equal(tab.heading, NEW_HEADING);
  assert.deepEqual(tab.lines, [[NO_LINES]]);
  assert.equal(tab.table, '');
  assert.equal(tab.note, '');
  assert.equal(tab.submit.disabled, true);

  // The new order's receipt went to the printer once.
  const uuid = await uuidOf(number);
  const receipts = sent.filter((c) => c.name === 'receipt');
  assert.deepEqual(receipts.at(-1).args, { clientUuid: uuid });
  assert.equal(sentCount('print_raster'), 1, JSON.stringify(sentNames()));

  assert.equal(tab.orders.length, 1);
  const [row] = tab.orders;
  assert.equal(row.number, number);
  assert.equal(row.pill, 'در انتظار تأیید');
  assert.equal(row.pillClass, 'pill pending');
  assert.equal(row.meta.split('، ')[1], `${fa('277,500')} تومان`);
  // The quantity labels are the native side's own.
  // The row writes a quantity as the editor does, with the Persian decimal mark.
  assert.deepEqual(row.lines,
                   [`چای × ${fa('2')}`, `چای × ${fa('1')}\u066b${fa('5')}`, `کیک × ${fa('1')}`]);
  assert.equal(row.pending, null);
  assert.deepEqual(row.statuses, STATUS_OPTIONS.map(([v, t]) => [v, t, v === 'confirmed']));
  assert.equal(row.edit, 'ویرایش اقلام');
  assert.equal(row.print, 'رسید');
  assert.deepEqual(row.methods, SETTLE_OPTIONS.map(([v, t], i) => [v, t, i === 0]));
  assert.equal(row.methodLabel, 'روش تسویه');
  assert.equal(row.settle, 'تسویه');

  const [create] = await pushedFor(uuid);
  assert.equal(create.type, 'order.create');
  // The table typed in Persian digits is recorded in ASCII digits.
  assert.equal(create.payload.table, '12');
  assert.equal(create.payload.note, 'بدون شکر');
  assert.deepEqual(create.payload.items.map((i) => [i.name, i.qty, i.price]),
    [['چای', 2, 45000], ['چای', 1.5, 45000], ['کیک', 1, 120000]]);
  await session.screenshots('orders-tab');
});

test('an order moves through its statuses; "pending" is never offered; edits end at preparing', async () => {
  const number = await takeOrder([['قهوه', '1']]);
  const uuid = await uuidOf(number);
  // Each step: the status the select starts on, then what the row shows once it is applied.
  const steps = [
    { picked: 'confirmed', pill: `تأیید${ZWNJ}شده`, next: 'preparing', edit: true },
    { picked: 'preparing', pill: `در حال آماده${ZWNJ}سازی`, next: 'ready', edit: false },
    { picked: 'ready', pill: 'آماده', next: 'completed', edit: false },
    { picked: 'completed', pill: `تکمیل${ZWNJ}شده`, next: null, edit: false },
  ];
  for (const step of steps) {
    const row = orderRow(number);
    assert.equal(await row.locator('[data-order-status]').inputValue(), step.picked);
    await row.locator('[data-apply-order-status]').click();
    await idle();
    const shown = (await readTab()).orders.find((o) => o.number === number);
    assert.equal(shown.pill, step.pill);
    assert.equal((await readTab()).toast.text, STATUS_QUEUED);
    if (step.next === null) {
      // A completed order that is not settled keeps only its receipt and settlement.
      assert.equal(shown.statuses, null);
    } else {
      assert.deepEqual(shown.statuses.map((o) => o[0]), STATUS_OPTIONS.map((o) => o[0]));
      assert.equal(shown.statuses.find((o) => o[2])[0], step.next);
    }
    assert.equal(shown.edit !== null, step.edit, `edit button after ${step.picked}`);
    assert.equal(shown.print, 'رسید');
    assert.equal(shown.settle, 'تسویه');
  }
  const statuses = (await pushedFor(uuid)).filter((op) => op.type === 'order.status');
  assert.deepEqual(statuses.map((op) => op.payload.status), steps.map((s) => s.picked));
});

test('editing sends only the items and keeps the order\'s table and note', async () => {
  const number = await takeOrder([['چای', '1'], ['کیک', '2']], '۷', 'کنار پنجره');
  const uuid = await uuidOf(number);
  await orderRow(number).locator('[data-edit-order]').click();
  let tab = await readTab();
  assert.equal(tab.heading, editHeading(number));
  assert.deepEqual(tab.lines.map((l) => l.slice(0, 2)), [['چای', fa('1')], ['کیک', fa('2')]]);
  assert.equal(tab.table, '');
  assert.equal(tab.note, '');
  assert.deepEqual(tab.submit, { text: SAVE_EDIT, disabled: false });
  assert.equal(tab.cancel, CANCEL_EDIT);

  // The edit survives a change of tab.
  await page.click('.tabs [data-view="menu"]');
  await openOrdersTab();
  await page.click('[data-remove-order-line="0"]');
  await addLine('قهوه', '3');
  await session.screenshots('orders-editor');
  const stored = page.waitForResponse((r) => r.url().endsWith('/__command')
    && JSON.parse(r.request().postData() || '{}').name === 'update_order');
  await page.click('#submit-order');
  await idle();
  // The store keeps the order's own table and note beside the new items.
  const payload = JSON.parse((await (await stored).json()).value.payload);
  assert.deepEqual([payload.table, payload.note], ['7', 'کنار پنجره']);
  tab = await readTab();
  assert.equal(tab.toast.text, EDIT_SAVED);
  assert.equal(tab.heading, NEW_HEADING);
  assert.deepEqual(tab.lines, [[NO_LINES]]);
  const row = tab.orders.find((o) => o.number === number);
  assert.deepEqual(row.lines, [`کیک × ${fa('2')}`, `قهوه × ${fa('3')}`]);
  assert.equal(row.meta.split('، ')[1], `${fa('510,000')} تومان`);

  const [update] = (await pushedFor(uuid)).filter((op) => op.type === 'order.update');
  assert.deepEqual(update.payload.items.map((i) => [i.name, i.qty]), [['کیک', 2], ['قهوه', 3]]);
  assert.ok(!('table' in update.payload) && !('note' in update.payload));
  const receipt = await session.command('receipt', { clientUuid: uuid });
  assert.equal(receipt.table_number, '7');
});

test('a refused edit keeps the editor; cancelling empties it', async () => {
  const number = await takeOrder([['چای', '1']]);
  const uuid = await uuidOf(number);
  await orderRow(number).locator('[data-edit-order]').click();
  await addLine('کیک', '1');
  await page.fill('#order-table', '۳');
  await page.fill('#order-note', 'تند');
  // Meanwhile the order moves on, past what may still be edited.
  await session.command('set_order_status', { clientUuid: uuid, status: 'preparing' });
  await page.click('#submit-order');
  await idle();
  let tab = await readTab();
  assert.deepEqual(tab.toast, { text: NOT_EDITABLE, kind: 'toast error' });
  assert.equal(tab.heading, editHeading(number));
  assert.deepEqual(tab.lines.map((l) => l[0]), ['چای', 'کیک']);
  assert.equal(tab.table, '۳');
  assert.equal(tab.note, 'تند');
  assert.equal(tab.submit.disabled, false);

  await page.click('#cancel-order-edit');
  tab = await readTab();
  assert.equal(tab.heading, NEW_HEADING);
  assert.deepEqual(tab.lines, [[NO_LINES]]);
  assert.equal(tab.table, '');
  assert.equal(tab.cancel, null);
  assert.equal(sentCount('update_order'), 2);
});

test('an edit begun while a new order is being built puts it aside until the edit ends', async () => {
  const number = await takeOrder([['چای', '1']]);
  // The next order, half built: two lines, a table and a note.
  await addLine('قهوه', '2');
  await addLine('کیک', '1');
  await page.fill('#order-table', '14');
  await page.fill('#order-note', 'تولد');
  const building = await readTab();
  const asBuilt = (tab) => [tab.heading, tab.lines, tab.total, tab.table, tab.note];
  for (const end of ['cancel', 'save']) {
    await inPage((m) => { m.uiState.toast = null; document.querySelector('.toast')?.remove(); });
    await orderRow(number).locator('[data-edit-order]').click();
    let tab = await readTab();
    assert.equal(tab.heading, editHeading(number), end);
    assert.deepEqual(tab.lines.map((l) => l[0]), ['چای'], end);
    assert.deepEqual([tab.table, tab.note], ['', ''], end);
    // The cashier is told where the new order went.
    assert.equal(tab.toast?.text, NEW_ORDER_HELD, end);
    assert.ok(!tab.toast.kind.includes('error'), end);
    if (end === 'cancel') {
      await session.screenshots('orders-new-order-held');
      await page.click('#cancel-order-edit');
    } else {
      await addLine('چای', '1');
      await page.click('#submit-order');
      await idle();
      assert.equal((await readTab()).toast?.text, EDIT_SAVED);
    }
    tab = await readTab();
    assert.deepEqual(asBuilt(tab), asBuilt(building), end);
  }
  const edited = (await readTab()).orders.find((o) => o.number === number);
  assert.deepEqual(edited.lines, [`چای × ${fa('1')}`, `چای × ${fa('1')}`]);

  // The new order is recorded as it was built.
  const created = sentCount('create_order');
  await page.click('#submit-order');
  await idle();
  const [order] = sent.filter((c) => c.name === 'create_order').slice(created);
  assert.deepEqual([order.args.table, order.args.note], ['14', 'تولد']);
  assert.deepEqual(order.args.items.map((i) => [i.name, i.qty]), [['قهوه', 2], ['کیک', 1]]);
  assert.deepEqual((await readTab()).lines, [[NO_LINES]]);
});

test('settling with a method, then reprinting the settled order', async () => {
  const number = await takeOrder([['کیک', '1']]);
  const uuid = await uuidOf(number);
  const row = orderRow(number);
  await row.locator('[data-settle-method]').selectOption('card');
  await row.locator('[data-settle-order]').click();
  await idle();
  let tab = await readTab();
  assert.equal(tab.toast.text, SETTLED_LOCALLY);
  const settled = tab.orders.find((o) => o.number === number);
  assert.equal(settled.pill, `تسویه${ZWNJ}شده`);
  assert.equal(settled.pending, SETTLEMENT_PENDING);
  assert.deepEqual([settled.statuses, settled.edit, settled.methods, settled.settle],
    [null, null, null, null]);

  printer = 'ok';
  const printsBefore = sentCount('print_raster');
  await row.locator('[data-print]').click();
  await page.waitForFunction((text) => document.querySelector('.toast')?.textContent === text,
    PRINT_SENT);
  assert.equal(sentCount('print_raster'), printsBefore + 1);
  assert.deepEqual(sent.filter((c) => c.name === 'receipt').at(-1).args, { clientUuid: uuid });

  printer = 'off';
  await row.locator('[data-print]').click();
  await page.waitForFunction(() => document.querySelector('.toast.error'));
  tab = await readTab();
  assert.equal(tab.toast.text, 'چاپگر باز نشد: POS-80');

  const [settle] = (await pushedFor(uuid)).filter((op) => op.type === 'order.settle');
  assert.equal(settle.payload.payment_method, 'card');
});

test('a second click while the order is recorded sends nothing and says it waits; a printer that is off is named', async () => {
  printer = 'off';
  await addLine('چای', '1');
  const creates = sentCount('create_order');
  const release = hold('create_order');
  // The button the cashier clicked is redrawn at once as busy; a second click, on it or on the
  // one it replaced, sends nothing while the order is being recorded and says it waits.
  await page.evaluate(() => {
    const button = document.querySelector('#submit-order');
    button.click();
    button.click();
    document.querySelector('#submit-order').click();
  });
  assert.equal(await page.getAttribute('#submit-order', 'aria-busy'), 'true');
  assert.deepEqual((await readTab()).toast, { text: SEND_WAITS, kind: 'toast error' });
  release();
  await idle();
  assert.equal(sentCount('create_order'), creates + 1);
  const tab = await readTab();
  const today = await session.command('today');
  const newest = today.documents.filter((d) => d.kind === 'order')
    .sort((a, b) => a.local_number.localeCompare(b.local_number)).at(-1);
  assert.deepEqual(tab.toast, { text: printerOff(newest.local_number), kind: 'toast error' });
  assert.deepEqual(tab.lines, [[NO_LINES]]);
  assert.ok(tab.orders.some((o) => o.number === newest.local_number));
});

test('the line form reads a quantity as typed or refuses it, keeping what was typed', async () => {
  const point = (a, b) => `${fa(a)}\u066b${fa(b)}`;
  // The empty table's one row has a single cell.
  const lineCount = (lines) => lines.filter((line) => line.length > 1).length;
  const cases = [
    // [typed, the line's quantity as shown, or the refusal]
    ['0', { refusal: QTY_INVALID }],
    ['-2', { refusal: QTY_INVALID }],
    ['1.2.3', { refusal: QTY_UNREADABLE }],
    ['1,5', { refusal: QTY_UNREADABLE }],
    ['1e3', { refusal: QTY_UNREADABLE }],
    ['-', { refusal: QTY_UNREADABLE }],
    // A number in words is no quantity: never read as 2.
    ['۲ و نیم', { refusal: QTY_UNREADABLE }],
    // "/" and "٫" are how a Persian keyboard types the point.
    ['2/5', { qty: point(2, 5) }],
    ['۲٫۵', { qty: point(2, 5) }],
    ['۳', { qty: fa(3) }],
  ];
  for (const [qty, outcome] of cases) {
    await page.evaluate(() => document.querySelector('.toast')?.remove());
    const before = (await readTab()).lines;
    await addLine('قهوه', qty);
    const tab = await readTab();
    if (outcome.refusal) {
      assert.deepEqual(tab.toast, { text: outcome.refusal, kind: 'toast error' }, qty);
      assert.deepEqual(tab.lines, before, qty);
      assert.equal(await page.inputValue('#order-line-form input[name="qty"]'), fa(qty), qty);
      if (qty === '1,5') await session.screenshots('orders-quantity-refused');
    } else {
      assert.equal(lineCount(tab.lines), lineCount(before) + 1, qty);
      assert.deepEqual(tab.lines.at(-1).slice(0, 2), ['قهوه', outcome.qty], qty);
    }
  }
  while (lineCount((await readTab()).lines) > 0) await page.click('[data-remove-order-line="0"]');
});

test('a table or note past the register\'s bound is refused before sending, kept as typed', async () => {
  await addLine('قهوه', '1');
  const creates = sentCount('create_order');
  const lines = (await readTab()).lines;
  const cases = [
    // [table, note, refusal, the field the cursor goes to]
    ['م'.repeat(51), 'تند', TABLE_TOO_LONG, 'order-table'],
    ['۵', 'ی'.repeat(1001), NOTE_TOO_LONG, 'order-note'],
  ];
  for (const [table, note, refusal, field] of cases) {
    await page.evaluate(() => document.querySelector('.toast')?.remove());
    await page.fill('#order-table', table);
    await page.fill('#order-note', note);
    await page.click('#submit-order');
    const tab = await readTab();
    assert.deepEqual(tab.toast, { text: refusal, kind: 'toast error' }, field);
    assert.deepEqual([tab.table, tab.note, tab.lines], [table, note, lines], field);
    assert.equal(await page.evaluate(() => document.activeElement?.id), field);
    assert.equal(sentCount('create_order'), creates, field);
    if (field === 'order-table') await session.screenshots('orders-table-too-long');
  }
  await page.fill('#order-table', '');
  await page.fill('#order-note', '');
  await page.click('[data-remove-order-line="0"]');
});

test('a double click on the add button adds the chosen item once', async () => {
  const adds = [
    ['a double click', () => page.dblclick('#order-line-form button[type="submit"]')],
    ['Enter twice', async () => {
      await page.press('#order-line-form input[name="qty"]', 'Enter');
      await page.keyboard.press('Enter');
    }],
  ];
  for (const [how, add] of adds) {
    await inPage((m) => {
      m.uiState.toast = null;
      document.querySelector('.toast')?.remove();
    });
    await page.selectOption('select[name="menu_item"]', { label: 'قهوه' });
    await page.fill('#order-line-form input[name="qty"]', '2');
    await add();
    await settle();
    const tab = await readTab();
    assert.deepEqual(tab.lines.map((line) => line.slice(0, 2)), [['قهوه', fa('2')]], how);
    assert.equal(tab.toast, null, how);
    await page.click('[data-remove-order-line="0"]');
  }
});

test('a second press of the add button adds nothing until an item is chosen again', async () => {
  await inPage((m) => { m.uiState.toast = null; document.querySelector('.toast')?.remove(); });
  // Before anything is picked the select says so; it never shows an item nobody chose.
  let tab = await readTab();
  assert.deepEqual([tab.picked, tab.pickedText], ['', PICK_ITEM]);
  await page.click('#order-line-form button[type="submit"]');
  tab = await readTab();
  assert.deepEqual(tab.toast, { text: PICK_ITEM_FIRST, kind: 'toast error' });
  assert.deepEqual(tab.lines, [[NO_LINES]]);

  // Two separate presses, the second a while after the first: one line, then the refusal.
  await inPage((m) => { m.uiState.toast = null; document.querySelector('.toast')?.remove(); });
  await page.selectOption('select[name="menu_item"]', { label: 'کیک' });
  await page.click('#order-line-form button[type="submit"]');
  await settle();
  tab = await readTab();
  assert.deepEqual(tab.lines.map((line) => line.slice(0, 2)), [['کیک', fa('1')]]);
  assert.deepEqual([tab.picked, tab.pickedText], ['', PICK_ITEM]);
  await page.click('#order-line-form button[type="submit"]');
  await settle();
  tab = await readTab();
  assert.deepEqual(tab.lines.map((line) => line.slice(0, 2)), [['کیک', fa('1')]]);
  assert.deepEqual(tab.toast, { text: PICK_ITEM_FIRST, kind: 'toast error' });
  await session.screenshots('orders-pick-an-item');
  // Chosen again, it is added again.
  await addLine('کیک', '1');
  assert.equal((await readTab()).lines.length, 2);
  await page.click('[data-remove-order-line="1"]');
  await page.click('[data-remove-order-line="0"]');
});

test('the next order typed while the last one\'s receipt prints stays as typed', async () => {
  printer = 'ok';
  await addLine('چای', '1');
  await page.fill('#order-table', '5');
  await page.fill('#order-note', 'اول');
  const prints = sentCount('print_raster');
  const release = hold('print_raster');
  await page.click('#submit-order');
  await until(() => sentCount('print_raster') > prints, 'the receipt\'s print');
  // The order is recorded and gone from the editor; its receipt is still printing.
  let tab = await readTab();
  assert.deepEqual([tab.lines, tab.table, tab.note], [[[NO_LINES]], '', '']);
  await addLine('کیک', '2');
  await page.fill('#order-table', '9');
  await page.fill('#order-note', 'دوم');
  release();
  await idle();
  tab = await readTab();
  assert.equal(sentCount('print_raster'), prints + 1);
  assert.deepEqual(tab.lines.map((line) => line.slice(0, 2)), [['کیک', fa('2')]]);
  assert.deepEqual([tab.table, tab.note], ['9', 'دوم']);
  assert.equal(tab.submit.disabled, false);
  // The next order goes as typed.
  const number = await takeOrder([], '9', 'دوم');
  const receipt = await session.command('receipt', { clientUuid: await uuidOf(number) });
  assert.equal(receipt.table_number, '9');
  assert.deepEqual((await readTab()).orders.find((o) => o.number === number).lines,
    [`کیک × ${fa('2')}`]);
});

test('a double click on a receipt button prints one receipt', async () => {
  printer = 'ok';
  const number = await takeOrder([['قهوه', '1']]);
  const prints = sentCount('print_raster');
  // The printer is slow: the second click comes while the first receipt prints.
  const release = hold('print_raster');
  await orderRow(number).locator('[data-print]').dblclick();
  await until(() => sentCount('print_raster') > prints, 'the receipt\'s print');
  await settle();
  release();
  await quiet(page);
  assert.equal((await readTab()).toast?.text, PRINT_SENT);
  assert.equal(sentCount('print_raster'), prints + 1);
  // Once printed, the receipt can be printed again.
  await orderRow(number).locator('[data-print]').click();
  await until(() => sentCount('print_raster') === prints + 2, 'the second print');
});

test('hostile ids, states and labels in today\'s ledger stay text', async () => {
  const hostile = 'x" onclick="alert(1)" data-x=\'<b>';
  const allowed = new Set(['class', 'type', 'data-order-status', 'data-apply-order-status',
    'data-edit-order', 'data-print', 'data-settle-method', 'data-settle-order', 'aria-label',
    'value', 'selected', 'data-draft', 'data-shown-total']);
  const seen = await inPage((m, h) => {
    const order = {
      kind: 'order', client_uuid: h, local_number: h, state: h, status: '', status_label: h,
      time_label: h, total_label: h, settled: false, pending_settlement: true,
      lines: [{ name: h, qty: 1, qty_label: h, price: 1 }],
    };
    m.uiState.today = { ...m.uiState.today, documents: [order] };
    m.renderApp();
    const row = document.querySelector('.order-row');
    const names = new Set();
    for (const el of row.querySelectorAll('*')) {
      for (const a of el.getAttributeNames()) {
        if (!['xmlns', 'width', 'height', 'viewBox', 'fill', 'stroke', 'stroke-width',
          'stroke-linecap', 'stroke-linejoin', 'aria-hidden', 'd', 'cx', 'cy', 'r', 'x', 'y',
          'rx', 'ry', 'x1', 'x2', 'y1', 'y2', 'points', 'focusable', 'data-icon', 'href']
          .includes(a)) names.add(a);
      }
    }
    return {
      names: [...names],
      number: row.querySelector('strong').textContent,
      uuid: row.querySelector('[data-settle-order]').getAttribute('data-settle-order'),
      bold: row.querySelectorAll('b').length,
    };
  }, hostile);
  assert.deepEqual(seen.names.filter((n) => !allowed.has(n)), []);
  assert.equal(seen.number, hostile);
  assert.equal(seen.uuid, hostile);
  assert.equal(seen.bold, 0);
  // The settle button finds its own method select by that id; the native side refuses the id.
  await orderRow(hostile).locator('[data-settle-method]').selectOption('transfer');
  await orderRow(hostile).locator('[data-settle-order]').click();
  await idle();
  assert.deepEqual(sent.filter((c) => c.name === 'settle_order').at(-1).args,
    { clientUuid: hostile, paymentMethod: 'transfer' });
  assert.equal((await readTab()).toast.kind, 'toast error');
  await inPage(async (m) => { await m.refreshLedger(); m.renderApp(); });
});

test('without an active menu item the editor says so, and today\'s orders can still be settled', async () => {
  const number = await takeOrder([['چای', '1']]);
  for (const itemId of [101, 102, 201]) {
    const answer = await session.command('toggle_menu_item', { itemId, isActive: false });
    assert.equal(answer.rejected, undefined, JSON.stringify(answer));
  }
  await inPage(async (m) => { m.uiState.menu = await m.commands.menu(); m.renderApp(); });
  let tab = await readTab();
  assert.equal(tab.heading, NEW_HEADING);
  assert.equal(tab.editorNotice, NO_MENU);
  assert.equal(tab.submit, null);
  const row = orderRow(number);
  await row.locator('[data-settle-order]').click();
  await idle();
  tab = await readTab();
  assert.equal(tab.toast.text, SETTLED_LOCALLY);
  assert.equal(tab.orders.find((o) => o.number === number).pending, SETTLEMENT_PENDING);
});

test('a permit without orders shows only its notice', async () => {
  await session.server.control('settings',
    { permit: { offline_allowlist: ['menu.toggle', 'menu.price'] } });
  const status = await session.command('sync_now');
  assert.equal(status.rejected, undefined, JSON.stringify(status));
  assert.ok(!status.lease.allowlist.includes('order.create'), JSON.stringify(status.lease));
  await page.reload();
  await page.waitForSelector('.tabs');
  const tab = await readTab();
  assert.equal(tab.blocked, ORDERS_NOT_ALLOWED);
  assert.equal(tab.heading, null);
  assert.equal(tab.listHeading, null);
  assert.equal(await page.locator('.tabs [data-view="orders"]').count(), 0);
});
