// The local orders tab as the order flows drive it, for one session: answerCommand (routed on
// "__command": every print goes to a printer that takes the job, the machine has none), idle()
// (the page's sends are answered), openOrdersTab(), addLine(name, qty) in the editor,
// takeSyncedOrder(lines) (an order recorded through a fresh editor and synced; its today row),
// todayRow(uuid) and serverOrder(uuid); and startOrderTabSession, the session those flows open.
import assert from 'node:assert/strict';
import { inPage, settle, startSession } from './harness.mjs';

// A second cashier the server knows, beside "cashier": Sara, password "pw", PIN "5678".
export const SARA = 'سارا';

// A session of the register's local tabs for the order flows: the test server controlled (with
// Sara as a second cashier), the page's clock paused, every print taken, no panel description;
// the page waits on its login form. Gives the session with orderTab's helpers, and settle(rounds)
// and inPage(fn, arg) on its page.
export async function startOrderTabSession() {
  const session = await startSession({ controlled: true, clock: true,
                                       serverArgs: ['--cashier', `sara:pw:8:${SARA}`] });
  const { page } = session;
  await page.clock.pauseAt(Date.now() + 60_000);
  await page.route('**/__command', answerCommand);
  await session.server.control('script', { endpoint: 'panel_bootstrap', action: 'refuse',
    status: 503, code: 'unavailable', message: 'down', sticky: true });
  await page.waitForSelector('#login-form');
  return {
    session,
    page,
    settle: (rounds = 30) => settle(page, rounds),
    inPage: (fn, arg) => inPage(page, fn, arg),
    ...orderTab(session),
  };
}

export async function answerCommand(route) {
  const { name } = JSON.parse(route.request().postData() || '{}');
  if (name !== 'print_raster') return route.continue();
  return route.fulfill({ contentType: 'application/json', body: '{"ok":true,"value":null}' });
}

export function orderTab(session) {
  const { page } = session;
  async function idle() {
    for (let turn = 0; turn < 500; turn += 1) {
      await settle(page, 30);
      if (await inPage(page, (m) => m.uiState.busy === false)) return;
    }
    throw new Error('the page stayed busy');
  }
  async function openOrdersTab() {
    await page.click('.tabs [data-view="orders"]');
    await page.waitForSelector('.order-grid');
  }
  async function addLine(name, qty) {
    await page.selectOption('select[name="menu_item"]', { label: name });
    await page.fill('#order-line-form input[name="qty"]', qty);
    await page.click('#order-line-form button[type="submit"]');
  }
  async function takeSyncedOrder(lines) {
    if (await page.$('#cancel-order-edit')) await page.click('#cancel-order-edit');
    for (const [name, qty] of lines) await addLine(name, qty);
    const known = new Set((await session.command('today')).documents.map((d) => d.client_uuid));
    await page.click('#submit-order');
    await idle();
    const fresh = (await session.command('today')).documents
      .filter((d) => !known.has(d.client_uuid));
    assert.equal(fresh.length, 1);
    await session.command('sync_now');
    return fresh[0];
  }
  const todayRow = async (uuid) =>
    (await session.command('today')).documents.find((d) => d.client_uuid === uuid);
  const serverOrder = async (uuid) =>
    (await session.server.control('orders')).orders.find((o) => o.client_uuid === uuid);
  return { idle, openOrdersTab, addLine, takeSyncedOrder, todayRow, serverOrder };
}
