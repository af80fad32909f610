// What the cashier types stays in the field she typed it in, on the local tabs, with the keys and
// the clicks of the X server: a key every 60 ms and the next field clicked as the next key would
// come. The expense's amount, then its description; the order editor's quantity, then the
// table. Last an expense typed while the page is kept slow to take each key (a busy machine):
// the amount, Tab to the category and its text, then a click on the description and its text.
// Each form is sent by its button once every key has arrived, and the register's outbox is sent
// to the server, which the test reads. What is returned is what the fields showed.
const KEY_MS = 60;
const value = (selector) => document.querySelector(selector)?.value ?? null;
// A selector to click, or a run of keys, each KEY_MS after the one before (see typingHands).
const hands = typingHands(KEY_MS);
const pick = (select, choice) => {
  select.focus();
  select.value = choice;
  select.dispatchEvent(new Event('change', {bubbles: true}));
};
const toasts = recordToasts();
// Presses the button and gives the first toast shown after it.
const send = (button) => toastAfterPress(toasts, button);
const seen = {};

await signIn();
await waitFor('nav.tabs');
click('.tabs [data-view="expense"]');
await waitFor('#expense-amount');
type('#expense-category', 'خرید');
// The hand on the mouse: the pointer comes into the window before the cashier starts.
await hands('#expense-category');
await hands('#expense-amount', [...'250000'], '#expense-description', [...'bread']);
seen.expense = {amount: value('#expense-amount'), description: value('#expense-description')};
seen.expense.toast = await send('#expense-form button[type="submit"]');

click('.tabs [data-view="orders"]');
await waitFor('#order-line-form');
const firstItem = [...document.querySelectorAll('select[name="menu_item"] option')]
    .find((option) => option.value !== '');
pick(document.querySelector('select[name="menu_item"]'), firstItem.value);
type('#order-qty', '');
document.activeElement.blur();
await hands('#order-qty', [...'12'], '#order-table', ['7']);
seen.order = {qty: value('#order-qty'), table: value('#order-table')};
click('#order-line-form button[type="submit"]');
await waitFor(() => document.querySelector('#submit-order')?.disabled === false);
click('#submit-order');
await waitFor('.order-row');
await waitFor(() => document.querySelector('#submit-order')?.disabled === true);

// The page kept slow: every input costs it 200 ms, so the keys queue behind each other.
click('.tabs [data-view="expense"]');
await waitFor(() => value('#expense-amount') === '');
const slow = () => {
  const end = performance.now() + 200;
  while (performance.now() < end) {
    // busy, as a loaded machine keeps the page
  }
};
window.addEventListener('input', slow, true);
await hands('#expense-amount', [...'85000', 'Tab', ...'food'], '#expense-description', ['x']);
window.removeEventListener('input', slow, true);
seen.slow_expense = {
  amount: value('#expense-amount'),
  category: value('#expense-category'),
  description: value('#expense-description'),
};
seen.slow_expense.toast = await send('#expense-form button[type="submit"]');

// The outbox sent: the test reads what the server received.
await bridge.invoke('sync_now', {});
return seen;
