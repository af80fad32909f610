// The settlement dialog in the real window, on a register whose server describes every control as
// active: an order's "تسویه" opens it, the cashier chooses card and presses "ثبت تسویه", and the
// dialog goes by itself once the settlement is recorded, with no further click; the order has
// left the open list. What is returned is what the cashier saw.
const text = (selector) => document.querySelector(selector)?.textContent ?? null;
const pick = (select, value) => {
  select.focus();
  select.value = value;
  select.dispatchEvent(new Event('change', {bubbles: true}));
};

await waitFor('#login-form');
await signIn();
await waitFor('.panel-tabs [data-view="orders"]');
click('.panel-tabs [data-view="orders"]');
const button = await waitFor('.panel-view [data-settle]');
const key = button.closest('[data-order-card]').getAttribute('data-order-card');
const toasts = recordToasts();
button.click();
await waitFor('#panel-settle-method');
const title = text('.modal-card h2');
pick(document.querySelector('#panel-settle-method'), 'card');
await waitFor(() => document.querySelector('#panel-settle-method')?.value === 'card');
// The button is pressed once the dialog shows all it reads (the customer's credit).
await waitFor(() => document.querySelector('#panel-submit-settle')?.disabled === false);
click('#panel-submit-settle');
// Nothing but the page's own work from here: the dialog must go by itself.
await waitFor(() => document.querySelector('.modal-backdrop') === null);
await waitFor(() => toasts.length > 0);
// The open list is loaded again after the toast: the settled order leaves it with that answer.
const listed = () =>
  document.querySelector(`.panel-view [data-order-card="${CSS.escape(key)}"] [data-settle]`) !== null;
await waitFor(() => !listed());
await sleep(300);
return {
  title,
  dialog_gone: document.querySelector('.modal-backdrop') === null,
  order_listed: listed(),
  toasts,
};
