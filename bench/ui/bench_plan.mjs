// The render bench's scenes, shared by its two drivers: Chromium (render_bench.mjs) and the real
// WebKitGTK window (window_bench.mjs). Each step is either a scene put in place or one row of the
// table: the whole page drawn, a cashier's action, or the markup of the order cards. The page does
// the work (page_bench.mjs); `pageCall` gives the script text that runs one step there.
import { inPage } from './page_bench.mjs';
import { BUNDLE } from '../../tests/browser/support/harness.mjs';
import { SETTLED } from '../../ui/src/core/texts/panel_actions.js';

export const ROUNDS = Number(process.env.ROUNDS || 60);
// The rounds of a typing row, each one field's text typed from empty.
const TYPING_ROUNDS = Number(process.env.TYPING_ROUNDS || 5);
export const HEAVY_ROUNDS = Number(process.env.HEAVY_ROUNDS || 9);
// The page's timer is coarse (0.1 ms in Chromium): each sample of a quick render times a batch
// and divides.
const BATCH = 10;
// An action row takes as many rounds as fit this budget, between its two bounds.
const ACTION_BUDGET_MS = Number(process.env.ACTION_BUDGET_MS || 8000);
const ACTION_MIN_ROUNDS = Number(process.env.ACTION_MIN_ROUNDS || 7);

// What every page call is given: the bundle to import, the cashier who signs in and the data
// the scenes are made of.
const DATA = {
  bundle: BUNDLE,
  login: { username: 'cashier', password: 'secret', pin: '1234', businessId: null },
  // The lines of each open order; the page varies what is sent and prepared per order.
  orderLines: [
    { name: 'قهوه ترک', qty: 2, price: 45000, unit: 'فنجان' },
    { name: 'کیک شکلاتی', qty: 1, price: 60000 },
    { name: 'آب معدنی', qty: 12, price: 8000, sell_qty: 1, sell_unit: 'carton' },
  ],
  categories: ['نوشیدنی گرم', 'نوشیدنی سرد', 'کیک و دسر', 'صبحانه', 'غذای اصلی'],
  itemName: 'آیتم منو ',
  groupName: 'گروه ',
  toastText: SETTLED,
};

export function pageCall(args) {
  return `(${inPage.toString()})(${JSON.stringify({ ...DATA, ...args })})`;
}

// The accounting inventory's 1,000 stock items, as the test server's fixture holds them.
function stockItems() {
  const units = [
    ['کیلوگرم', 1000, true],
    ['بسته', 250, false],
    ['عدد', 0, false],
  ];
  return Array.from({ length: 1000 }, (_, i) => ({
    id: 30000 + i,
    name: 'قلم انبار ' + i,
    unit: units[i % 3][0],
    category: 'دسته ' + (i % 12),
    grams_per_unit: units[i % 3][1],
    is_weight_unit: units[i % 3][2],
    reorder_level: 5,
    notes: '',
    stock: (i % 40) + 0.25,
    unit_cost: 10000 + (i % 90) * 500,
  }));
}

const render = (what, heavy = false) => ({
  what,
  call: { op: 'render', rounds: heavy ? HEAVY_ROUNDS : ROUNDS, batch: heavy ? 1 : BATCH },
});
const action = (what, name, more = {}) => ({
  what,
  call: {
    ...more,
    op: 'action',
    name,
    rounds: ROUNDS,
    minRounds: ACTION_MIN_ROUNDS,
    budgetMs: ACTION_BUDGET_MS,
  },
});
const setup = (call, before = undefined) => ({ call, before });
// Keys typed through the keyboard of the window's X server, each timed to its frame.
const typing = (what, field, keys) => ({
  what,
  call: { op: 'typing', field, keys: [...keys], rounds: TYPING_ROUNDS },
});

// The open orders tab with `count` orders: its full render, the markup of one card, and what the
// cashier does there.
function ordersScene(count) {
  const name = `orders ${count}`;
  return [
    setup({ op: 'orders', count }),
    render(name, true),
    { what: `${name}: markup per order card`, call: { op: 'cards' } },
    action(`${name}: toast`, 'toast'),
    action(`${name}: orders tick, unchanged`, 'orders-tick'),
    action(`${name}: discount dialog opened`, 'dialog'),
    // The cashier comes to the open orders from the order form, as between two orders.
    action(`${name}: tab opened`, 'tab', { tab: 'orders', from: 'order' }),
    action(`${name}: last order reached by the scroll bar`, 'end'),
  ];
}

// The steps in their order. `window` marks the steps the WebKitGTK driver plays too (the order
// entry, the open orders tab and the inventory, with the sign-in they need), `windowOnly` those
// it alone plays (typing through its X server); `before` runs in Node first, with the test
// server's control.
export const STEPS = [
  { ...setup({ op: 'ready' }), window: true },
  { ...render('locked'), window: true },
  { ...setup({ op: 'signIn' }), window: true },
  { ...render('unlocked panel'), window: true },
  ...ordersScene(100).map((step) => ({ ...step, window: true })),
  ...ordersScene(300).map((step) => ({ ...step, window: true })),
  ...[
    setup({ op: 'entry', items: 500 }),
    render('order entry 500', true),
    action('order entry 500: "+" on a cart line', 'cart-inc'),
    action('order entry 500: toast', 'toast'),
    action('order entry 500: menu refresh, unchanged', 'menu-tick'),
    // The same letter typed in the product search with 500 items and with 3.
    action('order entry 500: a letter typed in the search', 'search', { typed: '1' }),
    setup({ op: 'entry', items: 3 }),
    action('order entry 3: a letter typed in the search', 'search', { typed: '1' }),
  ].map((step) => ({ ...step, window: true })),
  // A six-digit amount typed into the expense form, its digits shown in Persian, beside letters
  // typed into its description, a text field with nothing to turn.
  ...[
    setup({ op: 'expenses' }),
    typing(
      'expense form: a six-digit amount typed, key to frame',
      '#panel-expense-form input[name="amount"]',
      '250000',
    ),
    typing(
      'expense form: six letters typed in the description, key to frame',
      '#panel-expense-form textarea[name="description"]',
      'breads',
    ),
    // The same amount typed into a panel dialog's field (the discount dialog of an open order),
    // the dialog's card over the dimmed page.
    setup({ op: 'discountDialog' }),
    typing(
      'discount dialog: a six-digit amount typed, key to frame',
      '#panel-discount-value',
      '250000',
    ),
    setup({ op: 'closeDialog' }),
  ].map((step) => ({ ...step, window: true, windowOnly: true })),
  {
    ...setup({ op: 'accounting', sub: 'inventory' }, (server) =>
      server.control('panel/state', { accounting: { inventory: stockItems() } }),
    ),
    window: true,
  },
  { ...render('inventory 1000', true), window: true },
  action('inventory 1000: toast', 'toast'),
  {
    ...action('inventory 1000: tab opened', 'tab', { tab: 'accounting', from: 'orders' }),
    window: true,
  },
  // The same on the local tabs' expense card, the panel taken away (last of the window's steps).
  ...[
    setup({ op: 'localExpense' }),
    typing('local expense: a six-digit amount typed, key to frame', '#expense-amount', '250000'),
    typing(
      'local expense: six letters typed in the description, key to frame',
      '#expense-description',
      'breads',
    ),
  ].map((step) => ({ ...step, window: true, windowOnly: true })),
  // A page of the activity log (50 of the fixture's 500 entries, an icon on each), with its group
  // chips and pager.
  setup({ op: 'accounting', sub: 'activity' }),
  render('activity page'),
  setup({ op: 'local' }),
  render('unlocked local'),
];

const ms = (value) => `${value.toFixed(3)} ms`;

// One table row for a step's result.
export function row(step, result) {
  const { op } = step.call;
  if (op === 'typing') {
    return [
      step.what,
      '-',
      `${ms(result.measured)} (90%: ${ms(result.p90)}, most ${ms(result.max)}, first ${ms(result.first)})`,
      '-',
      '-',
      '-',
      '-',
      `goal <= 16 ms: ${result.measured <= 16 ? 'met' : 'missed'}`,
      String(result.rounds),
    ];
  }
  if (op === 'cards') {
    return [
      step.what,
      `${result.median} B (${result.min}-${result.max}), ${result.count} cards`,
      '-',
      '-',
      '-',
      '-',
      '-',
      '-',
      '-',
    ];
  }
  const times = (value) => (value === null || value === undefined ? 'n/a' : `${value.toFixed(2)}x`);
  const ratio = times(result.ratio);
  const layout = ms(result.layout);
  const drew = op === 'action' ? result.drew : '-';
  return [
    step.what,
    `${result.bytes} B`,
    ms(result.measured),
    layout,
    ms(result.assign),
    ratio,
    op === 'render' ? times(result.frameRatio) : '-',
    drew,
    String(result.rounds),
  ];
}

const HEADER = [
  'what',
  'markup',
  'redraw (median)',
  'then layout',
  'assign own markup',
  'ratio (median of pairs)',
  'to the frame, against assigning to the page',
  'drew',
  'rounds',
];

// The rows as one text table, columns padded.
export function table(rows) {
  const all = [HEADER, HEADER.map(() => ''), ...rows];
  const widths = HEADER.map((_, i) => Math.max(...all.map((r) => r[i].length)));
  return all
    .map(
      (r, n) =>
        `| ${r.map((cell, i) => (n === 1 ? '-'.repeat(widths[i]) : cell.padEnd(widths[i]))).join(' | ')} |`,
    )
    .join('\n');
}

// The machine's load, to be read beside the figures.
export async function loadNote() {
  const { loadavg, cpus } = await import('node:os');
  return `load average ${loadavg()
    .map((v) => v.toFixed(2))
    .join(', ')} on ${cpus().length} cores`;
}
