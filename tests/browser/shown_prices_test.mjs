// The money on the register's screens, in Chromium against the real command surface and the
// test server: the figure a cashier sees before pressing is the total recorded, the total on the
// receipt the page prints and the total the server receives. The order editor follows the stored
// menu when a sync brings new prices, and refuses a line still shown at a price the menu has
// left; an edit keeps the lines it leaves at the price they were sold at; an edit the server
// refuses leaves the order as the server has it, settled and printed so. Under the minimal
// profile a quick-invoice line named from the menu with an empty price takes the stored price,
// and is never recorded at one the menu has left since.
//
// The test machine has no receipt printer: the page's raster print (`print_raster`) is taken
// here, and the receipt the page drew it from (the `receipt` command's answer, or the invoice
// record's own) is read. Every other command is real.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { fa, inPage as runInPage, quiet } from './support/harness.mjs';
import {
  addMenuInvoiceLine, addOrderLine, moneyOf as money, openLocalTabs, priceChanged, takeRasterPrint,
  todaysOrders,
} from './support/local_tabs.mjs';

const COFFEE = 102;
const CAKE = 201;
const EDIT_SAVED = 'ویرایش سفارش ثبت و در صف سینک قرار گرفت.';
const EDIT_REFUSED =
  'سرور ویرایش اقلام این سفارش را نپذیرفت؛ سفارش همان\u200cطور که در سرور ثبت است نشان داده می\u200cشود.';
const SETTLED_LOCALLY = 'تسویه محلی ثبت شد و در انتظار تأیید سرور است.';

let session;
let page;
// The receipts the page drew its prints from, and the answers of the invoice records, in order.
const receipts = [];
const invoices = [];
const caught = { receipt: receipts, create_invoice: invoices };

// Takes the raster prints and keeps the answers of the commands in `caught`.
async function answerCommand(route) {
  const { name } = JSON.parse(route.request().postData() || '{}');
  const printed = takeRasterPrint(route, name);
  if (printed) return printed;
  if (!caught[name]) return route.continue();
  const response = await route.fetch();
  const answer = await response.json();
  if (answer.ok) caught[name].push(answer.value);
  return route.fulfill({ response, json: answer });
}

// The grand total a receipt prints: its charges' total, or without charges (an order's) the sum
// of its lines, each its rounded quantity times unit price less its discount.
function printedTotal(receipt) {
  if (receipt.charges) return receipt.charges.total;
  return receipt.items.reduce(
    (sum, item) => sum + Math.round(item.qty * item.unit_price) - (item.discount ?? 0), 0);
}

const inPage = (fn, arg) => runInPage(page, fn, arg);
const idle = () => quiet(page);

// A session (startSession's options) on the register's local tabs, the panel's description
// refused, with the cashier signed in.
async function openRegister(options = {}) {
  const opened = await openLocalTabs(options);
  try {
    await opened.page.route('**/__command', answerCommand);
    const login = await opened.command('login',
      { username: 'cashier', password: 'secret', pin: '1234', businessId: null });
    assert.equal(login.unlocked, true, JSON.stringify(login));
    await opened.page.reload();
    await opened.page.waitForSelector('.tabs');
  } catch (error) {
    await opened.stop();
    throw error;
  }
  return opened;
}

// What the cashier sees of an editor (the card holding `total`): its lines, its total and the
// toast.
function readEditorOf(total) {
  return page.evaluate((selector) => {
    const editor = document.querySelector(selector)?.closest('section') ?? document;
    return {
      lines: [...editor.querySelectorAll('table.lines tbody tr')]
        .map((tr) => [...tr.querySelectorAll('td')].slice(0, 3).map((td) => td.textContent)),
      total: document.querySelector(selector)?.textContent ?? null,
      toast: document.querySelector('.toast')?.textContent ?? null,
    };
  }, total);
}

// The order editor, and one order's row.
const readEditor = () => readEditorOf('.order-grid > section:first-child .total-row strong');


function readRow(number) {
  return page.evaluate((wanted) => {
    const row = [...document.querySelectorAll('.order-row')]
      .find((r) => r.querySelector('.order-row-head strong')?.textContent === wanted);
    if (!row) return null;
    return {
      meta: row.querySelector(':scope > .muted')?.textContent ?? null,
      lines: [...row.querySelectorAll('.order-lines li')].map((li) => li.textContent),
      refused: row.querySelector('.edit-refused')?.textContent ?? null,
      settle: row.querySelector('[data-settle-order]') !== null,
    };
  }, number);
}

const rowTotal = (row) => row.meta.split('، ').at(-1).trim();

const addLine = (name, qty) => addOrderLine(page, name, qty);
const today = () => todaysOrders(session);

// Presses the editor's button; gives the new order of today when one was recorded.
async function submit() {
  const known = new Set((await today()).map((d) => d.local_number));
  await page.click('#submit-order');
  await idle();
  return (await today()).find((d) => !known.has(d.local_number)) ?? null;
}

// The poll's pass: the heartbeat (which syncs while something is unsent) and the register's data.
async function poll() {
  await page.clock.runFor(15_000);
  await idle();
}

async function serverOrder(uuid) {
  const { orders } = await session.server.control('orders');
  return orders.find((o) => o.client_uuid === uuid);
}

async function pushed(uuid) {
  const { operations } = await session.server.control('pushed');
  return operations.filter((op) => op.client_uuid === uuid || op.payload?.local_uuid === uuid);
}

async function reprint(number) {
  const count = receipts.length;
  await page.locator('.order-row', { hasText: number }).locator('[data-print]').click();
  await idle();
  assert.equal(receipts.length, count + 1);
  return receipts.at(-1);
}

async function serverPrice(id) {
  const { menu } = await session.server.control('menu');
  return menu.find((item) => item.id === id).price;
}

before(async () => {
  session = await openRegister();
  page = session.page;
  await page.click('.tabs [data-view="orders"]');
  await page.waitForSelector('.order-grid');
});

after(async () => {
  assert.deepEqual(session.consoleErrors, []);
  await session?.stop();
});

test('the editor follows a new price the heartbeat brings and refuses a line shown at the old one', async () => {
  const old = await serverPrice(COFFEE);
  // An order waits to be sent, so the poll's heartbeat syncs.
  await addLine('چای', '1');
  assert.ok(await submit());
  await addLine('قهوه', '2');
  assert.equal((await readEditor()).total, money(2 * old));

  await session.server.control('menu', { id: COFFEE, price: old + 9000 });
  await poll();
  const fresh = old + 9000;
  // The stored menu is the page's: the menu tab shows the new price.
  assert.equal(await inPage((m) => m.uiState.menu.find((i) => i.id === 102).price), fresh);

  // The line still shows the old price: recording it is refused, naming the line and its price,
  // and the editor stays as it was.
  const before = await readEditor();
  assert.equal(await submit(), null);
  const refused = await readEditor();
  assert.equal(refused.toast, priceChanged('قهوه', fresh));
  assert.deepEqual(refused.lines, before.lines);
  assert.equal(refused.total, money(2 * old));

  // Taken again from the menu, the line shows the new price, and that is what is recorded,
  // printed and sent.
  await page.click('[data-remove-order-line="0"]');
  await addLine('قهوه', '2');
  const shown = (await readEditor()).total;
  assert.equal(shown, money(2 * fresh));
  const printedBefore = receipts.length;
  const order = await submit();
  assert.ok(order);
  assert.equal(order.total_label, shown);
  assert.equal(receipts.length, printedBefore + 1);
  assert.equal(printedTotal(receipts.at(-1)), 2 * fresh);
  await session.command('sync_now');
  const [create] = await pushed(order.client_uuid);
  assert.equal(create.payload.total, 2 * fresh);
  assert.deepEqual(create.payload.items.map((i) => [i.name, i.price]), [['قهوه', fresh]]);
  await page.click('.tabs [data-view="menu"]');
  await idle();
  assert.equal(await page.inputValue(`form[data-menu-price="${COFFEE}"] input[name=price]`),
               fa(fresh.toLocaleString('en-US')));
  await page.click('.tabs [data-view="orders"]');
  await idle();
});

test('an edit keeps the price of the lines the cashier leaves as they were sold', async () => {
  await addLine('کیک', '1');
  const sold = await serverPrice(CAKE);
  const order = await submit();
  await session.command('sync_now');
  await session.server.control('menu', { id: CAKE, price: sold + 40000 });
  await session.command('sync_now');
  await poll();
  assert.equal(await inPage((m) => m.uiState.menu.find((i) => i.id === 201).price), sold + 40000);

  await page.locator('.order-row', { hasText: order.local_number })
    .locator('[data-edit-order]').click();
  await idle();
  await addLine('قهوه', '1');
  const coffee = await serverPrice(COFFEE);
  const editor = await readEditor();
  assert.deepEqual(editor.lines.map((l) => l[2]), [money(sold), money(coffee)]);
  assert.equal(editor.total, money(sold + coffee));
  await page.click('#submit-order');
  await idle();
  assert.equal((await readEditor()).toast, EDIT_SAVED);

  const row = await readRow(order.local_number);
  assert.equal(rowTotal(row), editor.total);
  assert.equal(printedTotal(await reprint(order.local_number)), sold + coffee);
  await session.command('sync_now');
  const update = (await pushed(order.client_uuid)).find((op) => op.type === 'order.update');
  assert.deepEqual(update.payload.items.map((i) => [i.name, i.price, i.qty]),
                   [['کیک', sold, 1], ['قهوه', coffee, 1]]);
  assert.equal((await serverOrder(order.client_uuid)).total, sold + coffee);
});

test('an edit the server refuses leaves the order as the server has it, settled and printed so', async () => {
  await addLine('چای', '1');
  const order = await submit();
  await session.command('sync_now');
  const held = await serverOrder(order.client_uuid);

  await session.server.control('operation', { type: 'order.update', status: 'conflict',
                                              conflict_type: 'version_mismatch' });
  await page.locator('.order-row', { hasText: order.local_number })
    .locator('[data-edit-order]').click();
  await idle();
  await addLine('قهوه', '2');
  await page.click('#submit-order');
  await idle();
  // The heartbeat sends the edit; the server refuses it.
  await poll();

  const row = await readRow(order.local_number);
  assert.equal(row.refused, EDIT_REFUSED);
  assert.equal(rowTotal(row), money(held.total));
  assert.deepEqual(row.lines, [`چای × ${fa('1')}`]);
  await session.screenshots('order-edit-refused');

  assert.equal(printedTotal(await reprint(order.local_number)), held.total);
  await page.locator('.order-row', { hasText: order.local_number })
    .locator('[data-settle-order]').click();
  await idle();
  assert.equal((await readEditor()).toast, SETTLED_LOCALLY);
  await session.command('sync_now');
  const settled = await serverOrder(order.client_uuid);
  assert.equal(settled.settled, true);
  assert.equal(settled.total, held.total);
  const document = (await today()).find((d) => d.client_uuid === order.client_uuid);
  assert.equal(document.total_label, money(settled.total));
  assert.equal(printedTotal(await reprint(order.local_number)), settled.total);
});

// Under the minimal profile, on a session of its own: the server reprices the item and a sync
// stores the new price without the page being told.
test('a quick-invoice menu line takes the stored price and is never recorded at one the menu has left', async () => {
  const ordersSession = session;
  const ordersPage = page;
  session = await openRegister({ serverArgs: ['--profile', 'universal_min'] });
  page = session.page;
  try {
    await page.waitForSelector('#line-form');
    const readInvoice = () => readEditorOf('.total-row strong');
    const addMenuLine = (name) => addMenuInvoiceLine(page, name);
    const record = async () => {
      const count = invoices.length;
      await page.click('#submit-invoice');
      await idle();
      return invoices.length > count ? invoices.at(-1) : null;
    };
    const repriceAtServer = async (price) => {
      await session.server.control('menu', { id: COFFEE, price });
      const status = await session.command('sync_now');
      assert.equal(status.rejected, undefined, JSON.stringify(status));
    };

    const first = (await serverPrice(COFFEE)) + 5000;
    await repriceAtServer(first);
    // Added after the poll that follows the sync, the line takes the stored menu's price.
    await poll();
    await addMenuLine('قهوه');
    assert.equal((await readInvoice()).total, money(first));

    // Repriced again while the line waits: recording it is refused and the line stays.
    const second = first + 4000;
    await repriceAtServer(second);
    assert.equal(await record(), null);
    const refused = await readInvoice();
    assert.equal(refused.toast, priceChanged('قهوه', second));
    assert.equal(refused.total, money(first));

    // Taken again, the line shows the new price: recorded, printed and sent at it.
    await page.click('[data-remove-line="0"]');
    await idle();
    await addMenuLine('قهوه');
    assert.equal((await readInvoice()).total, money(second));
    const answer = await record();
    assert.ok(answer);
    assert.equal(answer.document.total, second);
    assert.equal(printedTotal(answer.receipt), second);
    await session.command('sync_now');
    const [sent] = await pushed(answer.document.client_uuid);
    assert.equal(sent.payload.total, second);
    assert.deepEqual(session.consoleErrors, []);
  } finally {
    await session.stop();
    session = ordersSession;
    page = ordersPage;
  }
});
