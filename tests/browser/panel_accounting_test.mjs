// The accounting section in Chromium against the test server's panel fixture: which sub-section
// chips a description grants and which capabilities its permissions give, the load and failure
// states of a sub-section, the financial summary, the date presets and the date picker (a range
// picked for a list's filter, and the picker opened from a dialog and closed without a pick).
// The page's clock stands still at a moment the test chooses.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { inPage, settle, quiet, holdAnswer } from './support/harness.mjs';
import {
  openPanelSession, callPanel, panelFields, lastSequence, requestsSince,
} from './support/panel_session.mjs';

const LOADING = 'در حال بارگذاری...';
const NO_SUBS = 'زیربخش مالی فعالی برای شما تعریف نشده است.';
const SUMMARY_EMPTY = 'خلاصهٔ مالی در دسترس نیست.';
const CALENDAR_TITLE = 'انتخاب تاریخ شمسی';
const LABELS = {
  summary: 'خلاصه',
  inventory: 'انبار و اقلام',
  waste: 'ضایعات انبار',
  purchases: 'فاکتور خرید',
  suppliers: 'فروشندگان',
  pricing: 'قیمت\u200cگذاری خودکار',
  payroll: 'حقوق و دستمزد',
  report: 'گزارش مالی',
  cash: 'صندوق و تحویل شیفت',
  activity: 'لاگ فعالیت\u200cها',
};
// The accounting capabilities, in the order the controller knows them, and every permission that
// grants one of them.
const CAPABILITIES = [
  'inventoryManage', 'inventoryStock', 'wasteRegister', 'invoiceManage', 'invoiceView', 'supplierManage',
  'paymentManage', 'pricingManage', 'recipeManage', 'payrollManage', 'payrollAdvance', 'drawerReport',
];
const CAPABILITY_PERMISSIONS = [
  'inventory_manage', 'inventory_stock', 'waste_register', 'invoice_manage', 'invoice_view',
  'payment_manage', 'supplier_manage', 'pricing_manage', 'recipe_manage', 'payroll_manage',
  'payroll_advance', 'drawer_report',
];
const ALL_SUBS = ['summary', 'purchases', 'inventory', 'waste', 'suppliers', 'pricing', 'payroll',
                  'report', 'cash', 'activity'];

// 1403/12/30 23:59 in Iran, one minute before the new year.
const NEW_YEARS_EVE = Date.UTC(2025, 2, 20, 20, 29);
const NEW_YEAR = Date.UTC(2025, 2, 20, 20, 30);

let session;
let page;
let server;
let baseDescription;

const fields = (names) => panelFields(page, names);
// Screenshots without the toast of an earlier step (the clock stands still, so it never expires).
async function screenshots(name) {
  await inPage(page, (m) => { m.uiState.toast = null; m.renderApp(); });
  await settle(page);
  await session.screenshots(name);
}
const render = () => inPage(page, (m) => m.renderApp());
const setPanel = async (values) => {
  await inPage(page, (m, v) => {
    const panel = m.currentPanel();
    for (const [name, value] of Object.entries(v)) {
      const path = name.split('.');
      const owner = path.slice(0, -1).reduce((at, key) => at[key], panel);
      owner[path.at(-1)] = name === 'accounting.loaded' ? new Set(value) : value;
    }
    m.renderApp();
  }, values);
  await settle(page);
};

// Serves a description with these accounting sub-sections and, besides every operation
// permission, these accounting permissions; the register fetches it anew.
async function useDescription(subs, permissions) {
  const base = baseDescription.permissions.filter((p) => !CAPABILITY_PERMISSIONS.includes(p));
  await server.control('settings', {
    panel_description: { ...baseDescription, accounting_subs: subs, permissions: [...base, ...permissions] },
  });
  await inPage(page, (m) => m.currentPanel().host.refreshStatus());
  await quiet(page);
}

async function openSection() {
  await page.click('nav.tabs [data-view="accounting"]');
  await quiet(page);
}

// What the section shows: the card's note, the chips, the body's sub-section and load state,
// and the summary's groups of rows with their marks.
function readSection() {
  return page.evaluate(() => {
    const view = document.querySelector('.panel-view');
    const body = view.querySelector('.acc-body');
    const state = body?.querySelector('[data-acc-state]');
    return {
      note: view.querySelector('.empty')?.textContent ?? null,
      chips: [...view.querySelectorAll('.acc-chip')].map((chip) => [
        chip.getAttribute('data-acc-sub'), chip.textContent,
        chip.classList.contains('active') && chip.getAttribute('aria-selected') === 'true',
      ]),
      body: body?.getAttribute('data-acc-body') ?? null,
      state: state ? [state.getAttribute('data-acc-state'), state.textContent] : null,
      groups: [...(body?.querySelectorAll('.acc-summary-group') ?? [])].map((group) => [
        group.querySelector('h4').textContent,
        [...group.querySelectorAll('.acc-srow')].map((row) => {
          const value = row.querySelector('strong');
          return [row.firstElementChild.textContent, value.textContent, value.className];
        }),
      ]),
    };
  });
}

function readCalendar() {
  return page.evaluate(() => {
    const card = document.querySelector('.modal-card');
    if (!card?.querySelector('.acc-cal')) return null;
    const grid = card.querySelector('.acc-cal-grid');
    return {
      title: card.querySelector('h2').textContent,
      month: card.querySelector('.acc-cal-month').textContent,
      week: [...card.querySelectorAll('.acc-cal-week > *')].map((cell) => cell.textContent).join(''),
      blanks: [...grid.children].findIndex((cell) => cell.hasAttribute('data-acc-cal-day')),
      days: grid.querySelectorAll('[data-acc-cal-day]').length,
      lastDay: grid.lastElementChild.textContent,
      selected: [...grid.querySelectorAll('.selected')].map((d) => d.getAttribute('data-acc-cal-day')),
      today: [...grid.querySelectorAll('.today')].map((d) => d.getAttribute('data-acc-cal-day')),
      closers: card.closest('[data-modal-close]') !== null && card.querySelector('.modal-close[data-modal-close]') !== null,
    };
  });
}

before(async () => {
  session = await openPanelSession('all_active');
  ({ page, server } = session);
  await page.clock.setSystemTime(NEW_YEARS_EVE);
  baseDescription = await inPage(page, (m) => {
    const { online, cached, controls, ...description } = m.currentPanel().bootstrap;
    return description;
  });
});

after(async () => {
  await session?.stop();
});

test('the chips follow accounting_subs, the capabilities the permissions, in one table', async () => {
  const cases = [
    { subs: ALL_SUBS, permissions: CAPABILITY_PERMISSIONS, chips: ALL_SUBS, shown: 'summary',
      caps: CAPABILITIES, summaryRows: [4, 5, 5] },
    { subs: ['activity', 'summary'], permissions: ['invoice_view'], chips: ['activity', 'summary'],
      shown: 'summary', caps: ['invoiceView'], summaryRows: [3, 4] },
    { subs: ['summary', 'inventory', 'no_such_sub'], permissions: ['payment_manage'],
      chips: ['summary', 'inventory'], shown: 'summary', caps: ['invoiceView', 'paymentManage'],
      summaryRows: [3, 4, 3] },
    { subs: ['no_such_sub', 'waste', 'suppliers'], permissions: ['waste_register', 'drawer_report'],
      chips: ['waste', 'suppliers'], shown: 'waste', caps: ['wasteRegister', 'drawerReport'] },
    { subs: ['no_such_sub', 'another'], permissions: ['inventory_manage'], chips: [], note: NO_SUBS,
      caps: ['inventoryManage'] },
    { subs: [], permissions: [], chips: [], note: NO_SUBS, caps: [] },
  ];
  try {
    for (const c of cases) {
      const label = JSON.stringify(c.subs);
      await setPanel({ 'accounting.sub': 'summary', 'accounting.loaded': [], 'accounting.summary.answer': null });
      await useDescription(c.subs, c.permissions);
      await openSection();
      const section = await readSection();
      assert.deepEqual(section.chips, c.chips.map((key) => [key, LABELS[key], key === c.shown]), label);
      if (c.note) {
        assert.deepEqual([section.note, section.body], [c.note, null], label);
      } else {
        assert.equal(section.body, c.shown, label);
      }
      if (c.summaryRows) assert.deepEqual(section.groups.map(([, rows]) => rows.length), c.summaryRows, label);
      const granted = [];
      for (const capability of [...CAPABILITIES, 'notACapability', 'constructor']) {
        if ((await callPanel(page, 'accounting.can', capability)).value === true) granted.push(capability);
      }
      assert.deepEqual(granted, c.caps, label);
      // Choosing a chip shows it and loads it again.
      if (c.chips.length > 1) {
        const since = await lastSequence(server);
        await page.click(`[data-acc-sub="${c.chips[1]}"]`);
        await quiet(page);
        assert.equal((await readSection()).body, c.chips[1], label);
        assert.equal((await fields(['accounting.sub']))['accounting.sub'], c.chips[1], label);
        assert.equal((await requestsSince(server, since)).length, 1, label);
      }
    }
  } finally {
    await server.control('settings', { panel_description: null });
    await inPage(page, (m) => m.currentPanel().host.refreshStatus());
    await quiet(page);
    await setPanel({ 'accounting.sub': 'summary' });
  }
});

test('a sub-section shows loading, then its answer; a failure shows the server message until a reload', async () => {
  // The first load, held: the body reads "loading" until the answer comes.
  const held = await holdAnswer(page, 'panel_request');
  await setPanel({ view: 'accounting', 'accounting.sub': 'summary', 'accounting.loaded': [], 'accounting.summary.answer': null, 'accounting.errors': {} });
  await held.answered;
  await settle(page);
  assert.deepEqual((await readSection()).state, ['loading', LOADING]);
  held.release();
  await quiet(page);
  let section = await readSection();
  assert.equal(section.state, null);
  assert.equal(section.groups.length, 3);

  // A refused load: the server's own message, in place of the summary and as a toast.
  const message = 'خلاصه <b>موقتاً</b> در دسترس نیست';
  await server.control('script', { endpoint: 'panel', path: '/panel/cafe/accounting/summary',
                                   action: 'refuse', status: 422, message });
  await setPanel({ 'accounting.summary.answer': null });
  await inPage(page, (m) => { m.uiState.toast = null; });
  await page.click('[data-acc-sub="summary"]');
  await quiet(page);
  section = await readSection();
  assert.deepEqual(section.state, ['error', message]);
  assert.equal(await page.$eval('.acc-body [role="alert"]', (e) => e.className), 'acc-empty-error');
  assert.equal(await page.$('.acc-body b'), null, 'the message is text, not markup');
  assert.deepEqual(await inPage(page, (m) => [m.uiState.toast.text, m.uiState.toast.kind]), [message, 'error']);
  assert.deepEqual((await fields(['accounting.errors']))['accounting.errors'], { summary: message });

  // The reload clears the failure at once: while its answer is held, the body reads "loading".
  const again = await holdAnswer(page, 'panel_request');
  const reload = inPage(page, (m) => m.currentPanel().accounting.reload('summary'));
  await again.answered;
  await render();
  await settle(page);
  assert.deepEqual((await fields(['accounting.errors']))['accounting.errors'], {});
  assert.deepEqual((await readSection()).state, ['loading', LOADING]);
  again.release();
  await reload;
  await quiet(page);
  section = await readSection();
  assert.deepEqual([section.state, section.groups.length], [null, 3]);

  // Loaded once without an answer: the sub-section's own empty text.
  await setPanel({ 'accounting.summary.answer': null, 'accounting.loaded': ['summary'] });
  assert.deepEqual((await readSection()).state, ['empty', SUMMARY_EMPTY]);
  await callPanel(page, 'accounting.reload', 'summary');
});

test('the summary: today, this month and the accounts, with their marks', async () => {
  const state = await server.control('panel/state');
  const original = state.accounting.summary;
  const totals = (sales, expenses, purchases, payroll) => ({
    sales: { total: sales }, expenses: { total: expenses }, purchases: { total: purchases },
    payroll: { total: payroll },
  });
  const cases = [
    { name: 'a picked month with low stock and debts',
      summary: { today: totals(1850000, 240000, 600000, 0),
                 month: { ...totals(48200000, 5300000, 12750000, 9000000), period: '1403/11', payroll_base: 18000000 },
                 inventory: { value: 3250000, count: 1000, low_count: 3 },
                 suppliers: { count: 2, payable: 1200000 } },
      clock: NEW_YEARS_EVE,
      groups: [
        ['امروز', [['فروش', '۱,۸۵۰,۰۰۰ تومان', 'good'], ['هزینه\u200cهای جاری', '۲۴۰,۰۰۰ تومان', ''],
                  ['خرید اقلام', '۶۰۰,۰۰۰ تومان', ''], ['پرداختی حقوق', '۰ تومان', '']]],
        ['ماه جاری (۱۴۰۳/۱۱)', [['فروش', '۴۸,۲۰۰,۰۰۰ تومان', 'good'], ['هزینه\u200cهای جاری', '۵,۳۰۰,۰۰۰ تومان', ''],
                                ['خرید اقلام', '۱۲,۷۵۰,۰۰۰ تومان', ''], ['پرداختی حقوق', '۹,۰۰۰,۰۰۰ تومان', ''],
                                ['حقوق پایهٔ ثبت\u200cشده', '۱۸,۰۰۰,۰۰۰ تومان', '']]],
        ['انبار و حساب\u200cها', [['ارزش موجودی انبار', '۳,۲۵۰,۰۰۰ تومان', 'good'], ['تعداد اقلام', '۱,۰۰۰ قلم', ''],
                                 ['اقلام رو به اتمام', '۳ قلم', 'bad'], ['تعداد فروشندگان', '۲ فروشنده', ''],
                                 ['بدهی به فروشندگان', '۱,۲۰۰,۰۰۰ تومان', 'bad']]],
      ] },
    { name: 'no period, nothing low, nothing owed, a minute before the new year',
      summary: { today: {}, month: { period: null, payroll_base: null },
                 inventory: { value: 0, count: 0, low_count: 0 }, suppliers: { count: 0, payable: 0 } },
      clock: NEW_YEARS_EVE,
      groups: [
        ['امروز', [['فروش', '۰ تومان', 'good'], ['هزینه\u200cهای جاری', '۰ تومان', ''],
                  ['خرید اقلام', '۰ تومان', ''], ['پرداختی حقوق', '۰ تومان', '']]],
        ['ماه جاری (۱۴۰۳/۱۲)', [['فروش', '۰ تومان', 'good'], ['هزینه\u200cهای جاری', '۰ تومان', ''],
                                ['خرید اقلام', '۰ تومان', ''], ['پرداختی حقوق', '۰ تومان', ''],
                                ['حقوق پایهٔ ثبت\u200cشده', '۰ تومان', '']]],
        ['انبار و حساب\u200cها', [['ارزش موجودی انبار', '۰ تومان', 'good'], ['تعداد اقلام', '۰ قلم', ''],
                                 ['اقلام رو به اتمام', 'ندارد', 'good'], ['تعداد فروشندگان', '۰ فروشنده', ''],
                                 ['بدهی به فروشندگان', '۰ تومان', 'good']]],
      ] },
    { name: 'no period, the first minute of the new year',
      summary: { month: { period: null } },
      clock: NEW_YEAR,
      monthTitle: 'ماه جاری (۱۴۰۴/۰۱)' },
  ];
  await setPanel({ view: 'accounting', 'accounting.sub': 'summary' });
  try {
    for (const c of cases) {
      await server.control('panel/state', { accounting: { summary: null } });
      await server.control('panel/state', { accounting: { summary: c.summary } });
      await page.clock.setSystemTime(c.clock);
      await callPanel(page, 'accounting.reload', 'summary');
      await quiet(page);
      const { groups } = await readSection();
      if (c.groups) assert.deepEqual(groups, c.groups, c.name);
      if (c.monthTitle) assert.equal(groups[1][0], c.monthTitle, c.name);
      if (c === cases[0]) await screenshots('panel-accounting-summary');
    }
  } finally {
    await server.control('panel/state', { accounting: { summary: null } });
    await server.control('panel/state', { accounting: { summary: original } });
    await page.clock.setSystemTime(NEW_YEARS_EVE);
    await callPanel(page, 'accounting.reload', 'summary');
  }
});

test('the fixture works the stock and supplier accounts out from its books', async () => {
  const state = await server.control('panel/state');
  const items = state.accounting.inventory;
  const value = items.reduce((sum, item) => sum + Math.round((item.stock ?? 0) * (item.unit_cost ?? 0)), 0);
  const low = items.filter((item) => (item.reorder_level ?? 0) > 0 && (item.stock ?? 0) <= item.reorder_level).length;
  await callPanel(page, 'accounting.reload', 'summary');
  const accSummary = (await fields(['accounting.summary.answer']))['accounting.summary.answer'];
  assert.deepEqual(accSummary.inventory, { value, count: items.length, low_count: low });
  assert.equal(accSummary.suppliers.count, state.accounting.suppliers.length);
  assert.equal(accSummary.month.period, '1403/12');
});

test('each preset and an unknown one load the report for their Jalali dates', async () => {
  const cases = [
    // [clock, preset, from, to]
    [NEW_YEAR, 'today', '1404/01/01', '1404/01/01'],
    [NEW_YEAR, 'yesterday', '1403/12/30', '1403/12/30'],
    [NEW_YEAR, 'last7', '1403/12/25', '1404/01/01'],
    [NEW_YEAR, 'last30', '1403/12/02', '1404/01/01'],
    [NEW_YEAR, 'next_century', '1404/01/01', '1404/01/01'],
    [NEW_YEARS_EVE, 'today', '1403/12/30', '1403/12/30'],
    [NEW_YEARS_EVE, 'last7', '1403/12/24', '1403/12/30'],
  ];
  try {
    for (const [clock, preset, from, to] of cases) {
      await page.clock.setSystemTime(clock);
      await setPanel({ 'accounting.report.preset': preset });
      const since = await lastSequence(server);
      await callPanel(page, 'accounting.reload', 'report');
      const sent = (await requestsSince(server, since)).map((r) => [r.path, r.json]);
      assert.deepEqual(sent, [['/accounting/report', { from, to }]], `${preset} at ${new Date(clock).toISOString()}`);
    }
  } finally {
    await page.clock.setSystemTime(NEW_YEARS_EVE);
    await setPanel({ 'accounting.report.preset': 'today' });
  }
});

test('the date picker: the field month, its grid, shifts across years; a picked range filters the list', async () => {
  await setPanel({ view: 'accounting', modal: null, 'accounting.waste.filter': { reason: '', from: '1403/12/15', to: '' } });
  await callPanel(page, 'accounting.openCalendar', 'waste.filter.from');
  let calendar = await readCalendar();
  assert.deepEqual(
    [calendar.title, calendar.month, calendar.week, calendar.blanks, calendar.days, calendar.lastDay,
     calendar.selected, calendar.today, calendar.closers],
    [CALENDAR_TITLE, 'اسفند ۱۴۰۳', 'شیدسچپج', 4, 30, '۳۰', ['15'], ['30'], true],
  );
  await screenshots('panel-accounting-calendar');
  await page.click('[data-acc-cal-shift="1"]');
  await settle(page);
  calendar = await readCalendar();
  assert.deepEqual([calendar.month, calendar.blanks, calendar.days, calendar.selected, calendar.today],
                   ['فروردین ۱۴۰۴', 6, 31, [], []]);
  for (let i = 0; i < 12; i += 1) await page.click('[data-acc-cal-shift="-1"]');
  await settle(page);
  calendar = await readCalendar();
  assert.deepEqual([calendar.month, calendar.blanks, calendar.days], ['فروردین ۱۴۰۳', 4, 31]);

  // Picking the 5th: the filter's "from", the picker closed, the waste list loaded with it.
  let since = await lastSequence(server);
  await page.click('[data-acc-cal-day="5"]');
  await quiet(page);
  assert.equal(await readCalendar(), null);
  let state = await fields(['accounting.waste.filter', 'modal']);
  assert.deepEqual([state['accounting.waste.filter'].from, state.modal], ['1403/01/05', null]);
  assert.deepEqual((await requestsSince(server, since)).map((r) => [r.path, r.json.from, r.json.to]),
                   [['/accounting/waste/list', '1403/01/05', '']]);

  // An empty field opens on today's month; its pick closes the range.
  await callPanel(page, 'accounting.openCalendar', 'waste.filter.to');
  calendar = await readCalendar();
  assert.deepEqual([calendar.month, calendar.selected, calendar.today], ['اسفند ۱۴۰۳', [], ['30']]);
  since = await lastSequence(server);
  await page.click('[data-acc-cal-day="30"]');
  await quiet(page);
  state = await fields(['accounting.waste.filter']);
  const filter = state['accounting.waste.filter'];
  assert.deepEqual([filter.from, filter.to], ['1403/01/05', '1403/12/30']);
  assert.deepEqual((await requestsSince(server, since)).map((r) => [r.path, r.json.from, r.json.to]),
                   [['/accounting/waste/list', '1403/01/05', '1403/12/30']]);

  // The activity log goes back to its first page; the drawer overview reloads.
  await setPanel({ 'accounting.activity.page': 4,
                   'accounting.activity.filters': { group: '', userId: '0', from: '', to: '', q: '' } });
  await callPanel(page, 'accounting.openCalendar', 'activity.filters.to');
  since = await lastSequence(server);
  await page.click('[data-acc-cal-day="2"]');
  await quiet(page);
  const activity = (await requestsSince(server, since)).map((r) => [r.path, r.json.to, r.json.page]);
  assert.deepEqual(activity, [['/activity-log', '1403/12/02', 1]]);
  await callPanel(page, 'accounting.openCalendar', 'cash.filter.from');
  since = await lastSequence(server);
  await page.click('[data-acc-cal-day="1"]');
  await quiet(page);
  assert.deepEqual((await requestsSince(server, since)).map((r) => [r.path, r.json.from]),
                   [['/cash-drawer/overview', '1403/12/01']]);
});

test('the picker opened from a dialog and closed without a pick returns to the dialog, its draft kept', async () => {
  await setPanel({ view: 'accounting', modal: null });
  await callPanel(page, 'accounting.waste.openWaste');
  await quiet(page);
  await page.fill('#acc-waste-qty', '۲٫۵');
  await page.fill('#acc-waste-note', 'ریخته شد');
  const before = (await fields(['accounting.waste.draft']))['accounting.waste.draft'];
  assert.deepEqual([before.qty, before.note, before.date], ['۲٫۵', 'ریخته شد', '1403/12/30']);
  await screenshots('panel-accounting-date-field');
  // By the close icon and by the backdrop: back to the waste dialog with what was typed.
  for (const close of [
    () => page.click('.modal-card .modal-close'),
    () => page.mouse.click(5, 5),
  ]) {
    await page.click('[data-acc-date="waste.draft.date"]');
    await settle(page);
    assert.notEqual(await readCalendar(), null);
    await close();
    await settle(page);
    const state = await fields(['modal', 'accounting.waste.draft', 'accounting.picker.calendar', 'accounting.picker.returnTo']);
    assert.deepEqual([state.modal, state['accounting.picker.calendar'], state['accounting.picker.returnTo']], ['acc-waste', null, null]);
    assert.deepEqual(state['accounting.waste.draft'], before);
    assert.deepEqual(
      await page.evaluate(() => [document.querySelector('#acc-waste-qty').value,
                                 document.querySelector('#acc-waste-note').value]),
      ['۲٫۵', 'ریخته شد'],
    );
  }
  // A pick writes the date into the draft and returns to the dialog too.
  await page.click('[data-acc-date="waste.draft.date"]');
  await settle(page);
  await page.click('[data-acc-cal-shift="-1"]');
  await page.click('[data-acc-cal-day="7"]');
  await settle(page);
  const picked = await fields(['modal', 'accounting.waste.draft']);
  assert.deepEqual([picked.modal, picked['accounting.waste.draft']], ['acc-waste', { ...before, date: '1403/11/07' }]);
  assert.equal(await page.$eval('[data-acc-date="waste.draft.date"]', (e) => e.value), '۱۴۰۳/۱۱/۰۷');
  // The dialog itself still closes for good.
  await page.click('.modal-card .modal-close');
  await settle(page);
  assert.equal((await fields(['modal'])).modal, null);
});

test('hostile texts from the server stay text', async () => {
  const hostile = '<img src=x onerror="window.__accHacked=1">"\'&';
  await server.control('panel/state', { accounting: { summary: { month: { period: hostile } } } });
  await setPanel({ view: 'accounting', 'accounting.sub': 'summary', modal: null });
  await callPanel(page, 'accounting.reload', 'summary');
  await quiet(page);
  const title = (await readSection()).groups[1][0];
  assert.equal(title.includes('<img'), true);
  assert.equal(await page.$('.acc-body img'), null);
  assert.equal(await page.evaluate(() => window.__accHacked ?? null), null);
  await server.control('panel/state', { accounting: { summary: { month: { period: '1403/12' } } } });
  await callPanel(page, 'accounting.reload', 'summary');
  assert.deepEqual(session.consoleErrors, []);
});
