// The panel's expenses and shift drawer tabs in Chromium against the browser host and the test
// server's panel fixture. The cashier types into the forms and presses the buttons; each flow
// checks what the page shows, what the server received and what its records now hold, and, for
// the register's own expenses, what today's ledger holds. Offline the expense is recorded by the
// register's command and an edit is refused with the form kept.
import { test, describe } from 'node:test';
import assert from 'node:assert/strict';
import { holdAnswer, inPage, quiet, fa } from './support/harness.mjs';
import {
  openOfflinePanelSession, panelFields, panelFlow, panelSuite,
} from './support/panel_session.mjs';

const EXPENSE_CREATED = 'هزینه ثبت شد.';
const EXPENSE_UPDATED = 'هزینه ویرایش شد.';
const EXPENSE_DELETED = 'هزینه حذف شد.';
const LOCAL_EXPENSE = 'هزینه محلی ثبت شد و در صف سینک است.';
const OFFLINE_EDIT = 'ویرایش هزینه در آفلاین غیرفعال است.';
const AMOUNT_INVALID = 'مبلغ هزینه باید بیشتر از صفر باشد.';
const DIGITS_ONLY =
  'مبلغ را فقط با رقم بنویسید، مثل ۵۰,۰۰۰؛ حرف، علامت، درصد یا توان پذیرفته نیست.';
const CANCELLATION = 'کنسلی فاکتور';
const CANCELLATION_REFUSED = 'برای کنسلی فاکتور، شمارهٔ فاکتور و دلیل در توضیح الزامی است.';
const DELETE_TITLE = 'حذف هزینه';
const DELETE_MESSAGE = 'آیا از حذف این هزینه اطمینان دارید؟ این عملیات قابل بازگشت نیست.';
const DRAWER_OPENED = 'صندوق باز شد.';
const DRAWER_CLOSED = 'شمارش ثبت و صندوق بسته شد.';
const RECEIVER_REQUIRED = 'تحویل\u200cگیرنده را انتخاب کنید.';
const HANDOVER_CONFIRMED = 'تحویل\u200cگیری ثبت شد.';
const NO_DRAWER = 'صندوق بازی برای شما ثبت نشده است.';
const DRAWER_OFFLINE = 'وضعیت صندوق شیفت از سرور خوانده می\u200cشود؛ در آفلاین فقط فرمان محلی کشو در دسترس است.';
const OPEN_OFFLINE = 'باز کردن صندوق شیفت به اتصال سرور نیاز دارد؛ در آفلاین فقط فرمان محلی کشو هنگام چاپ رسید اجرا می\u200cشود.';
const OK = 'ok';
const ERROR = 'error';

// One session's helpers: the tab, the toast, the form fields as the cashier uses them, and the
// requests the fixture received since a mark.
function helpers(session) {
  const { page, server } = session;
  const { click, clearToast, toast, mark, sent } = panelFlow(session);
  return {
    tab: (view) => click(`nav.tabs [data-view="${view}"]`),
    clearToast,
    toast,
    mark,
    sent,
    state: () => server.control('panel/state'),
    patch: (state) => server.control('panel/state', state),
    // Presses a button and waits until what it started has finished.
    press: click,
    async fillExpense({ amount, category, description }) {
      if (amount !== undefined) await page.fill('#panel-expense-form [name="amount"]', amount);
      if (category !== undefined) await page.selectOption('#panel-expense-form [name="category"]', category);
      if (description !== undefined) await page.fill('#panel-expense-form [name="description"]', description);
    },
    expenseForm: () => page.evaluate(() => {
      const form = document.querySelector('#panel-expense-form');
      const card = document.querySelector('#card-expenses-form');
      return {
        title: card?.querySelector('h2')?.textContent ?? null,
        amount: form?.elements.amount.value ?? null,
        category: form?.elements.category.value ?? null,
        description: form?.elements.description.value ?? null,
        submit: form?.querySelector('[type="submit"]')?.textContent ?? null,
        cancel: document.querySelector('#panel-cancel-expense-edit') !== null,
        locked: card?.querySelector('.control-disabled p')?.textContent ?? null,
      };
    }),
    expenseRows: () => page.evaluate(() => [...document.querySelectorAll('.expense-table tbody tr')]
      .map((tr) => [...tr.querySelectorAll('td')].slice(0, 3).map((td) => td.textContent))),
    // Reloads the records into the page and redraws it, as the next load would.
    async reload(loads) {
      await inPage(page, async (m, names) => {
        const panel = m.currentPanel();
        for (const name of names) {
          const path = name.split('.');
          await path.slice(0, -1).reduce((at, key) => at[key], panel)[path.at(-1)]();
        }
        m.renderApp();
      }, loads);
      await quiet(page);
    },
  };
}

describe('online, against the panel fixture', () => {
  let session;
  let page;
  let h;

  panelSuite(async (opened) => {
    session = opened;
    page = session.page;
    h = helpers(session);
    await h.tab('expenses');
    await h.press('[data-card="expenses"]');
  });

  test('an expense typed in Persian digits is recorded; the form empties and the list reloads', async () => {
    await h.fillExpense({ amount: '۵۰٬۰۰۰', category: 'تعمیرات', description: '  تعمیر یخچال  ' });
    const since = await h.mark();
    await h.press('#panel-expense-form [type="submit"]');
    assert.deepEqual(await h.toast(), [EXPENSE_CREATED, OK]);
    const sent = await h.sent(since);
    assert.deepEqual(sent.find(([path]) => path === '/expenses'),
                     ['/expenses', { amount: 50000, category: 'تعمیرات', description: 'تعمیر یخچال' }]);
    assert.ok(sent.some(([path]) => path === '/expenses/list'), 'the list was reloaded');
    const form = await h.expenseForm();
    assert.deepEqual([form.title, form.amount, form.category, form.description, form.cancel],
                     ['ثبت هزینه جدید', '', 'سایر', '', false]);
    assert.deepEqual((await h.expenseRows()).at(-1), ['۵۰,۰۰۰ تومان', 'تعمیرات', 'تعمیر یخچال']);
  });

  test('the form\'s checks: the amount, then the invoice-cancellation description', async () => {
    const cases = [
      { amount: '', category: 'سایر', description: '', refusal: AMOUNT_INVALID },
      { amount: '۰', category: 'سایر', description: 'هیچ', refusal: AMOUNT_INVALID },
      // A word or a sign is no amount: refused as such, never read as 0 or 7000.
      { amount: 'abc', category: 'حقوق', description: '', refusal: DIGITS_ONLY },
      { amount: '-7000', category: 'حقوق', description: '', refusal: DIGITS_ONLY },
      { amount: '1000', category: CANCELLATION, description: 'مشتری انصراف داد', refusal: CANCELLATION_REFUSED },
      { amount: '1000', category: CANCELLATION, description: '۱۲۵ شماره فاکتور', refusal: CANCELLATION_REFUSED },
      { amount: '1000', category: CANCELLATION, description: 'شماره فاکتور 125 مشتری انصراف داد', sent: 1000 },
      { amount: '۲٬۰۰۰', category: CANCELLATION, description: 'شماره فاکتور ۱۲۵ مرجوعی', sent: 2000 },
      { amount: '٣٠٠٠', category: CANCELLATION, description: 'لغو، شماره فاکتور: ٤٢', sent: 3000 },
      { amount: '4000', category: 'آب/برق/گاز', description: '', sent: 4000 },
    ];
    for (const c of cases) {
      const label = JSON.stringify(c);
      await h.clearToast();
      await h.fillExpense(c);
      const since = await h.mark();
      await h.press('#panel-expense-form [type="submit"]');
      const posted = (await h.sent(since)).filter(([path]) => path === '/expenses');
      if (c.refusal) {
        assert.deepEqual([await h.toast(), posted], [[c.refusal, ERROR], []], label);
        const form = await h.expenseForm();
        assert.deepEqual([form.amount, form.category, form.description],
                         [fa(c.amount), c.category, c.description], `${label}: the form is kept`);
        continue;
      }
      assert.deepEqual(await h.toast(), [EXPENSE_CREATED, OK], label);
      assert.deepEqual(posted, [['/expenses', { amount: c.sent, category: c.category,
                                                description: c.description.trim() }]], label);
    }
  });

  test('typed values survive a redraw; a server refusal keeps the form', async () => {
    await h.fillExpense({ amount: '۷۰۰', category: 'حقوق', description: 'پیش\u200cپرداخت' });
    await h.press('[data-card="expenses"]');
    await h.press('[data-card="expenses"]');
    let form = await h.expenseForm();
    assert.deepEqual([form.amount, form.category, form.description], ['۷۰۰', 'حقوق', 'پیش\u200cپرداخت']);

    await session.server.control('script', { endpoint: 'panel', path: '/panel/cafe/expenses',
                                              action: 'refuse', status: 422, code: 'validation_error',
                                              message: 'سقف هزینهٔ روزانه پر شده است' });
    await h.clearToast();
    await h.press('#panel-expense-form [type="submit"]');
    assert.deepEqual(await h.toast(), ['سقف هزینهٔ روزانه پر شده است', ERROR]);
    form = await h.expenseForm();
    assert.deepEqual([form.amount, form.category, form.description], ['۷۰۰', 'حقوق', 'پیش\u200cپرداخت']);
    assert.equal(await page.isDisabled('#panel-expense-form [type="submit"]'), false);
    await h.press('#panel-expense-form [type="submit"]');
    assert.deepEqual(await h.toast(), [EXPENSE_CREATED, OK], 'the retry goes through');
  });

  test('an expense sent by Enter leaves the form empty at once; what is typed before its answer stays, and a refused one is kept apart from it, named', async () => {
    const amount = '#panel-expense-form [name="amount"]';
    const shown = async () => {
      const form = await h.expenseForm();
      return [form.amount, form.category, form.description];
    };
    const kept = () => page.locator('.kept-apart-entry span').allTextContents();
    // [the form sent, the server refuses it, what the cashier types before the answer, the form
    // after the answer, the line under it]
    const cases = [
      [{ amount: '250000', category: 'تعمیرات', description: '' }, false,
       [amount, '7000'], [fa('7000'), 'سایر', ''], []],
      [{ amount: '48000', category: 'تعمیرات', description: '' }, true,
       ['#panel-expense-form [name="description"]', 'نان تازه'], ['', 'سایر', 'نان تازه'],
       [`فرستاده نشد: ${fa('48,000')} تومان — تعمیرات`]],
    ];
    for (const [sentForm, refused, [field, typed], after, keptLines] of cases) {
      const label = JSON.stringify(sentForm);
      await h.fillExpense({ ...sentForm, amount: '' });
      await page.click(amount);
      await page.keyboard.insertText(sentForm.amount);
      if (refused) {
        await session.server.control('script', { endpoint: 'panel', path: '/panel/cafe/expenses',
                                                  action: 'refuse', status: 422, code: 'validation_error',
                                                  message: 'سقف هزینهٔ روزانه پر شده است' });
      }
      const since = await h.mark();
      const held = await holdAnswer(page, 'panel_request');
      await page.press(amount, 'Enter');
      await held.answered;
      assert.deepEqual(await shown(), ['', 'سایر', ''], label);
      await page.click(field);
      await page.keyboard.type(typed);
      await h.clearToast();
      held.release();
      await quiet(page);
      const posted = (await h.sent(since)).filter(([path]) => path === '/expenses');
      assert.deepEqual(posted, [['/expenses', { ...sentForm, amount: Number(sentForm.amount) }]], label);
      assert.deepEqual(await h.toast(),
                       refused ? ['سقف هزینهٔ روزانه پر شده است', ERROR] : [EXPENSE_CREATED, OK], label);
      assert.deepEqual(await shown(), after, label);
      assert.deepEqual(await kept(), keptLines, label);
      if (keptLines.length > 0) await h.press('.kept-apart-entry button:has-text("کنار گذاشتن")');
      assert.deepEqual(await kept(), [], label);
      await h.fillExpense({ amount: '', category: 'سایر', description: '' });
    }
  });

  test('an expense is edited in the form, keeping a category the list does not offer', async () => {
    await h.clearToast();
    await h.press('[data-edit-expense="4001"]');
    let form = await h.expenseForm();
    assert.deepEqual(form, { title: 'ویرایش هزینه', amount: fa('50,000'), category: 'supplies', description: 'cups',
                             submit: 'ذخیره تغییرات', cancel: true, locked: null });
    await h.fillExpense({ amount: '۶۵٬۰۰۰' });
    const since = await h.mark();
    await h.press('#panel-expense-form [type="submit"]');
    assert.deepEqual(await h.toast(), [EXPENSE_UPDATED, OK]);
    assert.deepEqual((await h.sent(since)).find(([path]) => path === '/expenses/update'),
                     ['/expenses/update', { id: 4001, amount: 65000, category: 'supplies', description: 'cups' }]);
    const stored = (await h.state()).expenses.filter((e) => e.id === 4001);
    assert.deepEqual(stored.map((e) => [e.amount, e.category]), [[65000, 'supplies']]);
    form = await h.expenseForm();
    assert.deepEqual([form.title, form.amount, form.cancel], ['ثبت هزینه جدید', '', false]);

    // A cancelled edit sends nothing and leaves a new, empty form.
    await h.press('[data-edit-expense="4001"]');
    await h.press('#panel-cancel-expense-edit');
    form = await h.expenseForm();
    assert.deepEqual([form.title, form.amount, form.category, form.cancel], ['ثبت هزینه جدید', '', 'سایر', false]);
  });

  test('an expense is deleted behind its confirmation; a refused deletion keeps the dialog', async () => {
    const { expenses } = await session.server.control('panel/append', {
      expenses: [{ amount: 9000, category: 'سایر', description: 'برای حذف' }] });
    const id = expenses.at(-1).id;
    await h.reload(['expenses.load']);
    await h.press(`[data-delete-expense="${id}"]`);
    const dialog = () => page.evaluate(() => {
      const card = document.querySelector('.modal-card');
      return card && [card.querySelector('h2').textContent, card.querySelector('p').textContent,
                      card.querySelector('#panel-confirm-run').textContent];
    });
    assert.deepEqual(await dialog(), [DELETE_TITLE, DELETE_MESSAGE, DELETE_TITLE]);

    await session.server.control('script', { endpoint: 'panel', path: '/panel/cafe/expenses/delete',
                                              action: 'refuse', status: 403, code: 'forbidden',
                                              message: 'حذف هزینه مجاز نیست' });
    await h.clearToast();
    await h.press('#panel-confirm-run');
    assert.deepEqual(await h.toast(), ['حذف هزینه مجاز نیست', ERROR]);
    assert.deepEqual(await dialog(), [DELETE_TITLE, DELETE_MESSAGE, DELETE_TITLE]);

    const since = await h.mark();
    await h.press('#panel-confirm-run');
    assert.deepEqual(await h.toast(), [EXPENSE_DELETED, OK]);
    assert.deepEqual((await h.sent(since)).filter(([path]) => path !== '/expenses/list'),
                     [['/expenses/delete', { id }]]);
    assert.equal(await dialog(), null);
    assert.equal((await h.state()).expenses.some((e) => e.id === id), false);
    assert.equal((await h.expenseRows()).some((row) => row[2] === 'برای حذف'), false);
  });

  test('an edit submitted once the panel is offline is refused; the form is kept, nothing recorded', async () => {
    await h.press('[data-edit-expense="4001"]');
    await h.fillExpense({ amount: '۸۰۰۰', description: 'cups and lids' });
    // The register's sync state turns the panel offline; the controls stay as described.
    await inPage(page, (m) => {
      const panel = m.currentPanel();
      window.__statusBefore = m.uiState.status;
      m.uiState.status = { ...m.uiState.status, state: 'offline_blocked' };
      m.renderApp();
      if (panel.online) throw new Error('the panel is still online');
    });
    const before = (await session.command('today')).documents.filter((d) => d.kind === 'expense').length;
    const since = await h.mark();
    await h.clearToast();
    await h.press('#panel-expense-form [type="submit"]');
    assert.deepEqual(await h.toast(), [OFFLINE_EDIT, ERROR]);
    assert.deepEqual(await h.sent(since), []);
    const after = (await session.command('today')).documents.filter((d) => d.kind === 'expense').length;
    assert.equal(after, before, 'no local expense');
    const form = await h.expenseForm();
    assert.deepEqual([form.title, form.amount, form.description], ['ویرایش هزینه', '۸۰۰۰', 'cups and lids']);
    assert.equal((await panelFields(page, ['expenses.draft']))['expenses.draft'].id, 4001);

    // A new expense while offline goes to the register's own ledger.
    await h.press('#panel-cancel-expense-edit');
    await h.fillExpense({ amount: '۱۲٬۵۰۰', category: 'سایر', description: 'نان' });
    await h.press('#panel-expense-form [type="submit"]');
    assert.deepEqual(await h.toast(), [LOCAL_EXPENSE, OK]);
    const local = (await session.command('today')).documents.filter((d) => d.kind === 'expense');
    assert.equal(local.length, before + 1);
    assert.deepEqual(await h.sent(since), []);
    assert.deepEqual((await h.expenseForm()).amount, '');
    await inPage(page, (m) => {
      m.uiState.status = window.__statusBefore;
      m.renderApp();
    });
  });

  test('the drawer: opened, then closed with counts and a receiver; a missing receiver refused', async () => {
    await h.tab('drawer');
    await h.press('[data-card="drawer"]');
    const view = () => page.evaluate(() => ({
      status: [...document.querySelectorAll('.drawer-dl > div')].map((d) => [d.querySelector('dt').textContent, d.querySelector('dd').textContent]),
      note: document.querySelector('#card-drawer > .empty')?.textContent ?? null,
      open: document.querySelector('#panel-open-drawer') !== null,
      form: document.querySelector('#panel-close-drawer') !== null,
      subtitle: document.querySelector('[data-card="drawer"] .muted')?.textContent ?? null,
    }));
    assert.deepEqual(await view(), { status: [], note: NO_DRAWER, open: true, form: false, subtitle: null });
    await h.press('#panel-open-drawer');
    assert.deepEqual(await h.toast(), [DRAWER_OPENED, OK]);
    const shown = await view();
    assert.deepEqual(shown.status.map(([label]) => label),
                     ['وضعیت', 'شروع', 'مبلغ مورد انتظار', 'شمارش\u200cشده', 'مغایرت']);
    assert.deepEqual([shown.status[0][1], shown.open, shown.form, shown.subtitle], ['باز', false, true, 'باز']);

    await page.fill('[data-drawer-counted="cash"]', '۱۲۰٬۰۰۰');
    await page.fill('[data-drawer-counted="transfer"]', '');
    await page.fill('#panel-drawer-label', 'شیفت صبح');
    await page.fill('#panel-drawer-note', 'همه چیز درست است');
    let since = await h.mark();
    await h.clearToast();
    await h.press('#panel-close-drawer');
    assert.deepEqual(await h.toast(), [RECEIVER_REQUIRED, ERROR]);
    assert.deepEqual(await h.sent(since), []);
    assert.equal(await page.inputValue('[data-drawer-counted="cash"]'), '۱۲۰٬۰۰۰', 'the counts are kept');

    await page.selectOption('#panel-drawer-receiver', '8');
    await session.server.control('script', { endpoint: 'panel', path: '/panel/cafe/cash-drawer/close',
                                              action: 'refuse', status: 409, code: 'conflict',
                                              message: 'صندوق قبلاً بسته شده است' });
    await h.press('#panel-close-drawer');
    assert.deepEqual(await h.toast(), ['صندوق قبلاً بسته شده است', ERROR]);
    assert.deepEqual([await page.inputValue('[data-drawer-counted="cash"]'), await page.inputValue('#panel-drawer-receiver'),
                      await page.isDisabled('#panel-close-drawer')], ['۱۲۰٬۰۰۰', '8', false]);

    since = await h.mark();
    await h.press('#panel-close-drawer');
    assert.deepEqual(await h.toast(), [DRAWER_CLOSED, OK]);
    // The close names the drawer she counted.
    const [, closeBody] = (await h.sent(since)).find(([path]) => path === '/cash-drawer/close');
    const { recent: [closedDrawer] } = (await h.state()).drawer;
    assert.deepEqual(closeBody, { counted: { cash: 120000, card: 0, transfer: 0 }, receiver_user_id: 8,
                                  shift_label: 'شیفت صبح', note: 'همه چیز درست است', drawer_id: closedDrawer.id });
    const after = await view();
    assert.deepEqual([after.note, after.open, after.form], [NO_DRAWER, true, false]);
    const recent = await page.evaluate(() => [...document.querySelectorAll('.drawer-recent-row')].map((row) => row.textContent));
    assert.equal(recent.length, 1);
    assert.match(recent[0], /در انتظار تأیید/);
    assert.match(recent[0], /تحویل به: Second Cashier/);
    assert.match(recent[0], /۱۲۰,۰۰۰ تومان/);
    // Its number reads in Persian digits like the order cards' "#۳۰۰۱": no Latin digit is left.
    assert.match(recent[0], /#[۰-۹]+/);
    assert.doesNotMatch(recent[0], /[0-9]/);
  });

  test('a handover to oneself waits in the incoming list and is confirmed, with and without amounts', async () => {
    await h.patch({ drawer: { receivers: [{ id: 8, name: 'Second Cashier' }, { id: 7, name: 'Test Cashier' }] } });
    const closeToSelf = async (cash) => {
      await h.press('#panel-open-drawer');
      await page.fill('[data-drawer-counted="cash"]', cash);
      await page.selectOption('#panel-drawer-receiver', '7');
      await h.press('#panel-close-drawer');
      assert.deepEqual(await h.toast(), [DRAWER_CLOSED, OK]);
    };
    await closeToSelf('۵۰۰۰');
    await closeToSelf('۹۰۰۰');
    const incoming = await page.evaluate(() => [...document.querySelectorAll('.drawer-handover')].map((box) => ({
      head: box.querySelector('.drawer-handover-head').textContent,
      lines: [...box.querySelectorAll('.drawer-line')].map((l) => l.textContent),
      id: box.querySelector('[data-confirm-handover]').getAttribute('data-confirm-handover'),
    })));
    assert.equal(incoming.length, 2);
    assert.equal(incoming[0].head, 'از Test Cashier۵,۰۰۰ تومان');
    assert.equal(incoming[0].lines[1], 'شمارش فرستنده: نقد ۵,۰۰۰ تومان / کارت\u200cخوان ۰ تومان / کارت به کارت ۰ تومان');
    const [first, second] = incoming.map((entry) => entry.id);

    // Typed amounts survive a reload of the drawer while the handover is still waiting.
    await page.fill(`[data-handover-received="${first}:cash"]`, '۴٬۰۰۰');
    await page.fill(`[data-handover-note="${first}"]`, 'هزار تومان کم بود');
    await h.reload(['drawer.load']);
    assert.equal(await page.inputValue(`[data-handover-received="${first}:cash"]`), '۴٬۰۰۰');

    let since = await h.mark();
    await h.press(`[data-confirm-handover="${first}"]`);
    assert.deepEqual(await h.toast(), [HANDOVER_CONFIRMED, OK]);
    assert.deepEqual((await h.sent(since)).find(([path]) => path === '/cash-drawer/confirm'),
                     ['/cash-drawer/confirm', { handover_id: Number(first), received: { cash: 4000, card: 0, transfer: 0 },
                                                note: 'هزار تومان کم بود' }]);
    since = await h.mark();
    await h.press(`[data-confirm-handover="${second}"]`);
    assert.deepEqual((await h.sent(since)).find(([path]) => path === '/cash-drawer/confirm'),
                     ['/cash-drawer/confirm', { handover_id: Number(second), received: { cash: 0, card: 0, transfer: 0 },
                                                note: '' }]);
    assert.equal(await page.$('.drawer-handover'), null);
    const statuses = await page.evaluate(() => [...document.querySelectorAll('.drawer-recent-row .pill')].map((p) => p.textContent));
    assert.deepEqual(statuses.slice(0, 3), ['مغایرت', 'مغایرت', 'در انتظار تأیید']);
    const { drawer } = await h.state();
    assert.deepEqual(drawer.confirmed.map((c) => [c.id, c.received.cash]), [[Number(first), 4000], [Number(second), 0]]);
  });

  test('the drawer\'s figures under their older names; a matching handover closes the drawer', async () => {
    await h.patch({ drawer: {
      open: { id: 77, status: 'open', opened_at: '2024-03-20T08:30:00Z', shift_label: 'عصر',
              expected_amount: 250000, counted_amount: 0, difference: -250000 },
      pending_incoming: [{ id: 501, from_name: '', total_counted: 30000, created_at: '2024-03-20T09:00:00Z',
                           sender_note: 'تحویل عصر', counted: { cash: 30000, card: 0, transfer: 0 } }],
      recent: [{ id: 76, status: 'pending', opened_at: '2024-03-20T06:00:00Z', closed_at: '2024-03-20T09:00:00Z',
                 total_expected: 30000, total_counted: 30000, total_diff: 0, handover: { id: 501 } }],
    } });
    await h.reload(['drawer.load']);
    const figures = await page.evaluate(() => [...document.querySelectorAll('.drawer-dl > div')].map((d) => d.textContent));
    // 08:30 UTC is 12:00 in Tehran.
    assert.deepEqual(figures, ['وضعیتباز', 'عنوان شیفتعصر', 'شروع۱۴۰۳/۰۱/۰۱ ۱۲:۰۰', 'مبلغ مورد انتظار۲۵۰,۰۰۰ تومان',
                               'شمارش\u200cشده۰ تومان', 'مغایرت-۲۵۰,۰۰۰ تومان']);
    const box = await page.evaluate(() => {
      const el = document.querySelector('.drawer-handover');
      return [el.querySelector('.drawer-handover-head strong').textContent, el.querySelector('.drawer-line').textContent];
    });
    assert.deepEqual(box, ['از -', '۱۴۰۳/۰۱/۰۱ ۱۲:۳۰ — تحویل عصر']);
    await page.evaluate(() => document.querySelector('[data-card="drawer"]').scrollIntoView());
    await session.screenshots('panel-drawer');
    await page.evaluate(() => document.querySelector('.drawer-incoming').scrollIntoView());
    await session.screenshots('panel-drawer-handover');

    // The received amounts equal the counted ones: the drawer is handed over.
    await page.fill('[data-handover-received="501:cash"]', '۳۰٬۰۰۰');
    await h.press('[data-confirm-handover="501"]');
    assert.deepEqual(await h.toast(), [HANDOVER_CONFIRMED, OK]);
    const pill = await page.evaluate(() => document.querySelector('.drawer-recent-row .pill').textContent);
    assert.equal(pill, 'تحویل\u200cشده');
    await h.patch({ drawer: { open: null, pending_incoming: [] } });
    await h.reload(['drawer.load']);
  });

  test('hostile values from the server show as text and open no attribute', async () => {
    const v = `"><img src=x onerror="window.__pwned=1"> ' onmouseover='window.__pwned=2' <b>x</b>`;
    await h.patch({
      expenses: [{ id: v, amount: 1, category: v, description: v }],
      drawer: {
        open: { id: 1, status: v, status_label: v, shift_label: v, opened_at: v },
        receivers: [{ id: v, name: v }],
        pending_incoming: [{ id: v, from_name: v, total_counted: v, created_at: v, sender_note: v, counted: v }],
        recent: [{ id: v, status: v, opened_at: v, closed_at: v, receiver_name: v, total_diff: v }],
      },
    });
    await h.reload(['expenses.load', 'drawer.load']);
    const check = () => page.evaluate((value) => {
      const view = document.querySelector('.panel-view');
      return {
        imgs: view.querySelectorAll('img, b').length,
        pwned: window.__pwned ?? null,
        shown: view.textContent.includes(value),
        attrs: [...view.querySelectorAll('*')].filter((el) => !el.closest('svg'))
          .flatMap((el) => el.getAttributeNames())
          .filter((name) => name.startsWith('on') || name === 'x' || name === 'src'),
        ids: [...view.querySelectorAll('[data-edit-expense], [data-confirm-handover], [data-handover-note], option[value]')]
          .map((el) => el.getAttribute('data-edit-expense') ?? el.getAttribute('data-confirm-handover') ??
               el.getAttribute('data-handover-note') ?? el.getAttribute('value')),
      };
    }, v);
    const drawerView = await check();
    assert.deepEqual([drawerView.imgs, drawerView.pwned, drawerView.shown, drawerView.attrs], [0, null, true, []]);
    assert.deepEqual(drawerView.ids, ['', v, v, v]);
    await h.tab('expenses');
    const expensesView = await check();
    assert.deepEqual([expensesView.imgs, expensesView.pwned, expensesView.shown, expensesView.attrs], [0, null, true, []]);
    assert.ok(expensesView.ids.includes(v));
    assert.deepEqual(await session.policyViolations(), []);
  });
});

describe('offline, on the register\'s stored copy', () => {
  let session;
  let page;
  let h;

  // The first description was fetched now; from here on the register serves its stored copy.
  panelSuite(async (opened) => {
    session = opened;
    page = session.page;
    h = helpers(session);
    assert.equal((await panelFields(page, ['online'])).online, false);
  }, { open: openOfflinePanelSession });

  test('a new expense goes to today\'s ledger; the edit form is locked with its reason', async () => {
    await h.tab('expenses');
    await h.fillExpense({ amount: '۳۵٬۰۰۰', category: 'تعمیرات', description: 'لامپ' });
    const since = await h.mark();
    await h.press('#panel-expense-form [type="submit"]');
    assert.deepEqual(await h.toast(), [LOCAL_EXPENSE, OK]);
    const local = (await session.command('today')).documents.filter((d) => d.kind === 'expense');
    assert.equal(local.length, 1);
    assert.deepEqual(await h.sent(since), []);
    assert.deepEqual((await h.expenseForm()).amount, '');

    // An edit begun while online cannot be submitted here: the form is locked, and a submission
    // that still arrives is refused with the draft kept.
    await inPage(page, (m) => {
      m.currentPanel().expenses.edit({ id: 4001, amount: 50000, category: 'supplies', description: 'cups' });
      m.renderApp();
    });
    const form = await h.expenseForm();
    assert.deepEqual([form.title, form.amount, form.locked], ['ویرایش هزینه', null, OFFLINE_EDIT]);
    const outcome = await inPage(page, (m) => m.currentPanel().expenses.submitForm());
    assert.equal(outcome, false);
    assert.deepEqual(await h.toast(), [OFFLINE_EDIT, ERROR]);
    assert.equal((await session.command('today')).documents.filter((d) => d.kind === 'expense').length, 1);
    assert.deepEqual((await panelFields(page, ['expenses.draft']))['expenses.draft'],
                     { id: 4001, amount: fa('50,000'), category: 'supplies', description: 'cups' });
    await inPage(page, (m) => { m.currentPanel().expenses.resetForm(); m.renderApp(); });
  });

  test('the drawer tab offline: the status note and the locked notices', async () => {
    await h.tab('drawer');
    await h.press('[data-card="drawer"]');
    const view = await page.evaluate(() => ({
      note: document.querySelector('#card-drawer > .empty')?.textContent ?? null,
      locked: [...document.querySelectorAll('#card-drawer .control-disabled')].map((el) =>
        [el.querySelector('.control-disabled-head span').textContent, el.querySelector('p').textContent]),
      buttons: document.querySelectorAll('#card-drawer button').length,
    }));
    assert.equal(view.note, DRAWER_OFFLINE);
    assert.deepEqual(view.locked, [
      ['بستن و تحویل صندوق', 'بستن و تحویل صندوق به سرور نیاز دارد.'],
      ['تحویل\u200cگیری صندوق همکار', 'تحویل\u200cگیری صندوق همکار به سرور نیاز دارد.'],
      ['باز کردن صندوق', OPEN_OFFLINE],
    ]);
    assert.equal(view.buttons, 0);
    await session.screenshots('panel-drawer-offline');
  });
});
