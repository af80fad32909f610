// A session on the register's local tabs: the test server refuses the panel description, so the
// register works through its own screens, and the page's clock is paused. With the helpers those
// flows share: a sign-in under a given permit, a sign-out, the toast an action ends with, the
// order editor's and the quick invoice's menu lines, today's orders, the raster print taken in
// place of a printer and the texts drawn on it, an order's row, and the text a line priced at a price the menu has left is refused with.
import { startSession, inPage, fa, quiet } from './harness.mjs';

// Starts the session (startSession's options; the test server is always controlled) and leaves
// the page on its login form.
export async function openLocalTabs(options = {}) {
  const session = await startSession({ clock: true, ...options, controlled: true });
  await session.server.control('script', { endpoint: 'panel_bootstrap', action: 'refuse',
    status: 503, code: 'unavailable', message: 'down', sticky: true });
  await session.page.waitForSelector('#login-form');
  await session.page.clock.pauseAt(Date.now() + 60_000);
  return session;
}

// Signs the cashier in through the login form under `permit` ({offline_profile,
// offline_allowlist}); resolves once the tabs show.
export async function signIn(session, permit) {
  const { page } = session;
  await session.server.control('settings', { permit });
  await page.fill('#login-form input[name=username]', 'cashier');
  await page.fill('#login-form input[name=password]', 'secret');
  await page.fill('#login-form input[name=pin]', '1234');
  await page.click('#login-form button[type=submit]');
  await page.waitForSelector('nav.tabs');
}

export async function signOut(page) {
  await page.click('#logout');
  await page.click('#logout-confirm');
  await page.waitForSelector('#login-form');
}

// Takes the toast away as its timer would: without a redraw, so typed values stay.
export async function clearToast(page) {
  await inPage(page, (m) => {
    m.uiState.toast = null;
    for (const node of document.querySelectorAll('.toast')) node.remove();
  });
}

// The toast `action` ends with: {text, error}.
export async function toastAfter(page, action) {
  await clearToast(page);
  await action();
  await page.waitForSelector('.toast');
  return page.evaluate(() => {
    const toast = document.querySelector('.toast');
    return { text: toast.textContent, error: toast.classList.contains('error') };
  });
}

// An amount as the register writes it: grouped Persian digits and the currency.
export const moneyOf = (amount) => `${fa(amount.toLocaleString('en-US'))} تومان`;
// What a line still shown at a price the menu has left since is refused with.
export const priceChanged = (name, amount) =>
  `قیمت «${name}» در منو ${moneyOf(amount)} شده است؛ این قلم را حذف کنید و دوباره بیفزایید.`;

// The page's raster print answered as done, where the test machine has no receipt printer: the
// fulfilment of the routed command `name` when it is `print_raster`, null for any other.
export function takeRasterPrint(route, name) {
  if (name !== 'print_raster') return null;
  return route.fulfill({ contentType: 'application/json',
                         body: JSON.stringify({ ok: true, value: null }) });
}

// A line of the menu item `name` (by its label) with quantity `qty` added in the order editor.
export async function addOrderLine(page, name, qty) {
  await page.selectOption('select[name="menu_item"]', { label: name });
  await page.fill('#order-line-form input[name="qty"]', qty);
  await page.click('#order-line-form button[type="submit"]');
  await quiet(page);
}

// A quick-invoice line named after the menu item `name` with its price left empty, added.
export async function addMenuInvoiceLine(page, name) {
  await page.fill('#line-form input[name=name]', name);
  await page.fill('#line-form input[name=unit_price]', '');
  await page.click('#line-form button[type=submit]');
  await quiet(page);
}

// Today's orders as the register's ledger has them.
export async function todaysOrders(session) {
  return (await session.command('today')).documents.filter((d) => d.kind === 'order');
}

// Records every text the page draws on a canvas (the ticket's), in `window.__drawn`.
export async function recordDrawnTexts(target) {
  await target.evaluate(() => {
    window.__drawn = [];
    for (const type of ['CanvasRenderingContext2D', 'OffscreenCanvasRenderingContext2D']) {
      const proto = globalThis[type]?.prototype;
      if (!proto || proto.__recorded) continue;
      const fill = proto.fillText;
      proto.fillText = function recorded(text, ...rest) {
        window.__drawn.push(String(text));
        return fill.call(this, text, ...rest);
      };
      proto.__recorded = true;
    }
  });
}

// The row of order `uuid` as the orders tab draws it: its total line, its lines, its notes (the
// server's and the refusals'), the plain note of edits the cashier ended herself, and the status
// chip.
export function orderRowOf(page, uuid) {
  return page.evaluate((id) => {
    const row = [...document.querySelectorAll('.order-row')]
      .find((r) => r.querySelector(`[data-print="${id}"]`));
    return {
      total: row?.querySelector(':scope > .muted')?.textContent.replace(/\s+/g, ' ').trim() ?? null,
      lines: [...(row?.querySelectorAll('.order-lines li') ?? [])].map((li) => li.textContent),
      notes: [...(row?.querySelectorAll('.edit-refused') ?? [])].map((p) => p.textContent),
      ended: [...(row?.querySelectorAll('.edit-ended') ?? [])].map((p) => p.textContent),
      chip: document.querySelector('#open-status')?.textContent.trim() ?? null,
    };
  }, uuid);
}
