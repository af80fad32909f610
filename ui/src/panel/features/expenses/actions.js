// What the expenses tab's buttons do: recording a new expense or saving an edited one, taking an
// expense into the form for editing, and deleting one behind its confirmation. Online each
// action sends one server request and reloads today's expenses; offline a new expense is
// recorded by the register's own command, which queues it for the server, while an edit is
// refused, since only the server can change an expense. A failed request keeps the form as it
// was typed, so the cashier may correct and retry.

import { commands } from '../../../core/commands.js';
import * as T from '../../../core/texts/panel_money.js';
import { LOCAL_EXPENSE_CREATED } from '../../../core/texts/panel.js';
import { amountFieldText } from '../../../core/format.js';
import { isRecord, listOf, text } from '../../../core/values.js';
import { refuse, whileBusy } from '../../shared/busy.js';
import { mayGo, sendWrite, tellSender } from '../../shared/writes.js';
import { wholeFrom } from '../../shared/amounts.js';
import { moneyText } from '../../shared/format.js';
import * as W from '../../../core/texts/panel_writes.js';
import { TYPED_TEXT, typedFieldsRefusal } from '../../../core/typed_text.js';
import { expenseRefusal } from './checks.js';
import { draftsOf, restartDraft } from '../../../app/drafts.js';
import { sendDrafts, sendOnItsWay } from '../../../app/sends.js';
import { entryFigures } from '../../../app/kept_apart_view.js';
import { SEND_WAITS } from '../../../core/texts/sends.js';
import { takeNewerCopy, valuesCopy } from '../../shared/newer_copy.js';

// The id of the expense being edited, or 0 for a new one.
function editedId(draft) {
  const id = Number(draft?.id);
  return Number.isSafeInteger(id) && id > 0 ? id : 0;
}

// A local expense, recorded by the register and queued for the server; the page's ledger is
// refreshed so its counts agree.
async function addLocalExpense(expenses, amount, category, description) {
  const panel = expenses.panel;
  try {
    await commands.createExpense(wholeFrom(amount), text(category), text(description));
  } catch (error) {
    panel.fail(error);
    return false;
  }
  panel.host?.toast?.(LOCAL_EXPENSE_CREATED);
  await panel.loadToday();
  await panel.refreshPageLedger();
  panel.rerender();
  return true;
}

// The expense as a write that may go unanswered (shared/writes.js): known by what it records and
// sent from the form's draft, so that only a press of that same send (the form as it was sent)
// is asked about again, named by its figures; an expense typed anew with the same figures is an
// expense of its own.
function expenseWrite(expenses, id, amount, category, description) {
  const figures = [moneyText(amount), text(category), text(description)].filter((part) => part);
  const write = {
    key: JSON.stringify(['expense', id, amount, category, description]),
    label: figures.join(W.FIGURES_JOINER),
    reload: () => expenses.load(),
    sent: draftsOf(expenses.draft, Object.keys(expenses.draft)),
  };
  // An edit is based on the expense as the form took it in: read again just before the send,
  // only her changed fields go over the server's copy. Stopped by a change of a field she
  // changed too, what the form gets back (`write.givenBack`, what the press took from it) takes
  // the newer copy beside what she typed (shared/newer_copy.js).
  const opened = expenses.editedSeen;
  if (id > 0 && opened?.id === id) {
    let fresh = null;
    write.basis = {
      seen: opened,
      read: async () => {
        const now = (await expenses.requests.fetchExpenses()).find((entry) => entry?.id === id);
        fresh = isRecord(now) ? now : null;
        return fresh ? expenseFields(fresh) : null;
      },
      moved: () => {
        const back = write.givenBack ?? expenses.draft;
        if (fresh && isRecord(back) && editedId(back) === id) {
          expenses.editedOpened = takeNewerCopy(back, expenses.editedOpened, expenseValues(fresh));
          expenses.editedSeen = expenseFields(fresh);
        }
        return expenses.load().then(() => expenses.panel.rerender());
      },
    };
  }
  return write;
}

// The expense `id` as the server lists it now, in the terms of its edit's body; null when gone.
async function expenseNow(expenses, id) {
  const now = (await expenses.requests.fetchExpenses()).find((entry) => entry?.id === id);
  return isRecord(now) ? expenseFields(now) : null;
}
// An expense as the form's members.
const expenseValues = (expense) => ({
  id: expense.id,
  amount: amountFieldText(expense.amount),
  category: text(expense.category),
  description: text(expense.description),
});

// An expense in the terms of its edit's body.
const expenseFields = (expense) => ({
  id: expense.id,
  amount: wholeFrom(expense.amount),
  category: text(expense.category),
  description: text(expense.description),
});

// Records the form's expense: online a new one, or the edited one saved; offline a local
// expense. An edit submitted offline is refused with the form kept: the local command could
// only record it as a second, new expense. The form is empty at once for the next expense; one
// that did not go comes back to its own entry only, and one whose answer was lost comes back
// nowhere: it is named in the word that it may have arrived (app/sends.js). A press while the last
// expense is on its way takes nothing from the form and says it waits.
export function addExpense(expenses, amount, category, description) {
  const panel = expenses.panel;
  if (sendOnItsWay(expenses.draft)) return refuse(panel, SEND_WAITS);
  // Another action of the panel holds it: nothing is taken from the form.
  if (panel.busy) return false;
  const id = editedId(expenses.draft);
  const write = expenseWrite(expenses, id, amount, category, description);
  const label = () => entryFigures(moneyText(amount), category, description);
  return sendDrafts(
    expenses.draft,
    Object.keys(expenses.draft),
    async (_typed, sent) => {
      if (!(await mayGo(panel, { ...write, sent }))) return false;
      if (!panel.online) {
        if (id > 0) return refuse(panel, T.OFFLINE_EXPENSE_EDIT);
        // The register records it: what it would refuse is said here and nothing is sent.
        const bound = typedFieldsRefusal([
          { value: category, rule: TYPED_TEXT.expenseCategory },
          { value: description, rule: TYPED_TEXT.expenseDescription },
        ]);
        if (bound !== null) return refuse(panel, bound.text);
        return whileBusy(panel, () => addLocalExpense(expenses, amount, category, description));
      }
      return whileBusy(panel, async () => {
        write.givenBack = sent.values;
        const send = (w) => expenses.requests.postExpense({ id, amount, category, description }, w);
        const outcome = await sendWrite(panel, { ...write, sent }, send);
        if (!outcome.done) return false;
        tellSender(panel, sent, id > 0 ? T.EXPENSE_UPDATED : T.EXPENSE_CREATED);
        await expenses.load();
        panel.rerender();
        return true;
      });
    },
    { label },
  );
}

// The form's submission: its checks, then the expense recorded with the amount read as a whole
// number and the description trimmed.
export function submitExpenseForm(expenses) {
  const draft = expenses.draft ?? {};
  const refusal = expenseRefusal(draft.amount, draft.category, draft.description);
  if (refusal !== null) return refuse(expenses.panel, refusal);
  return addExpense(
    expenses,
    wholeFrom(draft.amount),
    text(draft.category),
    text(draft.description).trim(),
  );
}

// Takes an expense into the form for editing and opens the form's card; no dialog stays open.
export function editExpense(expenses, expense) {
  if (!isRecord(expense)) return;
  expenses.editedSeen = expenseFields(expense);
  expenses.draft = restartDraft('panelExpense', expenseValues(expense));
  expenses.editedOpened = valuesCopy(expenses.draft);
  expenses.panel.openCards.add('expenses-form');
  expenses.panel.closeModal();
}

// Asks first; the confirmation's run deletes the expense, reloads the list and closes. The
// deletion is based on the expense as its row showed it: its amount changed or the expense
// removed on another device meanwhile, nothing is sent, she is told so and sees the list as it
// now stands. A refusal of the server leaves the confirmation open.
export function deleteExpense(expenses, id) {
  const panel = expenses.panel;
  const shown = listOf(expenses.list).find((entry) => isRecord(entry) && entry.id === id);
  panel.openConfirm({
    title: T.DELETE_TITLE,
    message: T.DELETE_MESSAGE,
    label: T.DELETE_LABEL,
    danger: true,
    run: () =>
      whileBusy(panel, async () => {
        const write = {
          reload: () => expenses.load(),
          sent: draftsOf({}, []),
          basis: isRecord(shown) && {
            seen: { amount: wholeFrom(shown.amount) },
            read: async () => {
              const now = await expenseNow(expenses, id);
              return now && { amount: now.amount };
            },
            moved: async () => {
              if (panel.modal === 'confirm') panel.closeModal();
              await expenses.load();
              panel.rerender();
            },
          },
        };
        const outcome = await sendWrite(panel, write, (w) =>
          expenses.requests.postExpenseDelete(id, w),
        );
        if (!outcome.done && !outcome.unsure && !outcome.ended) return false;
        if (outcome.done && !outcome.already) tellSender(panel, write.sent, T.EXPENSE_DELETED);
        await expenses.load();
        if (panel.modal === 'confirm') panel.closeModal();
        return outcome.done;
      }),
  });
}
