// The controls Tab stops at inside a dialog, and Tab kept inside it: past its last control the
// focus comes back to its first, and the other way round, so no Tab ever lands on the page behind
// the dialog or outside the page, where nothing shows where the focus went. Stateless; the
// panel's dialogs and the dialog elements of the page share it.

const FOCUS_STOPS =
  'a[href], button, input:not([type="hidden"]), select, textarea, [tabindex]:not([tabindex="-1"])';

// Enabled, drawn, and not taken out of the order by a tabindex of -1.
export function focusStops(container) {
  return [...container.querySelectorAll(FOCUS_STOPS)].filter(
    (element) =>
      !element.disabled &&
      element.getAttribute('tabindex') !== '-1' &&
      element.getClientRects().length > 0,
  );
}

// Answers a Tab keydown for `container`: the focus goes round its stops, and one met while the
// focus is outside it comes in. Gives whether it moved the focus (the event is then taken).
export function keepTabInside(event, container) {
  if (event.key !== 'Tab' || event.defaultPrevented || event.ctrlKey || event.altKey) return false;
  const stops = focusStops(container);
  if (stops.length === 0) return false;
  const at = stops.indexOf(document.activeElement);
  let next = null;
  if (at < 0) next = event.shiftKey ? stops.at(-1) : stops[0];
  else if (!event.shiftKey && at === stops.length - 1) next = stops[0];
  else if (event.shiftKey && at === 0) next = stops.at(-1);
  if (next === null) return false;
  event.preventDefault();
  next.focus();
  return true;
}
