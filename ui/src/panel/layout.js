// The panel's frame, put into the page's main area at every render: the attendance bar, the tab
// bar, the selected view, the one open dialog and the idle dialog, in this order; and the
// stored-copy banner, which the page draws in its banner strip. Every piece with nothing to show
// gives empty markup.

import { html } from '../core/html.js';
import { region } from '../core/regions.js';
import { icon } from '../core/icons.js';
import * as T from '../core/texts/panel_layout.js';
import { openDialogDraft, renderModal } from './modal.js';
import { listOf } from '../core/values.js';

const tab = (key, label, iconName, shown) => ({ key, label, icon: iconName, shown });

const shownUnlessHidden =
  (...keys) =>
  (panel) =>
    keys.some((key) => panel.stateOf(key) !== 'hidden');

// The tabs in the order they stand, each with its label, its icon and whether the description
// lets it show.
export const PANEL_TABS = [
  tab('invoice', () => T.TAB_INVOICE, 'receipt', shownUnlessHidden('invoice.create')),
  tab(
    'order',
    (p) => T.TAB_ORDER_PREFIX + p.word('order'),
    'receipt',
    shownUnlessHidden('order.create'),
  ),
  tab(
    'orders',
    (p) => p.word('order') + T.TAB_ORDERS_SUFFIX,
    'utensils',
    shownUnlessHidden('order.view'),
  ),
  tab(
    'expenses',
    () => T.TAB_EXPENSES,
    'wallet',
    shownUnlessHidden('expense.create', 'expense.view'),
  ),
  tab('settled', () => T.TAB_SETTLED, 'check-circle', shownUnlessHidden('settled.view')),
  tab('drawer', () => T.TAB_DRAWER, 'lock', shownUnlessHidden('drawer.view')),
  tab('accounting', () => T.TAB_ACCOUNTING, 'chart-line', shownUnlessHidden('accounting')),
  tab('menu', (p) => p.word('menu'), 'layout-grid', shownUnlessHidden('menu.view')),
  tab(
    'settings',
    () => T.TAB_SETTINGS,
    'printer',
    () => true,
  ),
];

// A tab the stored copy hides but that the bar showed online keeps its place as an empty slot
// nobody can press, so that no other tab moves under the cashier's pointer when the register
// goes offline or comes back.
function tabPlace(entry, panel) {
  return html`
    <button
      type="button"
      class="tab tab-place"
      disabled
      tabindex="-1"
      aria-hidden="true"
    >
      ${icon(entry.icon, 16)}
      <span>${entry.label(panel)}</span>
    </button>
  `;
}

export function renderPanelTabs(panel) {
  const places = panel.tabPlaces instanceof Set ? panel.tabPlaces : new Set();
  // Online the bar is what the description shows, and that is what the places are; offline
  // (the stored copy) the tabs shown online keep their places.
  if (panel.online) places.clear();
  const kept = PANEL_TABS.filter(
    (entry) => entry.shown(panel) || (!panel.online && places.has(entry.key)),
  );
  const buttons = kept.map((entry) => {
    if (!entry.shown(panel)) return tabPlace(entry, panel);
    places.add(entry.key);
    const active = entry.key === panel.view;
    return html`
      <button
        type="button"
        class="tab${active ? ' active' : ''}"
        data-view="${entry.key}"
        aria-pressed="${active ? 'true' : 'false'}"
      >
        ${icon(entry.icon, 16)}
        <span>${entry.label(panel)}</span>
      </button>
    `;
  });
  return html`<nav class="tabs panel-tabs">${buttons}</nav>`;
}

// A feature draws the tab it names as its `tab`; any other value of `view` draws the order form.
// The view is not checked against the tabs: a view whose tab is hidden is still drawn while it
// is selected.
export function renderPanelView(panel) {
  const feature = listOf(panel.features).find((entry) => entry.tab === panel.view);
  return feature ? feature.view() : panel.order.view();
}

export function storedCopyBanner(panel) {
  if (panel.bootstrap?.cached !== true) return null;
  return html`
    <div class="warnings stored-copy">
      <div class="warning">
        ${icon('alert-circle', 16)}
        <span>${T.STORED_COPY}</span>
      </div>
    </div>
  `;
}

// Each piece is a region of its own: a toast or a dialog opened leaves the view as drawn. The
// dialog's handlers write into its draft: another draft draws and binds the dialog anew.
export function renderPanelShell(panel) {
  return html`
    <section class="panel-shell" data-scroll-key="panel">
      ${region('panel-bar', () => panel.attendance.bar())}
      ${region('panel-tabs', () => renderPanelTabs(panel))}
      ${region(
        'panel-view',
        () => html`
          <div class="panel-view" data-panel-view="${panel.view}">${renderPanelView(panel)}</div>
        `,
      )}
      ${region('panel-modal', () => renderModal(panel), {
        bound: [panel.modal, openDialogDraft(panel)],
      })}
      ${region('panel-idle', () => panel.attendance.idleDialog())}
    </section>
  `;
}
