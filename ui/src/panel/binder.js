// Attaches the panel's events to what each redraw drew. A redraw replaces only the regions whose
// markup changed, and their handlers with them, so nothing is ever unbound: the binders run again
// over the new regions alone (the root they are handed answers lookups from those), while the
// controls kept from earlier redraws keep their handlers. Each binder looks its controls up inside
// the root and skips what it lacks, so one pass serves every view and every dialog. The order of
// the binders matters where one relies on another: the work timer first, the icons last, once
// every piece of markup is in place.

import { hydrateIcons } from '../core/icons.js';
import { openDialogDraft } from './modal.js';
import { draftChanged, markDraftChanged } from '../app/drafts.js';
import { noteWorkBarHeight, startWorkTimerTick } from './features/attendance/bar.js';
import { listOf } from '../core/values.js';
import { requestRender, each, one } from './shared/dom.js';
import { bindListPages } from './shared/list_pages.js';
import { dialogMainButton } from './shared/dialog_frame.js';
import { focusStops, keepTabInside } from '../core/focus_stops.js';

function bindWorkTimer(panel, root) {
  startWorkTimerTick(root);
  noteWorkBarHeight(panel.attendance, root);
}

// Marks the open dialog's draft as changed by the cashier: any typing or choice in its card,
// and any press of one of its buttons other than the closing ones (a line added or removed, a
// quantity stepped, a submit).
function watchDialogChanges(panel, root) {
  const draft = openDialogDraft(panel);
  if (!draft) return;
  one(root, '[data-modal-panel]', (card) => {
    const mark = () => markDraftChanged(draft);
    card.addEventListener('input', mark);
    card.addEventListener('change', mark);
    card.addEventListener('click', (event) => {
      const button = event.target instanceof Element ? event.target.closest('button') : null;
      if (button && card.contains(button) && !button.hasAttribute('data-modal-close')) mark();
    });
  });
}

// The close icon and the cancel button close the open dialog: the cashier's explicit cancel,
// which drops its draft. The backdrop closes it only while the cashier has changed nothing in
// it: a stray click beside a form never throws away what was typed, the dialog stays open with
// its draft. A click that lands inside the dialog's card reaches the backdrop too, as it
// bubbles up: that one is not a click on the backdrop and leaves the dialog open.
function bindModalClosing(panel, root) {
  watchDialogChanges(panel, root);
  each(root, '[data-modal-close]', (element) => {
    element.addEventListener('click', (event) => {
      if (element.classList.contains('modal-backdrop')) {
        const inside =
          event.target instanceof Element && event.target.closest('[data-modal-panel]');
        if (inside && element.contains(inside)) return;
        const draft = openDialogDraft(panel);
        if (draftChanged(draft)) return;
      }
      panel.closeModal();
      requestRender(root);
    });
  });
}

// Escape closes the open dialog as its close icon does. One listener per panel on the document,
// since the focus may be anywhere in the page when the key comes; a dialog element shown over
// the panel (the status dialog, the logout question) takes its own Escape.
const escapeWatched = new WeakSet();

function bindModalEscape(panel) {
  if (escapeWatched.has(panel)) return;
  escapeWatched.add(panel);
  const onKey = (event) => {
    if (panel.disposed) {
      document.removeEventListener('keydown', onKey);
      return;
    }
    if (event.key !== 'Escape' || event.defaultPrevented || event.isComposing) return;
    if (panel.modal === null || panel.modal === undefined) return;
    if (document.querySelector('dialog[open]')) return;
    event.preventDefault();
    panel.closeModal();
    panel.rerender();
  };
  document.addEventListener('keydown', onKey);
}

// Enter in a dialog's field does what the dialog's main button does, in every dialog: its first
// action that neither closes the dialog nor is a quiet (ghost) one, pressed as the cashier would
// press it (nothing while it is disabled), except in a line of a form of several lines, where it
// moves on to the next field. A field of a form of its own inside the card submits
// that form; a text area takes Enter as a line break; an Enter that ends a composition, comes
// with a modifier, or was taken by the field's own handler is not the dialog's.
const ENTER_FIELDS = 'input:not([type="checkbox"]):not([type="radio"]):not([type="file"])';

// A field of one line of a form of several lines (marked `data-form-line` around the line's
// fields) takes Enter as "on to the next field": a line half typed is never sent with the form.
// After the last line's last field the focus moves on to what follows the lines.
function nextField(card, field) {
  const stops = focusStops(card).filter((element) => element.matches(ENTER_FIELDS));
  const at = stops.indexOf(field);
  return at >= 0 ? (stops[at + 1] ?? null) : null;
}

function bindModalEnter(panel, root) {
  one(root, '[data-modal-panel]', (card) => {
    card.addEventListener('keydown', (event) => {
      if (event.key !== 'Enter' || event.isComposing || event.defaultPrevented) return;
      if (event.shiftKey || event.ctrlKey || event.altKey || event.metaKey) return;
      const field = event.target instanceof Element ? event.target.closest(ENTER_FIELDS) : null;
      if (!field || !card.contains(field) || field.form) return;
      event.preventDefault();
      if (field.closest('[data-form-line]')) {
        nextField(card, field)?.focus();
        return;
      }
      const button = dialogMainButton(card);
      if (button && !button.disabled) button.click();
    });
  });
}

// Tab and Shift+Tab stay inside the open dialog: past its last control the focus comes back to
// its first, and the other way round; a Tab met while the focus is outside it (behind its
// backdrop) brings it in. One listener per panel on the document, as for Escape.
const tabWatched = new WeakSet();

function keepTabInDialog(event) {
  if (document.querySelector('dialog[open]')) return;
  const card = document.querySelector('.panel-shell [data-modal-panel]');
  if (card) keepTabInside(event, card);
}

function bindModalTab(panel) {
  if (tabWatched.has(panel)) return;
  tabWatched.add(panel);
  const onKey = (event) => {
    if (panel.disposed) {
      document.removeEventListener('keydown', onKey);
      return;
    }
    keepTabInDialog(event);
  };
  document.addEventListener('keydown', onKey);
}

function bindConfirm(panel, root) {
  if (panel.modal !== 'confirm' || !panel.confirmDraft) return;
  one(root, '#panel-confirm-run', (button) => {
    button.addEventListener('click', () => {
      // The draft's own guard drops a press while its action runs; the button is also
      // disabled at once, before any redraw.
      button.disabled = true;
      Promise.resolve(panel.runConfirm()).catch(() => {});
    });
  });
}

function bindTabs(panel, root) {
  each(root, '[data-view]', (button) => {
    button.addEventListener('click', () => {
      panel.view = button.getAttribute('data-view');
      requestRender(root);
    });
  });
}

function toggleCard(panel, root, key) {
  if (panel.openCards.has(key)) panel.openCards.delete(key);
  else panel.openCards.add(key);
  requestRender(root);
}

function bindCards(panel, root) {
  each(root, '[data-card]', (head) => {
    const key = head.getAttribute('data-card');
    head.addEventListener('click', () => toggleCard(panel, root, key));
    head.addEventListener('keydown', (event) => {
      if (event.key !== 'Enter' && event.key !== ' ') return;
      // Space would scroll the page, Enter could submit a surrounding form.
      event.preventDefault();
      toggleCard(panel, root, key);
    });
  });
}

function bindIcons(_panel, root) {
  hydrateIcons(root);
}

// The binders in the order they run.
export const PANEL_BINDERS = [
  bindWorkTimer,
  bindModalClosing,
  bindModalEscape,
  bindModalEnter,
  bindModalTab,
  bindConfirm,
  bindTabs,
  bindCards,
  bindListPages,
];

// The shell's binders, then each feature's own wiring, then the icons once every piece of
// markup is in place.
export function bindPanelEvents(panel, root) {
  for (const bind of PANEL_BINDERS) bind(panel, root);
  for (const feature of listOf(panel.features)) feature.bind(root);
  bindIcons(panel, root);
}
