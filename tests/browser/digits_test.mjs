// Numbers as the cashier and the manager read and type them, in Chromium against the test
// server's panel fixture: a count beside a separator that cannot pass for a Persian zero (the
// status chip, the status dialog, the order cards), the server's times on the clock in Iran,
// digits typed in Persian or Arabic-Indic form read as ASCII in searches, phones and the table,
// numbers on cards and prefilled amount fields drawn like the amounts around them, digits typed
// in Latin or Arabic-Indic form shown in Persian in a number field as they are typed, and a price
// typed with a decimal point refused rather than read ten times too high.
import { test, describe } from 'node:test';
import assert from 'node:assert/strict';
import { inPage, fa } from './support/harness.mjs';
import { openPanelSession, panelSuite } from './support/panel_session.mjs';

const WHOLE_ONLY = 'مبلغ باید عدد صحیح و بدون ممیز باشد.';
// The chip and the queue card count the queue's operations, and say so.
const QUEUE_SUFFIX = ' عملیات در صف';
const ROW_QUEUE = 'صف عملیات';
const ROW_CONFLICTS = '، تعارض ';
const PAGER_PREFIX = 'پیجر: ';
const TABLE = 'میز';
const DL_OPENED = 'شروع';
const SUP_SAVED = 'فروشنده ذخیره شد.';
const PLAN_SAVED = 'حقوق توافقی ذخیره شد.';
const VERSION_PREFIX = ' - نسخهٔ ';
const PRICE_NOT_POSITIVE = 'قیمت باید بیشتر از صفر باشد.';
// A middle dot beside a Persian digit reads as a zero: none may be drawn next to one.
const DOT_BY_DIGIT = /·\s*[\u06f0-\u06f9]|[\u06f0-\u06f9]\s*·/;

describe('numbers on screen', () => {
  let session;
  let page;
  let server;
  const flow = panelSuite((opened) => {
    session = opened;
    ({ page, server } = session);
  });
  const { settled, click, text, texts, value, count, toast, clearToast, sent } = flow;

  const tab = (view) => click(`nav.tabs [data-view="${view}"]`);

  // The menu tab as the server's panel fixture has it, with no price typed and no dialog or
  // toast left over from the step before.
  // `change` may alter the fixture before the tab loads it.
  const freshMenu = async (change = async () => {}) => {
    await server.control('panel/reset', {});
    await change();
    await inPage(page, async (m) => {
      const panel = m.currentPanel();
      panel.closeModal();
      m.resetDraft(panel.menu.priceDrafts);
      panel.menu.search = '';
      panel.openCards.add('menu');
      await panel.menu.load();
      m.uiState.toast = null;
      m.renderApp();
    });
    await tab('menu');
  };

  test('the status chip and the status dialog part a count with a comma, not a dot', async () => {
    // One expense recorded on the register waits in its queue: the page's clock stands still,
    // so no sync run sends it.
    const recorded = await session.command('create_expense',
                                           { amount: 25000, category: 'خرید', description: 'شیر' });
    assert.ok(!('rejected' in recorded), JSON.stringify(recorded));
    await inPage(page, (m) => m.currentPanel().host.refreshStatus());
    await settled();
    const chip = await text('#open-status');
    assert.ok(chip.endsWith(`، ${fa(1)}${QUEUE_SUFFIX}`), chip);
    assert.ok(!DOT_BY_DIGIT.test(chip), chip);
    await session.screenshots('digits-status-chip');

    await page.click('#open-status');
    await page.waitForSelector('dialog.status-dialog[open]');
    const rows = await page.$$eval('dialog.status-dialog dl > div', (divs) =>
      divs.map((d) => [d.querySelector('dt').textContent, d.querySelector('dd').textContent]));
    assert.deepEqual(rows.find(([label]) => label === ROW_QUEUE), [ROW_QUEUE, `${fa(1)}${ROW_CONFLICTS}${fa(0)}`]);
    const dialogText = await text('dialog.status-dialog');
    assert.ok(!DOT_BY_DIGIT.test(dialogText), dialogText);
    await session.screenshots('digits-status-dialog');
    await page.keyboard.press('Escape');
    await page.waitForFunction(() => !document.querySelector('dialog.status-dialog[open]'));
  });

  test('the chip and the queue card count operations, the report counts documents, each saying so', async () => {
    // The expense above waits as one document and one operation; a price change adds an
    // operation and no document.
    const changed = await inPage(page, async (m) => {
      const menu = await m.commands.menu();
      const item = (menu.items ?? menu)[0];
      await m.commands.updateMenuPrice(item.id, 91000);
      await m.refreshLedger();
      m.uiState.queueOpen = true;
      m.uiState.toast = null;
      m.renderApp();
      return { operations: m.uiState.status.pending_operations, report: m.uiState.report };
    });
    await settled();
    const { report } = changed;
    const documents = report.documents_pending + report.documents_failed + report.documents_conflict;
    assert.deepEqual([changed.operations, documents], [2, 1], 'the two counts differ');
    const chip = await text('#open-status');
    assert.ok(chip.endsWith(`، ${fa(2)} عملیات در صف`), chip);
    assert.equal(await text('#toggle-queue .card-head-meta .muted'), `${fa(2)} عملیات در صف`);
    const stat = await page.$$eval('.report-card .stats > div', (divs) => divs
      .map((d) => [d.querySelector('span').textContent, d.querySelector('strong').textContent])
      .find(([label]) => label === 'در صف'));
    assert.deepEqual(stat, ['در صف', `${fa(1)} سند`]);
    await page.evaluate(() => document.querySelector('.report-card').scrollIntoView());
    await session.screenshots('digits-queue-counts');
    await inPage(page, (m) => { m.uiState.queueOpen = false; m.renderApp(); });
  });

  test('order cards: phone, table and pager in Persian digits, parted by commas', async () => {
    await server.control('panel/reset', {});
    await server.control('panel/append', { orders: [{
      id: 3005, status: 'pending', customer_phone: '09121234567', table: '12', pager_number: 7,
      delivery_code: 'AB12', is_takeaway: false, settled: false,
      items: [{ line_id: 'L1', name: 'چای', price: 45000, qty: 3, discount: null, sent: true }],
    }] });
    await inPage(page, async (m) => {
      const panel = m.currentPanel();
      await panel.orders.load();
      panel.view = 'orders';
      m.renderApp();
    });
    await settled();
    const muted = await texts('[data-order-card="3005"] > .muted');
    assert.deepEqual(muted, [`${fa('09121234567')}، ${TABLE} ${fa(12)}`, `کد تحویل: AB12، ${PAGER_PREFIX}${fa(7)}`]);
    const seeded = await texts('[data-order-card="3001"] > .muted');
    assert.deepEqual(seeded, [`${fa('09120000001')}، ${TABLE} ${fa(4)}`]);
    const cards = await text('.panel-view');
    assert.ok(!DOT_BY_DIGIT.test(cards), cards);
    await page.evaluate(() => document.querySelector('[data-order-card="3005"]').scrollIntoView());
    await session.screenshots('digits-order-cards');
  });

  test('order dialogs start from Persian digits, an amount grouped, and read them back', async () => {
    await server.control('panel/reset', {});
    await server.control('panel/append', { orders: [{
      id: 3006, status: 'pending', customer_phone: '', table: '3', pager_number: 17,
      is_takeaway: false, settled: false,
      item_discounts: [{ item_index: 0, type: 'amount', amount: 15000 }],
      items: [{ line_id: 'L1', name: 'چای', price: 45000, qty: 3, discount: null, sent: true }],
    }] });
    await inPage(page, async (m) => {
      const panel = m.currentPanel();
      await panel.orders.load();
      panel.view = 'orders';
      m.renderApp();
    });
    await settled();
    const card = '[data-order-card="3006"]';
    const close = () => inPage(page, (m) => { m.currentPanel().closeModal(); m.renderApp(); });

    await click(`${card} [data-pager]`);
    assert.equal(await value('#panel-pager-value'), fa('17'));
    await session.screenshots('digits-pager-dialog');
    await close();

    await click(`${card} [data-item-discount]`);
    assert.equal(await value('#panel-discount-value'), fa('15,000'));
    await session.screenshots('digits-line-discount-dialog');
    await flow.mark().then(() => sent());
    await click('#panel-apply-discount');
    const discount = (await sent()).find(([path]) => path.endsWith('/discount'));
    assert.equal(discount?.[1].discount_value, 15000, 'the grouped amount reads back whole');
    assert.equal(await page.$('.modal-backdrop'), null, 'the dialog went after its success');

    await click(`${card} [data-settle]`);
    await page.selectOption('#panel-settle-method', 'mixed');
    await settled();
    const parts = ['#panel-settle-cash', '#panel-settle-card', '#panel-settle-transfer'];
    for (const part of parts) assert.equal(await value(part), fa('0'), part);
    await session.screenshots('digits-settle-mixed-dialog');
    await close();
  });

  test('the menu editor starts a pack and a carton in Persian digits and sends them in ASCII', async () => {
    await freshMenu(async () => {
      const { menu } = await server.control('panel/state');
      await server.control('panel/state', { menu: menu.map((item, i) =>
        (i === 2 ? { ...item, unit: 'بطری', pack_quantity: '12.5', carton_packs: '4' } : item)) });
    });
    await click('[data-edit-menu="2"]');
    assert.deepEqual([await value('#panel-menu-pack'), await value('#panel-menu-carton')],
                     [fa('12') + '٫' + fa('5'), fa('4')]);
    await session.screenshots('digits-menu-editor-dialog');
    await sent();
    await click('#panel-save-menu-item');
    const update = (await sent()).find(([path]) => path === '/menu/update');
    assert.deepEqual([update?.[1].pack_quantity, update?.[1].carton_packs], ['12.5', '4']);
    assert.equal(await page.$('.modal-backdrop'), null, 'the editor went after its success');
    await clearToast();
  });

  test('supplier and staff phones read in Persian digits', async () => {
    await flow.openSub('suppliers');
    const suppliers = await text('.panel-view');
    assert.ok(suppliers.includes(fa('02100000000')), suppliers);
    await flow.openSub('payroll', { drafts: ['accPlan'] });
    const payroll = await text('.panel-view');
    assert.ok(payroll.includes(fa('09120000011')), payroll);
    assert.ok(!/0912|021/.test(suppliers + payroll), 'no phone is left in Latin digits');
  });

  test('a drawer opened at 01:08 in Tehran, sent in UTC, shows 01:08 on the Jalali day', async () => {
    await server.control('panel/reset', {});
    const state = await server.control('panel/state');
    const drawer = {
      ...state.drawer,
      open: { id: 6301, user_id: 7, status: 'open', shift_label: '', opened_at: '2026-12-13T21:38:00Z',
              opening_amount: 0, expected: { cash: 0, card: 0, transfer: 0 }, total_expected: 0,
              total_counted: 0, total_diff: 0 },
    };
    await server.control('panel/state', { drawer });
    await tab('drawer');
    await inPage(page, async (m) => {
      m.currentPanel().openCards.add('drawer');
      await m.currentPanel().drawer.load();
      m.renderApp();
    });
    await settled();
    const rows = await page.$$eval('.drawer-dl > div', (divs) =>
      divs.map((d) => [d.querySelector('dt').textContent, d.querySelector('dd').textContent]));
    assert.deepEqual(rows.find(([label]) => label === DL_OPENED), [DL_OPENED, fa('1405/09/23 01:08')]);
  });

  test('searches and a supplier phone typed in Persian digits reach the server in ASCII', async () => {
    const state = await server.control('panel/state');
    const cup = { ...state.accounting.inventory.find((item) => item.id === 7003), id: 7004,
                  name: 'Cup 99' };
    await flow.openSub('inventory', {
      patch: { accounting: { inventory: [...state.accounting.inventory, cup] } },
      fields: { 'accounting.inventory.search': '', 'accounting.inventory.category': '',
                'accounting.suppliers.search': '' },
    });
    await page.fill('#acc-inv-search', '۹۹');
    await page.press('#acc-inv-search', 'Enter');
    await settled();
    assert.deepEqual(await sent(), [['/accounting/inventory/list', { search: '99', category: '' }]]);
    assert.deepEqual(await page.$$eval('[data-acc-item]', (rows) =>
      rows.map((row) => row.getAttribute('data-acc-item'))), ['7004']);

    await click('[data-acc-sub="suppliers"]');
    await sent();
    await click('[data-acc-sup-new]');
    await page.fill('#acc-supplier-name', 'Nut Co');
    await page.fill('#acc-supplier-phone', '۰۹۱۲ ٣٤٥ ۶۷۸۹');
    await click('#acc-supplier-save');
    assert.deepEqual(await toast(), [SUP_SAVED, 'ok']);
    const saved = (await sent()).find(([path]) => path === '/accounting/suppliers/save');
    assert.equal(saved[1].phone, '0912 345 6789');
    await page.fill('#acc-sup-search', '۰۲۱');
    await page.press('#acc-sup-search', 'Enter');
    await settled();
    assert.deepEqual(await sent(), [['/accounting/suppliers/list', { search: '021' }]]);
  });

  test('the table and the phone of a new order are sent in ASCII digits', async () => {
    await server.control('panel/reset', {});
    await inPage(page, (m) => {
      const panel = m.currentPanel();
      panel.bootstrap.flags.tables_enabled = true;
      panel.order.reset();
      m.renderApp();
    });
    try {
      await tab('order');
      await click('[data-add="چای"]');
      await page.fill('#panel-phone', '۰۹۱۲۰۰۰۰۰۰۲');
      await page.fill('#panel-table', '۱۲');
      await flow.mark().then(() => sent());
      await click('#panel-submit-order');
      const order = (await sent()).find(([path]) => path === '/staff-order');
      assert.ok(order, 'the order was sent');
      assert.deepEqual([order[1].phone, order[1].table], ['09120000002', '12']);
    } finally {
      await inPage(page, (m) => {
        m.currentPanel().bootstrap.flags.tables_enabled = false;
        m.renderApp();
      });
    }
  });

  test('prefilled amounts are grouped in Persian digits and read back as the same amount', async () => {
    // The payroll plan.
    await flow.openSub('payroll', { drafts: ['accPlan'] });
    const plan = '[data-acc-plan-input="11"]';
    assert.equal(await value(plan), fa('20,000,000'));
    await click('[data-acc-plan-save="11"]');
    assert.deepEqual(await toast(), [PLAN_SAVED, 'ok']);
    const planSave = (await sent()).find(([path]) => path === '/accounting/payroll/plan-save');
    assert.equal(planSave[1].base_salary, 20000000);

    // What remains to pay on a purchase invoice.
    await flow.openSub('purchases');
    await click('[data-acc-invoice="7502"] [data-acc-invoice-pay]');
    assert.equal(await value('#acc-pay-amount'), fa('145,000'));
    await click('#acc-payment-save');
    const pay = (await sent()).find(([path]) => path === '/accounting/invoices/pay');
    assert.equal(pay[1].amount, 145000);
    assert.equal(await flow.modal(), 'acc-invoice-detail', 'the payment gave way to its invoice');
    await clearToast();

    // The menu's own price field and the item editor.
    await freshMenu();
    assert.equal(await value('#panel-menu-price-2'), fa('120,000'));
    await click('[data-edit-menu="2"]');
    assert.equal(await value('#panel-menu-price'), fa('120,000'));
    await inPage(page, (m) => { m.currentPanel().closeModal(); m.renderApp(); });

    // The printer card names the device's version in Persian digits, as the header does.
    await tab('settings');
    const device = await text('.print-device');
    assert.ok(device.endsWith(`${VERSION_PREFIX}${fa('1.0.10')}`), device);
  });

  test('digits typed in Latin or Arabic-Indic show in Persian in a number field and reach the server in ASCII', async () => {
    await server.control('panel/reset', {});
    await flow.openSub('suppliers');
    await click('[data-acc-sup-new]');
    // A name is free text: Latin letters and digits stay as typed.
    await page.locator('#acc-supplier-name').pressSequentially('Nut Co 2');
    const phone = page.locator('#acc-supplier-phone');
    await phone.pressSequentially('0912');
    assert.equal(await value('#acc-supplier-phone'), fa('0912'));
    // A digit typed in the middle lands where the caret stood, and the caret stays after it.
    await phone.evaluate((field) => field.setSelectionRange(2, 2));
    await phone.pressSequentially('\u0663');
    const caret = await phone.evaluate((field) => [field.value, field.selectionStart,
                                                   field.selectionEnd]);
    assert.deepEqual(caret, [fa('09312'), 3, 3]);
    // A pasted text arrives in one piece and shows the same way.
    await phone.press('End');
    await page.keyboard.insertText('1234567');
    assert.equal(await value('#acc-supplier-phone'), fa('093121234567'));
    assert.equal(await value('#acc-supplier-name'), 'Nut Co 2');
    await session.screenshots('digits-typed-supplier-phone');
    await click('#acc-supplier-save');
    assert.deepEqual(await toast(), [SUP_SAVED, 'ok']);
    const saved = (await sent()).find(([path]) => path === '/accounting/suppliers/save');
    assert.deepEqual([saved?.[1].name, saved?.[1].phone], ['Nut Co 2', '093121234567']);
    assert.equal(await page.$('.modal-backdrop'), null, 'the dialog went after its success');
    await clearToast();

    // A menu price typed on a Latin keyboard.
    await freshMenu();
    await sent();
    const price = page.locator('#panel-menu-price-2');
    await price.fill('');
    await price.pressSequentially('135000');
    assert.equal(await value('#panel-menu-price-2'), fa('135000'));
    await session.screenshots('digits-typed-menu-price');
    await click('#panel-menu-price-2 + button[type=submit]');
    const update = (await sent()).find(([path]) => path === '/menu/update');
    assert.equal(Number(update?.[1].price), 135000);
    const { menu } = await server.control('panel/state');
    assert.equal(Number(menu[2]?.price), 135000, 'the server stored the price typed');
    await clearToast();
  });

  test('a digit typed into an amount goes in once, in Persian, as the key itself: the field is never written whole', async () => {
    await tab('expenses');
    const amount = page.locator('#panel-expense-form input[name="amount"]');
    await amount.fill('');
    // Every write of a field's value, and every input the page hears, while the cashier types.
    await page.evaluate(() => {
      const own = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value');
      window.__typing = { own, writes: 0, inputs: [] };
      Object.defineProperty(HTMLInputElement.prototype, 'value', {
        ...own,
        set(text) {
          window.__typing.writes += 1;
          own.set.call(this, text);
        },
      });
      window.addEventListener('input', (event) => window.__typing.inputs.push(event.data), true);
    });
    await amount.pressSequentially('25\u06600');
    const typing = await page.evaluate(() => {
      const { own, writes, inputs } = window.__typing;
      Object.defineProperty(HTMLInputElement.prototype, 'value', own);
      return { writes, inputs };
    });
    assert.deepEqual(typing, { writes: 0, inputs: [...fa('2500')] });
    assert.equal(await value('#panel-expense-form input[name="amount"]'), fa('2500'));
  });

  test('a price with a decimal point is refused; the Persian group separators still read', async () => {
    await server.control('panel/reset', {});
    // The list is read again from the reset server: a row's price is sent over the copy shown.
    await inPage(page, async (m) => {
      const panel = m.currentPanel();
      await panel.menu.load();
      panel.closeModal();
      m.resetDraft(panel.menu.priceDrafts);
      panel.menu.search = '';
      panel.openCards.add('menu');
      m.uiState.toast = null;
      m.renderApp();
    });
    await tab('menu');
    await sent();
    // [typed, refusal or null, price the server gets]
    const cases = [
      ['12.5', WHOLE_ONLY],
      ['۱۲٫۵', WHOLE_ONLY],
      ['0', PRICE_NOT_POSITIVE],
      ['۱۲۵،۰۰۰', null, 125000],
      ['۱۳۰٬۰۰۰', null, 130000],
    ];
    for (const [typed, refusal, price] of cases) {
      await page.fill('#panel-menu-price-2', typed);
      await click('#panel-menu-price-2 + button[type=submit]');
      const requests = await sent();
      if (refusal) {
        assert.deepEqual(await toast(), [refusal, 'error'], typed);
        assert.deepEqual(requests.filter(([path]) => path.startsWith('/menu/update')), [], typed);
        assert.equal(await value('#panel-menu-price-2'), fa(typed),
                     'the typed price stays to be corrected');
      } else {
        const update = requests.find(([path]) => path === '/menu/update');
        assert.ok(update, typed);
        assert.equal(Number(update[1].price), price, typed);
      }
      await clearToast();
    }

    // The item editor refuses it the same way.
    await click('[data-edit-menu="2"]');
    await page.fill('#panel-menu-price', '12.5');
    await click('#panel-save-menu-item');
    assert.deepEqual(await toast(), [WHOLE_ONLY, 'error']);
    assert.deepEqual((await sent()).filter(([path]) => path.startsWith('/menu/')), []);
    await inPage(page, (m) => { m.currentPanel().closeModal(); m.renderApp(); });
    await clearToast();
  });
});

// A register whose permit records quick invoices (the default one is for food-service orders).
describe('numbers of a quick invoice line', () => {
  let page;
  const flow = panelSuite((opened) => {
    ({ page } = opened);
  }, { open: () => openPanelSession('all_active', { serverArgs: ['--profile', 'universal_min'] }) });
  const { click, value, toast, clearToast } = flow;

  test('a price or a discount with a decimal point is refused; the Persian group separators still read', async () => {
    await click('nav.tabs [data-view="invoice"]');
    const lines = () => inPage(page, (m) => m.currentPanel().quickInvoice.lines);
    for (const [price, discount] of [['12.5', '0'], ['12000', '۱٫۵']]) {
      await page.fill('#panel-invoice-form input[name=name]', 'کیک');
      await page.fill('#panel-invoice-form input[name=unit_price]', price);
      await page.fill('#panel-invoice-form input[name=discount]', discount);
      await click('#panel-invoice-form button[type=submit]');
      assert.deepEqual(await toast(), [WHOLE_ONLY, 'error'], `${price}/${discount}`);
      assert.deepEqual(await lines(), [], `${price}/${discount}`);
      assert.equal(await value('#panel-invoice-form input[name=unit_price]'), fa(price));
      await clearToast();
    }
    await page.fill('#panel-invoice-form input[name=unit_price]', '۱۲٬۵۰۰');
    await page.fill('#panel-invoice-form input[name=discount]', '0');
    await click('#panel-invoice-form button[type=submit]');
    assert.equal(await toast(), null);
    assert.deepEqual((await lines()).map((line) => line.unit_price), [12500]);
    await inPage(page, (m) => { m.currentPanel().quickInvoice.lines = []; m.renderApp(); });
  });
});
