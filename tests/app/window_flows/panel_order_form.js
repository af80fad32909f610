// The panel's order form in the real window, on a register whose server describes every control
// as active: a category tile and back, a product picked twice, a custom item, the cart's total,
// then the order sent with the customer's mobile and seen in today's order list. What is
// returned is what the cashier saw.
const text = (selector) => document.querySelector(selector)?.textContent ?? null;
const all = (selector) => [...document.querySelectorAll(selector)];
const activeCount = () => text('.order-side > .card:last-child .card-head .muted');

const seen = {};
await waitFor('#login-form');
await signIn();
await waitFor('.panel-view[data-panel-view="order"] .menu-tree [data-add]');
seen.tiles = all('[data-menu-category] .menu-category-name').map((node) => node.textContent);

click('[data-menu-category="دسر"]');
await waitFor(() => all('[data-add]').length === 1);
seen.filtered = all('[data-add]').map((button) => button.getAttribute('data-add'));
click('[data-menu-category=""]');
await waitFor(() => all('[data-add]').length > 1);

click('[data-add="چای"]');
await waitFor('.cart-row');
click('[data-add="چای"]');
await waitFor(() => text('.cart-row .cart-qty') === '۲');
type('#panel-custom-name', 'ظرف یکبار مصرف');
type('#panel-custom-price', '5000');
click('#panel-custom-add');
await waitFor(() => all('.cart-row').length === 2);
seen.cart = all('.cart-row').map((row) => [row.querySelector('span').textContent,
                                           row.querySelector('.cart-qty').textContent]);
seen.total = text('.cart-total strong');

seen.active_before = activeCount();
type('#panel-phone', '09121234567');
click('#panel-submit-order');
await waitFor(() => all('.cart-row').length === 0 && activeCount() !== seen.active_before);
seen.active_after = activeCount();
seen.toast = text('.toast');
seen.submit_disabled = document.querySelector('#panel-submit-order').disabled;
await sleep(300);
return seen;
