// The panel's modal layer: the one open dialog, chosen by the controller's `modal` key, drawn in
// the shared dialog frame, and the confirmation dialog through which destructive actions run.

import { html } from '../core/html.js';
import { modalFrame } from './shared/dialog_frame.js';
import { ORDER_DIALOGS } from './order_dialogs.js';
import { MENU_DIALOGS } from './menu_editor.js';
import { ACC_CALENDAR_DIALOGS } from './accounting/date_picker.js';
import { ACC_STOCK_DIALOGS } from './accounting/stock_dialogs.js';
import { ACC_PURCHASE_DIALOGS } from './accounting/purchase_dialogs.js';
import { ACC_PRICING_DIALOGS } from './accounting/pricing.js';
import { ACC_ACTIVITY_DIALOGS } from './accounting/activity_dialogs.js';
import { ACC_PAYROLL_DIALOGS } from './accounting/payroll_dialogs.js';

function confirmDialog(panel, draft) {
  // A draft whose action runs keeps its button disabled through any render meanwhile.
  const disabled = panel.busy === true || draft.running === true ? 'disabled' : '';
  const kind = draft.danger === true ? 'danger' : 'primary';
  return modalFrame({
    title: draft.title,
    content: html`<p class="muted">${draft.message}</p>`,
    actions: [
      html`<button type="button" class="${kind}" id="panel-confirm-run" ${disabled}>${draft.label}</button>`,
    ],
  });
}

// The dialogs in the order they are tried: the modal key, the draft the dialog needs, and its
// drawing. A key whose draft is missing draws nothing.
const DIALOGS = [{ key: 'confirm', draft: 'confirmDraft', draw: confirmDialog }];

// The entry of the open dialog in the tables, or null. The order dialogs come first.
function openDialog(panel) {
  const key = panel.modal;
  if (key === null || key === undefined) return null;
  for (const dialog of [
    ...ORDER_DIALOGS,
    ...MENU_DIALOGS,
    ...DIALOGS,
    ...ACC_CALENDAR_DIALOGS,
    ...ACC_PAYROLL_DIALOGS,
    ...ACC_STOCK_DIALOGS,
    ...ACC_PURCHASE_DIALOGS,
    ...ACC_PRICING_DIALOGS,
    ...ACC_ACTIVITY_DIALOGS,
  ]) {
    if (dialog.key === key) return dialog;
  }
  return null;
}

export function renderModal(panel) {
  const dialog = openDialog(panel);
  const draft = dialog ? panel[dialog.draft] : null;
  return draft === null || draft === undefined ? html`` : dialog.draw(panel, draft);
}

// The draft object of the open dialog, or null (no dialog, or one whose draft is not an
// object). The date picker is no form: it has none.
export function openDialogDraft(panel) {
  const dialog = openDialog(panel);
  if (!dialog || dialog.key === 'acc-calendar') return null;
  const draft = panel[dialog.draft];
  return draft !== null && typeof draft === 'object' ? draft : null;
}
