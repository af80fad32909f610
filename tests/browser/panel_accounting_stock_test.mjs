// The accounting section's stock pages in Chromium against the test server's panel fixture: the
// inventory, waste and supplier lists with their searches and filters, every dialog saved,
// refused by the server (its message shown, the draft kept) and deleted, the buttons each
// capability offers, the waste preview redrawn in place while the user types, and hostile server
// values drawn as text. Each flow clicks and types as the user would and checks what the page
// shows and what the server received.
import { test, describe } from 'node:test';
import assert from 'node:assert/strict';
import { inPage, fa, money } from './support/harness.mjs';
import { panelSuite, REFUSED } from './support/panel_session.mjs';

const ITEM_REQUIRED = 'نام قلم و واحد اندازه\u200cگیری الزامی است.';
const ITEM_SAVED = 'قلم انبار ذخیره شد.';
const ITEM_DELETED = 'قلم انبار حذف شد.';
const ITEM_DELETE_PREFIX = 'قلم «';
const ITEM_DELETE_SUFFIX = '» حذف شود؟ (فقط قلم\u200cهای بدون گردش قابل حذف هستند)';
const ITEM_NEW_TITLE = 'افزودن قلم انبار';
const ITEM_EDIT_TITLE = 'ویرایش قلم انبار';
const AMOUNT_POSITIVE = 'مقدار باید بیشتر از صفر باشد.';
const STOCK_SAVED = 'گردش انبار ثبت شد.';
const ADJUST_AMOUNT = 'موجودی واقعی (شمارش نهایی)';
const AMOUNT = 'مقدار';
const MOVEMENTS_TITLE = 'گردش\u200cهای انبار';
const MOVEMENTS_EMPTY = 'گردشی برای این قلم ثبت نشده است.';
const WASTE_REQUIRED = 'قلم و مقدار ضایعات الزامی است.';
const WASTE_SAVED = 'ضایعات ثبت و از موجودی کسر شد.';
const WASTE_DELETED = 'ثبت ضایعات حذف شد.';
const WASTE_NONE_IN_RANGE = 'ثبت ضایعاتی در این بازه وجود ندارد.';
const WASTE_COUNT_MIDDLE = ' ثبت ضایعات · مقدار کل: ';
const WASTE_AMOUNT_MIDDLE = ' · بهای کل: ';
const PREVIEW_NO_ITEM = 'بهای ضایعات از میانگین بهای خرید همان لحظه محاسبه می\u200cشود.';
const PREVIEW_STOCK = 'موجودی فعلی: ';
const PREVIEW_COST_MIDDLE = ' · بهای میانگین: ';
const PREVIEW_ESTIMATE_MIDDLE = ' · بهای تخمینی ضایعات: ';
const SHORTFALL_TITLE = 'کسری موجودی';
const SHORTFALL_CONFIRM = 'ثبت با وجود کسری';
const shortfallMessage = (name, stock, taken, missing) =>
  `موجودی فعلی «${name}»: ${stock}؛ مقدار این ثبت: ${taken}؛ کسری: ${missing}. ` +
  'با این ثبت موجودی منفی می\u200cشود؛ ثبت شود؟';
const SUP_REQUIRED = 'نام فروشنده الزامی است.';
const SUP_SAVED = 'فروشنده ذخیره شد.';
const SUP_DELETED = 'فروشنده حذف شد.';
const SUP_COUNT_MIDDLE = ' فروشنده · مجموع بدهی جاری: ';
const SUP_DELETE_PREFIX = 'فروشنده «';
const SUP_DELETE_SUFFIX = '» حذف شود؟';
const INV_COUNT_MIDDLE = ' قلم · ارزش کل: ';
const INV_LOW_MIDDLE = ' · هشدار کمبود: ';
const UNIT_ITEM = ' قلم';
const FACT_GRAMS = 'وزن هر واحد: ';
const FACT_PACKAGES = 'بسته\u200cهای سالم: ';
const FACT_OPEN = 'بازشده: ';
const GRAMS_SUFFIX = ' گرم';
const BADGE_LOW = 'کمبود';
const BADGE_OK = 'موجود';
const STOCK_IN = '+ ورود';
const STOCK_OUT = '− خروج / مصرف';
const STOCK_ADJUST = 'اصلاح (شمارش)';
const DELETE = 'حذف';
const EDIT = 'ویرایش';
const ITEM_NEW = 'افزودن قلم';
const WASTE_NEW = 'ثبت ضایعات';
const SUP_NEW = 'افزودن فروشنده';
const INV_NONE_FOUND = 'قلمی یافت نشد؛ با «افزودن قلم» شروع کنید.';
const MOVEMENTS = 'گردش\u200cها';

describe('accounting stock pages', () => {
  let session;
  let page;
  let server;
  const flow = panelSuite((opened) => {
    session = opened;
    ({ page, server } = session);
  });
  const { settled, click, text, value, count, modal, toast, sent, refuseNext } = flow;


  // A fresh fixture, no dialog, the filters cleared and all permissions; then the sub-tab shown.
  const openSub = (key, permissions = null) => flow.openSub(key, {
    permissions,
    fields: {
      'accounting.inventory.search': '',
      'accounting.inventory.category': '',
      'accounting.waste.filter': { reason: '', from: '', to: '' },
      'accounting.suppliers.search': '',
    },
  });

  test('inventory: facts per item, the count line, search sent on Enter, category chips', async () => {
    await openSub('inventory');
    assert.equal(await text('.acc-count-line'),
                 `۳${INV_COUNT_MIDDLE}${money('10,055,000')}${INV_LOW_MIDDLE}۱${UNIT_ITEM}`);
    // A packaged item (grams per unit, not a weight unit) shows its packages and open grams; a
    // weight unit shows neither.
    const milk = await text('[data-acc-item="7001"]');
    assert.ok(milk.includes(`${FACT_GRAMS}۱,۰۰۰${GRAMS_SUFFIX}`), milk);
    assert.ok(milk.includes(`${FACT_PACKAGES}۱۲`) && milk.includes(`${FACT_OPEN}۰${GRAMS_SUFFIX}`), milk);
    assert.equal(await text('[data-acc-item="7001"] .acc-badge'), BADGE_OK);
    const beans = await text('[data-acc-item="7002"]');
    assert.ok(beans.includes(`${FACT_GRAMS}۱,۰۰۰${GRAMS_SUFFIX}`), beans);
    assert.ok(!beans.includes(FACT_PACKAGES) && !beans.includes(FACT_OPEN), beans);
    assert.ok(beans.includes('موجودی: ۳٫۵ kg — ارزش: ' + money('8,750,000')), beans);
    assert.equal(await text('[data-acc-item="7002"] .acc-badge'), BADGE_LOW);

    await page.fill('#acc-inv-search', 'Cof');
    await settled();
    assert.deepEqual(await sent(), [], 'typing sends nothing');
    await page.press('#acc-inv-search', 'Enter');
    await settled();
    assert.deepEqual(await sent(), [['/accounting/inventory/list', { search: 'Cof', category: '' }]]);
    assert.equal(await count('[data-acc-item]'), 1);

    // A chip sends the typed search with it.
    await page.fill('#acc-inv-search', 'P');
    await click('[data-acc-inv-cat="packaging"]');
    assert.deepEqual(await sent(), [['/accounting/inventory/list', { search: 'P', category: 'packaging' }]]);
    assert.equal(await count('[data-acc-item="7003"]'), 1);
    assert.equal(await count('.acc-chip.active[data-acc-inv-cat="packaging"]'), 1);
    await page.fill('#acc-inv-search', '');
    await click('[data-acc-inv-cat=""]');
    assert.equal(await count('[data-acc-item]'), 3);
    await session.screenshots('panel-accounting-inventory');

    await page.fill('#acc-inv-search', 'nothing like this');
    await click('[data-acc-inv-search]');
    assert.equal(await text('.acc-body .acc-empty'), INV_NONE_FOUND);
  });

  test('a failed inventory load shows the server message in place of the list', async () => {
    await openSub('summary');
    await inPage(page, (m) => { m.currentPanel().accounting.inventory.answer = null; });
    await refuseNext('/accounting/inventory/list', 'انبار در دسترس نیست');
    await click('[data-acc-sub="inventory"]');
    assert.equal(await text('.acc-body .acc-empty-error'), 'انبار در دسترس نیست');
    await click('[data-acc-inv-search]');
    assert.equal(await count('.acc-body .acc-empty-error'), 0);
    assert.equal(await count('[data-acc-item]'), 3);
  });

  test('item dialog: checked, refused with the draft kept, saved, edited and deleted', async () => {
    await openSub('inventory');
    await click('[data-acc-item-new]');
    assert.equal(await text('.modal-card h2'), ITEM_NEW_TITLE);
    await click('#acc-item-save');
    assert.deepEqual(await toast(), [ITEM_REQUIRED, 'error']);
    assert.deepEqual(await sent(), []);

    await page.fill('#acc-item-name', 'Sugar');
    await page.fill('#acc-item-unit', 'kg');
    await page.fill('#acc-item-category', 'dry');
    await page.fill('#acc-item-grams', '۱۰۰۰');
    await page.fill('#acc-item-reorder', '2.5');
    await refuseNext('/accounting/inventory/save');
    await click('#acc-item-save');
    assert.deepEqual(await toast(), [REFUSED, 'error']);
    assert.equal(await modal(), 'acc-item');
    // The refused dialog shows every field as it was typed, its digits in Persian.
    assert.deepEqual([await value('#acc-item-name'), await value('#acc-item-grams'),
                      await value('#acc-item-reorder')], ['Sugar', '۱۰۰۰', fa('2.5')]);

    await click('#acc-item-save');
    const body = { id: 0, name: 'Sugar', unit: 'kg', category: 'dry', grams_per_unit: 1000,
                   reorder_level: 2.5, notes: '' };
    assert.deepEqual((await sent())[0], ['/accounting/inventory/save', body]);
    assert.deepEqual(await toast(), [ITEM_SAVED, 'ok']);
    assert.equal(await modal(), null);
    const sugar = (await server.control('panel/state')).accounting.inventory.find((i) => i.name === 'Sugar');
    assert.ok((await text(`[data-acc-item="${sugar.id}"]`)).startsWith('Sugar'));

    // Editing starts from the item: numbers as Persian digits, an empty field for 0.
    await click('[data-acc-item-edit="7001"]');
    assert.equal(await text('.modal-card h2'), ITEM_EDIT_TITLE);
    assert.deepEqual([await value('#acc-item-name'), await value('#acc-item-grams'),
                      await value('#acc-item-reorder')], ['Milk', '۱۰۰۰', '۵']);
    await page.fill('#acc-item-name', 'Whole milk');
    await click('#acc-item-save');
    assert.deepEqual((await sent()).find(([path]) => path === '/accounting/inventory/save')[1], { id: 7001, name: 'Whole milk', unit: 'l', category: 'dairy',
                                             grams_per_unit: 1000, reorder_level: 5, notes: '' });
    assert.ok((await text('[data-acc-item="7001"]')).startsWith('Whole milk'));

    // An item with movements: the server refuses; the confirmation stays with its message.
    await click('[data-acc-item-delete="7002"]');
    assert.equal(await text('.modal-card p'), `${ITEM_DELETE_PREFIX}Coffee beans${ITEM_DELETE_SUFFIX}`);
    await click('#panel-confirm-run');
    assert.deepEqual(await toast(), ['این قلم گردش انبار دارد و حذف نمی\u200cشود.', 'error']);
    assert.equal(await modal(), 'confirm');
    await click('.modal-card .ghost[data-modal-close]');
    await sent();

    await click(`[data-acc-item-delete="${sugar.id}"]`);
    await click('#panel-confirm-run');
    // The item is read again just before it is deleted.
    assert.deepEqual((await sent()).slice(0, 2), [['/accounting/inventory/list', { search: '', category: '' }], ['/accounting/inventory/delete', { id: sugar.id }]]);
    assert.deepEqual(await toast(), [ITEM_DELETED, 'ok']);
    assert.equal(await modal(), null);
    assert.equal(await count(`[data-acc-item="${sugar.id}"]`), 0);
  });

  test('stock movements in, out and by count, and the movements dialog', async () => {
    await openSub('inventory');
    await click('[data-acc-movements="7001"]');
    assert.equal(await text('.modal-card h2'), MOVEMENTS_TITLE);
    assert.equal(await text('.modal-card .acc-empty'), MOVEMENTS_EMPTY);
    await click('.modal-card .ghost[data-modal-close]');
    await sent();

    await click('[data-acc-stock="7001"][data-acc-stock-mode="in"]');
    assert.equal(await text('.modal-card .acc-note'), 'Milk — موجودی فعلی: ۱۲ l');
    await page.fill('#acc-stock-amount', '0');
    await click('#acc-stock-save');
    assert.deepEqual(await toast(), [AMOUNT_POSITIVE, 'error']);
    assert.deepEqual(await sent(), []);

    // Out hides the price and keeps the typed amount; a count of 0 is accepted.
    await page.fill('#acc-stock-amount', '2.5');
    await click('[data-modal-panel] [data-acc-stock-mode="out"]');
    assert.equal(await count('#acc-stock-price'), 0);
    assert.equal(await value('#acc-stock-amount'), fa('2.5'));
    await click('[data-modal-panel] [data-acc-stock-mode="adjust"]');
    assert.equal(await text('label:has(#acc-stock-amount) span'), ADJUST_AMOUNT);
    await page.fill('#acc-stock-amount', '0');
    await click('#acc-stock-save');
    // The stock it showed is read again just before the movement.
    assert.deepEqual((await sent()).slice(0, 2), [['/accounting/inventory/list', { search: '', category: '' }], ['/accounting/inventory/stock',
      { item_id: 7001, mode: 'adjust', amount: 0, unit_price: 0, note: '' }]]);
    assert.deepEqual(await toast(), [STOCK_SAVED, 'ok']);
    assert.ok((await text('[data-acc-item="7001"] .acc-inv-qty')).startsWith('موجودی: ۰ l'));

    await click('[data-acc-stock="7001"][data-acc-stock-mode="in"]');
    await page.fill('#acc-stock-amount', '4');
    await page.fill('#acc-stock-price', '۵۰۰۰۰');
    await page.fill('#acc-stock-note', 'delivery');
    await click('#acc-stock-save');
    assert.deepEqual((await sent())[1][1], { item_id: 7001, mode: 'in', amount: 4, unit_price: 50000,
                                             note: 'delivery' });

    await click('[data-acc-stock="7001"][data-acc-stock-mode="out"]');
    await page.fill('#acc-stock-amount', '1');
    await refuseNext('/accounting/inventory/stock');
    await click('#acc-stock-save');
    assert.deepEqual(await toast(), [REFUSED, 'error']);
    assert.equal(await modal(), 'acc-stock');
    assert.equal(await value('#acc-stock-amount'), fa('1'));
    await click('.modal-card .ghost[data-modal-close]');

    await click('[data-acc-movements="7001"]');
    assert.equal(await count('.modal-card .acc-line'), 2);
    assert.equal(await text('.modal-card .acc-line:first-child .acc-line-side .bad'), '-۱۲ l');
    assert.equal(await text('.modal-card .acc-line:nth-child(2) .acc-line-side .ok'), '۴ l');
    assert.ok((await text('.modal-card .acc-line:nth-child(2)')).includes('delivery'));
    await session.screenshots('panel-accounting-movements');
    await click('.modal-card .ghost[data-modal-close]');
  });

  test('waste: the totals, the reason filter and the date range', async () => {
    await openSub('waste');
    assert.equal(await text('.acc-count-line'),
                 `${fa(2)}${WASTE_COUNT_MIDDLE}۱۰٫۵${WASTE_AMOUNT_MIDDLE}${money('1,265,000')}` +
                 `Broken: ${money('15,000')} (۱)، Expired: ${money('1,250,000')} (۱)`);
    await session.screenshots('panel-accounting-waste');
    await page.selectOption('#acc-waste-reason-filter', 'broken');
    assert.deepEqual(await sent(), []);
    await click('[data-acc-waste-apply]');
    assert.deepEqual(await sent(), [['/accounting/waste/list', { reason: 'broken', from: '', to: '' }]]);
    assert.equal(await count('[data-acc-waste-row]'), 1);

    await page.selectOption('#acc-waste-reason-filter', '');
    await inPage(page, (m) => Object.assign(m.currentPanel().accounting.waste.filter,
                                            { from: '1404/10/01', to: '1404/10/30' }));
    await click('[data-acc-waste-apply]');
    assert.deepEqual((await sent())[0][1], { reason: '', from: '1404/10/01', to: '1404/10/30' });
    assert.deepEqual(await page.locator('[data-acc-waste-row]').evaluateAll(
      (rows) => rows.map((row) => row.getAttribute('data-acc-waste-row'))), ['7403']);
    assert.equal(await value('[data-acc-date="waste.filter.from"]'), '۱۴۰۴/۱۰/۰۱');

    // A day picked for "from" reloads the list at once.
    await click('[data-acc-date="waste.filter.from"]');
    await click('[data-acc-cal-day="1"]');
    const [[path, body]] = await sent();
    assert.equal(path, '/accounting/waste/list');
    assert.match(body.from, /^\d{4}\/\d{2}\/01$/);
    assert.equal(body.to, '1404/10/30');
  });

  test('waste dialog: the preview follows typing in place; refused, saved and deleted', async () => {
    await openSub('waste');
    await click('[data-acc-waste-new]');
    assert.equal(await modal(), 'acc-waste');
    assert.equal(await text('#acc-waste-preview'), PREVIEW_NO_ITEM);
    assert.match(await value('[data-acc-date="waste.draft.date"]'), /^[۰-۹]{4}\/[۰-۹]{2}\/[۰-۹]{2}$/);
    await click('#acc-waste-save');
    assert.deepEqual(await toast(), [WASTE_REQUIRED, 'error']);

    await page.selectOption('#acc-waste-item', '7002');
    await settled();
    const base = `${PREVIEW_STOCK}۳٫۵ kg${PREVIEW_COST_MIDDLE}${money('2,500,000')}`;
    assert.equal(await text('#acc-waste-preview'), base);

    // Each key: the field keeps focus, caret and text (the same element), the preview follows.
    await page.focus('#acc-waste-qty');
    await page.evaluate(() => { document.querySelector('#acc-waste-qty').__kept = true; });
    const steps = [
      ['0', '0', 1, base],
      ['.', '0.', 2, base],
      ['4', '0.4', 3, `${base}${PREVIEW_ESTIMATE_MIDDLE}${money('1,000,000')}`],
      // The user puts the caret between "." and "4".
      [() => page.evaluate(() => document.activeElement.setSelectionRange(2, 2)), '0.4', 2, null],
      ['2', '0.24', 3, `${base}${PREVIEW_ESTIMATE_MIDDLE}${money('600,000')}`],
    ];
    for (const [key, typed, caret, preview] of steps) {
      await (typeof key === 'function' ? key() : page.keyboard.press(key));
      await settled();
      const field = await page.evaluate(() => {
        const input = document.activeElement;
        return { id: input.id, value: input.value, caret: input.selectionStart, kept: input.__kept === true };
      });
      assert.deepEqual(field, { id: 'acc-waste-qty', value: fa(typed), caret, kept: true }, typed);
      if (preview) assert.equal(await text('#acc-waste-preview'), preview, typed);
    }
    // A full redraw meanwhile (an answer arriving) keeps the field, its caret and the text too.
    await page.evaluate(() => document.activeElement.setSelectionRange(1, 1));
    await inPage(page, (m) => m.currentPanel().rerender());
    await settled();
    assert.deepEqual(await page.evaluate(() => {
      const input = document.activeElement;
      return [input.id, input.value, input.selectionStart];
    }), ['acc-waste-qty', fa('0.24'), 1]);
    assert.equal(await text('#acc-waste-preview'), `${base}${PREVIEW_ESTIMATE_MIDDLE}${money('600,000')}`);

    await page.fill('#acc-waste-note', 'dropped');
    await refuseNext('/accounting/waste/register');
    await click('#acc-waste-save');
    assert.deepEqual(await toast(), [REFUSED, 'error']);
    assert.equal(await modal(), 'acc-waste');
    assert.deepEqual([await value('#acc-waste-item'), await value('#acc-waste-qty'),
                      await value('#acc-waste-note')], ['7002', fa('0.24'), 'dropped']);
    await session.screenshots('panel-accounting-waste-dialog');

    const today = await inPage(page, (m) => m.currentPanel().accounting.waste.draft.date);
    await click('#acc-waste-save');
    assert.deepEqual((await sent()).find(([path]) => path === '/accounting/waste/register'), ['/accounting/waste/register',
      { item_id: 7002, qty: 0.24, reason: 'broken', date: today, note: 'dropped' }]);
    assert.deepEqual(await toast(), [WASTE_SAVED, 'ok']);
    assert.equal(await count('[data-acc-waste-row]'), 3);
    assert.equal(await inPage(page, (m) => m.currentPanel().accounting.loaded.has('inventory')), false);

    await click('[data-acc-waste-delete="7403"]');
    await click('#panel-confirm-run');
    assert.deepEqual((await sent()).slice(0, 2), [
      ['/accounting/waste/list', { reason: '', from: '', to: '' }],
      ['/accounting/waste/delete', { movement_id: 7403 }],
    ]);
    assert.deepEqual(await toast(), [WASTE_DELETED, 'ok']);
    const cups = (await server.control('panel/state')).accounting.inventory.find((i) => i.id === 7003);
    assert.equal(cups.stock, 400);
  });

  // Waste and a stock-out above the stock on hand: the shortfall is named and asked about before
  // anything is sent; declining (by the cancel button or the close icon) returns to the dialog as
  // typed and sends nothing; confirming sends the request as it stands. Less than the stock asks
  // nothing; the stock weighed is the current one, and a stock below 0 covers nothing.
  test('taking out more than is on hand names the shortfall and asks first', async () => {
    const dialogs = [
      { sub: 'waste', open: '[data-acc-waste-new]', dialog: 'acc-waste', save: '#acc-waste-save',
        choose: () => page.selectOption('#acc-waste-item', '7002'), amount: '#acc-waste-qty',
        note: '#acc-waste-note', saved: WASTE_SAVED, path: '/accounting/waste/register', item: 7002,
        name: 'Coffee beans', unit: 'kg', part: ['3', 0.5], over: ['۲', 2], left: -1.5, missing: '۱٫۵',
        body: (today) => ({ item_id: 7002, qty: 2, reason: 'broken', date: today, note: 'mould' }) },
      { sub: 'inventory', open: '[data-acc-stock="7001"][data-acc-stock-mode="out"]', dialog: 'acc-stock',
        save: '#acc-stock-save', choose: async () => {}, amount: '#acc-stock-amount', note: '#acc-stock-note',
        saved: STOCK_SAVED, path: '/accounting/inventory/stock', item: 7001, name: 'Milk', unit: 'l',
        part: ['10', 2], over: ['5', 5], left: -3, missing: '۳',
        body: () => ({ item_id: 7001, mode: 'out', amount: 5, unit_price: 0, note: 'mould' }) },
    ];
    const declines = ['.modal-card .ghost[data-modal-close]', '.modal-card .modal-close'];
    const qty = (n, unit) => `${n < 0 ? '-' : ''}${fa(String(Math.abs(n))).replace('.', '\u066b')} ${unit}`;
    const stockOf = async (id) => (await server.control('panel/state')).accounting.inventory.find((i) => i.id === id).stock;
    const openDialog = async (d, amount) => {
      await click(d.open);
      await d.choose();
      await page.fill(d.amount, amount);
      await settled();
    };
    for (const d of dialogs) {
      // Less than the stock: sent at once.
      await openSub(d.sub);
      await openDialog(d, d.part[0]);
      await click(d.save);
      assert.deepEqual([await modal(), (await sent()).filter(([path]) => path === d.path).length], [null, 1], d.sub);
      assert.equal(await stockOf(d.item), d.part[1]);

      await openDialog(d, d.over[0]);
      await page.fill(d.note, 'mould');
      await click(d.save);
      assert.deepEqual([await modal(), await text('.modal-card h2')], ['confirm', SHORTFALL_TITLE], d.sub);
      assert.deepEqual((await sent()).filter(([path]) => path === d.path), []);
      assert.equal(await text('.modal-card p'),
                   shortfallMessage(d.name, qty(d.part[1], d.unit), qty(d.over[1], d.unit), `${d.missing} ${d.unit}`));
      assert.equal(await text('.modal-card strong.bad'), `${d.missing} ${d.unit}`);
      // Read right to left, each quantity's unit comes after its number.
      const unitAfterNumber = await page.evaluate(() => [...document.querySelectorAll('.modal-card p bdi')]
        .filter((bdi) => / /.test(bdi.textContent) && /[۰-۹]/.test(bdi.textContent))
        .map((bdi) => {
          const node = bdi.firstChild;
          const space = node.textContent.lastIndexOf(' ');
          const range = document.createRange();
          range.setStart(node, 0);
          range.setEnd(node, space);
          const number = range.getBoundingClientRect();
          range.setStart(node, space + 1);
          range.setEnd(node, node.textContent.length);
          const unit = range.getBoundingClientRect();
          return number.left >= unit.right - 1;
        }));
      assert.deepEqual(unitAfterNumber, [true, true, true], d.sub);
      assert.equal(await text('#panel-confirm-run'), SHORTFALL_CONFIRM);
      await session.screenshots(`panel-accounting-shortfall-${d.sub}`);

      // Declined either way: back in the dialog with everything typed, nothing sent.
      for (const decline of declines) {
        await click(decline);
        assert.equal(await modal(), d.dialog, `${d.sub} ${decline}`);
        assert.deepEqual([await value(d.amount), await value(d.note)], [fa(d.over[0]), 'mould']);
        if (d.sub === 'waste') assert.equal(await value('#acc-waste-item'), '7002');
        await click(d.save);
        assert.equal(await modal(), 'confirm');
      }
      assert.deepEqual((await sent()).filter(([path]) => path === d.path), []);

      // Confirmed: sent as it stands, and the dialog closes as any save does.
      const today = await inPage(page, (m) => m.currentPanel().accounting.waste.draft?.date ?? null);
      await click('#panel-confirm-run');
      assert.deepEqual((await sent()).find(([path]) => path === d.path), [d.path, d.body(today)], d.sub);
      assert.deepEqual([await toast(), await modal()], [[d.saved, 'ok'], null]);
      assert.equal(await stockOf(d.item), d.left);

      // The next take-out is weighed against the stock now below 0: all of it is missing.
      await openDialog(d, '1');
      await click(d.save);
      assert.equal(await modal(), 'confirm');
      assert.equal(await text('.modal-card p'),
                   shortfallMessage(d.name, qty(d.left, d.unit), qty(1, d.unit), qty(1, d.unit)));
      await click(declines[0]);
      await click(declines[0]);
      assert.deepEqual([await modal(), (await sent()).filter(([path]) => path === d.path)], [null, []]);
    }
  });

  test('suppliers: the list, search on Enter, saved, refused and deleted', async () => {
    await openSub('suppliers');
    assert.equal(await text('.acc-count-line'), `۲${SUP_COUNT_MIDDLE}${money('1,200,000')}`);
    assert.equal(await text('[data-acc-sup-row="7102"] .acc-line-main small'), '');
    assert.equal(await text('[data-acc-sup-row="7101"] .acc-line-main small'), `Dairy Co، ${fa('02100000000')}`);
    await session.screenshots('panel-accounting-suppliers');

    await page.fill('#acc-sup-search', 'Bean');
    await settled();
    assert.deepEqual(await sent(), []);
    await page.press('#acc-sup-search', 'Enter');
    await settled();
    assert.deepEqual(await sent(), [['/accounting/suppliers/list', { search: 'Bean' }]]);
    assert.equal(await count('[data-acc-sup-row]'), 1);

    await click('[data-acc-sup-new]');
    await click('#acc-supplier-save');
    assert.deepEqual(await toast(), [SUP_REQUIRED, 'error']);
    await page.fill('#acc-supplier-name', '  Nut Co ');
    await page.fill('#acc-supplier-phone', '0912');
    await refuseNext('/accounting/suppliers/save');
    await click('#acc-supplier-save');
    assert.deepEqual(await toast(), [REFUSED, 'error']);
    assert.equal(await value('#acc-supplier-name'), '  Nut Co ');
    await click('#acc-supplier-save');
    assert.deepEqual((await sent())[0], ['/accounting/suppliers/save',
      { id: 0, name: 'Nut Co', company: '', phone: '0912', description: '' }]);
    assert.deepEqual(await toast(), [SUP_SAVED, 'ok']);

    await page.fill('#acc-sup-search', '');
    await click('[data-acc-sup-search]');
    await sent();
    await click('[data-acc-sup-edit="7101"]');
    assert.equal(await value('#acc-supplier-name'), 'Dairy Farm');
    await page.fill('#acc-supplier-desc', 'milk and cream');
    await click('#acc-supplier-save');
    assert.deepEqual((await sent()).find(([path]) => path === '/accounting/suppliers/save')[1], { id: 7101, name: 'Dairy Farm', company: 'Dairy Co',
                                             phone: '02100000000', description: 'milk and cream' });

    await click('[data-acc-sup-delete="7102"]');
    assert.equal(await text('.modal-card p'), `${SUP_DELETE_PREFIX}Bean Roasters${SUP_DELETE_SUFFIX}`);
    await refuseNext('/accounting/suppliers/delete');
    await click('#panel-confirm-run');
    assert.deepEqual(await toast(), [REFUSED, 'error']);
    assert.equal(await modal(), 'confirm');
    await click('#panel-confirm-run');
    assert.deepEqual(await toast(), [SUP_DELETED, 'ok']);
    assert.equal(await count('[data-acc-sup-row="7102"]'), 0);
  });

  test('Enter in a dialog\'s field presses its save, in every accounting dialog of the stock', async () => {
    // [sub-tab, the button that opens the dialog, the field typed in, the text, the refusal]
    const cases = [
      ['inventory', '[data-acc-item-new]', '#acc-item-notes', 'x', ITEM_REQUIRED],
      ['waste', '[data-acc-waste-new]', '#acc-waste-qty', '1', WASTE_REQUIRED],
      ['suppliers', '[data-acc-sup-new]', '#acc-supplier-phone', '0912', SUP_REQUIRED],
    ];
    for (const [sub, open, field, typed, refusal] of cases) {
      await openSub(sub);
      await click(open);
      await page.fill(field, typed);
      await page.press(field, 'Enter');
      await settled();
      assert.deepEqual(await toast(), [refusal, 'error'], sub);
      assert.deepEqual(await sent(), [], sub);
      assert.ok(await modal(), sub);
      await click('.modal-actions [data-modal-close]');
    }
  });

  test('buttons by capability', async () => {
    const BUTTONS = ['[data-acc-item-new]', '[data-acc-item-edit]', '[data-acc-item-delete]',
                     '[data-acc-stock]', '[data-acc-movements]', '[data-acc-waste-new]',
                     '[data-acc-waste-delete]', '[data-acc-sup-new]', '[data-acc-sup-edit]',
                     '[data-acc-sup-delete]'];
    const cases = [
      [['inventory_manage'], ['[data-acc-item-new]', '[data-acc-item-edit]', '[data-acc-item-delete]',
                              '[data-acc-movements]', '[data-acc-waste-delete]']],
      [['inventory_stock'], ['[data-acc-stock]', '[data-acc-movements]']],
      [['waste_register'], ['[data-acc-movements]', '[data-acc-waste-new]']],
      [['supplier_manage'], ['[data-acc-movements]', '[data-acc-sup-new]', '[data-acc-sup-edit]',
                             '[data-acc-sup-delete]']],
      [['report_view'], ['[data-acc-movements]']],
    ];
    for (const [permissions, shown] of cases) {
      const found = [];
      for (const sub of ['inventory', 'waste', 'suppliers']) {
        await openSub(sub, permissions);
        for (const selector of BUTTONS) if ((await count(selector)) > 0) found.push(selector);
      }
      assert.deepEqual(found.sort(), [...shown].sort(), permissions.join());
      // Without the capability an opening method does nothing.
      if (!permissions.includes('inventory_manage')) {
        await inPage(page, (m) => m.currentPanel().accounting.inventory.openItem(0));
        assert.equal(await modal(), null);
      }
    }
    const all = await inPage(page, (m) => m.currentPanel().bootstrap.permissions);
    assert.ok(Array.isArray(all));
    await openSub('inventory', ['inventory_manage', 'inventory_stock', 'waste_register', 'supplier_manage']);
  });

  test('hostile server values are drawn as text', async () => {
    await openSub('summary');
    const evil = '"><img src=x onerror="window.__hit=1">';
    await server.control('panel/state', { accounting: {
      inventory: [{ id: `1" onmouseover="window.__hit=2`, name: evil, unit: `u' onfocus='x`,
                    category: `c" autofocus onfocus="window.__hit=3`, grams_per_unit: 0,
                    reorder_level: 0, notes: '', stock: 1, unit_cost: 1 }],
      waste_reasons: { [`r" data-x="1`]: `<b>${evil}</b>` },
      movements: [{ id: 1, item_id: 5, type: 'waste', reason: 'r', reason_label: evil, item_name: evil,
                    item_unit: evil, note: evil, qty: 1, amount_value: 1, date: evil }],
      suppliers: [{ id: `9" onclick="window.__hit=4`, name: `<script>window.__hit=5</script>`,
                    company: evil, phone: evil, description: evil }],
    } });
    for (const sub of ['inventory', 'waste', 'suppliers']) {
      await click(`[data-acc-sub="${sub}"]`);
      if (sub === 'waste') await click('[data-acc-waste-new]');
      const found = await page.evaluate(() => {
        const root = document.querySelector('.panel-shell');
        const bad = [...root.querySelectorAll('*')].filter((el) => [...el.attributes].some(
          (a) => a.name.startsWith('on') || a.name === 'autofocus' || a.name === 'data-x'));
        return { bad: bad.length, tags: root.querySelectorAll('img, script, b').length, hit: window.__hit ?? null };
      });
      assert.deepEqual(found, { bad: 0, tags: 0, hit: null }, sub);
      assert.ok((await page.textContent('.panel-shell')).includes('<img src=x'), sub);
      await inPage(page, (m) => {
        m.currentPanel().closeModal();
        m.currentPanel().rerender();
      });
      await settled();
    }
  });

  test('no console errors', () => {
    const unexpected = session.consoleErrors.filter((e) => !/status of (4|5)\d\d/.test(e));
    assert.deepEqual(unexpected, []);
  });
});
