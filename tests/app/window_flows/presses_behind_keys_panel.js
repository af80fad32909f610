// Keys and presses reach the page in the order the cashier's hands made them, in the management
// panel, with the keys and the clicks of the X server while the page is kept slow to take each key
// (every input costs it SLOW_MS):
// - the order form's custom item: its title `kkPA5` at 30 ms a key, the price clicked at once
//   and `123456` typed; the item added and the order sent;
// - the expense form: the description `PE12`, then `123456` at 100 ms a key in the amount, and
//   the form's button clicked 250 ms after the last key.
// The test reads what the panel's server recorded. What is returned is what the fields showed and
// the toasts.
const SLOW_MS = 200;
const value = (selector) => document.querySelector(selector)?.value ?? null;
const toasts = recordToasts();
const seen = {};

await waitFor('#login-form');
await signIn();
await waitFor('.panel-view[data-panel-view="order"] .menu-tree [data-add]');
// The hand on the mouse: the pointer comes into the window before the cashier starts.
await typingHands(60)('#panel-custom-name');
await slowed(SLOW_MS, () => typingHands(30)('#panel-custom-name', keysOf('kkPA5'),
                                             '#panel-custom-price', keysOf('123456')));
seen.custom = {name: value('#panel-custom-name'), price: value('#panel-custom-price')};
click('#panel-custom-add');
await waitFor('.cart-row');
type('#panel-phone', '09121234567');
seen.custom.toast = await toastAfterPress(toasts, '#panel-submit-order');
await waitFor(() => document.querySelectorAll('.cart-row').length === 0);

click('.panel-tabs [data-view="expenses"]');
await waitFor('#panel-expense-form');
const amount = '#panel-expense-form input[name="amount"]';
const description = '#panel-expense-form textarea[name="description"]';
const before = toasts.length;
await slowed(SLOW_MS, () => typingHands(100)(description, keysOf('PE12'), amount, keysOf('123456'),
                                              250, '#panel-expense-form button[type="submit"]'));
seen.expense = {toast: await waitFor(() => toasts[before]?.text)};
// The form is drawn empty once the panel has the expense; nothing typed is left in it.
await waitFor(() => value(amount) === '' && value(description) === '');
return seen;
