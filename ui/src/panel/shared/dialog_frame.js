// The frame every panel dialog shares: dark backdrop, card, close icon, title, content, and the
// actions ending in the cancel button. A dialog module draws its content into it; which dialog is
// open is decided by the modal layer (../modal.js), which imports the dialogs, never the reverse.

import { html } from '../../core/html.js';
import { icon } from '../../core/icons.js';
import * as T from '../../core/texts/panel_layout.js';
import { focusStops } from '../../core/focus_stops.js';

export function modalCloseButton() {
  return html`<button type="button" class="modal-close" data-modal-close aria-label="${T.CLOSE}">${icon('close', 16)}</button>`;
}

// The frame alone: the backdrop and the card (both marked for the panel's modal closing), the
// close icon, the title and the content, an `html` result that holds the dialog's own buttons.
// `wide` widens the card.
export function dialogCard({ title, content = null, wide = false }) {
  return html`
    <div class="modal-backdrop" data-modal-close>
      <div
        class="modal-card${wide ? ' modal-wide' : ''}"
        data-modal-panel
        role="dialog"
        aria-modal="true"
        aria-label="${title}"
      >
        ${modalCloseButton()}
        <h2>${title}</h2>
        ${content}
      </div>
    </div>
  `;
}

// One dialog in the shared frame. `content` and each of `actions` are `html` results; the
// cancel button is added after the actions. `wide` widens the card.
export function modalFrame({ title, content = null, actions = [], wide = false }) {
  const buttons = html`
    <div class="modal-actions">
      ${actions}
      <button type="button" class="ghost" data-modal-close>${T.CANCEL}</button>
    </div>
  `;
  return dialogCard({ title, wide, content: html`${content}${buttons}` });
}

// The dialog's main button: its first action that neither closes it nor is a quiet (ghost) one.
export function dialogMainButton(card) {
  for (const button of card.querySelectorAll('.modal-actions button')) {
    if (button.hasAttribute('data-modal-close') || button.classList.contains('ghost')) continue;
    return button;
  }
  return null;
}

// Where a dialog takes the focus as it opens: the field it marks `data-dialog-start` (the one
// typed into first where a choice with its default comes before it), else its
// first field to type into or choose from, else its main button (a dangerous one excepted: a
// key pressed at once never confirms a removal; its cancel button takes the focus), else its
// first control.
const START_FIELDS =
  'input:not([type="hidden"]):not([type="checkbox"]):not([type="radio"]):not([readonly]), select, textarea';

export function dialogStart(card) {
  const stops = focusStops(card);
  const marked = stops.find((element) => element.hasAttribute('data-dialog-start'));
  if (marked) return marked;
  const field = stops.find((element) => element.matches(START_FIELDS));
  if (field) return field;
  const main = dialogMainButton(card);
  if (main && stops.includes(main) && !main.classList.contains('danger')) return main;
  const cancel = card.querySelector('.modal-actions [data-modal-close]');
  return cancel && stops.includes(cancel) ? cancel : (stops[0] ?? null);
}

// A dialog of the shared frame drawn by a redraw (among `drawn`, the elements it drew) takes the
// focus unless the focus is inside it already, so the keys typed right after the press that
// opened it land in it, never on the control behind its backdrop.
export function focusDrawnDialog(drawn) {
  for (const element of drawn) {
    const card = element.matches('[data-modal-panel]')
      ? element
      : element.querySelector('[data-modal-panel]');
    if (!card) continue;
    if (card.contains(document.activeElement)) return;
    dialogStart(card)?.focus({ preventScroll: true });
    return;
  }
}
