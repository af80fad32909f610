// The line under a form that names each of its sends kept apart (sends.js): what was sent, by
// its figures, with a button that brings it back into the empty form and one that lets it go.

import { html, raw } from '../core/html.js';
import { formatDecimal } from '../core/format.js';
import * as K from '../core/texts/sends.js';
import { dropKeptApart, keptApartOf, restoreKeptApart } from './sends.js';

// The entries of the draft `name` kept apart for the cashier on the page, or nothing.
export function keptApartLines(name) {
  const kept = keptApartOf(name);
  if (kept.length === 0) return null;
  const entries = kept.map(
    (entry) => html`
      <p class="kept-apart-entry" role="status" data-kept-entry="${entry.id}">
        <span>${K.KEPT_APART_PREFIX}${entry.label}</span>
        <button type="button" class="secondary" data-kept-restore="${entry.id}"${entry.restorable ? null : raw(' disabled')}>${K.KEPT_RESTORE}</button>
        <button type="button" class="ghost" data-kept-drop="${entry.id}">${K.KEPT_DROP}</button>
      </p>
    `,
  );
  return html`<div class="kept-apart">${entries}</div>`;
}

// The buttons of the lines drawn in `root`; `redraw()` draws the form again after either.
export function bindKeptApart(root, redraw) {
  const buttons = [
    ['data-kept-restore', restoreKeptApart],
    ['data-kept-drop', dropKeptApart],
  ];
  for (const [name, act] of buttons) {
    for (const button of root.querySelectorAll(`[${name}]`)) {
      button.addEventListener('click', () => {
        if (act(Number(button.getAttribute(name)))) redraw();
      });
    }
  }
}

// An entry's figures, as its line names them: the parts given, the empty ones left out.
export function entryFigures(...parts) {
  return parts
    .map((part) => String(part ?? '').trim())
    .filter((part) => part !== '')
    .join(K.KEPT_JOINER);
}

// An order's or an invoice's lines as figures: each name with its quantity.
export function linesFigure(lines) {
  return (Array.isArray(lines) ? lines : [])
    .map((line) => `${String(line?.name ?? '')}×${formatDecimal(line?.qty)}`)
    .join(K.LINES_JOINER);
}
