// What a full redraw must not take from the cashier: the scroll offsets of the lists, the
// focused field with its caret, and the window's scroll. `captureView` records them from the old
// markup and `restoreView` puts them back on the new one.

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

export function captureView(root) {
  const scrolls = [];
  for (const element of root.querySelectorAll('[data-scroll-key]')) {
    scrolls.push({
      key: element.getAttribute('data-scroll-key'),
      top: element.scrollTop,
      left: element.scrollLeft,
    });
  }
  const active = document.activeElement;
  let focusId = null;
  let selection = null;
  if (active && active !== document.body && root.contains(active) && active.id) {
    focusId = active.id;
    if (TEXT_FIELDS.has(active.tagName)) selection = selectionOf(active);
  }
  return { scrolls, focusId, selection, windowX: window.scrollX, windowY: window.scrollY };
}

export function restoreView(root, snapshot, samePanelView) {
  for (const { key, top, left } of snapshot.scrolls) {
    // New markup starts unscrolled; touching the offsets anyway would force a layout.
    if (top === 0 && left === 0) continue;
    const element = root.querySelector(`[data-scroll-key="${CSS.escape(key)}"]`);
    if (!element) continue;
    element.scrollTop = top;
    element.scrollLeft = left;
  }
  // A different panel view starts at its top; the same one keeps the cashier's place.
  if (samePanelView && snapshot.windowY > 0) {
    window.scrollTo(snapshot.windowX, snapshot.windowY);
  }
  if (snapshot.focusId) {
    const element = document.getElementById(snapshot.focusId);
    if (element && root.contains(element)) {
      element.focus({ preventScroll: true });
      if (snapshot.selection && TEXT_FIELDS.has(element.tagName)) {
        try {
          element.setSelectionRange(snapshot.selection.start, snapshot.selection.end);
        } catch {
          // The new field's type has no selection: focus alone is kept.
        }
      }
    }
  }
}

// The background refresh holds its redraw while the cashier types or a panel modal is open.
export function isRenderSuspended() {
  if (document.querySelector('.modal-backdrop')) return true;
  const active = document.activeElement;
  if (!active) return false;
  return active.isContentEditable === true || EDITABLE.has(active.tagName);
}
