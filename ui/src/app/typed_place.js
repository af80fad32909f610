// What the cashier types stays in the field she typed it in. The window hands the page its keys
// one at a time, each once the page has taken the one before, and the mouse's events the same
// way on a line of their own: whichever line waits longer for a slow page falls behind the other.
// A click on the next field made while keys still wait arrives first and moves the focus, and
// the waiting keys land in the field clicked (the amount cut short, the rest of it in the
// description); keys typed right after a click can arrive before it and land in the field left
// behind, or nowhere.
//
// Every key and every press carries the time it was made. The listeners are the window's, in the
// capture phase, ahead of every field's own:
// - a key made before a press that has already arrived gives the focus back to the field that
//   held it when the press was made, and the engine takes the key there as it would have (a
//   character, Backspace, Tab to the next field, Enter); the first key made after the press puts
//   the focus back where the press put it;
// - a press that arrives after keys made later than it takes those keys out of the field they
//   went to (or nowhere) and does them again in the text field it gives the focus to, when they
//   are characters, Backspace or Delete.
// Keys typed while no text field held the focus are otherwise left alone.
//
// Main thread only, like the page.

// Field types whose value is typed text with a caret (an input with no type is text).
const TEXT_TYPES = new Set(['text', 'search', 'tel', 'url', 'email', 'password', 'number']);
// Keys wait for the page seconds at worst on a busy machine: a key far older than a press has
// its time from another clock and is left alone.
const LONGEST_WAIT_MS = 30000;
// The keys kept to be moved to the field a late press gives the focus to.
const KEPT_KEYS = 64;

// The presses of the mouse that keys made before them may still follow, oldest first:
// {at, from, selection}, `from` being the text field that held the focus when the press was made
// (null when none did), with its caret then.
let presses = [];
// While the focus is lent back to a field for the keys made before a press: {to, selection},
// where the presses had put the focus (the page itself when nothing held it) and its caret, to go
// back to; null otherwise.
let lent = null;
// The keys taken lately, oldest first: {at, edit, field, before}, `field` the text field that
// took the key (null when none did), `before` its value and selection before the key.
let taken = [];
// The keys a press arrived after although they were made after it, while that press is handled:
// they go to the field it gives the focus to.
let overtaken = null;

function textField(element) {
  if (element instanceof HTMLTextAreaElement) return element;
  if (element instanceof HTMLInputElement && TEXT_TYPES.has(element.type)) return element;
  return null;
}

// The field as it is on the page now: a redraw may have put a new element in its place, found
// again by its id or by its draft key, as a redraw keeps the focus.
function onPage(field) {
  if (field === null || field.isConnected) return field;
  const byId = field.id ? document.getElementById(field.id) : null;
  if (byId) return textField(byId);
  const draft = field.getAttribute('data-draft');
  const byDraft = draft ? document.querySelector(`[data-draft="${CSS.escape(draft)}"]`) : null;
  return textField(byDraft);
}

// The focus given to `element` with its caret and selection as they were (`selection`); the
// engine would otherwise select a field's whole text, and the next key would replace it.
function focusOn(element, selection) {
  if (document.activeElement === element || !element.isConnected) return;
  if (element === document.body) {
    document.activeElement?.blur();
    return;
  }
  element.focus({ preventScroll: true });
  if (selection?.start === null || selection?.start === undefined) return;
  const length = element.value.length;
  element.setSelectionRange(Math.min(selection.start, length), Math.min(selection.end, length));
}

function selectionOf(field) {
  try {
    return { start: field.selectionStart, end: field.selectionEnd };
  } catch {
    return { start: null, end: null };
  }
}

// What a key does to a text, when it can be done again: a character put in, Backspace or
// Delete; null for any other key.
function keyEdit(event) {
  if (event.isComposing || event.ctrlKey || event.metaKey || event.altKey) return null;
  if (event.key === 'Backspace') return { command: 'delete' };
  if (event.key === 'Delete') return { command: 'forwardDelete' };
  return [...event.key].length === 1 ? { command: 'insert', text: event.key } : null;
}

// A key taken by a control that is no text field (a button, a list) did what it does there, and
// is not moved.
function noteKey(event) {
  const focused = document.activeElement;
  const field = textField(focused);
  const nowhere = focused === null || focused === document.body;
  const edit = field !== null || nowhere ? keyEdit(event) : null;
  const before = field === null ? null : { value: field.value, ...selectionOf(field) };
  taken.push({ at: event.timeStamp, edit, field, before });
  if (taken.length > KEPT_KEYS) taken = taken.slice(-KEPT_KEYS);
}

function notePress(event) {
  if (!event.isTrusted) return;
  const at = event.timeStamp;
  // While the focus is lent, it stands where the keys made before the last press left it; the
  // cashier's own stood where that press had put it.
  const focused = lent === null ? document.activeElement : lent.to;
  const from = textField(focused);
  const selection = lent === null && from !== null ? selectionOf(from) : lent?.selection;
  lent = null;
  // A press no key made before it can still follow is forgotten.
  presses = presses.filter((press) => at - press.at <= LONGEST_WAIT_MS);
  presses.push({ at, from, selection });
  const first = taken.findIndex((key) => key.at > at && key.at - at <= LONGEST_WAIT_MS);
  overtaken = null;
  if (first < 0) return;
  const keys = taken.slice(first);
  taken = taken.slice(0, first);
  if (keys.every((key) => key.edit !== null && key.field === keys[0].field)) overtaken = keys;
}

// The press gave the focus to `event.target`: the keys it arrived after go there.
function moveOvertaken(event) {
  const keys = overtaken;
  overtaken = null;
  const to = textField(event.target);
  if (keys === null || to === null) return;
  const from = onPage(keys[0].field);
  if (from === to) return;
  if (from !== null) {
    const { value, start, end } = keys[0].before;
    from.value = value;
    if (start !== null && end !== null) from.setSelectionRange(start, end);
    from.dispatchEvent(new InputEvent('input', { bubbles: true, inputType: 'historyUndo' }));
  }
  for (const { edit } of keys) typeInto(to, edit);
}

// Does a key's edit in `field` at its caret, with the `input` the key would have sent. The
// focus has only just come to the field (the press that brought it has not yet put the caret),
// so the engine's editing commands would not reach it.
function typeInto(field, edit) {
  const value = field.value;
  let { start, end } = selectionOf(field);
  if (start === null || end === null) start = end = value.length;
  const text = edit.text ?? '';
  if (edit.command === 'delete' && start === end) start = Math.max(0, start - 1);
  if (edit.command === 'forwardDelete' && start === end) end = Math.min(value.length, end + 1);
  if (text === '' && start === end) return;
  if (text !== '' && field.maxLength >= 0 && value.length - (end - start) >= field.maxLength)
    return;
  field.value = value.slice(0, start) + text + value.slice(end);
  const caret = start + text.length;
  if (selectionOf(field).start !== null) field.setSelectionRange(caret, caret);
  const inputType = text !== '' ? 'insertText' : 'deleteContent';
  field.dispatchEvent(
    new InputEvent('input', { bubbles: true, inputType, data: text === '' ? null : text }),
  );
}

function placeKey(event) {
  if (!event.isTrusted) return;
  overtaken = null;
  if (presses.length > 0) lendFocus(event.timeStamp);
  noteKey(event);
}

// A key made at `at`: before a press that has come, the focus goes back to the field that held
// it then; after every press, back where the presses put it.
function lendFocus(at) {
  // Keys come in the order they were made: the presses made before this key are behind it.
  const ahead = presses.filter((press) => press.at > at && press.at - at <= LONGEST_WAIT_MS);
  if (ahead.length === 0) {
    presses = [];
    if (lent !== null) focusOn(lent.to, lent.selection);
    lent = null;
    return;
  }
  presses = ahead;
  if (lent !== null) return;
  const typedIn = onPage(ahead[0].from);
  if (typedIn === null || typedIn === document.activeElement) return;
  const to = document.activeElement ?? document.body;
  const landed = textField(to);
  lent = { to, selection: landed === null ? null : selectionOf(landed) };
  focusOn(typedIn, ahead[0].selection);
}

let installed = false;

export function keepTypedInPlace() {
  if (installed) return;
  installed = true;
  window.addEventListener('pointerdown', notePress, true);
  window.addEventListener('focusin', moveOvertaken, true);
  window.addEventListener('pointerup', () => (overtaken = null), true);
  window.addEventListener('keydown', placeKey, true);
}
