// The accounting section's payroll and financial report in Chromium against the test server's
// panel fixture: the month bar moved across a year, the staff cards with their figures and the
// buttons each capability offers, a salary plan saved, an entry booked through its dialog (its
// date from the date picker), an entry deleted and the month's base salaries booked from the
// plans; the report for each date preset with its boxes and detail blocks; refusals shown with
// what the user typed kept; hostile server values drawn as text. The page's clock for the
// section stands on 1403/01/10 (29 March 2024, Tehran).
import { test, describe } from 'node:test';
import assert from 'node:assert/strict';
import { inPage, fa, money } from './support/harness.mjs';
import { panelSuite, REFUSED } from './support/panel_session.mjs';

const NOW = Date.UTC(2024, 2, 29, 8, 0, 0);

const CURRENT_MONTH = ' (ماه جاری)';
const PAYROLL_NOTE = 'مانده هر کارمند = (حقوق پایه + پاداش) − کسورات − (مساعده + علی\u200cالحساب + پرداخت حقوق).';
const NO_ENTRIES = 'رکوردی برای این ماه ثبت نشده است.';
const NO_STAFF = 'کارمندی متصل به کسب\u200cوکار یافت نشد؛ ابتدا از بخش مدیریت کارمند اضافه کنید.';
const PLAN_SAVED = 'حقوق توافقی ذخیره شد.';
const ENTRY_SAVED = 'رکورد حقوق ثبت شد.';
const ENTRY_DELETED = 'رکورد حقوق حذف شد.';
const AMOUNT_POSITIVE = 'مبلغ باید بیشتر از صفر باشد.';
const DIALOG_TITLE = 'رکورد حقوق';
const DELETE_TITLE = 'حذف رکورد حقوق';
const DELETE_MESSAGE = 'این رکورد حقوق حذف شود؟';
const APPLY_MONTH = 'ثبت حقوق پایه از پلن';
const APPLY_MESSAGE = 'حقوق پایه (از پلن ذخیره\u200cشده) برای همه کارمندان در ماه ۱۴۰۳/۰۱ ثبت/به\u200cروز شود؟';
const APPLY_BUTTON = 'ثبت حقوق پایه';
const APPLY_DONE = 'حقوق پایه ماه ثبت شد.';
const REPORT_NOTE = 'مقایسهٔ فروش در برابر خروج پول (هزینه\u200cهای جاری، خرید اقلام و حقوق پرداختی) در بازهٔ انتخابی.';
const READY = 'آماده تحویل';

describe('accounting payroll and report', () => {
  let session;
  let page;
  let server;
  const flow = panelSuite((opened) => {
    session = opened;
    ({ page, server } = session);
  });
  const { click, text, texts, value, count, modal, toast, sent, settled, refuseNext } = flow;

  const card = (staffId) => `[data-acc-payroll-row="${staffId}"]`;
  // The figures of a staff card as label → [value, mark].
  const figures = (staffId) => page.$$eval(`${card(staffId)} .acc-pay-stat`, (stats) =>
    Object.fromEntries(stats.map((s) => [s.firstElementChild.textContent,
                                         [s.lastElementChild.textContent, s.lastElementChild.className]])));
  const buttons = (staffId) => page.$$eval(`${card(staffId)} [data-acc-payroll-open]`, (list) =>
    list.map((b) => [b.getAttribute('data-acc-payroll-type'), b.textContent, !b.disabled]));

  // A fresh fixture, no dialog, the chosen month and preset forgotten, the section's clock on
  // NOW and the given permissions (all by default); then the sub-tab shown.
  const openSub = (key, { permissions = null, subs = null } = {}) => flow.openSub(key, {
    now: NOW,
    permissions: permissions ??
      ['payroll_manage', 'payroll_advance', 'invoice_manage', 'report_view'],
    subs,
    drafts: ['accPlan'],
    fields: {
      'accounting.payroll.period': '', 'accounting.report.preset': 'today',
      'accounting.payroll.answer': null, 'accounting.report.answer': null,
    },
  });

  test('payroll: month bar, totals and staff cards, moved across the year', async () => {
    await openSub('summary');
    await click('[data-acc-sub="payroll"]');
    assert.deepEqual(await sent(), [['/accounting/payroll/board', { period: '1403/01' }]]);
    assert.equal(await text('#acc-payroll-month'), `۱۴۰۳/۰۱${CURRENT_MONTH}`);
    assert.equal(await text('.acc-body .acc-note'), PAYROLL_NOTE);
    assert.equal(await text('#acc-payroll-totals'),
                 `مجموع ماه ۱۴۰۳/۰۱: پایه ${money('15,000,000')} · پاداش ${money('0')} · پورسانت ` +
                 `${money('500,000')} · کسورات ${money('0')} · پرداختی ${money('2,000,000')} · مانده ` +
                 `${money('13,000,000')}`);

    assert.equal(await text(`${card(11)} .acc-pay-head`), `Kitchen StaffCook، ${fa('09120000011')}`);
    assert.equal(await text(`${card(12)} .acc-pay-head small`), 'Cashier');
    assert.equal(await value(`${card(11)} [data-acc-plan-input="11"]`), '۲۰,۰۰۰,۰۰۰');
    // Commission shows only above 0; the remaining amount is marked bad above 0, good at 0.
    assert.deepEqual(await figures(12), {
      'حقوق پایه': [money('15,000,000'), ''], 'پاداش': [money('0'), ''],
      'پورسانت خدمات': [money('500,000'), ''], 'کسورات': [money('0'), ''],
      'مساعده': [money('2,000,000'), ''], 'علی\u200cالحساب': [money('0'), ''],
      'پرداخت حقوق': [money('0'), ''], 'مانده قابل پرداخت': [money('13,000,000'), 'bad'],
    });
    assert.ok(!('پورسانت خدمات' in await figures(11)));
    assert.deepEqual((await figures(11))['مانده قابل پرداخت'], [money('0'), 'good']);
    assert.deepEqual(await texts(`${card(12)} [data-acc-payroll-entry]`),
                     [`Base salary ۱۴۰۳/۰۱/۰۱${money('15,000,000')}حذف`,
                      `Advance Nowruz ۱۴۰۳/۰۱/۰۵${money('2,000,000')}حذف`]);
    assert.equal(await text(`${card(11)} .acc-empty`), NO_ENTRIES);
    await session.screenshots('panel-accounting-payroll');

    // Back one month crosses into 1402/12: not the current month; 11 was paid more than booked.
    await click('[data-acc-payroll-shift="-1"]');
    assert.deepEqual(await sent(), [['/accounting/payroll/board', { period: '1402/12' }]]);
    assert.equal(await text('#acc-payroll-month'), '۱۴۰۲/۱۲');
    assert.deepEqual((await figures(11))['مانده قابل پرداخت'], [money('-18,000,000'), 'warn']);
    assert.deepEqual(await texts(`${card(11)} [data-acc-payroll-entry]`),
                     [`Salary payment ۱۴۰۲/۱۲/۲۸${money('18,000,000')}حذف`]);
    await click('[data-acc-payroll-shift="1"]');
    await click('[data-acc-payroll-shift="1"]');
    assert.deepEqual((await sent()).map(([, body]) => body.period), ['1403/01', '1403/02']);
    assert.equal(await text('#acc-payroll-month'), '۱۴۰۳/۰۲');

    await server.control('panel/state', { accounting: { payroll: { rows: [] } } });
    await click('[data-acc-payroll-shift="-1"]');
    assert.equal(await text('.acc-body .acc-empty'), NO_STAFF);
  });

  test('payroll buttons by capability', async () => {
    const cases = [
      // permissions, buttons of 11 and 12 as [type, enabled], apply and plan controls shown
      [['payroll_advance'], [['advance', true], ['on_account', true]],
       [['advance', true], ['on_account', true]], false],
      [['payroll_manage'],
       [['base', true], ['advance', false], ['on_account', false], ['bonus', true], ['deduction', true],
        ['salary', false]],
       [['base', true], ['advance', false], ['on_account', false], ['bonus', true], ['deduction', true],
        ['salary', false]], true],
      // Paying out the remaining amount is a salary payment: it needs payrollAdvance too.
      [['payroll_manage', 'payroll_advance'],
       [['base', true], ['advance', true], ['on_account', true], ['bonus', true], ['deduction', true],
        ['salary', false]],
       [['base', true], ['advance', true], ['on_account', true], ['bonus', true], ['deduction', true],
        ['salary', true]], true],
    ];
    for (const [permissions, staff11, staff12, manage] of cases) {
      await openSub('payroll', { permissions });
      const shown = async (id) => (await buttons(id)).map(([type, , enabled]) => [type, enabled]);
      assert.deepEqual(await shown(11), staff11, permissions.join());
      assert.deepEqual(await shown(12), staff12, permissions.join());
      assert.equal(await count('[data-acc-payroll-apply]'), manage ? 1 : 0);
      assert.equal(await count('[data-acc-plan-save]'), manage ? 2 : 0);
      assert.equal(await count('[data-acc-payroll-delete]'), manage ? 2 : 0);
      assert.equal(await page.isDisabled('[data-acc-plan-input="11"]'), !manage);
    }
    await openSub('payroll');
    assert.deepEqual((await buttons(12)).map(([, label]) => label),
                     ['حقوق پایه', '+ مساعده', '+ علی\u200cالحساب', '+ پاداش', '− کسورات', 'پرداخت مانده']);
  });

  test('plan save: refused with the typed plan kept, then saved', async () => {
    await openSub('payroll');
    await page.fill('[data-acc-plan-input="11"]', '۲۲۰۰۰۰۰۰');
    await refuseNext('/accounting/payroll/plan-save');
    await click('[data-acc-plan-save="11"]');
    assert.deepEqual(await toast(), [REFUSED, 'error']);
    assert.equal(await value('[data-acc-plan-input="11"]'), '۲۲۰۰۰۰۰۰');
    await sent();

    await click('[data-acc-plan-save="11"]');
    // The plan its row showed is read again just before the save.
    assert.deepEqual(await sent(), [
      ['/accounting/payroll/board', { period: '1403/01' }],
      ['/accounting/payroll/plan-save', { staff_id: 11, base_salary: 22000000 }],
      ['/accounting/payroll/board', { period: '1403/01' }],
    ]);
    assert.deepEqual(await toast(), [PLAN_SAVED, 'ok']);
    const rows = (await server.control('panel/state')).accounting.payroll.rows;
    assert.equal(rows.find((r) => r.staff_id === 11).plan_salary, 22000000);
    assert.equal(await value('[data-acc-plan-input="11"]'), '۲۲,۰۰۰,۰۰۰');
  });

  test('entry dialog: starting amounts, the date from the picker, refused, checked and saved', async () => {
    await openSub('payroll');
    // The remaining amount fills a salary payment.
    await click('[data-acc-payroll-open="12"][data-acc-payroll-type="salary"]');
    assert.equal(await value('#acc-payroll-amount'), '۱۳,۰۰۰,۰۰۰');
    await click('.modal-card [data-modal-close]');

    // No base yet: the base entry starts with the plan.
    await click('[data-acc-payroll-open="11"][data-acc-payroll-type="base"]');
    assert.equal(await modal(), 'acc-payroll');
    assert.equal(await text('.modal-card h2'), DIALOG_TITLE);
    assert.equal(await text('#acc-payroll-who'), 'Kitchen Staff (Cook) — ماه: ۱۴۰۳/۰۱');
    assert.equal(await value('#acc-payroll-amount'), '۲۰,۰۰۰,۰۰۰');
    assert.equal(await value('#acc-payroll-type'), 'base');
    assert.deepEqual(await page.$$eval('#acc-payroll-type option', (o) => o.map((x) => x.value)),
                     ['advance', 'base', 'bonus', 'deduction', 'on_account', 'salary']);
    assert.equal(await value('[data-acc-date="payroll.draft.date"]'), '۱۴۰۳/۰۱/۱۰');
    assert.equal(await value('#acc-payroll-period'), '۱۴۰۳/۰۱');
    assert.equal(await page.getAttribute('#acc-payroll-amount', 'placeholder'), '۰');
    await page.fill('#acc-payroll-note', 'Farvardin');

    // The picker closed without a pick returns to the dialog; a pick fills the date only.
    await click('[data-acc-date="payroll.draft.date"]');
    assert.equal(await modal(), 'acc-calendar');
    await click('.modal-card [data-modal-close]');
    assert.equal(await modal(), 'acc-payroll');
    assert.equal(await value('#acc-payroll-note'), 'Farvardin');
    await click('[data-acc-date="payroll.draft.date"]');
    await click('[data-acc-cal-day="3"]');
    assert.equal(await modal(), 'acc-payroll');
    assert.equal(await value('[data-acc-date="payroll.draft.date"]'), '۱۴۰۳/۰۱/۰۳');
    assert.equal(await value('#acc-payroll-note'), 'Farvardin');
    assert.deepEqual(await sent(), []);

    // A type change redraws the dialog with what was typed.
    await page.selectOption('#acc-payroll-type', 'bonus');
    await settled();
    await page.fill('#acc-payroll-amount', '');
    await click('#acc-payroll-save');
    assert.deepEqual(await toast(), [AMOUNT_POSITIVE, 'error']);
    assert.deepEqual(await sent(), []);
    await page.selectOption('#acc-payroll-type', 'base');
    await settled();
    await page.fill('#acc-payroll-amount', '۲۰۰۰۰۰۰۰');

    await refuseNext('/accounting/payroll/entry-save');
    await click('#acc-payroll-save');
    assert.deepEqual(await toast(), [REFUSED, 'error']);
    assert.equal(await modal(), 'acc-payroll');
    assert.deepEqual([await value('#acc-payroll-type'), await value('#acc-payroll-amount'),
                      await value('[data-acc-date="payroll.draft.date"]'), await value('#acc-payroll-note')],
                     ['base', '۲۰۰۰۰۰۰۰', '۱۴۰۳/۰۱/۰۳', 'Farvardin']);
    await session.screenshots('panel-accounting-payroll-dialog');
    await sent();

    await click('#acc-payroll-save');
    assert.deepEqual(await sent(), [
      ['/accounting/payroll/board', { period: '1403/01' }],
      ['/accounting/payroll/entry-save', { staff_id: 11, type: 'base', amount: 20000000, date: '1403/01/03',
                                           period: '1403/01', note: 'Farvardin' }],
      ['/accounting/payroll/board', { period: '1403/01' }],
    ]);
    assert.deepEqual(await toast(), [ENTRY_SAVED, 'ok']);
    assert.equal(await modal(), null);
    assert.deepEqual((await figures(11))['مانده قابل پرداخت'], [money('20,000,000'), 'bad']);
    assert.deepEqual(await texts(`${card(11)} [data-acc-payroll-entry]`),
                     [`Base salary Farvardin ۱۴۰۳/۰۱/۰۳${money('20,000,000')}حذف`]);
  });

  test('an entry deleted after a refusal, then the month booked from the plans', async () => {
    await openSub('payroll');
    await click('[data-acc-payroll-delete="7502"]');
    assert.equal(await text('.modal-card h2'), DELETE_TITLE);
    assert.ok((await text('.modal-card')).includes(DELETE_MESSAGE));
    await refuseNext('/accounting/payroll/entry-delete');
    await click('#panel-confirm-run');
    assert.deepEqual(await toast(), [REFUSED, 'error']);
    assert.equal(await modal(), 'confirm');
    await click('#panel-confirm-run');
    assert.deepEqual((await sent()).slice(-2), [
      ['/accounting/payroll/entry-delete', { id: 7502 }],
      ['/accounting/payroll/board', { period: '1403/01' }],
    ]);
    assert.deepEqual(await toast(), [ENTRY_DELETED, 'ok']);
    assert.equal(await modal(), null);
    assert.deepEqual((await figures(12))['مانده قابل پرداخت'], [money('15,000,000'), 'bad']);

    await click('[data-acc-payroll-apply]');
    assert.equal(await text('.modal-card h2'), APPLY_MONTH);
    assert.ok((await text('.modal-card')).includes(APPLY_MESSAGE));
    assert.equal(await text('#panel-confirm-run'), APPLY_BUTTON);
    assert.ok(!(await page.getAttribute('#panel-confirm-run', 'class')).includes('danger'));
    await click('#panel-confirm-run');
    assert.deepEqual(await sent(), [
      ['/accounting/payroll/apply-month', { period: '1403/01' }],
      ['/accounting/payroll/board', { period: '1403/01' }],
    ]);
    assert.deepEqual(await toast(), [APPLY_DONE, 'ok']);
    assert.equal(await modal(), null);
    assert.deepEqual((await figures(11))['حقوق پایه'], [money('20,000,000'), '']);
    assert.deepEqual((await figures(12))['حقوق پایه'], [money('15,000,000'), '']);
  });

  // preset, range sent, boxes (title → [side, value]), net mark, blocks (title → first line)
  const PRESETS = [
    ['today', ['1403/01/10', '1403/01/10'],
     { sales: ['۲ سفارش', '1,650,000'], expenses: ['۱ مورد', '300,000'], purchases: ['۱ فاکتور', '600,000'],
       payroll: ['۰ پرداخت', '0'], net: ['', '750,000'] }, 'good',
     { 'فروش (۲)': `۱۴۰۳/۰۱/۱۰ ۰۹:۳۰ — Counter، ${'تکمیل\u200cشده'}`,
       'هزینه\u200cهای جاری (۱)': '۱۴۰۳/۰۱/۱۰ ۱۰:۰۰ — Rent',
       'خرید اقلام (۱)': '۱۴۰۳/۰۱/۱۰ — Dairy Farm · فاکتور A-17' }, '900,000'],
    ['yesterday', ['1403/01/09', '1403/01/09'],
     { sales: ['۱ سفارش', '800,000'], expenses: ['۰ مورد', '0'], purchases: ['۰ فاکتور', '0'],
       payroll: ['۰ پرداخت', '0'], net: ['', '800,000'] }, 'good',
     { 'فروش (۱)': `۱۴۰۳/۰۱/۰۹ ۲۰:۰۵ — Counter، ${'تکمیل\u200cشده'}` }, '0'],
    ['last7', ['1403/01/04', '1403/01/10'],
     { sales: ['۳ سفارش', '2,450,000'], expenses: ['۲ مورد', '420,000'], purchases: ['۱ فاکتور', '600,000'],
       payroll: ['۱ پرداخت', '2,000,000'], net: ['', '-570,000'] }, 'bad',
     { 'فروش (۳)': `۱۴۰۳/۰۱/۱۰ ۰۹:۳۰ — Counter، ${'تکمیل\u200cشده'}`,
       'هزینه\u200cهای جاری (۲)': '۱۴۰۳/۰۱/۱۰ ۱۰:۰۰ — Rent',
       'خرید اقلام (۱)': '۱۴۰۳/۰۱/۱۰ — Dairy Farm · فاکتور A-17',
       'حقوق پرداختی (۱)': '۱۴۰۳/۰۱/۰۵ — Sara، Advance، Nowruz' }, '3,020,000'],
    ['last30', ['1402/12/10', '1403/01/10'],
     { sales: ['۵ سفارش', '4,090,000'], expenses: ['۲ مورد', '420,000'], purchases: ['۲ فاکتور', '3,100,000'],
       payroll: ['۲ پرداخت', '20,000,000'], net: ['', '-19,430,000'] }, 'bad',
     { 'فروش (۵)': `۱۴۰۳/۰۱/۱۰ ۰۹:۳۰ — Counter، ${'تکمیل\u200cشده'}`,
       'هزینه\u200cهای جاری (۲)': '۱۴۰۳/۰۱/۱۰ ۱۰:۰۰ — Rent',
       'خرید اقلام (۲)': '۱۴۰۳/۰۱/۱۰ — Dairy Farm · فاکتور A-17',
       'حقوق پرداختی (۲)': '۱۴۰۳/۰۱/۰۵ — Sara، Advance، Nowruz' }, '23,520,000'],
  ];

  test('report: each preset with its range, boxes and detail blocks', async () => {
    await openSub('summary');
    await click('[data-acc-sub="report"]');
    assert.equal(await text('.acc-body .acc-note'), REPORT_NOTE);
    for (const [preset, [from, to], boxes, netMark, blocks, cashOut] of PRESETS) {
      if (preset !== 'today') await click(`[data-acc-report="${preset}"]`);
      const requests = await sent();
      assert.deepEqual(requests.at(-1), ['/accounting/report', { from, to }], preset);
      assert.deepEqual(await texts('.acc-chip.active[data-acc-report]'),
                       [{ today: 'امروز', yesterday: 'دیروز', last7: '۷ روز اخیر', last30: '۳۰ روز اخیر' }[preset]]);
      assert.equal(await text('#acc-report-range'),
                   `بازه: ${fa(from)} تا ${fa(to)} — خروج پول کل: ${money(cashOut)}`, preset);
      const shown = await page.$$eval('[data-acc-report-box]', (list) => Object.fromEntries(list.map((b) => [
        b.getAttribute('data-acc-report-box'),
        [b.querySelector('small').textContent, b.querySelector('.acc-rpt-value').textContent]])));
      const expected = Object.fromEntries(Object.entries(boxes).map(([k, [side, v]]) => [k, [side, money(v)]]));
      assert.deepEqual(shown, expected, preset);
      assert.deepEqual(await texts('[data-acc-report-box] .acc-rpt-head span'),
                       ['فروش', 'هزینه\u200cهای جاری', 'خرید اقلام', 'حقوق پرداختی', 'تراز نقدی (فروش − خروج پول)']);
      assert.ok((await page.getAttribute('[data-acc-report-box="net"] .acc-rpt-value', 'class')).includes(netMark));
      const shownBlocks = await page.$$eval('[data-acc-report-block]', (list) => Object.fromEntries(list.map((b) => [
        b.querySelector('h4').textContent, b.querySelector('.acc-details-item span').textContent])));
      assert.deepEqual(shownBlocks, blocks, preset);
      if (preset === 'last7') await session.screenshots('panel-accounting-report');
    }
    // A status the order statuses know reads as its label, another one as it is.
    const sales = await texts('[data-acc-report-block="sales"] .acc-details-item span');
    assert.ok(sales.includes(`۱۴۰۳/۰۱/۱۰ ۱۳:۱۰ — Table 4، ${READY}`), sales.join('|'));
    assert.ok(sales.includes('۱۴۰۳/۰۱/۰۲ ۱۱:۰۰ — Delivery، settled_late'), sales.join('|'));
    assert.deepEqual(await texts('[data-acc-report-block="expenses"] .acc-details-item span'),
                     ['۱۴۰۳/۰۱/۱۰ ۱۰:۰۰ — Rent', '۱۴۰۳/۰۱/۰۸ ۱۶:۲۰ — Supplies، Cleaning']);
  });

  test('report: 55 sales show 40 lines under a title counting 55; purchases only with their sub-tab', async () => {
    const sales = Array.from({ length: 55 }, (_, i) => ({
      date: '1403/01/10 09:00', source: `S${i + 1}`, status: 'completed', total: 1000 }));
    await openSub('summary', { subs: ['summary', 'payroll', 'report'] });
    await server.control('panel/state', { accounting: { report: { sales } } });
    await click('[data-acc-sub="report"]');
    assert.equal(await text('[data-acc-report-block="sales"] h4'), 'فروش (۵۵)');
    assert.equal(await count('[data-acc-report-block="sales"] .acc-details-item'), 40);
    assert.equal(await count('[data-acc-report-box="purchases"]'), 0);
    assert.equal(await count('[data-acc-report-block="purchases"]'), 0);
    assert.equal(await text('[data-acc-report-box="sales"] .acc-rpt-value'), money('55,000'));
  });

  test('refused loads show the server message in place of the page', async () => {
    await openSub('summary');
    await refuseNext('/accounting/report', 'گزارش در دسترس نیست');
    await click('[data-acc-sub="report"]');
    assert.equal(await text('.acc-body .acc-empty-error'), 'گزارش در دسترس نیست');
    assert.equal(await count('[data-acc-report]'), 4);
    await click('[data-acc-report="today"]');
    assert.equal(await count('.acc-body .acc-empty-error'), 0);

    await refuseNext('/accounting/payroll/board', 'حقوق در دسترس نیست');
    await click('[data-acc-sub="payroll"]');
    assert.equal(await text('.acc-body .acc-empty-error'), 'حقوق در دسترس نیست');
    assert.equal(await count('[data-acc-payroll-shift]'), 2);
  });

  test('hostile server values are drawn as text', async () => {
    const evil = '"><img src=x onerror="window.__hit=1">';
    await openSub('summary');
    await server.control('panel/state', { accounting: {
      payroll: {
        types: { [`advance" data-x="1`]: `<b>${evil}</b>`, advance: evil },
        rows: [{ staff_id: 11, display_name: evil, role_name: `<script>window.__hit=2</script>`,
                 phone: `p" autofocus onfocus="window.__hit=3`, plan_salary: 0 }],
        entries: [{ id: `5" onclick="window.__hit=4`, staff_id: 11, type: 'advance', amount: 10,
                    date: evil, period: '1403/01', note: evil }],
      },
      report: {
        sales: [{ date: '1403/01/10 09:00', source: evil, status: `x" data-x="2`, total: 1 }],
        expenses: [{ date: '1403/01/10', category: evil, description: evil, amount: 1 }],
        purchases: [{ date: '1403/01/10', supplier: evil, invoice_no: evil, total: 1 }],
      },
    } });
    const probe = () => flow.hostileProbe();
    await click('[data-acc-sub="payroll"]');
    await click('[data-acc-payroll-open="11"][data-acc-payroll-type="advance"]');
    assert.equal(await modal(), 'acc-payroll');
    assert.deepEqual(await probe(), { bad: 0, tags: 0, hit: null });
    // The hostile key is an option's whole value; its label is the option's text.
    const options = await page.$$eval('#acc-payroll-type option', (o) => o.map((x) => [x.value, x.textContent]));
    assert.deepEqual(options.find(([key]) => key.startsWith('advance"')), ['advance" data-x="1', `<b>${evil}</b>`]);
    assert.ok((await page.textContent('.panel-shell')).includes('<img src=x'));
    await click('.modal-card [data-modal-close]');
    await click('[data-acc-sub="report"]');
    await click('[data-acc-report="last7"]');
    assert.deepEqual(await probe(), { bad: 0, tags: 0, hit: null });
    assert.ok((await text('[data-acc-report-block="sales"]')).includes('<img src=x'));
  });

  test('no console errors', () => {
    const unexpected = session.consoleErrors.filter((e) => !/status of (4|5)\d\d/.test(e));
    assert.deepEqual(unexpected, []);
  });
});
