// What the cashier types stays in the field she typed it in, in the management panel, with the
// keys and the clicks of the X server: a key every 60 ms and the next field clicked as the next
// key would come. The order form's custom item's price, then the customer's mobile; the expense
// form's amount, then its description. Each form is sent by its button once every key has arrived; the test reads what
// the server recorded. What is returned is what the fields showed.
const KEY_MS = 60;
const value = (selector) => document.querySelector(selector)?.value ?? null;
// A selector to click, or a run of keys, each KEY_MS after the one before (see typingHands).
const hands = typingHands(KEY_MS);
const toasts = recordToasts();
// Presses the button and gives the first toast shown after it.
const send = (button) => toastAfterPress(toasts, button);
const seen = {};
const all = (selector) => [...document.querySelectorAll(selector)];

await waitFor('#login-form');
await signIn();
await waitFor('.panel-view[data-panel-view="order"] .menu-tree [data-add]');
type('#panel-custom-name', 'ظرف');
// The hand on the mouse: the pointer comes into the window before the cashier starts.
await hands('#panel-custom-name');
await hands('#panel-custom-price', [...'250000'], '#panel-phone', [...'09121234567']);
seen.order = {price: value('#panel-custom-price'), phone: value('#panel-phone')};
click('#panel-custom-add');
await waitFor('.cart-row');
seen.order.toast = await send('#panel-submit-order');
await waitFor(() => all('.cart-row').length === 0);

click('.panel-tabs [data-view="expenses"]');
await waitFor('#panel-expense-form');
const amount = '#panel-expense-form input[name="amount"]';
const description = '#panel-expense-form textarea[name="description"]';
await hands(amount, [...'85000'], description, [...'bread']);
seen.expense = {amount: value(amount), description: value(description)};
seen.expense.toast = await send('#panel-expense-form button[type="submit"]');
return seen;
