// The panel's modal layer: the one open dialog, chosen by the controller's `modal` key among the
// dialogs of the controller and of its features, drawn in the shared dialog frame, and the
// confirmation dialog through which destructive actions run. A key whose draft is missing draws
// nothing.

import { html } from '../core/html.js';
import { modalFrame } from './shared/dialog_frame.js';
import { listOf } from '../core/values.js';

function confirmDialog(panel, draft) {
  // A draft whose action runs keeps its button disabled through any render meanwhile. A write
  // that asks before it goes again holds the panel busy while it asks: its button stays enabled.
  const busy = panel.busy === true && draft.asking !== true;
  const disabled = busy || draft.running === true ? 'disabled' : '';
  const kind = draft.danger === true ? 'danger' : 'primary';
  return modalFrame({
    title: draft.title,
    // A message text of several lines (a resend question names its send first) keeps them
    // apart; a message given as markup is drawn as it is.
    content:
      typeof draft.message === 'string'
        ? draft.message.split('\n').map((line) => html`<p class="muted">${line}</p>`)
        : html`<p class="muted">${draft.message}</p>`,
    actions: [
      html`<button type="button" class="${kind}" id="panel-confirm-run" ${disabled}>${draft.label}</button>`,
    ],
  });
}

// A confirmation asked from a dialog gives way to that dialog again, whose draft is as it was.
function confirmBack(panel) {
  panel.confirmDraft?.dropped?.();
  const back = panel.confirmDraft?.back;
  if (typeof back !== 'string') return null;
  panel.confirmDraft = null;
  return back;
}

// The controller's own dialog, the confirmation; its draft is the controller's field it names.
const PANEL_DIALOGS = [
  { key: 'confirm', draft: 'confirmDraft', draw: confirmDialog, back: confirmBack },
];

// Every dialog with its owner: the controller for its own table, each feature for the dialogs
// it lists. A feature's dialog entry is {key, draft(feature), draw(feature, draft), clear?,
// back?, form?}: `draft` gives the dialog's draft from the feature's state; `clear`, when there
// is one, drops that draft as the dialog is closed; `back`, when there is one, gives the dialog
// that closing this one returns to (or null); `form: false` marks a dialog with no form.
function* dialogs(panel) {
  for (const dialog of PANEL_DIALOGS) yield { owner: panel, dialog };
  for (const feature of listOf(panel.features)) {
    for (const dialog of listOf(feature.dialogs)) yield { owner: feature, dialog };
  }
}

// The open dialog with its owner, or null.
function openDialog(panel) {
  const key = panel.modal;
  if (key === null || key === undefined) return null;
  for (const entry of dialogs(panel)) {
    if (entry.dialog.key === key) return entry;
  }
  return null;
}

function draftOf({ owner, dialog }) {
  return typeof dialog.draft === 'function' ? dialog.draft(owner) : owner[dialog.draft];
}

// A dialog whose write is being sent takes no input until it ends (a line added meanwhile would
// be dropped with the form that was sent); the question a write asks before it goes again is
// the one dialog that answers while the panel is busy.
export function renderModal(panel) {
  const open = openDialog(panel);
  const draft = open ? draftOf(open) : null;
  if (draft === null || draft === undefined) return html``;
  const drawn = open.dialog.draw(open.owner, draft);
  const asking = open.dialog.key === 'confirm' && draft.asking === true;
  if (panel.busy !== true || asking) return drawn;
  return html`<fieldset class="modal-saving" disabled>${drawn}</fieldset>`;
}

// The draft object of the open dialog, or null (no dialog, one with no form, or one whose draft
// is not an object).
export function openDialogDraft(panel) {
  const open = openDialog(panel);
  if (!open || open.dialog.form === false) return null;
  const draft = draftOf(open);
  return draft !== null && typeof draft === 'object' ? draft : null;
}

// Drops the drafts that go with their dialogs, as every dialog closes.
export function clearDialogDrafts(panel) {
  for (const { owner, dialog } of dialogs(panel)) {
    if (typeof dialog.clear === 'function') dialog.clear(owner);
  }
}

// The dialog that closing the open one returns to, or null when it closes for good.
export function dialogBack(panel) {
  const open = openDialog(panel);
  if (!open || typeof open.dialog.back !== 'function') return null;
  return open.dialog.back(open.owner) ?? null;
}
