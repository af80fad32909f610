// What a form's send gives back, and to whom: each form that stays for the next entry (the
// register's expense, order and quick invoice, the panel's expense, order form and quick invoice,
// each with its own draft as its module declares it) × each outcome of its send × what happened
// on the page while it was on its way. A send that did not go comes back to its own entry only:
// the form holds no figure nobody typed and no line of another entry.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import {
  claimDrafts,
  clearSessionDrafts,
  declareDraft,
  restartDraft,
} from '../../ui/src/app/drafts.js';
import {
  dropKeptApart,
  keptApartOf,
  restoreKeptApart,
  sendDrafts,
  sendLost,
  sendOnItsWay,
} from '../../ui/src/app/sends.js';
import '../../ui/src/screens/local_tabs/quick_invoice.js';
import '../../ui/src/screens/local_orders/editor.js';
import { ExpensesFeature } from '../../ui/src/panel/features/expenses/index.js';
import '../../ui/src/panel/features/order/index.js';
import '../../ui/src/panel/features/quick_invoice/index.js';

// The panel's expense form declares its draft as the tab is made.
new ExpensesFeature({});

const tea = { name: 'چای', qty: 1, price: 20000 };
const cake = { name: 'کیک', qty: 1, price: 40000 };
const bread = { name: 'نان', qty: 2, price: 30000 };

// Each form: its draft's name, the members it sends, the entry sent, the next entry typed at once
// (a number or a phone where the form has one, to be glued if anything glued), and the other
// record the form is switched to (null where the form has none; `restart` where the form is
// begun anew for it). Every value is written as the form's own code writes it.
const FORMS = [
  {
    name: 'expense',
    members: ['amount', 'category', 'description'],
    entry: { amount: '۴۴۰۰۰', category: 'FORM-E', description: 'نان' },
    next: { amount: '۴۵۰۰۰' },
    other: null,
  },
  {
    name: 'order',
    members: ['lines', 'table', 'note'],
    entry: { lines: [tea], table: '5', note: 'کم‌شیرین' },
    next: { lines: [cake], table: '7' },
    other: { editing: 'uuid-1', opened: { number: '1', revision: 'r1' }, lines: [bread] },
  },
  {
    name: 'invoice',
    members: ['lines', 'payment_method'],
    entry: { lines: [tea], payment_method: 'card' },
    next: { lines: [cake] },
    other: null,
  },
  {
    name: 'panelExpense',
    members: ['id', 'amount', 'category', 'description'],
    entry: { amount: '۴۴۰۰۰', description: 'FORM-E' },
    next: { amount: '۴۵۰۰۰' },
    other: { id: 9, amount: '60000', description: 'اجاره' },
    restart: true,
  },
  {
    name: 'panelOrder',
    members: [
      'cart', 'phone', 'table', 'customItemName', 'customItemPrice', 'takeaway',
      'editingOrderId', 'editingUuid', 'editingStatus', 'editingRevision', 'editingNumber',
      'editingLines',
    ],
    entry: { cart: [tea, cake], phone: '۰۹۱۲۱۱۱۲۲۲۲', editingOrderId: 3001,
      editingStatus: 'pending', editingNumber: '#3001', editingLines: [tea] },
    next: { cart: [cake], phone: '۰۹۳۵۳۳۳۴۴۴۴' },
    other: { cart: [bread], editingOrderId: 9001, editingStatus: 'pending',
      editingNumber: '#9001', editingLines: [bread] },
  },
  {
    name: 'panelInvoice',
    members: ['lines', 'payment'],
    entry: { lines: [tea, bread], payment: 'card' },
    next: { lines: [cake] },
    other: null,
  },
];

// A send held open until the test answers it.
function heldSend() {
  const held = {};
  held.send = (values, sent) => {
    held.sent = sent;
    return new Promise((resolve, reject) => {
      held.answer = resolve;
      held.fail = reject;
    });
  };
  return held;
}

const OUTCOMES = {
  // The server or the register refused it: nothing happened.
  refused: async (held, sending) => {
    held.answer(false);
    assert.equal(await sending, false);
  },
  // The store failed, thrown through the send.
  error: async (held, sending) => {
    held.fail(new Error('store'));
    await assert.rejects(sending, /store/);
  },
  // No answer came: the write may have arrived (the guard marks it so).
  lost: async (held, sending) => {
    sendLost(held.sent);
    held.answer(false);
    assert.equal(await sending, false);
  },
  // The answer was held while the cashier went on, then said it was done.
  held: async (held, sending) => {
    held.answer(true);
    assert.equal(await sending, true);
  },
};

const form = (name) => declareDraft(name);

// The form's members as the page shows them, for the members that say what the form holds.
function shown(kind) {
  const draft = form(kind.name);
  const keys = new Set([...kind.members, ...Object.keys(kind.other ?? {})]);
  return Object.fromEntries([...keys].map((key) => [key, draft[key]]));
}

// The form fresh, with `values` over it.
function formWith(kind, values) {
  const draft = restartDraft(kind.name);
  const fresh = Object.fromEntries(
    [...new Set([...kind.members, ...Object.keys(kind.other ?? {})])].map((key) => [key, draft[key]]),
  );
  return { ...fresh, ...values };
}

function put(kind, values) {
  const draft = form(kind.name);
  for (const [member, value] of Object.entries(values)) draft[member] = value;
}

// What happened on the page while the send was on its way; each gives what the page's form
// holds then (the form's members over the fresh ones), or null where the form has no such case.
const SINCE = {
  nothing: () => ({}),
  'next entry typed': (kind) => {
    put(kind, kind.next);
    return kind.next;
  },
  'another record opened': (kind) => {
    if (kind.other === null) return null;
    if (kind.restart) restartDraft(kind.name, kind.other);
    else put(kind, kind.other);
    return kind.other;
  },
  // The cashier locks and another one unlocks and types her own entry.
  'a cashier change': (kind) => {
    claimDrafts(8);
    put(kind, kind.next);
    return kind.next;
  },
};

test('a send comes back to its own entry only, never joined to what the form holds since', async () => {
  for (const kind of FORMS) {
    for (const [outcome, answer] of Object.entries(OUTCOMES)) {
      for (const [since, happen] of Object.entries(SINCE)) {
        const label = `${kind.name} ${outcome} ${since}`;
        clearSessionDrafts();
        claimDrafts(7);
        const fresh = formWith(kind, {});
        const entry = formWith(kind, kind.entry);
        put(kind, kind.entry);
        const held = heldSend();
        const sending = sendDrafts(form(kind.name), kind.members, held.send, {
          label: (values) => `sent ${JSON.stringify(values)}`,
        });
        assert.deepEqual(shown(kind), fresh, `${label}: empty at the press`);
        assert.equal(sendOnItsWay(form(kind.name)), true, label);
        const typed = happen(kind);
        if (typed === null) {
          await OUTCOMES.held(held, sending);
          continue;
        }
        const onPage = { ...fresh, ...typed };
        await answer(held, sending);
        assert.equal(sendOnItsWay(form(kind.name)), false, label);
        const notGone = outcome === 'refused' || outcome === 'error';
        const cashierChange = since === 'a cashier change';
        // Only an untouched form takes the entry back; what was typed since stays alone.
        const untouched = since === 'nothing' || cashierChange;
        const expected = notGone && since === 'nothing' ? entry : onPage;
        assert.deepEqual(shown(kind), expected, `${label}: the page's form`);
        const kept = keptApartOf(kind.name);
        assert.equal(kept.length, notGone && !untouched ? 1 : 0, `${label}: kept apart`);
        if (kept.length > 0) assert.match(kept[0].label, /^sent /, label);
        if (cashierChange) {
          // The other cashier sees nothing of the first one's; she finds her own entry back.
          claimDrafts(7);
          assert.deepEqual(shown(kind), notGone ? entry : fresh, `${label}: hers`);
          assert.equal(keptApartOf(kind.name).length, 0, label);
        }
      }
    }
  }
  clearSessionDrafts();
});

test('an entry kept apart comes back only into its empty form, whole, or is let go', async () => {
  for (const kind of FORMS) {
    clearSessionDrafts();
    claimDrafts(7);
    put(kind, kind.entry);
    const entry = shown(kind);
    const held = heldSend();
    const sending = sendDrafts(form(kind.name), kind.members, held.send);
    put(kind, kind.next);
    held.answer(false);
    await sending;
    const [kept] = keptApartOf(kind.name);
    // The form holds the next entry: the kept one cannot come into it.
    assert.equal(kept.restorable, false, kind.name);
    assert.equal(restoreKeptApart(kept.id), false, kind.name);
    assert.deepEqual(shown(kind), formWith(kind, kind.next), kind.name);
    // Emptied, the form takes it back as it was sent.
    restartDraft(kind.name);
    assert.equal(keptApartOf(kind.name)[0].restorable, true, kind.name);
    // Another cashier neither sees it nor brings it back.
    claimDrafts(8);
    assert.deepEqual(keptApartOf(kind.name), [], kind.name);
    assert.equal(restoreKeptApart(kept.id), false, kind.name);
    claimDrafts(7);
    assert.equal(restoreKeptApart(kept.id), true, kind.name);
    assert.deepEqual(shown(kind), entry, kind.name);
    assert.deepEqual(keptApartOf(kind.name), [], kind.name);
  }
  // Let go, it is gone; logout ends what is kept apart too.
  for (const ending of ['drop', 'logout']) {
    clearSessionDrafts();
    claimDrafts(7);
    const kind = FORMS[0];
    put(kind, kind.entry);
    const sending = sendDrafts(form(kind.name), kind.members, async () => {
      put(kind, kind.next);
      return false;
    });
    await sending;
    const [kept] = keptApartOf(kind.name);
    if (ending === 'drop') assert.equal(dropKeptApart(kept.id), true);
    else clearSessionDrafts();
    claimDrafts(7);
    assert.deepEqual(keptApartOf(kind.name), [], ending);
    assert.equal(restoreKeptApart(kept.id), false, ending);
  }
  clearSessionDrafts();
});
