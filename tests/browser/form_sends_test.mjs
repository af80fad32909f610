// A form sent by Enter on the local tabs, and the keys the cashier types right after it, in
// Chromium against the real command surface: what is recorded is the form as it stood at the
// press, the form is empty for the next entry at once, and the keys typed while the first one is
// still on its way go to the fresh form (typed or pasted), never into what was sent. A send the
// register answers with a failure comes back to its own entry only: kept apart under the form,
// named by its figures, while the form holds what was typed since or another order's edit; a
// field the press emptied stays empty for the next entry.
//
// The answer of the command under test is held until the test has typed, so the keys surely
// come before it; the test machine has no receipt printer, so the order's raster print is
// answered here as done. Every other command is real.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import path from 'node:path';
import { artifactsDir, fa, holdAnswer, quiet, waitForToast } from './support/harness.mjs';
import * as local from './support/local_tabs.mjs';

const EXPENSE_SAVED = 'هزینه ثبت شد.';
const STORE_FAILED = 'پایگاه داده در دسترس نیست.';
const SEND_WAITS = 'ارسال قبلی این فرم هنوز پاسخ نگرفته است؛ پس از پاسخ آن دوباره بفرستید.';
const PERMIT = { offline_profile: 'food_full',
  offline_allowlist: ['order.create', 'order.update', 'expense.create', 'invoice.create'] };

let session;
let page;
// Every command the page sent, in order: {name, args}.
const sent = [];
const argsOf = (name) => sent.filter((c) => c.name === name).map((c) => c.args);

// The next `name` command is answered with a failure once the test releases it, without
// reaching the register.
async function failNext(name) {
  let release;
  const released = new Promise((resolve) => { release = resolve; });
  let reached;
  const arrived = new Promise((resolve) => { reached = resolve; });
  let taken = false;
  const handler = async (route) => {
    const called = JSON.parse(route.request().postData() ?? '{}').name;
    if (taken || called !== name) return route.fallback();
    taken = true;
    reached();
    await released;
    await route.fulfill({ contentType: 'application/json',
      body: JSON.stringify({ ok: false, error: { code: 'storage', message: STORE_FAILED } }) });
    await page.unroute('**/__command', handler);
  };
  await page.route('**/__command', handler);
  return { arrived, release: () => release() };
}

const fields = (selectors) => page.evaluate(
  (list) => list.map((s) => document.querySelector(s)?.value ?? null), selectors);

const EXPENSE = ['#expense-amount', '#expense-category', '#expense-description'];
const KEPT_PREFIX = 'فرستاده نشد: ';
const JOINER = ' — ';
const RESTORE = '.kept-apart-entry button:has-text("بازگرداندن")';
const keptLines = () => page.locator('.kept-apart-entry span').allTextContents();
const editorLines = () => page.evaluate(() => [...document.querySelectorAll('table.lines tbody tr')]
  .filter((tr) => !tr.querySelector('.empty'))
  .map((tr) => [...tr.querySelectorAll('td')].slice(0, 2).map((td) => td.textContent.trim())));

before(async () => {
  session = await local.openLocalTabs();
  page = session.page;
  page.on('request', (request) => {
    if (request.url().endsWith('/__command')) sent.push(JSON.parse(request.postData()));
  });
  await page.route('**/__command', (route) => {
    const { name } = JSON.parse(route.request().postData() ?? '{}');
    return local.takeRasterPrint(route, name) ?? route.fallback();
  });
  await local.signIn(session, PERMIT);
});

after(async () => {
  await session?.stop();
});

test('an expense sent by Enter is recorded whole, and the next amount typed at once goes to the emptied form', async () => {
  await page.click('nav.tabs [data-view="expense"]');
  // [how the first amount comes in, the amount, the category]
  const cases = [
    ['typed', '31000', 'first1'],
    ['pasted', '250000', 'paste1'],
  ];
  for (const [how, amount, category] of cases) {
    const label = `${how} ${amount}`;
    await page.click('#expense-amount');
    if (how === 'typed') await page.keyboard.type(amount);
    else await page.keyboard.insertText(amount);
    await page.click('#expense-category');
    await page.keyboard.type(category);
    const held = await holdAnswer(page, 'create_expense');
    const before = argsOf('create_expense').length;
    await page.keyboard.press('Enter');
    await held.answered;
    // The cashier goes on with the next expense while the first one's answer is on its way.
    await page.click('#expense-amount');
    await page.keyboard.type('7000');
    assert.deepEqual(await fields(EXPENSE), [fa('7000'), '', ''], label);
    // Pressed again while the first is on its way: it says it waits and takes nothing.
    await page.keyboard.press('Enter');
    await waitForToast(page, SEND_WAITS);
    assert.deepEqual(await fields(EXPENSE), [fa('7000'), '', ''], label);
    await page.screenshot({ path: path.join(artifactsDir, `form-sends-expense-next-${how}.png`) });
    held.release();
    await local.clearToast(page);
    await quiet(page);
    assert.deepEqual(argsOf('create_expense').slice(before),
                     [{ amount: Number(amount), category, description: '' }], label);
    assert.equal(await page.textContent('.toast'), EXPENSE_SAVED, label);
    // The answer leaves the next expense as typed; it goes on its own.
    assert.deepEqual(await fields(EXPENSE), [fa('7000'), '', ''], label);
    await page.click('#expense-category');
    await page.keyboard.type('next');
    await page.keyboard.press('Enter');
    await quiet(page);
    assert.deepEqual(argsOf('create_expense').at(-1),
                     { amount: 7000, category: 'next', description: '' }, label);
    assert.deepEqual(await fields(EXPENSE), ['', '', ''], label);
  }
});

test('an expense the register fails to record while the next one is typed stays apart from it, named, and comes back into the emptied form', async () => {
  await page.click('nav.tabs [data-view="expense"]');
  await page.fill('#expense-amount', '48000');
  await page.fill('#expense-category', 'HU2cat');
  const failing = await failNext('create_expense');
  await page.focus('#expense-category');
  await page.keyboard.press('Enter');
  await failing.arrived;
  assert.deepEqual(await fields(EXPENSE), ['', '', '']);
  // She begins the next one while the first is on its way: its amount, a description.
  await page.click('#expense-amount');
  await page.keyboard.type('52000');
  await page.click('#expense-description');
  await page.keyboard.type('نان تازه');
  await local.clearToast(page);
  failing.release();
  await quiet(page);
  const toast = await page.evaluate(() => {
    const node = document.querySelector('.toast');
    return node ? [node.textContent, node.classList.contains('error')] : null;
  });
  assert.deepEqual(toast, [STORE_FAILED, true]);
  // Nothing of the first one joins the next: no amount nobody typed.
  assert.deepEqual(await fields(EXPENSE), [fa('52000'), '', 'نان تازه']);
  assert.deepEqual(await keptLines(), [`${KEPT_PREFIX}${local.moneyOf(48000)}${JOINER}HU2cat`]);
  assert.equal(await page.isDisabled(RESTORE), true, 'the form holds another expense');
  await page.screenshot({ path: path.join(artifactsDir, 'form-sends-expense-kept-apart.png') });
  // The next one goes as typed; the emptied form takes the first back, which goes as it was.
  await page.fill('#expense-category', 'next');
  await page.focus('#expense-category');
  await page.keyboard.press('Enter');
  await quiet(page);
  await page.click(RESTORE);
  await quiet(page);
  assert.deepEqual(await fields(EXPENSE), [fa('48000'), 'HU2cat', '']);
  assert.deepEqual(await keptLines(), []);
  await page.focus('#expense-category');
  await page.keyboard.press('Enter');
  await quiet(page);
  assert.deepEqual(argsOf('create_expense').slice(-2), [
    { amount: 52000, category: 'next', description: 'نان تازه' },
    { amount: 48000, category: 'HU2cat', description: '' },
  ]);
  assert.deepEqual(await fields(EXPENSE), ['', '', '']);
});

test('an order placed by Enter in its table is recorded with that table, and the next table typed at once stays alone', async () => {
  await page.click('nav.tabs [data-view="orders"]');
  const name = await page.evaluate(
    () => document.querySelector('#order-menu-item option:not([disabled])')?.textContent);
  await local.addOrderLine(page, name, '1');
  await page.click('#order-table');
  await page.keyboard.type('5');
  const held = await holdAnswer(page, 'create_order');
  await page.keyboard.press('Enter');
  await held.answered;
  await page.click('#order-table');
  await page.keyboard.type('7');
  assert.deepEqual(await fields(['#order-table']), ['7']);
  held.release();
  await quiet(page);
  const placed = argsOf('create_order');
  assert.equal(placed.length, 1);
  assert.equal(placed[0].table, '5');
  assert.deepEqual(placed[0].items.map((item) => item.name), [name]);
  assert.deepEqual(await fields(['#order-table', '#order-note']), ['7', '']);
  assert.equal(await page.locator('#submit-order').isDisabled(), true);
});

test('an order placed by Enter in its table or note field leaves that field empty, on screen and for the next order', async () => {
  await page.click('nav.tabs [data-view="orders"]');
  const name = await page.evaluate(
    () => document.querySelector('#order-menu-item option:not([disabled])')?.textContent);
  await page.fill('#order-table', '');
  await page.fill('#order-note', '');
  for (const field of ['#order-table', '#order-note']) {
    await local.addOrderLine(page, name, '1');
    await page.click(field);
    await page.keyboard.type('5');
    await page.keyboard.press('Enter');
    await quiet(page);
    assert.deepEqual(await fields(['#order-table', '#order-note']), ['', ''], field);
    // The field loses the focus, the next order is built and placed from the button.
    await local.addOrderLine(page, name, '2');
    assert.deepEqual(await fields(['#order-table', '#order-note']), ['', ''], field);
    await page.click('#submit-order');
    await quiet(page);
    const [previous, next] = argsOf('create_order').slice(-2);
    assert.equal(field === '#order-table' ? previous.table : previous.note, '5', field);
    assert.deepEqual([next.table, next.note], ['', ''], field);
  }
});

test('a new order the register fails to record while an edit of another order is opened stays apart, and that order keeps its own lines', async () => {
  await page.click('nav.tabs [data-view="orders"]');
  const name = await page.evaluate(
    () => document.querySelector('#order-menu-item option:not([disabled])')?.textContent);
  // Order 1 of the test: one line.
  const uuidsBefore = (await local.todaysOrders(session)).map((doc) => doc.client_uuid);
  await local.addOrderLine(page, name, '1');
  await page.click('#submit-order');
  await quiet(page);
  const [first] = (await local.todaysOrders(session))
    .filter((doc) => !uuidsBefore.includes(doc.client_uuid));
  const linesBefore = first.lines.map((line) => [line.name, line.qty]);
  // The next new order, three of it, fails while the edit of the first one is opened.
  await local.addOrderLine(page, name, '3');
  const failing = await failNext('create_order');
  await page.click('#submit-order');
  await failing.arrived;
  await page.click(`[data-edit-order="${first.client_uuid}"]`);
  failing.release();
  await quiet(page);
  assert.deepEqual(await editorLines(), [[name, fa('1')]]);
  assert.equal((await keptLines()).length, 1);
  await page.screenshot({ path: path.join(artifactsDir, 'form-sends-order-kept-apart.png'),
                         fullPage: true });
  // The edit saved as it stands: the first order keeps its own line alone.
  await page.click('#submit-order');
  await quiet(page);
  const now = (await local.todaysOrders(session)).find((doc) => doc.client_uuid === first.client_uuid);
  assert.deepEqual(now.lines.map((line) => [line.name, line.qty]), linesBefore);
  // The new order comes back into the emptied editor and is recorded on its own.
  await page.click(RESTORE);
  await quiet(page);
  assert.deepEqual(await editorLines(), [[name, fa('3')]]);
  await page.click('#submit-order');
  await quiet(page);
  const known = new Set([first.client_uuid, ...uuidsBefore]);
  const placed = (await local.todaysOrders(session)).filter((doc) => !known.has(doc.client_uuid));
  assert.equal(placed.length, 1);
  assert.deepEqual(placed[0].lines.map((line) => [line.name, line.qty]), [[name, 3]]);
});

test('a press of the order editor while its last send is on its way says it waits and sends nothing, from the button or Enter in the table or the note', async () => {
  await page.click('nav.tabs [data-view="orders"]');
  const name = await page.evaluate(
    () => document.querySelector('#order-menu-item option:not([disabled])')?.textContent);
  // [the send held: a new order or an edit of one; whether the next order's line is added
  // while it is held; what is pressed then]
  const cases = [
    ['create_order', false, '#order-table'],
    ['create_order', true, '#order-note'],
    ['create_order', true, 'button'],
    ['update_order', false, '#order-note'],
    ['update_order', false, 'button'],
  ];
  for (const [command, next, press] of cases) {
    const label = `${command} ${next ? 'next line' : 'nothing typed'} ${press}`;
    if (command === 'update_order') {
      await local.addOrderLine(page, name, '1');
      await page.click('#submit-order');
      await quiet(page);
      const [last] = (await local.todaysOrders(session)).slice(-1);
      await page.click(`[data-edit-order="${last.client_uuid}"]`);
    }
    await local.addOrderLine(page, name, '2');
    const held = await holdAnswer(page, command);
    const before = argsOf(command).length;
    await page.click('#submit-order');
    await held.answered;
    // The next order's line, added while the first is held (so without waiting for quiet).
    if (next) {
      await page.selectOption('select[name="menu_item"]', { label: name });
      await page.fill('#order-line-form input[name="qty"]', '3');
      await page.click('#order-line-form button[type="submit"]');
    }
    await local.clearToast(page);
    if (press === 'button') {
      await page.click('#submit-order');
    } else {
      await page.click(press);
      await page.keyboard.type('9');
      await page.keyboard.press('Enter');
    }
    assert.equal((await waitForToast(page, SEND_WAITS)).kind, 'error', label);
    held.release();
    await quiet(page);
    assert.equal(argsOf(command).length - before, 1, label);
    // What was typed for the next order stays for it.
    const nextLines = next ? [[name, fa('3')]] : [];
    if (command === 'create_order') assert.deepEqual(await editorLines(), nextLines, label);
    await page.fill('#order-table', '');
    await page.fill('#order-note', '');
    if (next) await page.click('[data-remove-order-line="0"]');
  }
});
