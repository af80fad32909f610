// Small pieces the panel's tab views share: an empty-state line, a card holding one note, a
// count followed by its unit, and a locked notice without a control.

import { html } from '../../core/html.js';
import { icon } from '../../core/icons.js';
import { persianDigits } from '../../core/digits.js';

export function emptyNote(text) {
  return html`<div class="empty">${text}</div>`;
}

export function noteCard(text) {
  return html`<section class="card">${emptyNote(text)}</section>`;
}

// A count in Persian digits followed by its unit text (which starts with its own blank).
export function countText(count, unit) {
  return persianDigits(String(count)) + unit;
}

// A card with a plain head: the title and, when given, a muted note beside it.
export function cardHead(title, note = null) {
  const side =
    note === null || note === undefined || note === ''
      ? null
      : html`<span class="muted">${note}</span>`;
  return html`<div class="card-head"><h2>${title}</h2>${side}</div>`;
}

// The locked look of a disabled control, for a piece that is locked by the panel's mode
// rather than by a control of the description.
export function lockedNotice(label, text) {
  return html`
    <div class="control-disabled" data-pos-offline="disabled">
      <div class="control-disabled-head">
        ${icon('lock', 14)}
        <span>${label}</span>
      </div>
      <p>${text}</p>
    </div>
  `;
}
