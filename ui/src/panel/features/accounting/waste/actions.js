// What the waste's buttons do: the waste dialog opened (on the current stock) and saved, a
// take-out beyond the stock on hand asked about first, and a record deleted behind its
// confirmation. Recording or deleting waste changes the stock, so the inventory loads afresh
// when it is shown or weighed next. Each takes the waste sub-section.

import * as T from '../../../../core/texts/accounting_stock.js';
import { decimalFrom } from '../../../shared/amounts.js';
import { refuse } from '../../../shared/busy.js';
import { number } from '../shared.js';
import { jalaliToday } from '../calendar.js';
import { confirmDeletion, submitDialog } from '../saving.js';
import { isRecord, text } from '../../../../core/values.js';
import { restartDraft } from '../../../../app/drafts.js';

export async function openWaste(waste) {
  const accounting = waste.accounting;
  const panel = waste.panel;
  if (!accounting.can('wasteRegister')) return;
  const first = waste.reasons()[0];
  waste.draft = restartDraft('accWaste', {
    date: jalaliToday(accounting.now()),
    reason: first ? first[0] : 'spoiled',
  });
  panel.modal = 'acc-waste';
  panel.rerender();
  // The stock the dialog shows and weighs the waste against is the current one: an answer
  // from before a change of stock loads afresh.
  if (!isRecord(accounting.inventory.answer) || !accounting.loaded.has('inventory')) {
    await accounting.load('inventory');
    panel.rerender();
  }
}

export async function saveWaste(waste) {
  const accounting = waste.accounting;
  const draft = waste.draft;
  if (!accounting.can('wasteRegister') || !isRecord(draft)) return false;
  if (number(draft.itemId) === 0 || !(decimalFrom(draft.qty) > 0)) {
    return refuse(waste.panel, T.WASTE_REQUIRED);
  }
  if (text(draft.reason) === '') return refuse(waste.panel, T.WASTE_REASON_REQUIRED);
  const send = async () => {
    const saved = await submitDialog(
      accounting,
      () =>
        waste.requests.registerWaste({
          itemId: number(draft.itemId),
          qty: draft.qty,
          reason: draft.reason,
          date: draft.date,
          note: draft.note,
        }),
      T.WASTE_SAVED,
      waste.key,
      { draft },
    );
    // The stock fell: the inventory loads afresh when it is shown or weighed next.
    if (saved) accounting.loaded.delete('inventory');
    return saved;
  };
  const qty = decimalFrom(draft.qty);
  // Weighed on the stock the server holds now, read just before: another device's count since
  // the dialog opened is what the question speaks of.
  await accounting.load('inventory');
  waste.panel.rerender();
  if (accounting.inventory.askShortfall(draft.itemId, qty, 'acc-waste', send)) return false;
  return send();
}

export function deleteWaste(waste, id) {
  const accounting = waste.accounting;
  if (!accounting.can('inventoryManage')) return;
  const movementId = number(id);
  confirmDeletion(accounting, {
    title: T.WASTE_DELETE_TITLE,
    message: T.WASTE_DELETE_MESSAGE,
    send: async () => {
      await waste.requests.deleteWaste(movementId);
      accounting.loaded.delete('inventory'); // the stock came back
    },
    success: T.WASTE_DELETED,
    key: waste.key,
  });
}
