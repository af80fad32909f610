// The management panel's frame in Chromium against the browser host and the test server's panel
// fixture: the tab bar of each description variant, the stored-copy banner with the disabled
// controls and their reasons, the order of the frame's pieces, switching tabs, collapsible
// cards that keep their state across renders and answer the keyboard, the closing of a dialog
// by its backdrop, its close icon and its cancel button, and the confirmation dialog, which runs
// its action once and cancels cleanly. Screenshots of the frame at both window sizes.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { inPage as runInPage, settle as settlePage } from './support/harness.mjs';
import { openPanelSession } from './support/panel_session.mjs';

const TAB_LABELS = {
  invoice: 'فاکتور فروش سریع',
  order: 'ثبت سفارش',
  orders: 'سفارش\u200cهای در انتظار',
  expenses: 'هزینه\u200cها',
  settled: 'تسویه\u200cشده\u200cها',
  drawer: 'صندوق شیفت',
  accounting: 'امور مالی',
  menu: 'منو',
  settings: 'تنظیمات چاپگر',
};
const ALL_TABS = Object.keys(TAB_LABELS);
const STORED_COPY = 'اتصال سرور برقرار نیست؛ آخرین نسخهٔ پنل نمایش داده می\u200cشود و کنترل\u200cهای وابسته به سرور غیرفعال\u200cاند.';
const ORDER_NO_ACCESS = 'دسترسی ثبت سفارش ندارید.';
const CLOSE = 'بستن';
const CANCEL = 'انصراف';
const HELP_TITLE = 'این فاکتور چه زمانی استفاده می\u200cشود؟';
const INVOICE_NOT_ON_REGISTER =
  'این صندوق فاکتور فروش سریع ثبت نمی\u200cکند؛ فروش را به\u200cصورت سفارش ثبت کنید.';
const WORK_NEEDS_SERVER = 'حضور و غیاب به اتصال سرور نیاز دارد.';
// The offline order controls the pending orders tab lists, in its order, with their labels.
const ORDER_NOTICES = [
  ['order.assign', 'ارسال به آماده\u200cسازی'],
  ['order.deliver', 'تکمیل مستقیم سفارش'],
  ['order.pager', 'پیجر'],
  ['order.discount', 'تخفیف'],
  ['order.delete', 'حذف سفارش'],
];

let session;
let page;
let server;

const inPage = (fn, arg) => runInPage(page, fn, arg);
const settle = () => settlePage(page);

// The panel as the cashier sees it: the frame's pieces in page order, the tabs, the view.
function readPanel() {
  return page.evaluate(() => {
    const shell = document.querySelector('main.content .panel-shell');
    if (!shell) return null;
    const piece = (el) => {
      if (el.matches('.work-session-bar')) return 'work';
      if (el.matches('nav.tabs')) return 'tabs';
      if (el.matches('.panel-view')) return 'view';
      if (el.matches('.modal-backdrop')) return 'modal';
      return el.className;
    };
    return {
      // An empty region's placeholder shows nothing and is no piece.
      pieces: [...shell.children].filter((el) => el.tagName !== 'TEMPLATE').map(piece),
      // The stored copy's banner stands in the page's banner strip, above the panel.
      banner: document.querySelector('.banner-strip .stored-copy .warning')?.textContent ?? null,
      tabs: [...shell.querySelectorAll('nav.tabs > button.tab:not(.tab-place)')].map((b) => [b.dataset.view, b.textContent]),
      // the places kept for the tabs the stored copy hides, each as wide as its tab was
      places: [...shell.querySelectorAll('nav.tabs > button.tab-place')].map((b) => b.textContent.trim()),
      active: [...shell.querySelectorAll('nav.tabs > .tab.active')].map((b) => b.dataset.view),
      icons: [...shell.querySelectorAll('nav.tabs > button.tab')].every((b) => b.querySelector('svg')),
      view: shell.querySelector('.panel-view')?.dataset.panelView ?? null,
      heading: shell.querySelector('.panel-view h2')?.textContent ?? null,
      text: shell.querySelector('.panel-view')?.textContent ?? '',
      locked: [...shell.querySelectorAll('.panel-view .control-disabled')].map((n) => ({
        permission: n.getAttribute('data-pos-permission'),
        offline: n.getAttribute('data-pos-offline'),
        label: n.querySelector('.control-disabled-head span')?.textContent,
        reason: n.querySelector('p')?.textContent,
      })),
      workStatus: shell.querySelector('.work-session-bar .ws-status')?.textContent ?? null,
      workOffline: shell.querySelector('.work-session-bar')?.getAttribute('data-pos-offline') ?? null,
    };
  });
}

// The description as the register hands it to the page, with the controls it computed.
async function bootstrap() {
  return session.command('panel_bootstrap');
}

// Fetches the description again and redraws, as the page does after a change of sync state.
async function reloadDescription() {
  await inPage(async (m) => {
    await m.loadUnlockedData();
    m.renderApp();
  });
  await settle();
}

async function useVariant(name) {
  await server.control('panel/variant', { name });
  await reloadDescription();
}

async function selectTab(view) {
  await page.click(`nav.tabs [data-view="${view}"]`);
  await settle();
}

before(async () => {
  session = await openPanelSession('all_active');
  page = session.page;
  server = session.server;
});

after(async () => {
  await session?.stop();
});

test('the frame in order: attendance bar, tab bar, view; screenshots at both window sizes', async () => {
  const panel = await readPanel();
  assert.deepEqual(panel.pieces, ['work', 'tabs', 'view']);
  assert.deepEqual(panel.tabs, ALL_TABS.map((key) => [key, TAB_LABELS[key]]));
  assert.deepEqual(panel.active, ['order']);
  assert.equal(panel.icons, true, 'every tab carries its icon');
  assert.equal(panel.view, 'order');
  assert.equal(panel.workOffline, 'active');
  assert.deepEqual(session.consoleErrors, []);
  assert.deepEqual(await session.policyViolations(), []);
  await session.screenshots('panel-frame');
});

test('each description variant gives its tab bar, banner and locked controls', async () => {
  const cases = [
    { variant: 'all_active', banner: null, tabs: ALL_TABS, view: 'order', heading: 'ثبت سفارش',
      work: 'active' },
    { variant: 'settings_only', banner: null, tabs: ['settings'], view: 'order', text: ORDER_NO_ACCESS,
      work: null },
    // Served once online, then only as the stored copy: every server-only control disabled, and
    // no quick invoice under the stored permit's full food profile.
    // The quick invoice's tab, shown online, keeps its place, so the others stay put.
    { variant: 'stored_copy', reloads: 2, banner: STORED_COPY,
      tabs: ALL_TABS.filter((key) => key !== 'invoice'), places: [TAB_LABELS.invoice.trim()], view: 'order',
      heading: 'ثبت سفارش', work: 'disabled', workStatus: WORK_NEEDS_SERVER },
  ];
  try {
    for (const c of cases) {
      await server.control('panel/variant', { name: c.variant });
      for (let i = 0; i < (c.reloads ?? 1); i += 1) await reloadDescription();
      const description = await bootstrap();
      assert.equal(description.cached === true, c.banner !== null, c.variant);
      const panel = await readPanel();
      assert.equal(panel.banner, c.banner, c.variant);
      assert.deepEqual(panel.pieces, [...(c.work ? ['work'] : []), 'tabs', 'view'], c.variant);
      assert.deepEqual(panel.tabs.map(([key]) => key), c.tabs, c.variant);
      assert.deepEqual(panel.places, c.places ?? [], c.variant);
      assert.deepEqual(panel.tabs.map(([, label]) => label), c.tabs.map((key) => TAB_LABELS[key]));
      assert.equal(panel.view, c.view, c.variant);
      if (c.heading) assert.equal(panel.heading, c.heading, c.variant);
      if (c.text) assert.equal(panel.text, c.text, c.variant);
      assert.equal(panel.workOffline, c.work, c.variant);
      if (c.workStatus) assert.equal(panel.workStatus, c.workStatus, c.variant);
      if (c.variant === 'stored_copy') {
        // The pending orders tab lists the order controls the stored copy locks, with the
        // reasons the register gave.
        await selectTab('orders');
        const expected = ORDER_NOTICES.map(([key, label]) => {
          const control = description.controls.find((entry) => entry.key === key);
          assert.equal(control.state, 'disabled', key);
          return { permission: control.permission ?? '', offline: 'disabled', label,
                   reason: control.reason };
        });
        assert.deepEqual((await readPanel()).locked, expected);
        await session.screenshots('panel-frame-stored-copy');
        await selectTab('order');
      }
    }
    // A description that is not an object: no panel, the local tabs and no bell.
    await useVariant('non_object');
    assert.equal(await readPanel(), null);
    assert.equal(await page.$('main.content .local-tabs') !== null, true);
    assert.equal(await page.$('#open-notifs'), null);
  } finally {
    await useVariant('all_active');
  }
  assert.deepEqual((await readPanel()).tabs.map(([key]) => key), ALL_TABS);
});

test('a tab click selects its view; a view whose tab is hidden is still drawn', async () => {
  const headings = {
    invoice: 'فاکتور فروش سریع',
    orders: 'سفارش\u200cهای در انتظار',
    settled: 'فاکتورهای تسویه\u200cشدهٔ امروز',
    drawer: 'صندوق شیفت و تحویل وجه',
    accounting: 'امور مالی خدمات غذایی',
    menu: 'مدیریت منو',
    expenses: 'ثبت هزینه جدید',
    order: 'ثبت سفارش',
  };
  for (const [view, heading] of Object.entries(headings)) {
    await selectTab(view);
    const panel = await readPanel();
    assert.deepEqual([panel.active, panel.view, panel.heading], [[view], view, heading], view);
  }
  await selectTab('settings');
  assert.equal((await readPanel()).view, 'settings');
  try {
    // The menu's tab disappears with the next description; the selected view stays drawn.
    await selectTab('menu');
    await useVariant('settings_only');
    const panel = await readPanel();
    assert.deepEqual([panel.tabs.map(([key]) => key), panel.active, panel.view],
                     [['settings'], [], 'menu']);
  } finally {
    await useVariant('all_active');
    await selectTab('order');
  }
});

// The session's register holds the test server's default permit, for food-service orders.
test('under a food-service permit the quick invoice tab says why it records none, and a refused one never names the offline permit', async () => {
  await selectTab('invoice');
  const shown = await page.evaluate(() => ({
    form: document.querySelector('#panel-invoice-form') !== null,
    submit: document.querySelector('#panel-submit-invoice') !== null,
    notice: document.querySelector('.invoice-card .blocked')?.textContent.trim() ?? null,
  }));
  assert.deepEqual(shown, { form: false, submit: false, notice: INVOICE_NOT_ON_REGISTER });
  await session.screenshots('panel-invoice-food-permit');
  // Lines pressed anyway (kept from before) are refused in the register's own words.
  const told = await inPage(async (m) => {
    const invoice = m.currentPanel().quickInvoice;
    invoice.lines = [{ name: 'چای', qty: 1, unit_price: 30000, discount: 0 }];
    const recorded = await invoice.submit();
    invoice.lines = [];
    const shownToast = m.uiState.toast;
    m.uiState.toast = null;
    return { recorded, toast: [shownToast?.text ?? null, shownToast?.kind ?? null] };
  });
  assert.deepEqual(told, { recorded: false, toast: [INVOICE_NOT_ON_REGISTER, 'error'] });
  await selectTab('order');
});

test('a collapsible card keeps its state across renders and answers Enter and Space', async () => {
  await selectTab('invoice');
  const card = () => page.evaluate(() => {
    const head = document.querySelector('[data-card="invoice-help"]');
    const body = document.querySelector('#card-invoice-help');
    return { title: head.querySelector('h2').textContent, role: head.getAttribute('role'),
             tabindex: head.getAttribute('tabindex'), hidden: body.classList.contains('hidden'),
             shown: getComputedStyle(body).display !== 'none',
             toggle: head.querySelector('.card-toggle svg')?.getAttribute('class') ?? '' };
  });
  const first = await card();
  assert.deepEqual([first.title, first.role, first.tabindex, first.hidden, first.shown],
                   [HELP_TITLE, 'button', '0', true, false]);
  assert.match(first.toggle, /\bmi-plus\b/);

  await page.click('[data-card="invoice-help"]');
  const open = await card();
  assert.deepEqual([open.hidden, open.shown], [false, true]);
  assert.match(open.toggle, /\bmi-minus\b/);

  // Two renders in a row, then one click: one toggle, not two.
  await inPage((m) => { m.renderApp(); m.renderApp(); });
  assert.equal((await card()).hidden, false, 'kept across renders');
  await page.click('[data-card="invoice-help"]');
  assert.equal((await card()).hidden, true, 'one handler per render');

  // Another tab and back: the card is as it was left.
  await page.click('[data-card="invoice-help"]');
  await selectTab('orders');
  await selectTab('invoice');
  assert.equal((await card()).hidden, false);

  // The keyboard on the focused head; Space does not scroll the page.
  await page.setViewportSize({ width: 1024, height: 300 });
  try {
    await page.evaluate(() => window.scrollTo(0, 0));
    await page.focus('[data-card="invoice-help"]');
    const scrolled = await page.evaluate(() => window.scrollY);
    await page.keyboard.press('Space');
    await settle();
    assert.equal((await card()).hidden, true, 'Space toggles');
    assert.equal(await page.evaluate(() => window.scrollY), scrolled, 'Space does not scroll');
    await page.focus('[data-card="invoice-help"]');
    await page.keyboard.press('Enter');
    await settle();
    assert.equal((await card()).hidden, false, 'Enter toggles');
  } finally {
    await page.setViewportSize({ width: 1280, height: 800 });
  }
  await page.click('[data-card="invoice-help"]');
  await selectTab('order');
});

// Opens the confirmation with an action whose calls the page counts in `window.__runs`; the
// action waits for `window.__finish(ok)` and then closes the dialog or fails, as a real
// destructive action does.
async function openConfirmation({ danger = true } = {}) {
  await inPage((m, danger) => {
    const panel = m.currentPanel();
    window.__runs = 0;
    panel.openConfirm({
      title: 'حذف آزمایشی',
      message: 'این مورد حذف شود؟',
      label: 'حذف',
      danger,
      run: () => {
        window.__runs += 1;
        return new Promise((resolve) => { window.__finish = resolve; }).then((ok) => {
          if (!ok) throw { message: 'حذف ممکن نشد.', code: 'refused' };
          panel.closeModal();
        });
      },
    });
    m.renderApp();
  }, danger);
  await page.waitForSelector('.modal-backdrop');
}

function readDialog() {
  return page.evaluate(() => {
    const backdrop = document.querySelector('.modal-backdrop');
    if (!backdrop) return null;
    const card = backdrop.querySelector('.modal-card');
    const run = card.querySelector('#panel-confirm-run');
    return {
      closers: [...backdrop.querySelectorAll('[data-modal-close]')].length +
        (backdrop.hasAttribute('data-modal-close') ? 1 : 0),
      panel: card.hasAttribute('data-modal-panel'),
      close: card.querySelector('button.modal-close')?.getAttribute('aria-label') ?? null,
      title: card.querySelector('h2').textContent,
      message: card.querySelector('p.muted')?.textContent ?? null,
      buttons: [...card.querySelectorAll('.modal-actions button')].map((b) => [b.id, b.className, b.textContent]),
      disabled: run?.disabled ?? null,
    };
  });
}

test('a dialog closes by its backdrop, its close icon and its cancel button, not from inside', async () => {
  const closers = [
    ['the backdrop', async () => {
      const box = await page.locator('.modal-card').boundingBox();
      await page.mouse.click(box.x + box.width / 2, Math.max(2, box.y / 2));
    }],
    ['the close icon', () => page.click('.modal-card .modal-close')],
    ['the cancel button', () => page.click('.modal-actions button.ghost[data-modal-close]')],
  ];
  for (const [name, close] of closers) {
    await openConfirmation();
    const dialog = await readDialog();
    assert.equal(dialog.closers, 3, 'backdrop, close icon and cancel');
    assert.deepEqual([dialog.panel, dialog.close], [true, CLOSE]);
    // Clicks inside the card keep it open.
    await page.click('.modal-card h2');
    await page.click('.modal-card p.muted');
    assert.notEqual(await readDialog(), null, `${name}: a click inside the card`);
    await close();
    await settle();
    assert.equal(await readDialog(), null, name);
    assert.deepEqual(await inPage((m) => [m.currentPanel().modal, m.currentPanel().confirmDraft]),
                     [null, null], name);
    assert.equal(await page.evaluate(() => window.__runs), 0, `${name} runs nothing`);
  }
});

test('the confirmation runs its action once, keeps a failure open for a retry, and cancels', async () => {
  await openConfirmation({ danger: true });
  const dialog = await readDialog();
  assert.deepEqual([dialog.title, dialog.message], ['حذف آزمایشی', 'این مورد حذف شود؟']);
  assert.deepEqual(dialog.buttons, [['panel-confirm-run', 'danger', 'حذف'], ['', 'ghost', CANCEL]]);
  assert.equal(dialog.disabled, false);
  await session.screenshots('panel-confirm', [{ width: 1024, height: 700 }]);

  // Two presses and a render in between: one run, the button disabled while it runs.
  await page.click('#panel-confirm-run');
  await page.evaluate(() => document.querySelector('#panel-confirm-run')?.click());
  await inPage((m) => m.renderApp());
  assert.equal(await page.evaluate(() => window.__runs), 1);
  assert.equal((await readDialog()).disabled, true);

  // A failure: the error toast, the dialog still open and usable again.
  await page.evaluate(() => window.__finish(false));
  await settle();
  assert.equal(await page.textContent('.toast.error'), 'حذف ممکن نشد.');
  assert.equal((await readDialog()).disabled, false);

  // The retry succeeds and closes the dialog.
  await page.click('#panel-confirm-run');
  assert.equal(await page.evaluate(() => window.__runs), 2);
  await page.evaluate(() => window.__finish(true));
  await settle();
  assert.equal(await readDialog(), null);

  // A non-destructive confirmation uses the primary button; cancelling runs nothing.
  await openConfirmation({ danger: false });
  assert.deepEqual((await readDialog()).buttons[0], ['panel-confirm-run', 'primary', 'حذف']);
  await page.click('.modal-actions button.ghost[data-modal-close]');
  await settle();
  assert.equal(await readDialog(), null);
  assert.equal(await page.evaluate(() => window.__runs), 0);
});

test('the attendance bar\'s role list and start button reach the controller', async () => {
  const roles = (await server.control('panel/state')).work.available_roles;
  const chosen = roles[roles.length - 1].value;
  await page.selectOption('#panel-work-role', chosen);
  assert.equal(await inPage((m) => m.currentPanel().attendance.work.role), chosen);
  const answered = page.waitForResponse(
    (r) => r.url().endsWith('/__command') && (r.request().postData() || '').includes('/work/start'));
  await page.click('[data-work-action="start"]');
  await answered;
  await settle();
  const { requests } = await server.control('requests?endpoint=panel');
  const start = requests.filter((r) => r.path === '/work/start').pop();
  assert.equal(start.json.role, chosen);
  await page.waitForSelector('.work-session-bar [data-work-action="end"]');
  assert.deepEqual(session.consoleErrors, []);
});
