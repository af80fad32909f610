// A purchase invoice in the real window, on a register whose server describes every control as
// active: the purchases list, the new-invoice dialog with two lines (one named after a stock
// item, whose unit and grams fill in, then renamed so it lets go of that item; one new name), the
// summary following the typed figures, the supplier chosen and the invoice saved through the
// dialog's button; the saved invoice's detail and one payment through the payment dialog. What
// is returned is what the cashier saw.
const text = (selector) => document.querySelector(selector)?.textContent.trim() ?? null;
const value = (selector) => document.querySelector(selector)?.value ?? null;
const field = (index, name) => `[data-acc-inv-field="${name}"][data-index="${index}"]`;
// Leaving a line's name field, as choosing one of the suggested names does.
const leave = (selector) => document.querySelector(selector).dispatchEvent(new Event('change', {bubbles: true}));

const seen = {};
const toasts = recordToasts();
await waitFor('#login-form');
await signIn();
await waitFor('main.content .panel-shell nav.tabs');
click('nav.tabs [data-view="accounting"]');
await waitFor('[data-acc-sub="purchases"]');
click('[data-acc-sub="purchases"]');
await waitFor('[data-acc-invoice="7502"]');
seen.list = {
  cards: document.querySelectorAll('[data-acc-invoice]').length,
  badges: [...document.querySelectorAll('.acc-purchase .acc-badge')].map((badge) => badge.textContent),
};

click('[data-acc-invoice-new]');
await waitFor('#acc-inv-summary');
click('[data-acc-inv-add]');
await waitFor(field(1, 'name'));
type(field(0, 'name'), 'Coffee beans');
leave(field(0, 'name'));
await waitFor(() => value(field(0, 'unit')) === 'kg');
seen.matched = {unit: value(field(0, 'unit')), grams: value(field(0, 'grams'))};
type(field(0, 'quantity'), '2');
type(field(0, 'unitPrice'), '2400000');
type(field(1, 'name'), 'Milk');
leave(field(1, 'name'));
await waitFor(() => value(field(1, 'unit')) === 'l');
type(field(1, 'name'), 'Oat milk');
leave(field(1, 'name'));
type(field(1, 'quantity'), '۳');
type(field(1, 'unitPrice'), '55000');
type('#acc-inv-discount', '15000');
seen.summary = text('#acc-inv-summary');
const supplier = document.querySelector('#acc-inv-supplier');
supplier.value = '7102';
supplier.dispatchEvent(new Event('change', {bubbles: true}));
type('#acc-inv-no', 'W-1');
click('#acc-invoice-save');
await waitFor(() => !document.querySelector('#acc-inv-summary') && document.querySelectorAll('[data-acc-invoice]').length === 3);
const card = [...document.querySelectorAll('[data-acc-invoice]')].find((c) => c.textContent.includes('W-1'));
seen.saved_card = card.querySelector('strong').textContent;

click(`[data-acc-invoice-detail="${card.dataset.accInvoice}"]`);
await waitFor('.modal-card .acc-details');
seen.detail = {
  title: text('.modal-card h2'),
  items: [...document.querySelectorAll('.modal-card .acc-list .acc-line strong')].map((s) => s.textContent),
};
click(`.modal-card [data-acc-invoice-pay="${card.dataset.accInvoice}"]`);
await waitFor('#acc-pay-amount');
seen.payment_amount = value('#acc-pay-amount');
type('#acc-pay-amount', '1000000');
click('#acc-payment-save');
await waitFor(() => document.querySelector('.modal-card .acc-badge.partial'));
seen.after_payment = {
  payments: document.querySelectorAll('.modal-card [data-acc-payment]').length,
  status: text('.modal-card .acc-badge'),
};
seen.toasts = toasts.map((shown) => shown.text);
// The snapshot shows a new invoice's dialog with a line typed.
click('.modal-card .ghost[data-modal-close]');
click('[data-acc-invoice-new]');
await waitFor('#acc-inv-summary');
type(field(0, 'name'), 'Coffee beans');
leave(field(0, 'name'));
await sleep(300);
return seen;
