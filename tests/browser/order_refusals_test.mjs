// An operation of the register refused because another writer moved the order first, in
// Chromium against the real command surface and the test server (a second register pushing to
// it): the kitchen marks an order ready and the customer pays at the register before its next
// pull; the settlement is judged again on the server's copy in the same sync and goes on its
// version. Each step compares the row, the chip, the ticket, today's report and the server.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import {
  quiet,
  signInWithForm,
} from './support/harness.mjs';
import { pushingDevice } from './support/pushing_device.mjs';
import { startOrderTabSession } from './support/order_tab.mjs';

const CONFLICT_CHIP = 'تعارض سینک';

// The session and the order tab's helpers on it (startOrderTabSession), from before().
let tab;
let session;
let page;

// The row of an order as the tab draws it, and the chip.
function readRow(uuid) {
  return page.evaluate((id) => {
    const row = [...document.querySelectorAll('.order-row')]
      .find((r) => r.querySelector(`[data-print="${id}"]`));
    return {
      pill: row?.querySelector('.pill')?.textContent.trim() ?? null,
      notes: [...(row?.querySelectorAll('.edit-refused, .settlement-pending') ?? [])]
        .map((p) => p.textContent.trim()),
      // What the cashier chose herself, with whether it is drawn in the refusals' colour.
      ended: [...(row?.querySelectorAll('.edit-ended') ?? [])].map((p) => {
        const probe = document.createElement('p');
        probe.className = 'edit-refused';
        row.append(probe);
        const refusalColour = getComputedStyle(probe).color;
        probe.remove();
        return { text: p.textContent.trim(), asRefusal: getComputedStyle(p).color === refusalColour };
      }),
      settle: Boolean(row?.querySelector('[data-settle-order]')),
      chip: document.querySelector('#open-status')?.textContent.trim() ?? null,
    };
  }, uuid);
}

// The ledger and the chip drawn from the register's state now.
async function redraw() {
  await tab.inPage(async (m) => {
    m.uiState.status = await m.commands.status();
    await m.refreshLedger();
    m.renderApp();
  });
  await tab.settle();
}

before(async () => {
  tab = await startOrderTabSession();
  ({ session, page } = tab);
  await signInWithForm(page, 'cashier', 'secret', '1234');
  await tab.openOrdersTab();
  await quiet(page);
});

after(async () => {
  assert.deepEqual(session.consoleErrors, []);
  await session?.stop();
});

test('the kitchen marks an order ready and the customer pays before the next pull', async () => {
  const order = await tab.takeSyncedOrder([['چای', '1']]);
  const uuid = order.client_uuid;
  const device = await pushingDevice(session);
  assert.equal((await device.status(uuid, 'ready')).status, 'synced');

  // The register has not pulled the kitchen's change; the cashier takes the payment.
  await redraw();
  await page.click(`[data-settle-order="${uuid}"]`);
  await tab.idle();
  const status = await session.command('sync_now');
  assert.equal(status.conflicts, 0);
  assert.notEqual(status.state, 'sync_conflict');

  // The server holds it settled at what was taken; the register shows it settled, nothing else.
  const atServer = await tab.serverOrder(uuid);
  assert.equal(atServer.settled, true);
  assert.equal(atServer.total, order.total);
  const row = await tab.todayRow(uuid);
  assert.equal(row.settled, true);
  assert.equal(row.state, 'synced');
  assert.equal(row.total, order.total);
  assert.equal(row.charged_note, '');
  assert.equal(row.server_note, '');
  assert.equal(row.pending_settlement, false);
  assert.equal((await session.command('receipt', { clientUuid: uuid })).charged_note, '');
  assert.equal((await session.command('today')).charged_note, '');
  await redraw();
  const drawn = await readRow(uuid);
  assert.deepEqual(drawn.notes, []);
  assert.equal(drawn.settle, false);
  assert.ok(!drawn.chip.includes(CONFLICT_CHIP), drawn.chip);
  assert.deepEqual(await session.command('sync_issues'), []);
  await session.screenshots('order-paid-after-the-kitchen-marked-it-ready');
});

test('keeping the server\'s order asks what it gives up and ends the edit queued behind the failed one', async () => {
  const order = await tab.takeSyncedOrder([['چای', '1']]);
  const uuid = order.client_uuid;
  const tea = order.total;
  const prices = Object.fromEntries((await session.command('menu')).map((i) => [i.name, i.price]));
  // The server answers every edit of lines "failed"; edit 1 adds a cake, edit 2 a coffee.
  await session.server.control('operation', { type: 'order.update', status: 'failed',
    message: 'items rejected by validator', sticky: true });
  for (const name of ['کیک', 'قهوه']) {
    await redraw();
    await page.click(`[data-edit-order="${uuid}"]`);
    await tab.settle();
    await tab.addLine(name, '1');
    await page.click('#submit-order');
    await tab.idle();
    await session.command('sync_now');
  }
  const held = tea + prices['کیک'] + prices['قهوه'];
  assert.equal((await tab.todayRow(uuid)).total, held);

  // The press asks first, naming the lines and both totals; nothing is ended before she agrees.
  await redraw();
  await page.click(`[data-keep-server-order="${uuid}"]`);
  await page.waitForSelector('.keep-server-order-dialog');
  const question = await page.textContent('.keep-server-order-dialog .keep-question');
  assert.ok(question.includes('کیک'), question);
  assert.ok(question.includes('قهوه'), question);
  const label = (n) => `${n.toLocaleString('en-US').replace(/\d/g, (d) => '۰۱۲۳۴۵۶۷۸۹'[d])} تومان`;
  assert.ok(question.includes(label(held)), question);
  assert.ok(question.includes(label(tea)), question);
  await session.screenshots('order-keep-server-order-asks');
  await page.click('#keep-server-order-confirm');
  await tab.idle();

  // The server stops failing: nothing of the given-up lines reaches it.
  await session.server.control('reset', {});
  await session.server.control('script', { endpoint: 'panel_bootstrap', action: 'refuse',
    status: 503, code: 'unavailable', message: 'down', sticky: true });
  await session.command('sync_now');
  const atServer = await tab.serverOrder(uuid);
  assert.equal(atServer.total, tea);
  assert.deepEqual(atServer.items.map((i) => i.name), ['چای']);
  const row = await tab.todayRow(uuid);
  assert.equal(row.total, tea);
  assert.deepEqual(row.lines.map((l) => l.name), ['چای']);
  assert.equal(row.edit_refused, false);
  assert.equal(row.stuck_note, '');
  const ended = 'ویرایش به خواست صندوق\u200cدار کنار گذاشته شد';
  assert.ok(row.ended_note.startsWith(ended), row.ended_note);
  await redraw();
  const drawn = await readRow(uuid);
  assert.ok(!drawn.notes.some((n) => n.includes('items rejected by validator')), JSON.stringify(drawn.notes));
  // Her own choice is told in its own plain note, not among the refusals nor in their colour.
  assert.ok(!drawn.notes.some((n) => n.includes(ended)), JSON.stringify(drawn.notes));
  assert.deepEqual(drawn.ended, [{ text: row.ended_note, asRefusal: false }]);

  // Settled now, the server, the ticket and the day all hold the server's total.
  await page.click(`[data-settle-order="${uuid}"]`);
  await tab.idle();
  const status = await session.command('sync_now');
  assert.equal(status.conflicts, 0);
  assert.equal((await tab.serverOrder(uuid)).settled, true);
  assert.equal((await tab.serverOrder(uuid)).total, tea);
  assert.equal((await session.command('receipt', { clientUuid: uuid })).charged_note, '');
  assert.equal((await tab.todayRow(uuid)).charged_note, '');
  assert.equal((await session.command('today')).charged_note, '');
  await redraw();
  await session.screenshots('order-server-order-kept');
});
