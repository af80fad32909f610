// The frame every panel dialog shares: dark backdrop, card, close icon, title, content, and the
// actions ending in the cancel button. A dialog module draws its content into it; which dialog is
// open is decided by the modal layer (../modal.js), which imports the dialogs, never the reverse.

import { html } from '../../core/html.js';
import { icon } from '../../core/icons.js';
import * as T from '../../core/texts/panel_layout.js';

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
