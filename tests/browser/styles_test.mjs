// The page's one stylesheet in Chromium. Every class that the markup relies on must be styled
// by the bundled sheet, the classes a cashier notices first must compute to their looks, the
// narrow- and low-viewport rules must stay off at the window's sizes and switch on below them,
// and a gallery of every area is written to build/test-artifacts/ui/ for people to look at.
// The fixtures live in a container of their own next to #app, which is hidden, so the page's
// own redraws never touch them.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { mkdirSync } from 'node:fs';
import path from 'node:path';
import { startSession, artifactsDir } from './support/harness.mjs';

const STYLESHEET = '/assets/index-l_xRevh9.css';

// Every class whose look the stylesheet gives: first the page's shared classes, then the panel's.
const SHARED_CLASSES = [
  'hidden', 'shell', 'topbar', 'brand', 'version-badge', 'iran-clock', 'status-chip', 'is-ok',
  'is-warn', 'is-danger', 'is-offline', 'warnings', 'warning', 'danger', 'content', 'grid-two',
  'order-grid', 'muted', 'ok', 'bad', 'warn', 'notif-bell', 'notif-btn', 'notif-badge',
  'notif-panel', 'notif-head', 'notif-head-actions', 'notif-list', 'notif-item', 'is-unread',
  'is-read', 'notif-item-top', 'notif-critical', 'notif-body', 'notif-time', 'notif-empty',
  'notif-card', 'notif-card-head', 'notif-card-body', 'notif-pref', 'card', 'narrow', 'card-head',
  'collapsible', 'card-head-meta', 'card-toggle', 'card-body', 'issues-card', 'report-card',
  'report-subtitle', 'primary', 'secondary', 'ghost', 'link', 'status-dialog', 'order-actions',
  'icon-btn', 'toggle', 'on', 'tabs', 'tab', 'active', 'form-grid', 'inline', 'line-form',
  'price-form', 'path-row', 'exit-settings', 'exit-remember', 'lines', 'menu-table', 'table-wrap',
  'empty', 'inactive', 'menu-manage-row', 'total-row', 'actions', 'report-actions', 'stats',
  'pill', 'synced', 'conflict', 'failed', 'info', 'blocked', 'order-list', 'issue-list',
  'order-row', 'issue-row', 'order-row-head', 'issue-head', 'order-status-row', 'order-lines',
  'settlement-pending', 'issue-message', 'audit-list', 'audit-label', 'audit-detail', 'toast',
  'error', 'cashier-list', 'cashier', 'selected', 'acc-inv-line', 'acc-line', 'acc-line-side',
  'acc-pay-entry',
];
const PANEL_CLASSES = [
  'panel-shell', 'panel-view-stack',
  'work-session-bar', 'ws-row', 'ws-status', 'ws-active', 'ws-paused', 'ws-timer',
  'ws-role-select', 'ws-hint', 'ws-wallet-warning', 'ws-wallet-blocked', 'ws-idle-hint',
  'ws-idle-modal', 'active', 'ws-idle-card', 'ws-idle-icon', 'ws-idle-countdown', 'modal-backdrop',
  'modal-card', 'modal-wide', 'acc-calendar-card', 'modal-close', 'modal-actions', 'form-row',
  'file-field', 'file-btn', 'file-name', 'menu-image-preview', 'menu-image-current',
  'menu-image-remove', 'staff-list', 'staff-option', 'order-side', 'card', 'order-cart-card',
  'menu-category-grid', 'menu-category-tile', 'menu-category-name', 'menu-category-count',
  'menu-tree', 'search-input', 'takeaway-field', 'menu-group', 'menu-group-title', 'product-row',
  'product-price', 'qty-add', 'cart', 'cart-row', 'qty-ctrl', 'cart-total', 'cart-charges',
  'order-charges', 'charge-row', 'custom-item-card', 'custom-item-head', 'custom-item-hint',
  'custom-item-error', 'custom-item-fields', 'credit-line', 'discount-info', 'line-amount',
  'line-tools', 'item-prep-badge', 'customer-badges', 'customer-pill', 'customer-distance', 'far',
  'unknown', 'station-badges', 'station-badge', 'started', 'done', 'order-total',
  'order-grand-total', 'drawer-dl', 'drawer-form', 'drawer-methods', 'drawer-handover',
  'drawer-recent-row', 'drawer-handover-head', 'drawer-recent', 'drawer-recent-total',
  'is-negative', 'row-actions', 'menu-manage-group', 'menu-manage-group-title', 'menu-manage-row',
  'inactive', 'menu-manage-info', 'menu-manage-tags', 'menu-manage-actions', 'tag', 'subcat',
  'print-token', 'control-disabled', 'control-disabled-head', 'accounting-grid', 'accounting-sub',
  'acc-tabs', 'acc-chips', 'acc-seg', 'acc-chip', 'acc-seg-btn', 'acc-toolbar', 'acc-search',
  'acc-filters', 'acc-field', 'acc-date', 'acc-check', 'acc-apply', 'acc-badge', 'ok', 'paid',
  'bad', 'unpaid', 'partial', 'acc-summary', 'acc-summary-group', 'acc-srow', 'acc-drow',
  'acc-details-item', 'acc-inv-grid', 'acc-inv-card', 'acc-inv-line', 'acc-pri-line', 'acc-line',
  'acc-line-main', 'acc-line-side', 'acc-rpt-grid', 'acc-rpt-box', 'acc-rpt-net', 'acc-rpt-head',
  'acc-rpt-value', 'acc-cal-week', 'acc-cal-grid', 'acc-cal-day', 'today', 'selected',
  'acc-pay-stat', 'wide', 'acc-entry-type', 'acc-hint', 'acc-empty', 'acc-empty-error', 'acc-note',
  'acc-act-row', 'acc-act-icon', 'acc-pager', 'acc-body', 'acc-block-title', 'acc-detail-head',
  'acc-three', 'acc-drawer-totals', 'acc-table', 'acc-activity', 'acc-inv-head', 'acc-inv-name',
  'acc-inv-tools', 'acc-inv-actions', 'acc-inv-meta', 'acc-inv-qty', 'acc-inv-lines', 'acc-list',
  'acc-purchase', 'acc-purchase-head', 'acc-purchase-money', 'acc-month-bar', 'acc-month-label',
  'acc-pay-list', 'acc-pay-staff', 'acc-pay-head', 'acc-pay-plan', 'acc-pay-stats',
  'acc-pay-actions', 'acc-pay-entries', 'acc-pay-entry', 'acc-rpt-details', 'acc-cal-head',
];

// Texts of the page, copied from its own text tables so that the fixtures read as the page does.
const T = {
  business: 'صندوق فروش زلکور',
  lockLabel: ' قفل',
  logout: ' خروج از حساب',
  notifs: 'اعلانها',
  readAll: ' همه خوانده شد',
  critical: 'مهم',
  notifPrefs: 'تنظیمات کانال اعلان',
  quickInvoice: 'فاکتور فروش سریع',
  itemName: 'نام قلم',
  qty: 'تعداد',
  unitPrice: 'قیمت واحد (تومان)',
  discount: 'تخفیف',
  add: 'افزودن',
  item: 'قلم',
  amount: 'مبلغ',
  remove: 'حذف',
  invoiceTotal: 'جمع فاکتور',
  payment: 'روش پرداخت',
  cash: 'نقدی',
  card: 'کارت',
  transfer: 'انتقال',
  submitInvoice: ' ثبت و چاپ رسید',
  synced: 'سینکشده',
  conflict: 'تعارض',
  failed: 'ناموفق',
  pending: 'در انتظار سینک',
  statusTitle: 'جزئیات وضعیت',
  connection: 'اتصال',
  lastSync: 'آخرین سینک',
  leaseEnd: 'پایان مجوز آفلاین',
  queue: 'صف عملیات',
  device: 'دستگاه',
  close: 'بستن',
  syncNow: ' سینک دستی',
  openRegister: 'باز کردن صندوق',
  open: 'باز کردن',
  otherLogin: 'ورود آنلاین با حساب دیگر',
  tempLock: ' قفل موقت',
  tabInvoice: 'فاکتور',
  tabMenu: 'منو',
  tabToday: 'امروز',
  ledger: 'دفتر امروز',
  audit: 'آخرین رخدادهای ممیزی',
  working: 'در حال کار',
  paused: 'موقتاً متوقف',
  pause: ' توقف موقت',
  endWork: ' پایان کار',
  idleTitle: 'هنوز سر کار هستید؟',
  idleLeft: 'تا توقف خودکار: ',
  idleConfirm: ' بله، سر کار هستم',
  balance: ' موجودی فعلی: ',
  controlOff: 'این کنترل در حالت آفلاین غیرفعال است.',
  grandTotal: 'جمع کل',
  orderPending: 'در انتظار تأیید',
  preparing: 'در حال آمادهسازی',
  ready: 'آماده',
  ordersToday: 'سفارشهای امروز',
  submitOrder: 'ثبت سفارش',
  cancel: 'انصراف',
  orderTotal: 'جمع سفارش',
  active: 'فعال',
  inactive: 'غیرفعال',
  price: 'قیمت',
  savePrice: 'ثبت قیمت',
  offlineMenu: 'منوی آفلاین',
  purchaseTitle: 'ثبت فاکتور خرید',
  calendarTitle: 'انتخاب تاریخ شمسی',
  customItem: 'آیتم دلخواه',
  search: 'جستجوی سریع محصول...',
  takeaway: 'سفارش بیرونبر',
  customName: 'عنوان آیتم',
  customPrice: 'قیمت (تومان)',
  addToCart: 'افزودن به سبد',
  emptyCart: 'هنوز قلمی افزوده نشده است.',
  presenceHint: 'برای شروع کار باید داخل محل کسبوکار باشید؛ موقعیت شما هنگام شروع خوانده میشود.',
  printServer: 'سرور چاپ محلی',
  tokenLabel: 'توکن اتصال',
  copyToken: 'کپی توکن',
  supplier: 'فروشنده',
  invoiceNo: 'شماره فاکتور',
  inProgress: 'در حال ثبت',
  settlementPending: 'تسویه در انتظار تأیید سرور است.',
  toman: ' تومان',
};
const WEEK = ['ش', 'ی', 'د', 'س', 'چ', 'پ', 'ج'];

// Classes the markup carries on purpose without a look of their own.
const UNSTYLED_CLASSES = ['line-editor', 'login-panel', 'offline-blocked', 'settlement-info'];

let session;
let page;

before(async () => {
  session = await startSession({ server: false });
  page = session.page;
  await page.waitForLoadState('load');
  await page.evaluate(async (sample) => {
    document.getElementById('app').hidden = true;
    const box = document.createElement('div');
    box.id = 'style-fixture';
    document.body.append(box);
    await Promise.all([400, 500, 600, 700].map((w) => document.fonts.load(`${w} 15px Vazir`, sample)));
    await document.fonts.ready;
  }, T.business);
});

after(async () => {
  await session?.stop();
});

async function mount(markup) {
  await page.evaluate((m) => {
    document.getElementById('style-fixture').innerHTML = m;
  }, markup);
}

// Colours and shadows are compared after the browser has normalised the expected value the
// same way it normalises the computed one, so '#1f6b4a', 'var(--brand)' and 'rgb(31, 107, 74)'
// all compare equal.
const NORMALISED = /color|shadow/;

// Reads the computed values of `props` on `selector` inside the fixture; each expected value is
// normalised on a probe element when its property is a colour or a shadow.
async function readLooks(selector, expect, pseudo = null) {
  return page.evaluate(
    ({ selector, expect, pseudo, normalised }) => {
      const box = document.getElementById('style-fixture');
      const el = box.querySelector(selector);
      if (!el) return { missing: selector };
      const style = getComputedStyle(el, pseudo);
      const probe = document.createElement('div');
      box.append(probe);
      const actual = {};
      const wanted = {};
      for (const [prop, value] of Object.entries(expect)) {
        actual[prop] = style.getPropertyValue(prop).trim();
        if (new RegExp(normalised).test(prop)) {
          probe.style.setProperty(prop, value);
          wanted[prop] = getComputedStyle(probe).getPropertyValue(prop).trim();
          probe.style.removeProperty(prop);
        } else {
          wanted[prop] = value;
        }
      }
      probe.remove();
      return { actual, wanted };
    },
    { selector, expect, pseudo, normalised: NORMALISED.source },
  );
}

test('every class of the page and the panel is styled by the bundled stylesheet', async () => {
  const styled = await page.evaluate((href) => {
    const sheet = [...document.styleSheets].find((s) => s.href && s.href.endsWith(href));
    if (!sheet) return null;
    const names = new Set();
    const walk = (rules) => {
      for (const rule of rules) {
        if (rule.selectorText) {
          for (const m of rule.selectorText.matchAll(/\.(-?[_a-zA-Z][\w-]*)/g)) names.add(m[1]);
        }
        if (rule.cssRules) walk(rule.cssRules);
      }
    };
    walk(sheet.cssRules);
    return [...names];
  }, STYLESHEET);
  assert.ok(styled, `the page loads ${STYLESHEET}`);
  const have = new Set(styled);
  const missing = [...SHARED_CLASSES, ...PANEL_CLASSES].filter((name) => !have.has(name));
  assert.deepEqual(missing, [], 'classes without a rule');
  const styledOnPurposeNot = UNSTYLED_CLASSES.filter((name) => have.has(name));
  assert.deepEqual(styledOnPurposeNot, [], 'classes that must stay unstyled');
});

test('the root carries the tokens and the light scheme; three referenced tokens stay undefined', async () => {
  const root = await page.evaluate(() => {
    const style = getComputedStyle(document.documentElement);
    const names = ['--bg', '--surface', '--surface-2', '--ink', '--muted', '--line', '--brand',
      '--brand-strong', '--brand-soft', '--warn', '--warn-soft', '--danger', '--danger-soft',
      '--shadow', '--radius', '--radius-sm', '--accent', '--text'];
    const out = Object.fromEntries(names.map((n) => [n, style.getPropertyValue(n).trim()]));
    out['color-scheme'] = style.colorScheme;
    out['font-size'] = style.fontSize;
    out['body font-size'] = getComputedStyle(document.body).fontSize;
    out['body margin'] = getComputedStyle(document.body).margin;
    return out;
  });
  assert.deepEqual(root, {
    '--bg': '#f4f5f2',
    '--surface': '#ffffff',
    '--surface-2': '#eef0eb',
    '--ink': '#19201a',
    '--muted': '#667064',
    '--line': '#d9ded5',
    '--brand': '#1f6b4a',
    '--brand-strong': '#154b34',
    '--brand-soft': '#e3f0e9',
    '--warn': '#a4650a',
    '--warn-soft': '#fdf1dc',
    '--danger': '#a52626',
    '--danger-soft': '#fbe7e7',
    '--shadow': '0 1px 2px rgb(20 30 22 / 6%), 0 8px 26px rgb(20 30 22 / 6%)',
    '--radius': '14px',
    '--radius-sm': '',
    '--accent': '',
    '--text': '',
    'color-scheme': 'light',
    'font-size': '15px',
    'body font-size': '15px',
    'body margin': '0px',
  });
});

// name, markup, the element to read (inside the fixture), its expected looks, and whether the
// pointer rests on it first.
const LOOKS = [
  ['chip ok', '<span class="status-chip is-ok">x</span>', '.status-chip',
    { 'background-color': 'var(--brand-soft)', color: 'var(--brand-strong)', 'border-top-color': '#bfdcc8',
      'border-top-left-radius': '999px', 'padding-top': '8px', 'padding-left': '13px', 'font-size': '13px',
      'font-weight': '500' }],
  ['chip warn', '<span class="status-chip is-warn">x</span>', '.status-chip',
    { 'background-color': 'var(--warn-soft)', color: 'var(--warn)', 'border-top-color': '#edd5a9' }],
  ['chip danger', '<span class="status-chip is-danger">x</span>', '.status-chip',
    { 'background-color': 'var(--danger-soft)', color: 'var(--danger)', 'border-top-color': '#eec3c3' }],
  ['chip offline', '<span class="status-chip is-offline">x</span>', '.status-chip',
    { 'background-color': '#eceee9', color: '#4d564b', 'border-top-color': 'var(--line)' }],
  ['version badge inside the brand', '<div class="brand"><div><strong>a</strong><span>b</span></div><span class="version-badge">c</span></div>',
    '.version-badge', { 'font-size': '11px', color: 'var(--brand-strong)', 'white-space': 'nowrap' }],
  ['brand caption', '<div class="brand"><div><strong>a</strong><span>b</span></div></div>', '.brand span',
    { display: 'block', 'font-size': '12px', color: 'var(--muted)' }],
  ['warning of level warning', '<div class="warning warning">x</div>', '.warning',
    { 'background-color': 'var(--warn-soft)', 'border-top-color': '#ecd3a4', color: '#744805' }],
  ['warning of level danger', '<div class="warning danger">x</div>', '.warning',
    { 'background-color': 'var(--danger-soft)', 'border-top-color': '#eec3c3', color: '#7f1f1f' }],
  ['primary', '<button class="primary">x</button>', 'button',
    { 'background-color': 'var(--brand)', color: '#fff', 'padding-top': '10px', 'padding-left': '16px',
      'border-top-left-radius': '10px', 'font-weight': '500', cursor: 'pointer', opacity: '1' }],
  ['primary under the pointer', '<button class="primary">x</button>', 'button',
    { 'background-color': 'var(--brand-strong)' }, true],
  ['disabled primary under the pointer', '<button class="primary" disabled>x</button>', 'button',
    { 'background-color': 'var(--brand)', opacity: '0.5', cursor: 'not-allowed' }, true],
  ['disabled secondary', '<button class="secondary" disabled>x</button>', 'button',
    { opacity: '0.5', cursor: 'not-allowed', 'background-color': 'var(--surface-2)' }],
  ['disabled ghost keeps its look', '<button class="ghost" disabled>x</button>', 'button',
    { opacity: '1', cursor: 'pointer', 'background-color': 'transparent', 'border-top-color': 'var(--line)' }],
  ['disabled link keeps its look', '<button class="link" disabled>x</button>', 'button',
    { opacity: '1', color: 'var(--brand)', 'padding-top': '8px', 'padding-left': '4px' }],
  ['danger button of a status dialog', '<div class="status-dialog"><button class="danger">x</button></div>', 'button',
    { 'background-color': '#b3261e', color: '#fff', 'padding-top': '10px', 'border-top-left-radius': '10px' }],
  ['toggle on', '<button class="toggle on">x</button>', 'button',
    { 'background-color': 'var(--brand-soft)', color: 'var(--brand-strong)', 'border-top-color': '#bfdcc8',
      'font-size': '12px' }],
  ['active tab', '<div class="tabs"><button class="tab active">x</button></div>', '.tab',
    { 'background-color': 'var(--surface)', color: 'var(--brand-strong)', 'font-weight': '500',
      'box-shadow': '0 1px 3px #141e1614' }],
  ['card', '<div class="card">x</div>', '.card',
    { 'border-top-left-radius': '14px', 'box-shadow': 'none', 'padding-top': '18px',
      'background-color': 'var(--surface)' }],
  ['hidden card body', '<div class="card-body hidden">x</div>', '.card-body', { display: 'none' }],
  ['input', '<input>', 'input',
    { 'color-scheme': 'light', 'background-color': '#fcfdfb', color: 'var(--ink)', 'border-top-left-radius': '10px',
      'padding-top': '10px', 'padding-left': '12px', 'outline-style': 'none' }],
  ['select', '<select><option>x</option></select>', 'select', { 'color-scheme': 'light', color: 'var(--ink)' }],
  ['pill conflict', '<span class="pill conflict">x</span>', '.pill',
    { 'background-color': 'var(--danger-soft)', color: 'var(--danger)', 'font-size': '11.5px' }],
  ['pill info', '<span class="pill info">x</span>', '.pill', { 'background-color': '#e3f2fd', color: '#0d47a1' }],
  ['toast ok', '<div class="toast ok">x</div>', '.toast',
    { position: 'fixed', bottom: '22px', 'z-index': '70', 'pointer-events': 'none',
      'background-color': '#163a2a', color: '#eaf5ee',
      'white-space': 'pre-line', 'box-shadow': 'var(--shadow)', 'font-size': '13.5px' }],
  ['toast error', '<div class="toast error">x</div>', '.toast',
    { 'background-color': '#4d1b1b', color: '#fdecec' }],
  ['unread notification: a bar on its right edge', '<button class="notif-item is-unread">x</button>', '.notif-item',
    { 'border-right-width': '3px', 'border-right-color': 'var(--brand)', 'border-left-width': '1px',
      'background-color': 'var(--brand-soft)' }],
  ['read notification', '<button class="notif-item is-read">x</button>', '.notif-item', { opacity: '0.72' }],
  ['sticky cart card', '<div class="card order-cart-card"><div class="cart"></div></div>', '.order-cart-card',
    { position: 'sticky', top: '12px', 'z-index': '20', 'box-shadow': '0 18px 40px -28px #0f172a8c' }],
  ['notification panel', '<div class="notif-bell"><div class="notif-panel">x</div></div>', '.notif-panel',
    { position: 'absolute', 'z-index': '40' }],
  ['modal backdrop', '<div class="modal-backdrop"></div>', '.modal-backdrop',
    { position: 'fixed', 'z-index': '60', 'background-color': '#0f181273' }],
  ['idle dialog while active', '<div class="ws-idle-modal active"></div>', '.ws-idle-modal',
    { position: 'fixed', 'z-index': '2000', display: 'flex' }],
  ['idle dialog without active', '<div class="ws-idle-modal"></div>', '.ws-idle-modal', { display: 'none' }],
  ['print token: --radius-sm falls back to 8px', '<div class="print-token">x</div>', '.print-token',
    { 'border-top-left-radius': '8px', direction: 'ltr', 'text-align': 'left', 'word-break': 'break-all' }],
  ['take-away checkbox: --accent falls back', '<label class="takeaway-field"><input type="checkbox"></label>',
    'input', { 'accent-color': '#4c7a45', width: '18px', height: '18px' }],
  ['category tile: --text is undefined, the ink colour is inherited',
    '<button class="menu-category-tile"><span class="menu-category-name">x</span></button>', '.menu-category-tile',
    { color: 'var(--ink)', 'font-weight': '600', 'min-height': '62px' }],
  ['count of the active category tile',
    '<button class="menu-category-tile active"><span class="menu-category-count">1</span></button>',
    '.menu-category-count', { color: 'var(--brand-strong)', 'font-size': '10.5px' }],
  ['blocked wallet is red', '<div class="ws-wallet-warning ws-wallet-blocked">x</div>', '.ws-wallet-warning',
    { 'border-top-color': '#e6a5a0', 'background-color': '#fdecea', color: '#a12622' }],
  ['wallet warning is amber', '<div class="ws-wallet-warning">x</div>', '.ws-wallet-warning',
    { 'border-top-color': '#f0c36d', 'background-color': '#fff4e5', color: '#8a5300' }],
  ['offline work-session bar', '<section class="work-session-bar" data-pos-offline="disabled">x</section>',
    '.work-session-bar', { 'background-color': '#fbfaf6', 'border-top-style': 'dashed', color: 'var(--muted)' }],
  ['far customer', '<span class="customer-distance far">x</span>', '.customer-distance', { color: 'var(--danger)' }],
  ['unknown distance', '<span class="customer-distance unknown">x</span>', '.customer-distance',
    { color: 'var(--muted)', opacity: '0.85' }],
  ['day both today and selected', '<button class="acc-cal-day today selected">1</button>', '.acc-cal-day',
    { 'background-color': 'var(--brand)', color: '#fff', 'border-top-color': 'var(--line)', 'font-weight': '600' }],
  ['active accounting chip', '<button class="acc-chip active">x</button>', '.acc-chip',
    { 'background-color': 'var(--brand)', 'border-top-color': 'var(--brand)', color: '#fff' }],
  ['disabled segment button', '<button class="acc-seg-btn" disabled>x</button>', '.acc-seg-btn',
    { opacity: '0.5', cursor: 'not-allowed' }],
  ['unpaid badge', '<span class="acc-badge unpaid">x</span>', '.acc-badge',
    { 'background-color': 'var(--danger-soft)', color: 'var(--danger)', 'border-top-color': '#eec3c3' }],
  ['checkbox of a notification channel at its natural width',
    '<label class="notif-pref"><span>x</span><input type="checkbox"></label>', 'input', { width: '13px', 'flex-grow': '0' }],
  ['checkbox of the exit settings at its natural width', '<label class="exit-remember"><input type="checkbox"></label>',
    'input', { 'margin-top': '0px', width: '13px' }],
];

// A card's shadow (var(--shadow)) is an image blurred once, drawn past its edges as the nine-piece
// border image of a layer under it, so a key typed into one of its fields does not blur it again.
test('a card draws its shadow from the image blurred once, past its edges', async () => {
  await mount('<div class="card">x</div>');
  const layer = await page.evaluate(() => {
    const style = getComputedStyle(document.querySelector('#style-fixture .card'), '::before');
    return { image: style.borderImageSource, outset: style.borderImageOutset, events: style.pointerEvents };
  });
  assert.match(layer.image, /^url\("data:image\/png;base64,/);
  assert.deepEqual(layer.outset.split(' '), ['18px', '26px', '34px']);
  assert.equal(layer.events, 'none');
});

test('computed looks of the classes a cashier notices first', async (t) => {
  for (const [name, markup, selector, expect, hover] of LOOKS) {
    await t.test(name, async () => {
      await mount(markup);
      if (hover) {
        const box = await page.locator(`#style-fixture ${selector}`).boundingBox();
        await page.mouse.move(box.x + box.width / 2, box.y + box.height / 2);
      } else {
        await page.mouse.move(0, 0);
      }
      const { actual, wanted, missing } = await readLooks(selector, expect);
      assert.equal(missing, undefined, `fixture has ${selector}`);
      assert.deepEqual(actual, wanted);
    });
  }
  await page.mouse.move(0, 0);
});

test('placement in the right-to-left page', async (t) => {
  await t.test('header: brand at the right end, the buttons gather at the left end', async () => {
    await mount(`<div class="shell"><header class="topbar">
      <div class="brand"><div><strong>${T.business}</strong><span>x</span></div></div>
      <span class="status-chip is-ok">x</span><span class="iran-clock">x</span>
      <button class="ghost" id="last">${T.logout}</button></header></div>`);
    const r = await page.evaluate(() => {
      const box = (s) => document.querySelector(`#style-fixture ${s}`).getBoundingClientRect();
      return { bar: box('.topbar'), brand: box('.brand'), last: box('#last') };
    });
    assert.equal(Math.round(r.bar.right - r.brand.right), 17, 'brand against the right padding');
    assert.equal(Math.round(r.last.left - r.bar.left), 17, 'last button against the left padding');
  });

  await t.test('unread badge on the bell\'s left top corner; the panel 48px below the bell', async () => {
    await mount(`<header class="topbar"><div class="brand">x</div><div class="notif-bell">
      <button class="ghost notif-btn">b<span class="notif-badge">3</span></button>
      <div class="notif-panel">x</div></div></header>`);
    const r = await page.evaluate(() => {
      const el = (s) => document.querySelector(`#style-fixture ${s}`);
      const box = (s) => el(s).getBoundingClientRect();
      return { btn: box('.notif-btn'), badge: box('.notif-badge'), bell: box('.notif-bell'), panel: box('.notif-panel'),
        border: el('.notif-btn').clientTop };
    });
    // Measured from the button's padding box, inside its 1px ghost border.
    assert.equal(Math.round(r.btn.top + r.border - r.badge.top), 3);
    assert.equal(Math.round(r.btn.left + r.border - r.badge.left), 3);
    assert.deepEqual([Math.round(r.btn.width), Math.round(r.btn.height)], [40, 40]);
    assert.equal(Math.round(r.badge.height), 19);
    assert.equal(Math.round(r.panel.top - r.bell.top), 48);
    assert.ok(r.panel.left >= 0, `panel inside the window (left ${r.panel.left})`);
  });

  await t.test('a hidden badge is not displayed', async () => {
    await mount('<button class="notif-btn"><span class="notif-badge" hidden>0</span></button>');
    const { actual } = await readLooks('.notif-badge', { display: 'none' });
    assert.equal(actual.display, 'none');
  });

  await t.test('modal close button in the card\'s top left corner', async () => {
    await mount(`<div class="modal-backdrop"><div class="modal-card"><button class="modal-close">x</button>
      <h2>${T.purchaseTitle}</h2></div></div>`);
    const r = await page.evaluate(() => {
      const box = (s) => document.querySelector(`#style-fixture ${s}`).getBoundingClientRect();
      return { card: box('.modal-card'), close: box('.modal-close') };
    });
    assert.equal(Math.round(r.close.left - r.card.left), 14);
    assert.equal(Math.round(r.close.top - r.card.top), 14);
    assert.deepEqual([Math.round(r.close.width), Math.round(r.close.height)], [30, 30]);
  });

  await t.test('a two-line toast is centred 22px above the bottom, at most 90% wide', async () => {
    const long = `${T.controlOff} `.repeat(12);
    await mount(`<div class="toast error" id="two">${T.grandTotal}\n${T.settlementPending}</div>
      <div class="toast ok" id="long">${long}</div>`);
    const r = await page.evaluate(() => {
      const box = (s) => document.querySelector(`#style-fixture ${s}`).getBoundingClientRect();
      const lineHeight = parseFloat(getComputedStyle(document.querySelector('#two')).lineHeight) || 0;
      return { two: box('#two'), long: box('#long'), vw: innerWidth, vh: innerHeight,
        inner: document.documentElement.clientWidth, lineHeight };
    });
    for (const toast of [r.two, r.long]) {
      assert.ok(Math.abs(toast.left + toast.width / 2 - r.inner / 2) <= 1, 'centred');
      assert.equal(Math.round(r.vh - toast.bottom), 22);
    }
    assert.ok(r.two.height > 2 * 13.5 + 22, `both lines shown (${r.two.height}px)`);
    assert.ok(r.long.width <= 0.9 * r.vw + 0.5, `no wider than 90% (${r.long.width} of ${r.vw})`);
  });

  await t.test('status dialog: at most 460px, its backdrop tinted', async () => {
    await mount(`<dialog class="status-dialog"><h2>${T.statusTitle}</h2><dl>
      <div><dt>${T.connection}</dt><dd>${T.synced}</dd></div><div><dt>${T.queue}</dt><dd>0</dd></div></dl>
      <p>${T.controlOff.repeat(6)}</p></dialog>`);
    const r = await page.evaluate(() => {
      const dialog = document.querySelector('#style-fixture dialog');
      dialog.showModal();
      const style = getComputedStyle(dialog);
      const row = getComputedStyle(dialog.querySelector('dl > div'));
      const out = {
        width: dialog.getBoundingClientRect().width,
        radius: style.borderTopLeftRadius,
        padding: style.padding,
        shadow: style.boxShadow,
        shadowImage: style.borderImageSource,
        shadowOutset: style.borderImageOutset,
        backdrop: getComputedStyle(dialog, '::backdrop').backgroundColor,
        h2: getComputedStyle(dialog.querySelector('h2')).fontSize,
        row: [row.display, row.justifyContent, row.paddingTop, row.borderBottomStyle, row.fontSize],
        term: getComputedStyle(dialog.querySelector('dt')).color,
        value: getComputedStyle(dialog.querySelector('dd')).fontWeight,
      };
      dialog.close();
      return out;
    });
    assert.ok(r.width <= 460 && r.width > 400, `width ${r.width}`);
    assert.deepEqual(
      { radius: r.radius, padding: r.padding, h2: r.h2, row: r.row, term: r.term, value: r.value },
      { radius: '14px', padding: '20px', h2: '16px', row: ['flex', 'space-between', '9px', 'solid', '13px'],
        term: 'rgb(102, 112, 100)', value: '500' },
    );
    assert.equal(r.backdrop, 'rgba(18, 26, 20, 0.45)');
    // The shadow is an image blurred once, drawn as the border's nine-piece image past the edges.
    assert.equal(r.shadow, 'none');
    assert.match(r.shadowImage, /^url\("data:image\/png;base64,/);
    assert.ok(r.shadowOutset.split(' ').some((side) => parseFloat(side) > 0), r.shadowOutset);
  });

  await t.test('lock-out note of a cashier at the button\'s left end', async () => {
    await mount(`<div class="card narrow"><div class="cashier-list">
      <button class="cashier selected"><span>x</span><small>${T.tempLock}</small></button></div></div>`);
    const r = await page.evaluate(() => {
      const box = (s) => document.querySelector(`#style-fixture ${s}`).getBoundingClientRect();
      return { button: box('.cashier'), note: box('.cashier small') };
    });
    assert.equal(Math.round(r.note.left - r.button.left), 14, 'padding 13px plus the border');
  });
});

// One fixture holds an element of every rule that the viewport changes.
const VIEWPORT_FIXTURE = `<div class="shell"><div class="grid-two"><div>a</div><div>b</div></div>
  <form class="line-form"><input><input><input><input><button class="primary">+</button></form>
  <div class="stats"><div>1</div><div>2</div><div>3</div></div>
  <div class="card order-cart-card"><div class="cart"><div class="cart-row">x</div></div></div>
  <div class="custom-item-card"><div class="custom-item-fields"><input><input><button class="secondary">+</button></div></div>
  <div class="acc-inv-line"><input><input><input><input><input><button class="ghost">x</button></div>
  <div class="acc-line"><div class="acc-line-main">a</div><div class="acc-line-side">b</div></div>
  <div class="acc-pay-entry"><span>a</span><button class="ghost">x</button></div>
  <div class="menu-tree">${'<div class="menu-group">x</div>'.repeat(40)}</div></div>
  <div class="modal-backdrop"><div class="modal-card"><div class="modal-actions">
  <button class="primary">a</button><button class="ghost">b</button></div></div></div>`;

async function viewportState() {
  return page.evaluate(() => {
    const q = (s) => document.querySelector(`#style-fixture ${s}`);
    const css = (s) => getComputedStyle(q(s));
    const columns = (s) => css(s).gridTemplateColumns.split(' ').length;
    // Columns of a row of flex items: the children that stand beside the first.
    const side = (s) => [...q(s).children].filter((c) => c.offsetTop === q(s).firstElementChild.offsetTop).length;
    const actions = q('.modal-actions').getBoundingClientRect().width;
    return {
      cart: css('.order-cart-card').position,
      cartScrolls: css('.order-cart-card .cart').overflowY,
      gridTwo: side('.grid-two'),
      lineForm: columns('.line-form'),
      stats: columns('.stats'),
      shellPadding: css('.shell').padding,
      accInvLine: columns('.acc-inv-line'),
      accInvFirstSpan: css('.acc-inv-line > :first-child').gridColumnEnd,
      accLine: css('.acc-line').flexDirection,
      accLineSide: css('.acc-line-side').justifyItems,
      accPayEntry: css('.acc-pay-entry').flexWrap,
      customFull: css('.custom-item-fields input').flexBasis === '100%',
      // The card's inset: its padding and the 1px border that carries its shadow image.
      modalPadding: `${parseFloat(css('.modal-card').paddingTop) + parseFloat(css('.modal-card').borderTopWidth)}px`,
      actionFull: Math.round(q('.modal-actions button').getBoundingClientRect().width) === Math.round(actions),
      menuTree: Math.round(q('.menu-tree').getBoundingClientRect().height),
    };
  });
}

const WIDE = {
  cart: 'sticky', cartScrolls: 'auto', gridTwo: 2, lineForm: 5, stats: 3, shellPadding: '18px 22px 48px',
  accInvLine: 6, accInvFirstSpan: 'auto', accLine: 'row', accLineSide: 'end', accPayEntry: 'nowrap',
  customFull: false, modalPadding: '20px', actionFull: false,
};

// Width by height, and what differs from the wide window. The full menu tree's height is the
// viewport less 420px, never under 260px.
const VIEWPORTS = [
  [1280, 800, { menuTree: 380 }],
  [1024, 700, { menuTree: 280 }],
  [981, 561, { menuTree: 260 }],
  [1024, 560, { cart: 'relative', cartScrolls: 'visible', menuTree: 260 }],
  [980, 700, { cart: 'relative', cartScrolls: 'visible', gridTwo: 1, lineForm: 2, menuTree: 280 }],
  [721, 700, { cart: 'relative', cartScrolls: 'visible', gridTwo: 1, lineForm: 2, menuTree: 280 }],
  [720, 700, { cart: 'relative', cartScrolls: 'visible', gridTwo: 1, lineForm: 2, accInvLine: 2,
    accInvFirstSpan: '-1', accLine: 'column', accLineSide: 'start', accPayEntry: 'wrap', menuTree: 280 }],
  [620, 700, { cart: 'relative', cartScrolls: 'visible', gridTwo: 1, lineForm: 1, stats: 1,
    shellPadding: '12px 12px 32px', accInvLine: 2, accInvFirstSpan: '-1', accLine: 'column',
    accLineSide: 'start', accPayEntry: 'wrap', customFull: true, menuTree: 280 }],
  [375, 700, { cart: 'relative', cartScrolls: 'visible', gridTwo: 1, lineForm: 1, stats: 1,
    shellPadding: '12px 12px 32px', accInvLine: 2, accInvFirstSpan: '-1', accLine: 'column',
    accLineSide: 'start', accPayEntry: 'wrap', customFull: true, modalPadding: '16px', actionFull: true,
    menuTree: 280 }],
];

test('viewport rules stay off at the window\'s sizes and switch on below their limits', async (t) => {
  await mount(VIEWPORT_FIXTURE);
  try {
    for (const [width, height, changes] of VIEWPORTS) {
      await t.test(`${width}x${height}`, async () => {
        await page.setViewportSize({ width, height });
        assert.deepEqual(await viewportState(), { ...WIDE, ...changes });
      });
    }
  } finally {
    await page.setViewportSize({ width: 1280, height: 800 });
  }
});

// The face Chromium actually drew a node's text with.
async function drawnFace(cdp, selector) {
  const { root } = await cdp.send('DOM.getDocument', { depth: -1 });
  const { nodeId } = await cdp.send('DOM.querySelector', { nodeId: root.nodeId, selector });
  const { fonts } = await cdp.send('CSS.getPlatformFontsForNode', { nodeId });
  return fonts.map((f) => f.postScriptName || f.familyName).join(',');
}

test('weight 600 is drawn with the Bold face, 500 with the Medium and body text with the Regular', async () => {
  await mount(`<ul class="audit-list"><li><span class="audit-label">${T.audit}</span></li></ul>
    <button class="menu-category-tile"><span class="menu-category-name">${T.tabMenu}</span></button>
    <span class="line-amount">${T.grandTotal}</span><div class="acc-rpt-value">${T.grandTotal}</div>
    <span class="status-chip is-ok">${T.synced}</span><p id="plain">${T.business}</p>`);
  await page.evaluate(() => document.fonts.ready);
  const cdp = await page.context().newCDPSession(page);
  await cdp.send('DOM.enable');
  await cdp.send('CSS.enable');
  const faces = {};
  for (const selector of ['.audit-label', '.menu-category-name', '.line-amount', '.acc-rpt-value',
    '.status-chip', '#plain']) {
    faces[selector] = await drawnFace(cdp, `#style-fixture ${selector}`);
  }
  await cdp.detach();
  assert.deepEqual(faces, {
    '.audit-label': 'Vazir-Bold',
    '.menu-category-name': 'Vazir-Bold',
    '.line-amount': 'Vazir-Bold',
    '.acc-rpt-value': 'Vazir-Bold',
    '.status-chip': 'Vazir-Medium',
    '#plain': 'Vazir-Regular',
  });
});

// The gallery: a representative component of every area, built in the page so that the icon
// script draws the icons. Returns nothing; the markup goes into the fixture container.
function buildGallery({ T }) {
  const ic = (name, size = 16) => (window.VeskIcons ? window.VeskIcons.svg(name, size) : '');
  const money = (n) => `${n.toLocaleString('fa-IR')}${T.toman}`;
  const frame = `
  <header class="topbar">
    <div class="brand"><img src="/assets/quvra-app-icon.svg" alt="" width="34" height="34">
      <div><strong>${T.business}</strong><span>${T.tempLock}</span></div>
      <span class="version-badge">۱.۰.۰</span></div>
    <span class="status-chip is-ok">${ic('check', 16)}${T.synced}</span>
    <span class="iran-clock">۱۴۰۳/۰۱/۱۵ ۱۲:۳۰:۰۰</span>
    <div class="notif-bell"><button class="ghost notif-btn">${ic('bell', 18)}<span class="notif-badge">۳</span></button></div>
    <button class="ghost">${ic('lock', 16)}${T.lockLabel}</button>
    <button class="ghost">${ic('log-out', 16)}${T.logout}</button>
  </header>
  <div class="warnings">
    <div class="warning warning">${ic('warning')}${T.settlementPending}</div>
    <div class="warning danger">${ic('alert-circle')}${T.controlOff}</div>
  </div>`;
  const chips = `
  <div class="card"><h2>${T.connection}</h2><div class="actions report-actions">
    <span class="status-chip is-ok">${T.synced}</span><span class="status-chip is-warn">${T.pending}</span>
    <span class="status-chip is-danger">${T.conflict}</span><span class="status-chip is-offline">${T.failed}</span>
    <span class="pill">${T.pending}</span><span class="pill synced">${T.synced}</span>
    <span class="pill conflict">${T.conflict}</span><span class="pill failed">${T.failed}</span>
    <span class="pill warn">${T.pending}</span><span class="pill info">${T.device}</span>
    <span class="ok">ok</span><span class="bad">bad</span><span class="warn">warn</span><span class="muted">muted</span>
  </div>
  <div class="actions report-actions">
    <button class="primary">${ic('check')}${T.submitInvoice}</button>
    <button class="primary" disabled>${T.submitInvoice}</button>
    <button class="secondary">${T.cancel}</button><button class="secondary" disabled>${T.cancel}</button>
    <button class="ghost">${ic('refresh')}${T.syncNow}</button><button class="ghost" disabled>${T.close}</button>
    <button class="icon-btn">${ic('printer')}</button><button class="icon-btn danger">${ic('close')}</button>
    <button class="toggle">${T.inactive}</button><button class="toggle on">${T.active}</button>
  </div><button class="link">${T.otherLogin}</button></div>`;
  const invoice = `
  <div class="tabs"><button class="tab active">${ic('receipt')}${T.tabInvoice}</button>
    <button class="tab">${ic('layout-grid')}${T.tabMenu}</button><button class="tab">${T.tabToday}</button></div>
  <div class="grid-two">
    <div class="card"><h2>${T.quickInvoice}</h2>
      <form class="line-form">
        <label>${T.itemName}<input value="چای"></label><label>${T.qty}<input value="۲"></label>
        <label>${T.unitPrice}<input value="۴۵٬۰۰۰"></label><label>${T.discount}<input value="۰"></label>
        <button class="primary">${ic('plus')}${T.add}</button></form>
      <table class="lines"><thead><tr><th>${T.item}</th><th>${T.qty}</th><th>${T.amount}</th><th></th></tr></thead>
        <tbody><tr><td>چای</td><td>۲</td><td>${money(90000)}</td><td><button class="icon-btn danger">${ic('close')}</button></td></tr>
        <tr><td>کیک</td><td>۱</td><td>${money(120000)}</td><td><button class="icon-btn danger">${ic('close')}</button></td></tr></tbody></table>
      <div class="total-row"><span>${T.invoiceTotal}</span><strong>${money(210000)}</strong></div>
      <div class="actions"><label class="inline">${T.payment}<select><option>${T.cash}</option><option>${T.card}</option></select></label>
        <button class="primary">${T.submitInvoice}</button></div></div>
    <div class="card"><div class="card-head"><h2>${T.ledger}</h2><span class="muted">۳ ${T.item}</span></div>
      <div class="stats"><div><span>${T.tabInvoice}</span><strong>${money(210000)}</strong></div>
        <div><span>${T.orderTotal}</span><strong>۴</strong></div><div><small>${T.pending}</small><strong>۱</strong></div></div>
      <div class="blocked">${ic('lock')}${T.controlOff}</div>
      <div class="table-wrap"><table class="menu-table"><thead><tr><th>${T.item}</th><th>${T.price}</th><th></th></tr></thead>
        <tbody><tr><td>چای</td><td><form class="price-form"><input value="۴۵٬۰۰۰"><button class="secondary">${T.savePrice}</button></form></td><td><button class="toggle on">${T.active}</button></td></tr>
        <tr class="inactive"><td>قهوه</td><td>${money(80000)}</td><td><button class="toggle">${T.inactive}</button></td></tr></tbody></table></div>
      <p class="empty">${T.emptyCart}</p></div>
  </div>`;
  const cards = `
  <div class="card issues-card"><div class="card-head collapsible" tabindex="0"><h2>${ic('warning')}${T.queue}</h2>
    <span class="card-head-meta"><span class="pill conflict">۲</span><span class="card-toggle">${ic('minus')}</span></span></div>
    <div class="card-body"><div class="issue-list"><div class="issue-row"><div class="issue-head"><strong>INV-a1b2-000012</strong><span class="pill failed">${T.failed}</span></div>
      <p class="issue-message">${T.settlementPending}</p><div class="order-actions"><button class="ghost">${T.syncNow}</button><button class="ghost danger">${T.remove}</button></div></div></div></div></div>
  <div class="card report-card"><div class="card-head"><h2>${ic('history')}${T.audit}</h2></div>
    <p class="report-subtitle">${T.ledger}</p>
    <ul class="audit-list"><li><span class="audit-label">${T.savePrice}</span><span class="audit-detail">چای · ${money(45000)}</span><time>۱۲:۳۰</time></li>
      <li><span class="audit-label">${T.submitInvoice}</span><span class="audit-detail">INV-a1b2-000012</span><time>۱۲:۱۰</time></li></ul></div>
  <div class="card"><h2>${T.ordersToday}</h2><div class="order-list"><div class="order-row">
    <div class="order-row-head"><strong>ORD-a1b2-000004</strong><span class="pill warn">${T.orderPending}</span></div>
    <ul class="order-lines"><li><span>چای × ۲</span><span>${money(90000)}</span></li><li><span>کیک × ۱</span><span>${money(120000)}</span></li></ul>
    <p class="settlement-pending">${T.settlementPending}</p>
    <div class="order-status-row"><select><option>${T.preparing}</option></select><button class="secondary">${T.savePrice}</button></div>
    <div class="order-actions"><select><option>${T.cash}</option></select><button class="ghost">${T.tabInvoice}</button><button class="ghost danger">${T.remove}</button></div></div></div></div>
  <div class="card"><h2>${T.device}</h2><div class="form-grid">
    <label>${T.itemName}<input placeholder="${T.search}"></label>
    <div class="path-row"><input value="C:\\Users\\cashier\\Documents\\Zelkor POS Backups"><button class="secondary">${T.open}</button></div>
    <div class="exit-settings"><p class="muted">${T.presenceHint}</p><label class="inline">${T.payment}<select><option>${T.cash}</option></select></label>
      <label class="exit-remember"><input type="checkbox" checked>${T.takeaway}</label></div></div></div>
  <div class="card narrow"><h2>${T.openRegister}</h2><p class="muted">${T.controlOff}</p>
    <div class="cashier-list"><button class="cashier selected">${ic('user')}<span>cashier-one</span></button>
      <button class="cashier">${ic('user')}<span>cashier-two</span><small>${ic('lock', 14)}${T.tempLock}</small></button></div>
    <form class="form-grid"><label>PIN<input type="password" value="1234"></label><button class="primary">${T.open}</button></form>
    <button class="link">${T.otherLogin}</button></div>`;
  const session = `
  <div class="ws-wallet-warning">${ic('alert-circle')}<span>${T.settlementPending}${T.balance}${money(-120000)}</span></div>
  <div class="ws-wallet-warning ws-wallet-blocked">${ic('alert-circle')}<span>${T.controlOff}${T.balance}${money(-900000)}</span></div>
  <section class="work-session-bar" data-pos-offline="active"><div class="ws-row">
    <span class="ws-status ws-active">${ic('activity')}${T.working} — صندوقدار</span><span class="ws-timer">۰۱:۲۴:۰۵</span>
    <button class="ghost">${ic('pause')}${T.pause}</button><button class="ghost danger">${ic('log-out')}${T.endWork}</button></div>
    <div class="ws-idle-hint">${ic('clock')}${T.idleLeft}۰۴:۵۹</div></section>
  <section class="work-session-bar" data-pos-offline="active"><div class="ws-row">
    <span class="ws-status ws-paused">${T.paused}</span><select class="ws-role-select"><option>صندوقدار</option></select>
    <button class="primary">${ic('play')}${T.idleConfirm}</button></div><div class="ws-hint">${ic('location')}${T.presenceHint}</div></section>
  <section class="work-session-bar" data-pos-offline="disabled"><div class="ws-row"><span class="ws-status">${ic('lock')}${T.controlOff}</span></div></section>
  <div class="control-disabled" data-pos-offline="disabled"><div class="control-disabled-head">${ic('lock', 14)}<span>${T.printServer}</span></div><p>${T.controlOff}</p></div>`;
  const tiles = ['همه', 'نوشیدنی گرم', 'نوشیدنی سرد و بستنی‌های مخصوص تابستانی', 'کیک', 'صبحانه']
    .map((name, i) => `<button class="menu-category-tile${i === 1 ? ' active' : ''}"><span class="menu-category-name">${name}</span><span class="menu-category-count">${(i + 3).toLocaleString('fa-IR')}</span></button>`).join('');
  const product = (name, price, unit) => `<button class="product-row"><span>${name}${unit ? ` <small>(${unit})</small>` : ''}</span><span class="product-price">${money(price)}</span><span class="qty-add">${ic('plus', 14)}</span></button>`;
  const cartRow = (name, price, qty) => `<div class="cart-row"><span>${name}<br><small>${money(price)}</small></span>
    <span class="qty-ctrl"><button class="icon-btn">−</button><b>${qty}</b><button class="icon-btn">+</button></span>
    <span class="line-amount">${money(price * 2)}</span><button class="icon-btn danger">${ic('close', 14)}</button></div>`;
  const entry = `
  <div class="grid-two order-grid"><div class="order-side">
    <div class="card"><div class="card-head"><h2>${T.submitOrder}</h2><span class="muted">${T.business}</span></div>
      <div class="custom-item-card"><span class="custom-item-head">${ic('sparkles')}${T.customItem}</span>
        <p class="custom-item-hint">${T.presenceHint}</p>
        <div class="custom-item-fields"><input placeholder="${T.customName}"><input placeholder="${T.customPrice}"><button class="secondary">${T.addToCart}</button></div>
        <span class="custom-item-error">${T.controlOff}</span></div>
      <label class="takeaway-field"><input type="checkbox" checked>${T.takeaway}</label>
      <div class="menu-category-grid">${tiles}</div>
      <input class="search-input" placeholder="${T.search}">
      <div class="menu-tree"><div class="menu-group"><div class="menu-group-title">نوشیدنی گرم</div>
        ${product('چای', 45000, 'لیوان')}${product('قهوه ترک', 80000)}${product('هات چاکلت', 95000)}</div>
        <div class="menu-group"><div class="menu-group-title">کیک</div>${product('کیک شکلاتی', 120000, 'برش')}</div></div></div></div>
    <div class="card order-cart-card"><div class="card-head"><h2>${T.inProgress}</h2><span class="muted">۳ ${T.item}</span></div>
      <div class="cart">${cartRow('چای', 45000, '۲')}${cartRow('کیک شکلاتی', 120000, '۱')}${cartRow('قهوه ترک', 80000, '۲')}
        <div class="cart-charges"><div class="charge-row"><span>${T.discount}</span><span>${money(10000)}</span></div></div>
        <div class="credit-line">${T.balance}${money(50000)}</div><div class="discount-info">${T.discount}: ${money(10000)}</div>
        <div class="cart-total"><span>${T.grandTotal}</span><strong>${money(480000)}</strong></div></div>
      <div class="actions"><button class="primary">${T.submitOrder}</button><button class="ghost">${T.cancel}</button></div></div></div>`;
  const orders = `
  <div class="card"><h2>${T.ordersToday}</h2><div class="order-list"><div class="order-row">
    <div class="order-row-head"><strong>#۱۲ · میز ۴</strong><span class="pill info">${T.preparing}</span></div>
    <div class="customer-badges"><span class="customer-pill">${ic('user', 12)}۰۹۱۲۰۰۰۰۰۰۰</span>
      <span class="customer-distance">${ic('location', 12)}۱٫۲ km</span><span class="customer-distance far">۹ km</span><span class="customer-distance unknown">?</span></div>
    <div class="station-badges"><span class="station-badge">بار</span><span class="station-badge started">آشپزخانه</span><span class="station-badge done">${T.ready}</span></div>
    <ul class="order-lines"><li><span>چای × ۲ <span class="item-prep-badge">${T.preparing}</span></span>
      <span><span class="line-amount"><s>${money(90000)}</s>${money(80000)}</span><span class="line-tools"><button class="icon-btn">${ic('pencil', 12)}</button><button class="icon-btn danger">${ic('close', 12)}</button></span></span></li></ul>
    <div class="order-charges"><div class="charge-row"><span>${T.discount}</span><span>${money(10000)}</span></div></div>
    <div class="order-total"><span>${T.orderTotal}</span><span>${money(80000)}</span></div>
    <div class="order-grand-total"><span>${T.grandTotal}</span><strong>${money(80000)}</strong></div></div></div></div>`;
  const drawer = `
  <div class="grid-two"><div class="card"><h2>${T.queue}</h2>
    <dl class="drawer-dl"><div><dt>${T.cash}</dt><dd>${money(1200000)}</dd></div><div><dt>${T.card}</dt><dd>${money(800000)}</dd></div></dl>
    <div class="drawer-form"><h3>${T.tabToday}</h3><div class="drawer-methods"><label>${T.cash}<input value="۰"></label><label>${T.card}<input value="۰"></label><label>${T.transfer}<input value="۰"></label></div>
      <div class="row-actions"><button class="primary">${T.savePrice}</button><button class="ghost">${T.cancel}</button></div></div>
    <div class="drawer-recent"><div class="drawer-handover"><div class="drawer-handover-head"><strong>cashier-one</strong><span class="muted">۱۲:۳۰</span></div>
      <div class="drawer-recent-total"><span>${T.cash}</span><span>${money(50000)}</span></div>
      <div class="drawer-recent-total is-negative"><span>${T.card}</span><span>${money(-20000)}</span></div></div></div></div>
  <div class="card"><h2>${T.offlineMenu}</h2>
    <div class="menu-manage-group"><h3 class="menu-manage-group-title">نوشیدنی گرم</h3>
      <div class="menu-manage-row"><div class="menu-manage-info"><strong>چای</strong><div class="menu-manage-tags"><span class="tag">${money(45000)}</span><span class="tag subcat">لیوان</span></div></div>
        <div class="menu-manage-actions"><button class="toggle on">${T.active}</button><button class="icon-btn">${ic('pencil')}</button></div></div>
      <div class="menu-manage-row inactive"><div class="menu-manage-info"><strong>قهوه</strong><div class="menu-manage-tags"><span class="tag">${money(80000)}</span></div></div>
        <div class="menu-manage-actions"><button class="toggle">${T.inactive}</button></div></div></div>
    <h3>${T.printServer}</h3><div class="print-token">http://127.0.0.1:17817/print?token=3f0c1d6e-9a4b-4c11-8e3a-5d2b7f9e0a41</div>
    <label>${T.tokenLabel}<input readonly value="3f0c1d6e-9a4b-4c11-8e3a-5d2b7f9e0a41"></label><button class="secondary">${ic('copy')}${T.copyToken}</button></div></div>`;
  const accounting = `
  <div class="card"><h2>${T.tabToday}</h2>
    <div class="accounting-grid"><div class="accounting-sub">${ic('package')}انبار</div><div class="accounting-sub">${ic('truck')}${T.supplier}</div><div class="accounting-sub">${ic('wallet')}${T.queue}</div></div>
    <div class="acc-tabs"><button class="acc-chip active">${ic('calculator')}${T.ledger}</button><button class="acc-chip">${T.tabInvoice}</button><button class="acc-chip">${T.queue}</button></div>
    <div class="acc-seg"><button class="acc-seg-btn active">${T.tabToday}</button><button class="acc-seg-btn">${T.tabMenu}</button><button class="acc-seg-btn" disabled>${T.offlineMenu}</button></div>
    <div class="acc-toolbar"><div class="acc-search"><label class="acc-field">${T.itemName}<input placeholder="${T.search}"></label></div>
      <div class="acc-filters"><label class="acc-field">${T.tabToday}<span class="acc-date"><input readonly value="۱۴۰۳/۰۱/۱۵">${ic('calendar')}</span></label>
        <label class="acc-check"><input type="checkbox">${T.inactive}</label><button class="secondary acc-apply">${T.savePrice}</button></div></div>
    <div class="acc-summary"><div class="acc-summary-group"><h4>${T.ledger}</h4>
      <div class="acc-srow"><span>${T.cash}</span><strong>${money(1200000)}</strong></div><div class="acc-srow"><span>${T.card}</span><strong>${money(800000)}</strong></div></div>
      <div class="acc-summary-group"><h4>${T.queue}</h4><div class="acc-drow"><span>${T.transfer}</span><strong>${money(300000)}</strong></div>
      <div class="acc-details-item"><span>${T.discount}</span><span>${money(10000)}</span></div></div></div>
    <div class="acc-rpt-grid"><div class="acc-rpt-box"><div class="acc-rpt-head"><span>${T.tabInvoice}</span><span class="acc-badge ok">+۱۲٪</span></div><div class="acc-rpt-value">${money(2300000)}</div></div>
      <div class="acc-rpt-box acc-rpt-net"><div class="acc-rpt-head"><span>${T.grandTotal}</span><span class="acc-badge partial">~</span></div><div class="acc-rpt-value">${money(1900000)}</div></div>
      <div class="acc-rpt-box"><div class="acc-rpt-head"><span>${T.discount}</span><span class="acc-badge unpaid">−۳٪</span></div><div class="acc-rpt-value">${money(400000)}</div></div></div>
    <div class="acc-rpt-details"><h4 class="acc-block-title">${T.queue}</h4><table class="lines acc-table"><thead><tr><th>${T.item}</th><th>${T.qty}</th><th>${T.amount}</th></tr></thead>
      <tbody><tr><td>چای</td><td>۱۲</td><td>${money(540000)}</td></tr><tr><td>کیک</td><td>۴</td><td>${money(480000)}</td></tr></tbody></table></div>
    <div class="acc-hint">${T.presenceHint}</div>
    <div class="acc-list"><div class="acc-line"><div class="acc-line-main"><strong>شیر</strong><small>${T.supplier}: لبنیات</small></div>
      <div class="acc-line-side"><strong>${money(650000)}</strong><span class="acc-badge paid">${T.synced}</span><button class="ghost">${T.remove}</button></div></div></div>
    <div class="acc-inv-grid"><div class="acc-inv-card"><div class="acc-inv-head"><span class="acc-inv-name">${T.purchaseTitle}</span>
      <div class="acc-inv-tools"><button class="ghost">${ic('pencil')}</button><button class="ghost">${T.remove}</button></div></div>
      <div class="acc-inv-meta"><span>${T.supplier}: لبنیات</span><span>${T.invoiceNo}: ۱۲</span></div><div class="acc-inv-qty">${T.qty}: ۴</div>
      <div class="acc-inv-lines"><div class="acc-inv-line"><input value="شیر"><input value="۲"><input value="لیتر"><input value="۳۰٬۰۰۰"><input value="۶۰٬۰۰۰"><button class="ghost">${T.remove}</button></div>
      <div class="acc-pri-line"><input value="کیک"><input value="۱۲۰٬۰۰۰"><button class="ghost">${T.remove}</button></div></div>
      <div class="acc-inv-actions"><button class="primary">${T.savePrice}</button><button class="ghost">${T.cancel}</button></div></div>
      <div class="acc-purchase"><div class="acc-purchase-head"><strong>#۱۲</strong><span class="acc-badge unpaid">${T.failed}</span></div>
      <div class="acc-purchase-money">${money(950000)}</div><span class="acc-entry-type">${T.cash}</span></div></div>
    <div class="acc-month-bar"><button class="ghost">${ic('chevron-right')}</button><span class="acc-month-label">فروردین ۱۴۰۳</span><button class="ghost">${ic('chevron-left')}</button></div>
    <div class="acc-pay-list"><div class="acc-pay-staff"><div class="acc-pay-head"><strong>cashier-one</strong><small>صندوقدار</small></div>
      <div class="acc-pay-plan"><label>${T.price}<input value="۱۵٬۰۰۰٬۰۰۰"></label><button class="secondary">${T.savePrice}</button></div>
      <div class="acc-pay-stats"><div class="acc-pay-stat"><span>${T.cash}</span><strong>${money(5000000)}</strong></div><div class="acc-pay-stat"><span>${T.card}</span><strong>${money(2000000)}</strong></div>
        <div class="acc-pay-stat wide"><span>${T.grandTotal}</span><strong>${money(7000000)}</strong></div></div>
      <div class="acc-pay-actions"><button class="primary">${T.savePrice}</button><button class="ghost">${T.cancel}</button></div>
      <div class="acc-pay-entries"><div class="acc-pay-entry"><span><span class="acc-entry-type">${T.cash}</span> ${money(500000)} <small>۱۴۰۳/۰۱/۱۰</small></span><button class="ghost">${T.remove}</button></div></div></div></div>
    <div class="acc-drawer-totals"><div><span>${T.cash}</span><strong>${money(1200000)}</strong></div><div><span>${T.card}</span><strong>${money(800000)}</strong></div></div>
    <div class="acc-activity"><div class="acc-act-row"><span class="acc-act-icon">${ic('history')}</span><div>${T.savePrice}<small>cashier-one · ۱۲:۳۰</small></div></div>
      <div class="acc-act-row"><span class="acc-act-icon">${ic('history')}</span><div>${T.submitInvoice}<small>cashier-two · ۱۲:۱۰</small></div></div></div>
    <div class="acc-pager"><button class="ghost">${ic('chevron-right')}</button><span>۱ / ۴</span><button class="ghost">${ic('chevron-left')}</button></div>
    <p class="acc-note">${T.presenceHint}</p><div class="acc-empty">${T.emptyCart}</div><div class="acc-empty acc-empty-error">${T.controlOff}</div></div>`;
  const bell = `
  <header class="topbar"><div class="brand"><div><strong>${T.business}</strong><span>cashier-one</span></div></div>
    <span class="status-chip is-warn">${T.pending}</span>
    <div class="notif-bell"><button class="ghost notif-btn">${ic('bell', 18)}<span class="notif-badge">۱۲</span></button>
      <div class="notif-panel"><div class="notif-head"><h3>${T.notifs}</h3><div class="notif-head-actions">
        <button class="ghost">${ic('check-check')}${T.readAll}</button><button class="ghost">${ic('close')}</button></div></div>
        <div class="notif-list"><button class="notif-item is-unread"><span class="notif-item-top"><strong>${T.submitOrder}</strong><span class="notif-critical">${T.critical}</span></span>
          <span class="notif-body">${T.settlementPending}</span><span class="notif-time">۱۲:۳۰</span></button>
          <button class="notif-item is-read"><span class="notif-item-top"><strong>${T.savePrice}</strong></span><span class="notif-body">${T.controlOff}</span><span class="notif-time">۱۱:۰۵</span></button></div>
        <div class="notif-card"><button class="notif-card-head"><span>${T.notifPrefs}</span>${ic('minus', 18)}</button>
          <div class="notif-card-body"><label class="notif-pref"><span>SMS<small>${T.controlOff}</small></span><input type="checkbox" checked></label>
          <label class="notif-pref"><span>Telegram</span><input type="checkbox"></label></div></div></div></div>
    <button class="ghost" disabled>${ic('lock', 16)}${T.lockLabel}</button></header>`;
  const shell = document.createElement('div');
  shell.className = 'shell';
  shell.innerHTML = `${frame}<main class="content">${chips}${invoice}${cards}${session}${entry}${orders}${drawer}${accounting}</main>
    <div class="gallery-bell">${bell}</div>`;
  const box = document.getElementById('style-fixture');
  box.replaceChildren(shell);
  // The open bell panel needs room below its header at the foot of the gallery.
  box.querySelector('.gallery-bell').style.minHeight = '640px';
  box.querySelector('.gallery-bell').style.marginTop = '14px';
}

// Overlays drawn over the gallery, one scene at a time.
function buildOverlay({ T, WEEK, scene }) {
  const ic = (name, size = 16) => (window.VeskIcons ? window.VeskIcons.svg(name, size) : '');
  const box = document.getElementById('style-fixture');
  box.querySelectorAll('.gallery-overlay').forEach((el) => el.remove());
  document.querySelectorAll('dialog[open]').forEach((d) => d.close());
  const layer = document.createElement('div');
  layer.className = 'gallery-overlay';
  if (scene === 'modal') {
    layer.innerHTML = `<div class="toast ok">${T.savePrice}</div>
    <div class="modal-backdrop"><div class="modal-card modal-wide"><button class="modal-close">${ic('close')}</button>
      <h2>${T.purchaseTitle}</h2>
      <div class="form-row"><label>${T.supplier}<select><option>لبنیات</option></select></label><label>${T.invoiceNo}<input placeholder="۱۲"></label></div>
      <label>${T.itemName}<input value="چای"></label>
      <label>${T.customName}<div class="file-field"><input type="file" accept="image/*"><label class="file-btn">${ic('camera')}${T.add}</label><span class="file-name">a-very-long-picture-file-name-of-the-menu-item.png</span></div></label>
      <div class="menu-image-current"><img src="/assets/quvra-app-icon.svg" alt=""></div>
      <label class="menu-image-remove"><input type="checkbox">${T.remove}</label>
      <div class="staff-list"><label class="staff-option"><input type="radio" name="s" checked>cashier-one</label><label class="staff-option"><input type="radio" name="s">cashier-two</label></div>
      <label>${T.customName}<textarea rows="3">${T.presenceHint}</textarea></label>
      <div class="modal-actions"><button class="primary">${T.savePrice}</button><button class="ghost">${T.cancel}</button></div></div></div>`;
  } else if (scene === 'calendar') {
    const days = Array.from({ length: 31 }, (_, i) => `<button class="acc-cal-day${i === 14 ? ' today' : ''}${i === 9 || i === 14 ? ' selected' : ''}">${(i + 1).toLocaleString('fa-IR')}</button>`);
    layer.innerHTML = `<div class="modal-backdrop"><div class="modal-card acc-calendar-card"><button class="modal-close">${ic('close')}</button>
      <h2>${T.calendarTitle}</h2><div class="acc-cal-head"><button class="ghost">${ic('chevron-right')}</button><strong>فروردین ۱۴۰۳</strong><button class="ghost">${ic('chevron-left')}</button></div>
      <div class="acc-cal-week">${WEEK.map((d) => `<span>${d}</span>`).join('')}</div>
      <div class="acc-cal-grid"><span></span><span></span><span></span>${days.join('')}</div></div></div>`;
  } else if (scene === 'idle') {
    layer.innerHTML = `<div class="ws-idle-modal active"><div class="ws-idle-card"><span class="ws-idle-icon">${ic('hourglass', 28)}</span>
      <h3>${T.idleTitle}</h3><p>${T.presenceHint}</p><div class="ws-idle-countdown">${T.idleLeft}<b>۰۴:۵۹</b></div>
      <button class="primary">${ic('check')}${T.idleConfirm}</button></div></div>`;
  } else if (scene === 'dialog') {
    layer.innerHTML = `<dialog class="status-dialog"><h2>${T.statusTitle}</h2><dl>
      <div><dt>${T.connection}</dt><dd>${T.synced}</dd></div><div><dt>${T.lastSync}</dt><dd>2024-04-03T12:30:00+03:30</dd></div>
      <div><dt>${T.leaseEnd}</dt><dd>-</dd></div><div><dt>${T.queue}</dt><dd>۰</dd></div></dl>
      <div class="actions"><button class="danger">${T.endWork}</button><button class="secondary">${T.close}</button></div></dialog>
      <div class="toast error">${T.controlOff}\n${T.settlementPending}</div>`;
  }
  box.append(layer);
  layer.querySelector('dialog')?.showModal();
}

test('style gallery of every area at the window\'s two sizes', async () => {
  await page.setViewportSize({ width: 1280, height: 800 });
  await page.evaluate(buildGallery, { T });
  await page.evaluate(() => document.fonts.ready);
  await session.screenshots('style-gallery');
  mkdirSync(artifactsDir, { recursive: true });
  for (const [width, height] of [[1280, 800], [1024, 700]]) {
    await page.setViewportSize({ width, height });
    await page.screenshot({ path: path.join(artifactsDir, `style-gallery-full-${width}x${height}.png`), fullPage: true });
  }
  await page.setViewportSize({ width: 1280, height: 800 });
  for (const scene of ['modal', 'calendar', 'idle', 'dialog']) {
    await page.evaluate(buildOverlay, { T, WEEK, scene });
    await session.screenshots(`style-gallery-${scene}`);
  }
  await page.evaluate(() => document.querySelectorAll('dialog[open]').forEach((d) => d.close()));
  assert.deepEqual(session.consoleErrors, []);
  assert.deepEqual(await session.policyViolations(), []);
});
