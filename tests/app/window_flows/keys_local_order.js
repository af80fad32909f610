// The local order editor by the keyboard: an item added, the table typed and Enter pressed in the
// table field places the order as its button does; the next order's note and Enter in it place
// that one too. What is returned is what the register recorded.
const pick = (select, value) => {
  select.focus();
  select.value = value;
  select.dispatchEvent(new Event('change', {bubbles: true}));
};
const keys = [];
window.addEventListener('keydown', (event) => keys.push(event.key), true);
const enter = async () => {
  const count = keys.length + 1;
  await desktop.press('Return');
  await waitFor(() => keys.length >= count);
};
const editorRows = () => [...document.querySelectorAll('#order-line-form ~ .table-wrap tbody tr')]
    .filter((tr) => tr.querySelector('td.empty') === null);
// The select offers no item until one is chosen: the cashier picks the menu's first each time.
const addLine = async () => {
  const firstItem = [...document.querySelectorAll('select[name="menu_item"] option')]
      .find((option) => option.value !== '');
  pick(document.querySelector('select[name="menu_item"]'), firstItem.value);
  click('#order-line-form button[type="submit"]');
  await waitFor(() => editorRows().length === 1);
};

await signIn();
await waitFor('nav.tabs');
click('.tabs [data-view="orders"]');
await waitFor('#order-line-form');

await addLine();
type('#order-table', '7');
await enter();
await waitFor(() => document.querySelectorAll('.order-row').length === 1 && editorRows().length === 0);

await addLine();
type('#order-note', 'بیرون‌بر');
await enter();
await waitFor(() => document.querySelectorAll('.order-row').length === 2 && editorRows().length === 0);

const today = await bridge.invoke('today', {});
const orders = (today.documents || []).filter((d) => d.kind === 'order');
await bridge.version();
return {
  orders: orders.length,
  table_seven: orders.filter((o) => o.table_number === '7').length,
};
