// An order taken through the orders tab of a food-service register: the cashier signs in, opens
// the tab, picks two menu items into the order with a table number, records it, moves it on to
// the next preparation status and settles it by card. There is no printer: the order's receipt
// fails and the page says so. The order's number is written "N" in the toasts returned.
const pick = (select, value) => {
  select.focus();
  select.value = value;
  select.dispatchEvent(new Event('change', {bubbles: true}));
};
const text = (node) => node?.textContent ?? null;
const row = () => document.querySelector('.order-row');

await signIn();
await waitFor('nav.tabs');
click('.tabs [data-view="orders"]');
await waitFor('#order-line-form');

const toasts = recordToasts();

// The select's first option says that no item is picked yet; the items follow it.
const menu = [...document.querySelectorAll('select[name="menu_item"] option')]
    .filter((option) => option.value !== '')
    .map((option) => ({id: option.value, name: option.textContent}));
if (menu.length < 2) throw new Error('the offline menu has fewer than two items');
const editorRows = () => [...document.querySelectorAll('#order-line-form ~ .table-wrap tbody tr')]
    .filter((tr) => tr.querySelector('td.empty') === null);
for (const [item, qty] of [[menu[0], '۲'], [menu[1], '1']]) {
  pick(document.querySelector('select[name="menu_item"]'), item.id);
  type('#order-line-form input[name="qty"]', qty);
  const before = editorRows().length;
  click('#order-line-form button[type="submit"]');
  await waitFor(() => editorRows().length === before + 1);
}
type('#order-table', '12');
type('#order-note', 'بدون شکر');
click('#submit-order');
await waitFor('.order-row');
await waitFor(() => document.querySelector('#submit-order')?.disabled === true &&
                    editorRows().length === 0);
// The receipt's failure is told before the cashier goes on: the toasts come in the order the
// cashier met them, however long the print took to give up.
await waitFor(() => toasts.length >= 2);

const number = text(row().querySelector('.order-row-head strong'));
const uuid = row().querySelector('[data-order-status]').getAttribute('data-order-status');
const recorded = {
  lines: [...row().querySelectorAll('.order-lines li')].map((li) => li.textContent),
  status_offered: row().querySelector('[data-order-status]').value,
  editable: row().querySelector('[data-edit-order]') !== null,
};

// The status select starts on the next status; the cashier applies it.
click(`[data-apply-order-status="${CSS.escape(uuid)}"]`);
await waitFor(() => row().querySelector('[data-order-status]')?.value !== recorded.status_offered);
const moved = {
  status_offered: row().querySelector('[data-order-status]').value,
  editable: row().querySelector('[data-edit-order]') !== null,
};

pick(row().querySelector('[data-settle-method]'), 'card');
click(`[data-settle-order="${CSS.escape(uuid)}"]`);
await waitFor(() => row().querySelector('[data-settle-order]') === null ||
                    row().querySelector('.settlement-pending') !== null);
await waitFor(() => toasts.length >= 4);
const settled = {
  pending_note: text(row().querySelector('.settlement-pending')),
  settle_controls: row().querySelector('[data-settle-order]') !== null,
  status_row: row().querySelector('[data-order-status]') !== null,
  print_button: row().querySelector('[data-print]') !== null,
};
const today = await bridge.invoke('today', {});
const order = (today.documents || []).find((d) => d.client_uuid === uuid);
await sleep(300);
return {
  menu_items: menu.length,
  recorded,
  moved,
  settled,
  stored: {kind: order?.kind ?? null, settled: order?.settled ?? null},
  toasts: toasts.map((t) => ({text: t.text.split(number).join('N'), error: t.error})),
  list_heading: text(document.querySelector('.order-grid > section:last-child .card-head h2')),
};
