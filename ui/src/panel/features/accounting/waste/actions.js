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
import { isRecord, listOf, text } from '../../../../core/values.js';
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
      (write) =>
        waste.requests.registerWaste(
          {
            itemId: number(draft.itemId),
            qty: draft.qty,
            reason: draft.reason,
            date: draft.date,
            note: draft.note,
          },
          write,
        ),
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
  const record = wasteRecord(waste.answer, movementId);
  confirmDeletion(accounting, {
    title: T.WASTE_DELETE_TITLE,
    message: T.WASTE_DELETE_MESSAGE,
    send: async (write) => {
      const answer = await waste.requests.deleteWaste(movementId, write);
      accounting.loaded.delete('inventory'); // the stock came back
      return answer;
    },
    success: T.WASTE_DELETED,
    key: waste.key,
    // Based on the record as its row showed it: removed elsewhere meanwhile, it is told so and
    // nothing is sent (the stock would come back twice).
    write: {
      basis: record && {
        seen: { qty: number(record.qty) },
        read: async () => {
          const now = wasteRecord(await waste.requests.fetchWaste({}), movementId);
          return now && { qty: number(now.qty) };
        },
      },
    },
  });
}

// The waste record `id` of a waste list's answer, or null.
function wasteRecord(answer, id) {
  const items = isRecord(answer) ? listOf(answer.items) : [];
  return items.find((entry) => isRecord(entry) && number(entry.id) === id) ?? null;
}
