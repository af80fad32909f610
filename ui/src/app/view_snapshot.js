// What a redraw must not take from the cashier: the scroll offsets of the lists, the focused
// field with its caret, and the window's scroll. `captureView` records them from the regions
// about to be drawn anew and `restoreView` puts them back on the new ones; what lies outside
// them keeps its own. A field is found again by its id, or
// by its draft key when it has none. When nothing had the focus, the field marked
// `data-autofocus` (the first field of a form the cashier is expected to type into) takes it,
// so what the cashier types at once is never lost.

import { currentPanel } from './panel_slot.js';
import { focusDrawnDialog } from '../panel/shared/dialog_frame.js';

const TEXT_FIELDS = new Set(['INPUT', 'TEXTAREA']);
const EDITABLE = new Set(['INPUT', 'TEXTAREA', 'SELECT']);

// Some input types (number, email, checkbox...) have no text selection and throw on access.
function selectionOf(element) {
  try {
    const { selectionStart, selectionEnd } = element;
    if (typeof selectionStart !== 'number' || typeof selectionEnd !== 'number') return null;
    return { start: selectionStart, end: selectionEnd };
  } catch {
    return null;
  }
}

// The scrollable lists in and below the given elements.
function scrollables(elements) {
  const found = [];
  for (const element of elements) {
    if (element.hasAttribute('data-scroll-key')) found.push(element);
    found.push(...element.querySelectorAll('[data-scroll-key]'));
  }
  return found;
}

// `replacing`: the elements the redraw replaces (the root itself for the whole page).
export function captureView(root, replacing = [root]) {
  const scrolls = [];
  for (const element of scrollables(replacing)) {
    scrolls.push({
      key: element.getAttribute('data-scroll-key'),
      top: element.scrollTop,
      left: element.scrollLeft,
    });
  }
  const active = document.activeElement;
  let focusId = null;
  let focusDraft = null;
  let selection = null;
  const focused =
    active &&
    active !== document.body &&
    root.contains(active) &&
    replacing.some((element) => element.contains(active));
  if (focused && active.id) focusId = active.id;
  else if (focused) focusDraft = active.getAttribute('data-draft');
  if ((focusId || focusDraft) && TEXT_FIELDS.has(active.tagName)) selection = selectionOf(active);
  return {
    scrolls,
    focusId,
    focusDraft,
    selection,
    windowX: window.scrollX,
    windowY: window.scrollY,
  };
}

function focusedElement(root, snapshot) {
  if (snapshot.focusId) {
    const element = document.getElementById(snapshot.focusId);
    return element && root.contains(element) ? element : null;
  }
  if (snapshot.focusDraft) {
    return root.querySelector(`[data-draft="${CSS.escape(snapshot.focusDraft)}"]`);
  }
  return null;
}

// The field the cashier types into first: the one marked `data-autofocus`, else the one a
// screen names by id in `data-start-field` (a tab names the first field of its form).
function startField(root) {
  const marked = root.querySelector('[data-autofocus]');
  if (marked) return marked;
  const id = root.querySelector('[data-start-field]')?.getAttribute('data-start-field');
  const named = id ? document.getElementById(id) : null;
  return named && root.contains(named) ? named : null;
}

// Nothing has the focus (the page had none, or the redraw or a closed dialog took away a control
// it could not find again): the screen's first field takes it, so what the cashier types next
// lands there. A dialog outside the root keeps its own.
export function focusStartField(root) {
  const active = document.activeElement;
  if (!root || (active && active !== document.body)) return;
  const field = startField(root);
  if (field && !field.disabled) field.focus({ preventScroll: true });
}

// `drawn`: the elements the redraw drew (the root itself for the whole page).
export function restoreView(root, snapshot, samePanelView, drawn = [root]) {
  const lists = new Map(
    scrollables(drawn).map((list) => [list.getAttribute('data-scroll-key'), list]),
  );
  for (const { key, top, left } of snapshot.scrolls) {
    // New markup starts unscrolled; touching the offsets anyway would force a layout.
    if (top === 0 && left === 0) continue;
    const element = lists.get(key);
    if (!element) continue;
    element.scrollTop = top;
    element.scrollLeft = left;
  }
  // A different panel view starts at its top; the same one keeps the cashier's place.
  if (samePanelView && snapshot.windowY > 0) {
    window.scrollTo(snapshot.windowX, snapshot.windowY);
  }
  const element = focusedElement(root, snapshot);
  if (element) {
    element.focus({ preventScroll: true });
    if (snapshot.selection && TEXT_FIELDS.has(element.tagName)) {
      try {
        element.setSelectionRange(snapshot.selection.start, snapshot.selection.end);
      } catch {
        // The new field's type has no selection: focus alone is kept.
      }
    }
  }
  focusStartField(root);
  focusDrawnDialog(drawn);
}

// A press the engine aimed at the page as it was drawn a moment before (the element under the
// pointer as it last moved) can land on a field a redraw has just replaced: the engine then gives
// the focus to nothing, and the keys typed next are lost. When the focus has gone nowhere by the
// time the press is released or the next key comes, the press's field is found again on the page
// as a redraw finds the focused field (by its id, else its draft key) and takes the focus, the
// caret at its end.
let pressedField = null;

function notePressedField(event) {
  const target = event.target instanceof Element ? event.target : null;
  pressedField = target?.closest('input, textarea, select') ?? null;
}

function focusPressedField() {
  const field = pressedField;
  pressedField = null;
  if (field === null || field.isConnected) return;
  const active = document.activeElement;
  if (active && active !== document.body) return;
  const id = field.id || null;
  const found = focusedElement(document.documentElement, {
    focusId: id,
    focusDraft: id ? null : field.getAttribute('data-draft'),
  });
  if (!found || found.disabled) return;
  found.focus({ preventScroll: true });
  if (!TEXT_FIELDS.has(found.tagName)) return;
  const end = found.value.length;
  try {
    found.setSelectionRange(end, end);
  } catch {
    // a field without a caret keeps the focus alone
  }
}

let pressesWatched = false;

export function keepPressedFieldsInFocus() {
  if (pressesWatched) return;
  pressesWatched = true;
  window.addEventListener('pointerdown', notePressedField, true);
  window.addEventListener('pointerup', focusPressedField, true);
  window.addEventListener('keydown', focusPressedField, true);
}

// The background refresh holds its redraw while a panel dialog is open (by the panel's state,
// never by what the page still shows: a dialog the state has closed is drawn away by the next
// redraw) or while the cashier types in a field.
export function isRenderSuspended() {
  const panel = currentPanel();
  if (panel && panel.modal !== null && panel.modal !== undefined) return true;
  const active = document.activeElement;
  if (!active) return false;
  if (waitingStartField(active)) return false;
  return active.isContentEditable === true || EDITABLE.has(active.tagName);
}

// The screen's first field, which the page itself gave the focus, with nothing typed in it yet
// (a choice list holds no typing; its choice lives in its draft): nobody is typing there, so
// the background refresh may redraw (a redraw gives the focus back).
function waitingStartField(element) {
  const untyped =
    (element.tagName === 'INPUT' && element.value === '') || element.tagName === 'SELECT';
  if (!untyped) return false;
  if (element.hasAttribute('data-autofocus')) return true;
  const named = element.closest('[data-start-field]')?.getAttribute('data-start-field');
  return Boolean(named) && named === element.id;
}
