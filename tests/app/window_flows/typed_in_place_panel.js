// What the cashier types stays in the field she typed it in, in the management panel, with the
// keys and the clicks of the X server: a key every 60 ms and the next field clicked as the next
// key would come. The order form's custom item's price, then the customer's mobile; the expense
// form's amount, then its description. Each form is sent by its button once every key has arrived; the test reads what
// the server recorded. What is returned is what the fields showed.
const KEY_MS = 60;
const centre = (selector) => {
  const box = document.querySelector(selector).getBoundingClientRect();
  return [box.left + box.width / 2, box.top + box.height / 2];
};
const value = (selector) => document.querySelector(selector)?.value ?? null;
// The keys' and buttons' releases seen so far: each comes after its press has been handled.
const released = {keys: 0, clicks: 0};
window.addEventListener('keyup', (event) => event.isTrusted && (released.keys += 1), true);
window.addEventListener('pointerup', (event) => event.isTrusted && (released.clicks += 1), true);
// `steps`: a selector to click, or a run of keys (by their X names), each KEY_MS after the one
// before. Resolves once the window has handled every one of them.
const hands = async (...steps) => {
  const events = [];
  let keys = released.keys;
  let clicks = released.clicks;
  for (const step of steps) {
    if (Array.isArray(step)) {
      for (const key of step) events.push({key, after: KEY_MS});
      keys += step.length;
    } else {
      events.push({click: centre(step), after: KEY_MS});
      clicks += 1;
    }
  }
  await desktop.hands(events);
  await waitFor(() => released.keys >= keys && released.clicks >= clicks);
  await bridge.version();
};
const toasts = recordToasts();
// Presses the button and gives the first toast shown after it.
const send = async (button) => {
  const before = toasts.length;
  click(button);
  await waitFor(() => toasts.length > before);
  return toasts[before].text;
};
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
