// The panel's one guard of its writes, on a panel of its own: what an answer that did not say
// what happened is (none, a gateway's page, one past the bound), a write the register refused
// before sending it (told as not sent, remembered as nothing, no outage), and the same write again
// after a lost answer (found done, or asked before it goes). The page's relay sends every request
// that is not a read through it.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { connectionLost, lostAnswer, notSent } from '../../ui/src/panel/outage.js';
import { guardPanelWrites, guardedWrite, mayHaveArrived } from '../../ui/src/panel/shared/writes.js';
import * as W from '../../ui/src/core/texts/panel_writes.js';

const CUT = { code: 'network', message: 'cut', delivery: 'lost' };
const GATEWAY = { code: 'protocol', message: 'page', delivery: 'lost' };
const QUEUE_FULL = { code: 'network', message: 'not sent', delivery: 'not_sent' };
const REFUSED = { code: 'conflict', message: 'refused' };

test('what a failure says of the write that met it', () => {
  const cases = [
    // error, lost answer, connection lost (an outage for a list), not sent
    [CUT, true, true, false],
    [{ code: 'network', message: 'old' }, true, true, false],
    [GATEWAY, true, false, false],
    [{ code: 'protocol', message: 'huge', delivery: 'lost' }, true, false, false],
    [QUEUE_FULL, false, false, true],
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
