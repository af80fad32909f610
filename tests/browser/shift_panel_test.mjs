// A cashier's shift on the management panel, in Chromium against the test server's panel
// fixture: every dialog ends when its work ends (a success takes the dialog away at once with no
// further click; a refusal leaves it open with what was typed and its submit enabled, and a
// second press sends again), a stray click beside a changed form keeps it, what is typed in the
// panel's forms survives every redraw, the activity log's pages are read from their top and a
// filter's date can be taken away again. Screenshots of each dialog after its refusal and after
// its success are written for people to look at.
import { test, describe } from 'node:test';
import assert from 'node:assert/strict';
import { inPage, quiet, fa } from './support/harness.mjs';
import {
  panelSuite, requestsSince, lastSequence, openOfflinePanelSession, openPanelSession, REFUSED,
} from './support/panel_session.mjs';

const LINE_INCOMPLETE = 'نام، تعداد و قیمت قلم را کامل کنید.';
const ERROR = 'error';

const TEA = { line_id: 'Lt', name: 'چای', price: 30000, qty: 2, sent: false };
const CAKE = { line_id: 'Lc', name: 'کیک', price: 50000, qty: 1, sent: false };

// The panel's dialogs, each opened and filled as the cashier does, then submitted. `order`
// rows act on a new pending order of the fixture; `sub` rows on an accounting page; `view` on a
// panel tab. `field` is a field whose typed value the refused dialog must still show.
const DIALOGS = [
  ...['cash', 'card', 'transfer', 'mixed'].map((method) => ({
    name: `settle-${method}`, order: true, open: (id) => `[data-order-card="${id}"] [data-settle]`,
    async fill(page) {
      await page.selectOption('#panel-settle-method', method);
      await quiet(page);
      if (method === 'mixed') {
        await page.fill('#panel-settle-cash', '100000');
        await page.fill('#panel-settle-card', '10000');
      }
    },
    field: method === 'mixed' ? ['#panel-settle-cash', '100000'] : ['#panel-settle-method', method],
    submit: '#panel-submit-settle', path: (id) => `/orders/${id}/settle`,
  })),
  { name: 'discount', order: true, open: (id) => `[data-order-card="${id}"] [data-discount]`,
    fill: (page) => page.fill('#panel-discount-value', '10'), field: ['#panel-discount-value', '10'],
    submit: '#panel-apply-discount', path: (id) => `/orders/${id}/discount` },
  { name: 'trash-order', order: true, open: (id) => `[data-order-card="${id}"] [data-trash]`,
    fill: (page) => page.fill('#panel-trash-reason', 'اشتباه ثبت شد'),
    field: ['#panel-trash-reason', 'اشتباه ثبت شد'],
    submit: '#panel-submit-trash', path: (id) => `/orders/${id}/trash` },
  { name: 'trash-line', order: true, open: (id) => `[data-order-card="${id}"] li:nth-child(1) [data-item-trash]`,
    fill: (page) => page.fill('#panel-trash-reason', 'مشتری نخواست'),
    field: ['#panel-trash-reason', 'مشتری نخواست'],
    submit: '#panel-submit-trash', path: (id) => `/orders/${id}/items/delete` },
  { name: 'assign', order: true, open: (id) => `[data-order-card="${id}"] [data-send]`,
    fill: (page) => page.waitForSelector('.modal-card input[name="panel-staff"]'),
    field: null, submit: '#panel-submit-assign', path: (id) => `/orders/${id}/assign` },
  { name: 'pager', order: true, open: (id) => `[data-order-card="${id}"] [data-pager]`,
    fill: (page) => page.fill('#panel-pager-value', '12'), field: ['#panel-pager-value', '12'],
    submit: '#panel-submit-pager', path: (id) => `/orders/${id}/pager` },
  { name: 'menu-item', view: 'menu', open: () => '[data-edit-menu="0"]',
    fill: (page) => page.fill('#panel-menu-price', '95000'), field: ['#panel-menu-price', '95000'],
    submit: '#panel-save-menu-item', path: () => '/menu/update' },
  { name: 'acc-item', sub: 'inventory', open: () => '[data-acc-item-new]',
    async fill(page) {
      await page.fill('#acc-item-name', 'Flour');
      await page.fill('#acc-item-unit', 'kg');
    },
    field: ['#acc-item-name', 'Flour'], submit: '#acc-item-save', path: () => '/accounting/inventory/save' },
  { name: 'acc-stock', sub: 'inventory', open: () => '[data-acc-stock="7001"][data-acc-stock-mode="in"]',
    fill: (page) => page.fill('#acc-stock-amount', '2'), field: ['#acc-stock-amount', '2'],
    submit: '#acc-stock-save', path: () => '/accounting/inventory/stock' },
  { name: 'acc-waste', sub: 'waste', open: () => '[data-acc-waste-new]',
    async fill(page) {
      await page.selectOption('#acc-waste-item', '7001');
      await page.fill('#acc-waste-qty', '1');
    },
    field: ['#acc-waste-qty', '1'], submit: '#acc-waste-save', path: () => '/accounting/waste/register' },
  { name: 'acc-supplier', sub: 'suppliers', open: () => '[data-acc-sup-new]',
    fill: (page) => page.fill('#acc-supplier-name', 'Bazaar'), field: ['#acc-supplier-name', 'Bazaar'],
    submit: '#acc-supplier-save', path: () => '/accounting/suppliers/save' },
  { name: 'acc-invoice', sub: 'purchases', open: () => '[data-acc-invoice-new]',
    async fill(page) {
      await page.fill('[data-acc-inv-field="name"][data-index="0"]', 'Sugar');
      await page.fill('[data-acc-inv-field="quantity"][data-index="0"]', '2');
      await page.fill('[data-acc-inv-field="unitPrice"][data-index="0"]', '1000');
    },
    field: ['[data-acc-inv-field="name"][data-index="0"]', 'Sugar'],
    submit: '#acc-invoice-save', path: () => '/accounting/invoices/save' },
  { name: 'acc-payroll', sub: 'payroll', open: () => '[data-acc-payroll-open="11"][data-acc-payroll-type="advance"]',
    fill: (page) => page.fill('#acc-payroll-amount', '1000'), field: ['#acc-payroll-amount', '1000'],
    submit: '#acc-payroll-save', path: () => '/accounting/payroll/entry-save' },
];

describe('online, against the panel fixture', () => {
  let session = null;
  // A register whose permit records quick invoices, whose line form is typed into here too.
  const flow = panelSuite((opened) => { session = opened; },
                          { open: () => openPanelSession('all_active', { serverArgs: ['--profile', 'universal_min'] }) });
  const page = () => session.page;

  // A new pending order of the fixture (as another device records it), listed on the orders tab.
  async function newOrder() {
    const state = await session.server.control('panel/append', {
      orders: [{ status: 'pending', customer_phone: '', table: '', is_takeaway: false, discount: null,
                 pager_number: null, settled: false, payment: null, items: [{ ...TEA }, { ...CAKE }] }],
    });
    const order = state.orders.at(-1);
    await inPage(session.page, async (m) => {
      const panel = m.currentPanel();
      await panel.orders.load();
      panel.view = 'orders';
      m.uiState.toast = null;
      m.renderApp();
    });
    await quiet(session.page);
    return order;
  }

  async function openDialogOf(row) {
    let key = null;
    if (row.order) {
      key = (await newOrder()).id;
    } else if (row.sub) {
      await flow.openSub(row.sub);
    } else {
      await flow.click(`[data-view="${row.view}"]`);
      if (await flow.count('[data-card="menu"][aria-expanded="false"]')) await flow.click('[data-card="menu"]');
    }
    await flow.click(row.open(key));
    await row.fill(session.page);
    return key;
  }

  const sentTo = async (since, path) =>
    (await requestsSince(session.server, since)).filter((r) => r.path.split('?')[0] === path).length;

  test('every dialog ends when its work ends, and a refused one stays ready for a second try', async () => {
    const outcomes = [];
    for (const row of DIALOGS) {
      const key = await openDialogOf(row);
      const path = row.path(key);
      const since = await lastSequence(session.server);

      // Refused: the dialog stays with what was typed, its submit enabled again.
      await flow.refuseNext(path);
      await flow.click(row.submit);
      const refused = {
        open: await flow.count('.modal-backdrop'),
        toast: await flow.toast(),
        kept: row.field ? await flow.value(row.field[0]) : null,
        enabled: !(await page().isDisabled(row.submit)),
        // The refusal is read over the dialog, not under it (and lets clicks through).
        toastOnTop: await page().evaluate(() => {
          const level = (selector) => Number(getComputedStyle(document.querySelector(selector)).zIndex);
          return level('.toast') > level('.modal-backdrop');
        }),
      };
      await session.screenshots(`shift-dialog-${row.name}-refused`, [{ width: 1280, height: 800 }]);

      // The second press sends again; its success takes the dialog away without another click.
      // Once the page is quiet (the request answered, the page redrawn) the dialog is gone.
      await page().click(row.submit);
      await quiet(session.page);
      const gone = (await flow.count('.modal-backdrop')) === 0;
      const done = { gone, sent: await sentTo(since, path), toast: (await flow.toast())?.[1] ?? null };
      await session.screenshots(`shift-dialog-${row.name}-done`, [{ width: 1280, height: 800 }]);
      outcomes.push({ name: row.name, refused, done });
      // A dialog left open by a fault would hide the next row's buttons: the cashier cancels it.
      if (!gone) await flow.click('.modal-card .modal-close');
    }
    for (const { name, refused, done } of outcomes) {
      const row = DIALOGS.find((d) => d.name === name);
      // What was typed stays, its digits in Persian (the free text here has none).
      assert.deepEqual(refused, { open: 1, toast: [REFUSED, ERROR], kept: row.field ? fa(row.field[1]) : null,
                                  enabled: true, toastOnTop: true }, `${name} refused`);
      assert.deepEqual(done, { gone: true, sent: 2, toast: 'ok' }, `${name} done`);
    }
  });

  test('a click beside a changed form keeps it with what was typed; close and cancel drop it', async () => {
    const backdrop = () => page().mouse.click(8, 400);
    // A purchase invoice of three lines.
    await flow.openSub('purchases');
    await flow.click('[data-acc-invoice-new]');
    await flow.click('[data-acc-inv-add]');
    await flow.click('[data-acc-inv-add]');
    const lines = [['Sugar', '2', '1000'], ['Flour', '5', '800'], ['Oil', '1', '90000']];
    for (const [index, [name, quantity, price]] of lines.entries()) {
      await page().fill(`[data-acc-inv-field="name"][data-index="${index}"]`, name);
      await page().fill(`[data-acc-inv-field="quantity"][data-index="${index}"]`, quantity);
      await page().fill(`[data-acc-inv-field="unitPrice"][data-index="${index}"]`, price);
    }
    await backdrop();
    await quiet(session.page);
    const typedNames = () => page().$$eval('[data-acc-inv-field="name"]', (fields) => fields.map((f) => f.value));
    const invoiceKept = { modal: await flow.modal(), names: await typedNames() };
    await flow.click('.modal-card .modal-close');
    const closed = await flow.modal();
    await flow.click('[data-acc-invoice-new]');
    const reopened = await typedNames();
    // Untouched, the dialog goes with a click beside it.
    await backdrop();
    await quiet(session.page);
    const untouched = await flow.modal();

    // The menu item editor.
    await flow.click('[data-view="menu"]');
    if (await flow.count('[data-card="menu"][aria-expanded="false"]')) await flow.click('[data-card="menu"]');
    await flow.click('[data-edit-menu="0"]');
    await page().fill('#panel-menu-description', 'با شیر تازه');
    await backdrop();
    await quiet(session.page);
    const editorKept = { modal: await flow.modal(), description: await flow.value('#panel-menu-description') };
    await flow.click('.modal-card .ghost[data-modal-close]');

    assert.deepEqual({ invoiceKept, closed, reopened, untouched, editorKept, after: await flow.modal() }, {
      invoiceKept: { modal: 'acc-invoice', names: ['Sugar', 'Flour', 'Oil'] },
      closed: null,
      reopened: [''],
      untouched: null,
      editorKept: { modal: 'menu-item', description: 'با شیر تازه' },
      after: null,
    });
  });

  // The panel's own forms, with what a cashier types into them.
  const FORMS = [
    { view: 'invoice', selector: '#panel-invoice-form input[name=name]', value: 'دفتر' },
    { view: 'invoice', selector: '#panel-invoice-form input[name=qty]', value: '۳' },
    { view: 'invoice', selector: '#panel-invoice-form input[name=unit_price]', value: '25000' },
    { view: 'invoice', selector: '#panel-invoice-form input[name=discount]', value: '۵۰۰' },
    { view: 'menu', selector: 'form[data-price-index="0"] input[name=price]', value: '۸۸۰۰۰' },
    { view: 'settings', selector: '#panel-print-settings input[name=copies]', value: '3' },
    { view: 'settings', selector: '#panel-print-settings input[name=footer_text]', value: 'به امید دیدار' },
    { view: 'settings', selector: '#panel-print-settings select[name=paper]', choice: '58' },
  ];

  test('what is typed in the panel\'s forms survives a toast, the poll, a line added and a tab switch', async () => {
    const sources = {
      // The first redraw after typing: it draws the typed field's part of the page anew.
      async poll(_view, selector) {
        await page().evaluate(() => document.activeElement?.blur());
        await page().evaluate((s) => { document.querySelector(s).__kept = true; }, selector);
        await page().clock.runFor(15_000);
        await quiet(session.page);
        assert.equal(await page().evaluate((s) => document.querySelector(s).__kept === true, selector),
                     false, 'the poll redrew the typed field');
      },
      toast: () => inPage(session.page, (m) => m.showToast('پیام دیگری')),
      // A line added to the quick invoice (for the other tabs' forms; the line form itself
      // starts again after a line, as it should).
      async 'a line added'(view) {
        if (view === 'invoice') return;
        await flow.click('[data-view="invoice"]');
        await page().fill('#panel-invoice-form input[name=name]', 'آب');
        await page().fill('#panel-invoice-form input[name=unit_price]', '1000');
        await flow.click('#panel-invoice-form button[type=submit]');
        await flow.click(`[data-view="${view}"]`);
      },
      async 'another tab and back'(view) {
        await flow.click('[data-view="orders"]');
        await flow.click(`[data-view="${view}"]`);
      },
    };
    const seen = [];
    for (const form of FORMS) {
      await flow.click(`[data-view="${form.view}"]`);
      if (form.view === 'menu' && await flow.count('[data-card="menu"][aria-expanded="false"]')) {
        await flow.click('[data-card="menu"]');
      }
      const field = page().locator(form.selector).first();
      if (form.choice) await field.selectOption(form.choice);
      else await field.fill(form.value);
      for (const [source, redraw] of Object.entries(sources)) {
        await redraw(form.view, form.selector);
        seen.push([form.selector, source, await page().locator(form.selector).first().inputValue()]);
      }
    }
    // A typed value shows its digits in Persian (free text here has none); a choice as chosen.
    const shown = (form) => (form.value !== undefined ? fa(form.value) : form.choice);
    assert.deepEqual(seen, seen.map(([selector, source]) =>
      [selector, source, shown(FORMS.find((f) => f.selector === selector))]));

    // A refused line keeps the whole line form as typed.
    await flow.click('[data-view="invoice"]');
    for (const [name, typed] of [['name', 'دفتر'], ['qty', '۳'], ['unit_price', ''], ['discount', '۵۰۰']]) {
      await page().fill(`#panel-invoice-form input[name=${name}]`, typed);
    }
    await flow.click('#panel-invoice-form button[type=submit]');
    assert.deepEqual(await flow.toast(), [LINE_INCOMPLETE, ERROR]);
    assert.deepEqual(await page().$$eval('#panel-invoice-form input', (fields) => fields.map((f) => f.value)),
                     ['دفتر', '۳', '', '۵۰۰']);
    // An added line starts the form again, with the focus on the name for the next item.
    await page().fill('#panel-invoice-form input[name=unit_price]', '25000');
    await page().press('#panel-invoice-form input[name=unit_price]', 'Enter');
    await quiet(session.page);
    await page().keyboard.type('خودکار');
    assert.deepEqual(await page().$$eval('#panel-invoice-form input', (fields) => fields.map((f) => f.value)),
                     ['خودکار', '۱', '', '۰']);
  });

  test('the activity log\'s next page is read from its top', async () => {
    await flow.openSub('activity');
    await page().evaluate(() => window.scrollTo(0, document.body.scrollHeight));
    await flow.click('[data-acc-act-page="1"]');
    const top = await page().evaluate(() => document.querySelector('.acc-activity').getBoundingClientRect().top);
    assert.ok(top >= 0 && top < 200, `the list starts in view (top ${top})`);
  });

  test('a filter\'s picked date can be taken away again: the waste list and the drawer overview', async () => {
    const cases = [['waste', 'waste.filter.from'], ['cash', 'cash.filter.from']];
    for (const [sub, key] of cases) {
      await flow.openSub(sub);
      await flow.click(`[data-acc-date="${key}"]`);
      await flow.click('[data-acc-cal-day="3"]');
      const picked = await flow.value(`[data-acc-date="${key}"]`);
      await flow.click(`[data-acc-date="${key}"]`);
      await flow.click('[data-acc-cal-clear]');
      assert.notEqual(picked, '', sub);
      assert.equal(await flow.value(`[data-acc-date="${key}"]`), '', sub);
      assert.equal(await flow.modal(), null, sub);
    }
  });
});

describe('offline, on the stored copy of the description', () => {
  let session = null;
  const flow = panelSuite((opened) => { session = opened; }, { open: openOfflinePanelSession });

  test('the settled tab counts what it shows; the queue card counts a local expense at once', async () => {
    // The settled list the server gave while online is not drawn offline, nor counted.
    await flow.click('[data-view="settled"]');
    const head = await flow.text('[data-card="settled"] .muted');
    const cards = await flow.count('.panel-view .order-row');

    // The queue card under the panel: its offline report's expense figure.
    if (await flow.count('#toggle-queue[aria-expanded="false"]')) await flow.click('#toggle-queue');
    const expenses = () => session.page.evaluate(() => [...document.querySelectorAll('.report-card .stats > div')]
      .find((div) => div.querySelector('span')?.textContent === 'هزینه')?.querySelector('strong')?.textContent);
    const before = await expenses();
    await flow.click('[data-view="expenses"]');
    await session.page.fill('#panel-expense-form input[name=amount]', '35000');
    await flow.click('#panel-expense-form [type="submit"]');
    assert.deepEqual({ head, cards, before, after: await expenses() },
                     { head: '۰ فاکتور', cards: 0, before: '۰', after: '۱' });
  });
});
