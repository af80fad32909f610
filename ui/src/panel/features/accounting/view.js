// The accounting tab's section frame: nothing without the control; with the control disabled, a
// card of locked sub-section tiles and the reason; with it active, the card with one chip per
// granted sub-section and the shown sub-section's body.

import { html } from '../../../core/html.js';
import { icon } from '../../../core/icons.js';
import * as T from '../../../core/texts/panel_layout.js';
import { cardHead, noteCard } from '../../shared/view_parts.js';
import { listOf, text } from '../../../core/values.js';

// The sub-sections the panel knows, in the order it knows them, with their labels.
export const ACCOUNTING_SUBS = [
  ['summary', T.ACC_SUB_SUMMARY],
  ['inventory', T.ACC_SUB_INVENTORY],
  ['waste', T.ACC_SUB_WASTE],
  ['purchases', T.ACC_SUB_PURCHASES],
  ['suppliers', T.ACC_SUB_SUPPLIERS],
  ['pricing', T.ACC_SUB_PRICING],
  ['payroll', T.ACC_SUB_PAYROLL],
  ['report', T.ACC_SUB_REPORT],
  ['cash', T.ACC_SUB_CASH],
  ['activity', T.ACC_SUB_ACTIVITY],
];
const SUB_LABELS = new Map(ACCOUNTING_SUBS);
const DEFAULT_PERMISSION = 'report_view';

// A code the server gives in Latin letters (a business type such as "food") is no word of the
// page: a known one is said in Persian, an unknown one is left out; a name is shown as given.
const VERTICAL_CODE = /^[a-z][a-z0-9_-]*$/i;

export function verticalLabel(value) {
  const name = text(value).trim();
  const code = name.toLowerCase();
  if (Object.hasOwn(T.VERTICAL_NAMES, code)) return T.VERTICAL_NAMES[code];
  return VERTICAL_CODE.test(name) ? '' : name;
}

function title(panel) {
  return (
    T.ACCOUNTING_TITLE_PREFIX + verticalLabel(panel.bootstrap?.business?.vertical_name)
  ).trim();
}

function lockedSection(panel, control) {
  const permission = text(control?.permission) || DEFAULT_PERMISSION;
  const tiles = listOf(panel.bootstrap?.accounting_subs).map(
    (key) =>
      html`
        <div class="accounting-sub" data-pos-permission="${permission}" data-pos-offline="disabled">
          ${icon('lock', 14)}
          <span>${SUB_LABELS.get(key) ?? text(key)}</span>
        </div>
      `,
  );
  const reason = text(control?.reason) || T.ACCOUNTING_REASON_DEFAULT;
  return html`
    <section class="card">
      ${cardHead(title(panel))}
      <p class="muted">${T.ACCOUNTING_OFFLINE_NOTE}</p>
      <div class="accounting-grid">${tiles}</div>
      <div class="control-disabled" data-pos-permission="${permission}" data-pos-offline="disabled">
        <div class="control-disabled-head">
          ${icon('lock', 14)}
          <span>${T.ACCOUNTING_REASON_HEAD}</span>
        </div>
        <p>${reason}</p>
      </div>
    </section>
  `;
}

function openSection(accounting, control) {
  const panel = accounting.panel;
  const granted = listOf(panel.bootstrap?.accounting_subs).filter((key) => SUB_LABELS.has(key));
  if (granted.length === 0) return noteCard(T.ACCOUNTING_NO_SUBS);
  const shown = granted.includes(accounting.sub) ? accounting.sub : granted[0];
  const permission = text(control?.permission) || DEFAULT_PERMISSION;
  const chips = granted.map((key) => {
    const active = key === shown;
    return html`<button type="button" class="acc-chip${active ? ' active' : ''}" role="tab" aria-selected="${active ? 'true' : 'false'}" data-acc-sub="${key}">${SUB_LABELS.get(key)}</button>`;
  });
  return html`
    <section class="card" data-pos-permission="${permission}" data-pos-offline="active">
      ${cardHead(title(panel))}
      <div class="acc-chips" role="tablist">${chips}</div>
      <div class="acc-body" data-acc-body="${shown}">${accounting.subs[shown].body()}</div>
    </section>
  `;
}

export function renderAccountingView(accounting) {
  const panel = accounting.panel;
  const control = panel.control('accounting');
  const state = control ? panel.stateOf('accounting') : 'hidden';
  if (state === 'disabled') return lockedSection(panel, control);
  if (state === 'active') return openSection(accounting, control);
  return html``;
}
