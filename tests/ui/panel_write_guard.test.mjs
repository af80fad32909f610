// The panel's one guard of its writes, on a panel of its own: what an answer that did not say
// what happened is (none, a gateway's page, one past the bound), a write the register refused
// before sending it (told as not sent, remembered as nothing, no outage), and the same write again
// after a lost answer (found done, or asked before it goes). The page's relay sends every request
// that is not a read through it.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { connectionLost, lostAnswer, notSent } from '../../ui/src/panel/outage.js';
import {
  describedWrite, guardPanelWrites, guardedWrite, mayHaveArrived,
} from '../../ui/src/panel/shared/writes.js';
import * as W from '../../ui/src/core/texts/panel_writes.js';
import {
  declareDraft, draftsOf, writeDraftField,
} from '../../ui/src/app/drafts.js';
import { sendDrafts } from '../../ui/src/app/sends.js';

const CUT = { code: 'network', message: 'cut', delivery: 'lost' };
const GATEWAY = { code: 'protocol', message: 'page', delivery: 'lost' };
const QUEUE_FULL = { code: 'network', message: 'not sent', delivery: 'not_sent' };
const REFUSED_CONNECTION = { code: 'network', message: 'unreachable', delivery: 'unreached' };
const REFUSED = { code: 'conflict', message: 'refused' };

test('what a failure says of the write that met it', () => {
  const cases = [
    // error, lost answer, connection lost (an outage for a list), not sent
    [CUT, true, true, false],
    [{ code: 'network', message: 'old' }, true, true, false],
    [GATEWAY, true, false, false],
    [{ code: 'protocol', message: 'huge', delivery: 'lost' }, true, false, false],
    [QUEUE_FULL, false, false, true],
    // Nothing left the register, and the server is out of reach: an outage, never "may have".
    [REFUSED_CONNECTION, false, true, true],
    [REFUSED, false, false, false],
    [{ code: 'protocol', message: 'shape' }, false, false, false],
    [null, false, false, false],
  ];
  for (const [error, lost, outage, unsent] of cases) {
    assert.equal(lostAnswer(error), lost, JSON.stringify(error));
    assert.equal(connectionLost(error), outage, JSON.stringify(error));
    assert.equal(notSent(error), unsent, JSON.stringify(error));
  }
});

// A panel as the guard meets it: online, a toast slot, a confirmation it opens and answers.
function fakePanel() {
  const panel = {
    online: true,
    outage: false,
    modal: null,
    toasts: [],
    reloads: 0,
    confirmDraft: null,
    host: { toast: (text, kind = 'ok') => panel.toasts.push([text, kind]) },
    openConfirm(draft) {
      panel.confirmDraft = draft;
      panel.modal = 'confirm';
    },
    closeModal() {
      panel.confirmDraft?.dropped?.();
      panel.confirmDraft = null;
      panel.modal = null;
    },
    rerender() {},
    async reloadShown() {
      panel.reloads += 1;
    },
  };
  return panel;
}

const flush = () => new Promise((resolve) => setImmediate(resolve));

test('a write refused before sending is told as not sent and is no write that may have arrived', async () => {
  const panel = fakePanel();
  guardPanelWrites(panel);
  await assert.rejects(guardedWrite('/expenses', { amount: 1 }, () => Promise.reject(QUEUE_FULL)),
                       (error) => {
                         assert.equal(error.message, `not sent\n${W.WRITE_NOT_SENT}`);
                         assert.notEqual(error.maybeArrived, true);
                         return true;
                       });
  assert.equal(mayHaveArrived('/expenses {"amount":1}'), false);
  assert.deepEqual(panel.toasts, []);
  let sent = 0;
  await guardedWrite('/expenses', { amount: 1 }, async () => (sent += 1));
  assert.equal(sent, 1, 'the same write goes again unasked: nothing happened the first time');
});

for (const loss of [CUT, GATEWAY]) {
  test(`a write whose answer was lost (${loss.code}) is told at once, and the same write again is asked about`, async () => {
    const panel = fakePanel();
    guardPanelWrites(panel);
    const body = { name: loss.code };
    let sent = 0;
    const send = async () => {
      sent += 1;
      if (sent === 1) throw loss;
      return { ok: true };
    };
    await assert.rejects(guardedWrite('/menu/add', body, send), (error) => error.maybeArrived === true);
    assert.equal(panel.toasts.length, 1);
    assert.ok(panel.toasts[0][0].endsWith(`\n${W.WRITE_MAYBE_ARRIVED}`));
    assert.equal(panel.toasts[0][1], 'error');
    await flush();
    assert.equal(panel.reloads, 1, 'the list is read again');

    // Asked, declined: nothing sent.
    const declined = guardedWrite('/menu/add', body, send);
    await flush();
    assert.equal(panel.modal, 'confirm');
    panel.closeModal();
    await assert.rejects(declined, (error) => error.code === 'declined' && error.told === true);
    assert.equal(sent, 1);

    // Asked, confirmed: sent once more.
    const confirmed = guardedWrite('/menu/add', body, send);
    await flush();
    panel.confirmDraft.run();
    assert.deepEqual(await confirmed, { ok: true });
    assert.equal(sent, 2);
  });
}

test('a write pressed while the panel shows its stored copy is not sent', async () => {
  const panel = fakePanel();
  panel.online = false;
  guardPanelWrites(panel);
  let sent = 0;
  await assert.rejects(guardedWrite('/accounting/payroll/entry-save', { amount: 1 }, async () => (sent += 1)),
                       (error) => error.told === true);
  assert.equal(sent, 0);
  assert.deepEqual(panel.toasts, [[W.WRITE_NEEDS_SERVER, 'error']]);
});

// A write's own description, run through the guard: `send(body)` records what it was sent.
function describedSend(write, path, body, send) {
  return describedWrite(write, (w) => guardedWrite(path, body, send, w));
}

test('the same send again is judged on the reloaded state: found done, refused with nothing sent, or asked (with what the state cannot tell) and sent rebuilt', async () => {
  const cases = [
    // judge after the reload, whether a question opens, what the second press ends with
    [{ state: 'done' }, false, (e) => e.already === true],
    [{ state: 'refused', text: 'gone' }, false, (e) => e.told === true],
    [{ state: 'unclear', text: 'the server holds 3' }, true, null],
    [{ state: 'open' }, true, null],
  ];
  for (const [judgement, asks, ends] of cases) {
    const panel = fakePanel();
    guardPanelWrites(panel);
    const bodies = [];
    const send = async (body) => {
      bodies.push(body);
      if (bodies.length === 1) throw CUT;
      return { ok: true };
    };
    const write = {
      key: `judged ${judgement.state}`,
      reload: async () => {},
      judge: () => judgement,
      rebase: (body) => ({ ...body, item_index: 0 }),
    };
    await assert.rejects(describedSend(write, '/x', { item_index: 1 }, send));
    const again = describedSend(write, '/x', { item_index: 1 }, send).then(
      (value) => value,
      (error) => ({ error }),
    );
    await flush();
    assert.equal(panel.modal === 'confirm', asks, judgement.state);
    if (!asks) {
      assert.ok(ends((await again).error), judgement.state);
      assert.equal(bodies.length, 1, `${judgement.state}: nothing sent`);
      continue;
    }
    const message = panel.confirmDraft.message;
    assert.ok(message.startsWith(W.SENT_AT), message);
    if (judgement.text) assert.ok(message.includes(`\n${judgement.text}\n`), message);
    panel.confirmDraft.run();
    assert.deepEqual(await again, { ok: true });
    assert.deepEqual(bodies.at(-1), { item_index: 0 }, 'rebuilt on the reloaded state');
  }
});

test('the resend question belongs to the draft that was sent until it ends: the same figures typed in it afterwards go unasked', async () => {
  const panel = fakePanel();
  guardPanelWrites(panel);
  const draft = declareDraft('guardTable', { amount: '', note: '' });
  writeDraftField('guardTable.amount', '50000');
  let sent = 0;
  const send = async () => {
    sent += 1;
    if (sent === 1) throw CUT;
    return { ok: true };
  };
  const write = () => ({ key: 'expense 50000', label: 'fifty', sent: draftsOf(draft, ['amount']) });
  await assert.rejects(describedSend(write(), '/expenses', {}, send));

  // The form as it was sent: asked, and the question names the send by its figures.
  const asked = describedSend(write(), '/expenses', {}, send);
  await flush();
  assert.equal(panel.modal, 'confirm');
  assert.ok(panel.confirmDraft.message.includes('fifty'));
  panel.closeModal();
  await assert.rejects(asked, (error) => error.code === 'declined');

  // Retyped in the same form, it is still that send: asked again.
  writeDraftField('guardTable.amount', '');
  writeDraftField('guardTable.amount', '50000');
  const retyped = describedSend(write(), '/expenses', {}, send);
  await flush();
  assert.equal(panel.modal, 'confirm');
  panel.closeModal();
  await assert.rejects(retyped, (error) => error.code === 'declined');

  // Once the form has ended (another expense sent from it), the same figures typed anew are a
  // write of their own.
  await sendDrafts(draft, ['amount'], async () => true);
  writeDraftField('guardTable.amount', '50000');
  assert.deepEqual(await describedSend(write(), '/expenses', {}, send), { ok: true });
  assert.equal(panel.modal, null);
  assert.equal(sent, 2);
});

test('a described write reaches the guard through the request itself: two writes whose requests wait before going keep each its own description', async () => {
  const panel = fakePanel();
  guardPanelWrites(panel);
  const calls = [];
  const answers = [];
  globalThis.__ZELKOR__ = {
    invoke: (name, args) => {
      calls.push(args);
      return new Promise((resolve, reject) => answers.push({ resolve, reject }));
    },
  };
  const { request } = await import('../../ui/src/panel/shared/relay.js');
  // A requests module's write that reads something first, as several do before they build the
  // path: its request goes after an await, when nothing lent to it at the call is left.
  let opened;
  const readFirst = new Promise((resolve) => (opened = resolve));
  const postRemoval = async (id, write) => {
    await readFirst;
    return request('/expenses/delete', { id }, write);
  };
  const writes = [
    { key: 'removal of 11', label: 'eleven' },
    { key: 'removal of 12', label: 'twelve' },
  ];
  const pending = writes.map((write, i) =>
    describedWrite(write, (w) => postRemoval(11 + i, w)).catch((error) => error),
  );
  opened();
  while (answers.length < 2) await flush();
  assert.deepEqual(calls.map((args) => args.body), [{ id: 11 }, { id: 12 }]);
  // Both answers lost: each is remembered by its own key and told by its own figures.
  answers[1].reject(CUT);
  answers[0].reject(CUT);
  const errors = await Promise.all(pending);
  assert.ok(errors.every((error) => error.maybeArrived === true));
  assert.equal(mayHaveArrived('removal of 11'), true);
  assert.equal(mayHaveArrived('removal of 12'), true);
  assert.equal(mayHaveArrived('/expenses/delete {"id":11}'), false);
  const said = panel.toasts.map(([text]) => text);
  assert.ok(said.some((text) => text.includes('\neleven\n')), said.join('|'));
  assert.ok(said.some((text) => text.includes('\ntwelve\n')), said.join('|'));
  delete globalThis.__ZELKOR__;
});
