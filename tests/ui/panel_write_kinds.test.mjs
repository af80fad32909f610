// The kinds of the panel's writes and their judges: every path the panel's requests modules send
// as a write is claimed by a kind with a judge (a write added without one fails here), each judge
// decides on the record as it was seen and as it is now, and the guard reads the record again
// just before the first send and goes by its judge.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync, readdirSync, statSync } from 'node:fs';
import { join } from 'node:path';
import {
  WRITE_KINDS, drawerClose, drawerOpening, handoverConfirm, handoverReassign, handoverResolve,
  mergedCart, mergedFields, newLinesSend, orderLine, orderLines, payment, settlement, stockOnHand,
  toPreparation, unchangedIn, workStep, writeKindOf,
} from '../../ui/src/panel/shared/write_kinds.js';
import { describedWrite, guardPanelWrites, guardedWrite } from '../../ui/src/panel/shared/writes.js';
import { moneyText } from '../../ui/src/panel/shared/format.js';
import * as W from '../../ui/src/core/texts/panel_writes.js';

const FEATURES = new URL('../../ui/src/panel/features/', import.meta.url).pathname;

function requestModules(dir) {
  return readdirSync(dir).flatMap((name) => {
    const path = join(dir, name);
    if (statSync(path).isDirectory()) return requestModules(path);
    return name === 'requests.js' ? [path] : [];
  });
}

// The paths a requests module sends as writes: the first argument of `request` and
// `formRequest`, a literal or a template (each `${…}` read as a number, an action as its name),
// and the literals a `path` variable is built from.
function writePaths(source) {
  const paths = [];
  const literal = /\b(?:request|formRequest)\(\s*([`'])(\/[^`']*)\1/g;
  for (const [, , path] of source.matchAll(literal)) {
    paths.push(path.replace(/\$\{action\}/g, 'start').replace(/\$\{[^}]+\}/g, '7'));
  }
  for (const [line] of source.matchAll(/const path = [^;]+;/g)) {
    for (const [, path] of line.matchAll(/'(\/[^']+)'/g)) paths.push(path);
  }
  const variables = [...source.matchAll(/\b(?:request|formRequest)\(\s*([a-z]\w*)/g)];
  for (const [, name] of variables) assert.equal(name, 'path', `a write path the test can read`);
  return paths;
}

test('every path the panel sends as a write is claimed by a kind with a judge', () => {
  const modules = requestModules(FEATURES);
  assert.ok(modules.length >= 10, modules.join());
  const seen = new Set();
  for (const module of modules) {
    for (const path of writePaths(readFileSync(module, 'utf8'))) {
      const kind = writeKindOf(path);
      assert.ok(kind, `${module}: ${path} has no write kind`);
      assert.equal(typeof kind.judge, 'function', kind.name);
      seen.add(kind.name);
    }
  }
  // Each kind is one the panel sends, once.
  const names = WRITE_KINDS.map((kind) => kind.name);
  assert.equal(new Set(names).size, names.length);
  assert.deepEqual(names.filter((name) => !seen.has(name)), []);
  assert.equal(writeKindOf('/orders/7/items/delete').name, 'line-delete');
  assert.equal(writeKindOf('/orders/7/items/2/discount/remove').name, 'line-discount-remove');
  assert.equal(writeKindOf('/orders/x/settle'), null);
});

const TEA = 'چای';
const CAKE = 'کیک';
const COFFEE = 'قهوه';
const line = (name, price, qty) => ({ name, price, qty });

test('each judge: unchanged goes, moved in what the write depends on stops naming it, moved elsewhere goes over the fresh copy', () => {
  const body = { id: 5, phone: '0912', name: 'Ali', company: 'X' };
  const cases = [
    // judge, seen, now, body, verdict
    [mergedFields, { phone: '0911', name: 'Ali', company: 'X' }, { phone: '0911', name: 'Ali', company: 'X' }, body, { go: body }],
    [mergedFields, { phone: '0911', name: 'Ali', company: 'X' }, { phone: '0911', name: 'Ali', company: 'Y' }, body,
      { go: { ...body, company: 'Y' } }],
    // A rename elsewhere is a field like another.
    [mergedFields, { phone: '0911', name: 'Ali', company: 'X' }, { phone: '0911', name: 'Ali R', company: 'X' }, body,
      { go: { ...body, name: 'Ali R' } }],
    [mergedFields, { phone: '0911', name: 'Ali', company: 'X' }, { phone: '0913', name: 'Ali', company: 'X' }, body,
      { stop: W.RECORD_CHANGED_ELSEWHERE }],
    [mergedFields, { phone: '0911', name: 'Ali', company: 'X' }, { phone: '0912', name: 'Ali', company: 'X' }, body, { go: body }],
    [mergedFields, { phone: '0911' }, null, body, { stop: W.RECORD_GONE }],
    [unchangedIn(['status']), { status: 'open' }, { status: 'open', x: 1 }, { a: 1 }, { go: { a: 1 } }],
    [unchangedIn(['status']), { status: 'open' }, { status: 'done' }, { a: 1 }, { stop: W.RECORD_CHANGED }],
    [settlement, { total: 90000, credit: 0 }, { total: 90000, credit: 0 }, { m: 1 }, { go: { m: 1 } }],
    [settlement, { total: 90000, credit: 0 }, { total: 210000, credit: 0 }, { m: 1 },
      { stop: W.TOTAL_NOW_HEAD + moneyText(210000) + W.TOTAL_NOW_TAIL }],
    [settlement, { total: 120000, credit: 25000 }, { total: 120000, credit: 0 }, { m: 1 },
      { stop: W.CREDIT_NOW_HEAD + moneyText(0) + W.CREDIT_NOW_TAIL }],
    [settlement, { total: 120000 }, { total: 120000, credit: 5 }, { m: 1 }, { go: { m: 1 } }],
    [settlement, { total: 1 }, { settled: true }, {}, { stop: W.SETTLED_ELSEWHERE_UNSENT, elsewhere: true }],
    [settlement, { total: 1 }, null, {}, { stop: W.SETTLE_ORDER_GONE }],
    [payment, { remaining: 100000 }, { remaining: 40000 }, {},
      { stop: W.REMAINING_NOW_HEAD + moneyText(40000) + W.REMAINING_NOW_TAIL }],
    [payment, { remaining: 100000 }, { remaining: 100000 }, { p: 1 }, { go: { p: 1 } }],
    [drawerClose, { drawerId: 5 }, { drawerId: 6 }, {}, { stop: W.DRAWER_CLOSED_OTHERWISE }],
    [drawerClose, { drawerId: 5 }, { drawerId: null }, {}, { stop: W.DRAWER_CLOSED_OTHERWISE }],
    [drawerClose, { drawerId: 5 }, { drawerId: 5 }, { c: 1 }, { go: { c: 1 } }],
    [stockOnHand, { onHand: 5 }, { onHand: 0 }, {}, { stop: `${W.STOCK_NOW_HEAD}۰${W.STOCK_NOW_TAIL}` }],
    [stockOnHand, { onHand: 5 }, { onHand: 5 }, { q: 5 }, { go: { q: 5 } }],
    [orderLine, { index: 1, name: TEA, qty: 2 }, { lines: [line(CAKE, 1, 1), line(TEA, 1, 2)] }, { i: 1 }, { go: { i: 1 } }],
    [orderLine, { index: 1, name: TEA, qty: 2 }, { lines: [line(CAKE, 1, 1), line(TEA, 1, 1)] }, {},
      { stop: `${W.LINE_QTY_NOW_HEAD}${TEA}${W.LINE_HELD_TIMES}۱${W.LINE_QTY_NOW_TAIL}` }],
    [orderLine, { index: 1, name: TEA, qty: 2 }, { lines: [line(TEA, 1, 2)] }, {}, { stop: W.LINE_MOVED }],
    [orderLine, { index: 1, name: TEA, qty: 2 }, { lines: [line(CAKE, 1, 1)] }, {}, { stop: W.LINE_GONE }],
    // Sending to preparation: lines changed elsewhere go; assigned meanwhile is done elsewhere;
    // another status is named.
    [toPreparation, { status: 'pending', staff: null }, { status: 'pending', staff: null, total: 9 }, { s: 11 }, { go: { s: 11 } }],
    [toPreparation, { status: 'pending', staff: null }, { status: 'preparing', staff: 12, labels: { status: 'P' } }, {},
      { stop: `${W.ORDER_STATE_NOW_HEAD}P${W.STATE_NOW_TAIL}`, elsewhere: true }],
    [toPreparation, { status: 'pending', staff: null }, { status: 'completed', staff: null, labels: { status: 'C' } }, {},
      { stop: `${W.ORDER_STATE_NOW_HEAD}C${W.STATE_NOW_TAIL}` }],
    [toPreparation, { status: 'pending', staff: null }, null, {}, { stop: W.RECORD_GONE }],
    [drawerOpening, { drawerId: null }, { drawerId: null }, { o: 0 }, { go: { o: 0 } }],
    [drawerOpening, { drawerId: null }, { drawerId: 9 }, {}, { stop: W.RECORD_CHANGED, elsewhere: true }],
    [handoverConfirm, { status: 'pending', receiver: 8 }, { status: 'pending', receiver: 8 }, { r: 1 }, { go: { r: 1 } }],
    [handoverConfirm, { status: 'pending', receiver: 8 }, { status: 'confirmed', receiver: 8, labels: { status: 'OK' } }, {},
      { stop: `${W.HANDOVER_STATE_NOW_HEAD}OK${W.STATE_NOW_TAIL}`, elsewhere: true }],
    [handoverConfirm, { status: 'pending', receiver: 8 }, { status: 'pending', receiver: 9, labels: { receiver: 'Sara' } }, {},
      { stop: `${W.HANDOVER_RECEIVER_NOW_HEAD}Sara${W.STATE_NOW_TAIL}` }],
    [handoverReassign, { status: 'pending', receiver: 8 }, { status: 'pending', receiver: 9, labels: { receiver: 'Sara' } },
      { receiver_user_id: 9 }, { stop: `${W.HANDOVER_RECEIVER_NOW_HEAD}Sara${W.STATE_NOW_TAIL}`, elsewhere: true }],
    [handoverReassign, { status: 'pending', receiver: 8 }, { status: 'pending', receiver: 7, labels: { receiver: 'Reza' } },
      { receiver_user_id: 9 }, { stop: `${W.HANDOVER_RECEIVER_NOW_HEAD}Reza${W.STATE_NOW_TAIL}` }],
    [handoverResolve, { status: 'disputed', note: '' }, { status: 'disputed', note: '', receiver: 3 }, { note: 'x' }, { go: { note: 'x' } }],
    [handoverResolve, { status: 'disputed', note: '' }, { status: 'resolved', note: 'y', labels: { status: 'R', note: 'y' } },
      { note: 'x' }, { stop: `${W.HANDOVER_STATE_NOW_HEAD}R${W.STATE_NOW_TAIL}` }],
    [handoverResolve, { status: 'resolved', note: 'a' }, { status: 'resolved', note: 'x', labels: { note: 'x' } },
      { note: 'x' }, { stop: `${W.HANDOVER_NOTE_NOW_HEAD}x${W.HANDOVER_NOTE_NOW_TAIL}`, elsewhere: true }],
    [newLinesSend, { status: 'confirmed', lines: [[TEA, true], [CAKE, false]] },
      { status: 'confirmed', lines: [[TEA, true], [CAKE, false], [COFFEE, false]] }, { o: 1 }, { go: { o: 1 } }],
    [newLinesSend, { status: 'confirmed', lines: [[TEA, true], [CAKE, false]] },
      { status: 'confirmed', lines: [[TEA, true], [CAKE, true]] }, {}, { stop: W.NEW_LINES_SENT_ELSEWHERE, elsewhere: true }],
    [newLinesSend, { status: 'confirmed', lines: [[CAKE, false]] }, { status: 'ready', lines: [[CAKE, false]] }, {},
      { stop: W.RECORD_CHANGED }],
    [workStep, { status: 'active', target: 'paused' }, { status: 'active' }, {}, { go: {} }],
    [workStep, { status: 'active', target: 'paused' }, { status: 'paused', labels: { status: 'P' } }, {},
      { stop: `${W.WORK_STATE_NOW_HEAD}P${W.STATE_NOW_TAIL}`, elsewhere: true }],
    [workStep, { status: 'active', target: 'paused' }, { status: null, labels: { status: 'N' } }, {},
      { stop: `${W.WORK_STATE_NOW_HEAD}N${W.STATE_NOW_TAIL}` }],
  ];
  for (const [judge, seen, now, sent, verdict] of cases) {
    assert.deepEqual(judge({ seen, now, body: sent }), verdict, JSON.stringify([seen, now]));
  }
});

test('an order edit carries only her change over the lines the server holds now, each named by its item', () => {
  const tea = line(TEA, 45000, 2);
  const cases = [
    // opened, her cart, the server's lines now, what goes
    [[tea], [tea, line(COFFEE, 50000, 1)], [tea, line(CAKE, 120000, 1)],
      [tea, line(CAKE, 120000, 1), line(COFFEE, 50000, 1)]],
    // She lowered the tea; another device added a cake before it.
    [[tea], [line(TEA, 45000, 1)], [line(CAKE, 120000, 1), tea], [line(CAKE, 120000, 1), line(TEA, 45000, 1)]],
    // She removed the tea, which another device had raised to 3: one is left.
    [[tea, line(CAKE, 120000, 1)], [line(CAKE, 120000, 1)], [line(TEA, 45000, 3), line(CAKE, 120000, 1)],
      [line(TEA, 45000, 1), line(CAKE, 120000, 1)]],
    // She removed what another device removed too: nothing of it is put back.
    [[tea, line(CAKE, 120000, 1)], [tea], [tea], [tea]],
    // She changed nothing of the cake another device raised.
    [[tea, line(CAKE, 120000, 1)], [tea, line(CAKE, 120000, 1)], [tea, line(CAKE, 120000, 2)],
      [tea, line(CAKE, 120000, 2)]],
  ];
  for (const [opened, cart, theirs, expected] of cases) {
    assert.deepEqual(mergedCart(opened, cart, theirs), expected, JSON.stringify([opened, cart, theirs]));
  }
  const body = { order_id: 7, items: JSON.stringify([tea, line(COFFEE, 50000, 1)]), expected_status: 'pending' };
  const verdict = orderLines({
    seen: { status: 'pending', lines: [tea] },
    now: { status: 'pending', lines: [tea, line(CAKE, 120000, 1)] },
    body,
  });
  assert.deepEqual(JSON.parse(verdict.go.items), [tea, line(CAKE, 120000, 1), line(COFFEE, 50000, 1)]);
  assert.equal(verdict.go.expected_status, 'pending');
  assert.deepEqual(orderLines({ seen: { status: 'pending', lines: [] }, now: null, body }), {
    stop: W.EDITED_ORDER_GONE,
  });
});

function fakePanel() {
  const panel = {
    online: true,
    outage: false,
    modal: null,
    toasts: [],
    host: { toast: (text, kind = 'ok') => panel.toasts.push([text, kind]) },
    openConfirm(draft) {
      panel.confirmDraft = draft;
      panel.modal = 'confirm';
    },
    closeModal() {
      panel.confirmDraft?.dropped?.();
      panel.modal = null;
    },
    rerender() {},
    async reloadShown() {},
  };
  return panel;
}

test('the guard reads the record just before the first send and goes by the judge: sent as is, sent over the fresh copy, or nothing sent with the newer copy shown', async () => {
  const panel = fakePanel();
  guardPanelWrites(panel);
  const seen = { id: 5, phone: '0911', name: 'Ali' };
  const cases = [
    // the record now, what is sent (null: nothing), the newer copy shown
    [{ ...seen }, { id: 5, phone: '0912', name: 'Ali' }, false],
    [{ ...seen, name: 'Ali R' }, { id: 5, phone: '0912', name: 'Ali R' }, false],
    [{ ...seen, phone: '0913' }, null, true],
  ];
  for (const [now, expected, shown] of cases) {
    let sent = null;
    let moved = null;
    let reads = 0;
    const basis = {
      seen,
      read: async () => {
        reads += 1;
        return now;
      },
      moved: (fresh) => (moved = fresh),
    };
    panel.toasts = [];
    const body = { id: 5, phone: '0912', name: 'Ali' };
    const write = describedWrite({ basis }, (w) =>
      guardedWrite('/accounting/suppliers/save', body, async (b) => (sent = b), w),
    );
    if (expected === null) await assert.rejects(write, (error) => error.told === true);
    else await write;
    assert.equal(reads, 1);
    assert.deepEqual(sent, expected);
    assert.deepEqual(moved, shown ? now : null);
    assert.deepEqual(panel.toasts, shown ? [[W.RECORD_CHANGED_ELSEWHERE, 'error']] : []);
  }
});

test('the resend question belongs to the send over the record as it was: once the record moved on, the same figures go unasked', async () => {
  const panel = fakePanel();
  guardPanelWrites(panel);
  const CUT = { code: 'network', message: 'cut', delivery: 'lost' };
  let sends = 0;
  const send = async () => {
    sends += 1;
    if (sends === 1) throw CUT;
    return {};
  };
  const write = (status) => ({
    key: 'send-new 7',
    basis: { seen: { status }, read: async () => ({ status }) },
  });
  const body = { order_id: 7 };
  await assert.rejects(
    describedWrite(write('pending'), (w) => guardedWrite('/orders/7/send-new-items', body, send, w)),
    (error) => error.maybeArrived === true,
  );
  // The order moved on (its lines sent): the same body later is a write of its own.
  await describedWrite(write('preparing'), (w) => guardedWrite('/orders/7/send-new-items', body, send, w));
  assert.equal(panel.modal, null);
  assert.equal(sends, 2);
});

// The writes of the accounting, expenses and menu records, each judged by its kind on the record
// as it was seen and as it is now: the verdict, or the text that names what moved.
const kindNamed = (name) => WRITE_KINDS.find((kind) => kind.name === name);
const money = (head, amount, tail) => head + moneyText(amount) + tail;

test('the removals, the stock moves, the payroll entries and the switches are judged on what they depend on', () => {
  const body = { id: 9 };
  const gone = { stop: W.REMOVED_ELSEWHERE, elsewhere: true };
  const cases = [
    // kind, seen, now, verdict
    ['invoice-delete', { paid: 0 }, { paid: 0 }, { go: body }],
    ['invoice-delete', { paid: 0 }, { paid: 60000 }, { stop: money(W.PAID_NOW_HEAD, 60000, W.PAID_NOW_TAIL) }],
    ['invoice-delete', { paid: 0 }, null, gone],
    ['payment-delete', { amount: 5000 }, null, gone],
    ['payment-delete', { amount: 5000 }, { amount: 5000 }, { go: body }],
    ['waste-delete', { qty: 10 }, null, gone],
    ['waste-delete', { qty: 10 }, { qty: 10 }, { go: body }],
    ['payroll-entry-delete', { amount: 400 }, null, gone],
    ['expense-delete', { amount: 50000 }, { amount: 50000 }, { go: body }],
    ['expense-delete', { amount: 50000 }, { amount: 65000 }, { stop: money(W.AMOUNT_NOW_HEAD, 65000, W.AMOUNT_NOW_TAIL) }],
    ['expense-delete', { amount: 50000 }, null, gone],
    ['stock-item-delete', { name: 'Milk', onHand: 12 }, { name: 'Milk', onHand: 12 }, { go: body }],
    ['stock-item-delete', { name: 'Milk', onHand: 12 }, { name: 'Milk', onHand: 8 }, { stop: `${W.STOCK_NOW_HEAD}۸${W.STOCK_NOW_TAIL}` }],
    ['stock-item-delete', { name: 'Milk', onHand: 12 }, { name: 'Milk 2', onHand: 12 }, { stop: W.RECORD_CHANGED }],
    ['supplier-delete', { name: 'Dairy', payable: 0 }, { name: 'Dairy', payable: 0 }, { go: body }],
    ['supplier-delete', { name: 'Dairy', payable: 0 }, { name: 'Dairy', payable: 90000 },
      { stop: money(W.OWED_NOW_HEAD, 90000, W.OWED_NOW_TAIL) }],
    ['supplier-delete', { name: 'Dairy', payable: 0 }, null, gone],
    ['stock-move', { onHand: 12 }, { onHand: 0 }, { stop: `${W.STOCK_NOW_HEAD}۰${W.STOCK_NOW_TAIL}` }],
    ['stock-move', { onHand: 12 }, null, { stop: W.RECORD_GONE }],
    // A salary payment on the remainder it was filled from; a bonus on the staff member alone.
    ['payroll-entry', { remaining: 900 }, { remaining: 900, base: 1000 }, { go: body }],
    ['payroll-entry', { remaining: 900 }, { remaining: 100, base: 1000 },
      { stop: money(W.PAY_REMAINING_NOW_HEAD, 100, W.PAY_NOW_TAIL) }],
    ['payroll-entry', { base: 0 }, { remaining: 1000, base: 1000 }, { stop: money(W.PAY_BASE_NOW_HEAD, 1000, W.PAY_NOW_TAIL) }],
    ['payroll-entry', {}, { remaining: 100, base: 1000 }, { go: body }],
    ['payroll-entry', {}, null, { stop: W.RECORD_GONE }],
    ['payroll-plan', { staff_id: 9, base_salary: 1 }, { staff_id: 9, base_salary: 1 }, { go: body }],
    ['menu-toggle', { is_active: true }, { is_active: true }, { go: body }],
    ['menu-toggle', { is_active: true }, { is_active: false }, { stop: W.SWITCHED_ELSEWHERE, elsewhere: true }],
    ['menu-delete', { name: CAKE }, { name: CAKE }, { go: body }],
    ['menu-delete', { name: CAKE }, { name: 'کیک شکلاتی' }, { stop: W.RECORD_CHANGED }],
    ['menu-delete', { name: CAKE }, null, gone],
    // A purchase invoice is recorded anew: there is no record before it.
    ['invoice-save', null, null, { go: body }],
  ];
  for (const [name, seen, now, verdict] of cases) {
    assert.deepEqual(kindNamed(name).judge({ seen, now, body }), verdict, JSON.stringify([name, seen, now]));
  }
  // A plan she typed over a plan another device set meanwhile stops; one set elsewhere to what she typed goes.
  const plan = { staff_id: 9, base_salary: 5 };
  assert.deepEqual(kindNamed('payroll-plan').judge({ seen: { staff_id: 9, base_salary: 1 }, now: { staff_id: 9, base_salary: 3 }, body: plan }),
    { stop: W.RECORD_CHANGED_ELSEWHERE });
  assert.deepEqual(kindNamed('payroll-plan').judge({ seen: { staff_id: 9, base_salary: 1 }, now: { staff_id: 9, base_salary: 5 }, body: plan }),
    { go: plan });
});

test('a lost send of a record write is asked about only while the record is as it was sent over: moved on, the same figures go unasked', async () => {
  const CUT = { code: 'network', message: 'cut', delivery: 'lost' };
  // kind path, body, the record as the first send saw it, as the later write saw it
  const cases = [
    ['/accounting/inventory/stock', { item_id: 7001, mode: 'in', amount: 5 }, { onHand: 12 }, { onHand: 17 }],
    ['/accounting/payroll/entry-save', { staff_id: 11, type: 'salary', amount: 900 }, { remaining: 1800 }, { remaining: 900 }],
    ['/accounting/payroll/plan-save', { staff_id: 11, base_salary: 900 }, { staff_id: 11, base_salary: 800 }, { staff_id: 11, base_salary: 700 }],
    ['/expenses/delete', { id: 4001 }, { amount: 50000 }, { amount: 60000 }],
    ['/accounting/invoices/delete', { id: 7502 }, { paid: 0 }, { paid: 60000 }],
    ['/menu/toggle-active', { customer_id: 42, index: 0, item_id: 101 }, { is_active: true }, { is_active: false }],
  ];
  for (const [path, sent, first, later] of cases) {
    for (const moved of [true, false]) {
      // Each run its own body: the guard remembers lost sends for the page's life.
      const body = { ...sent, note: moved ? 'moved' : 'as it was' };
      const panel = fakePanel();
      guardPanelWrites(panel);
      let sends = 0;
      const send = async () => {
        sends += 1;
        if (sends === 1) throw CUT;
        return {};
      };
      const write = (seen) => ({ basis: { seen, read: async () => seen } });
      await assert.rejects(
        describedWrite(write(first), (w) => guardedWrite(path, body, send, w)),
        (error) => error.maybeArrived === true,
      );
      const again = describedWrite(write(moved ? later : first), (w) => guardedWrite(path, body, send, w));
      if (moved) {
        await again;
        assert.equal(panel.modal, null, `${path}: not asked`);
        assert.equal(sends, 2, path);
      } else {
        // The same send over the same record: asked first, and declined, nothing goes.
        await new Promise((resolve) => setImmediate(resolve));
        assert.equal(panel.modal, 'confirm', `${path}: asked`);
        panel.closeModal();
        await assert.rejects(again, (error) => error.code === 'declined');
        assert.equal(sends, 1, path);
      }
    }
  }
});
