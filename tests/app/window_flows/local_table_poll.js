// The order editor's table number in the real window, on a register with the local tabs only:
// the cashier types the table first, leaves the field, and the 15-second background poll redraws
// the page; then an item is added. The table must be there throughout and reach the order.
const pick = (select, value) => {
  select.focus();
  select.value = value;
  select.dispatchEvent(new Event('change', {bubbles: true}));
};
const rows = () => [...document.querySelectorAll('#order-line-form ~ .table-wrap tbody tr')]
    .filter((tr) => tr.querySelector('td.empty') === null);

await signIn();
await waitFor('nav.tabs');
click('.tabs [data-view="orders"]');
await waitFor('#order-line-form');
type('#order-table', '12');
document.activeElement?.blur();

// The poll's redraw draws the typed field anew: a mark on the old one tells when it has happened.
document.querySelector('#order-table').__beforePoll = true;
await waitFor(() => document.querySelector('#order-table')?.__beforePoll !== true, 120000);
const after_poll = document.querySelector('#order-table').value;

// The select offers no item until one is chosen: the cashier picks the menu's first.
const firstItem = [...document.querySelectorAll('select[name="menu_item"] option')]
    .find((option) => option.value !== '');
pick(document.querySelector('select[name="menu_item"]'), firstItem.value);
click('#order-line-form button[type="submit"]');
await waitFor(() => rows().length === 1);
const after_line = document.querySelector('#order-table').value;

click('#submit-order');
await waitFor('.order-row');
const today = await bridge.invoke('today', {});
const order = (today.documents || []).find((d) => d.kind === 'order');
await sleep(300);
return {after_poll, after_line, recorded_table: order?.table_number ?? null};
