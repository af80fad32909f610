// The inventory with 1,000 stock items (the test's, numbered 30000 to 30999), crossed with the
// keyboard of the X server: End shows the last item, then Home from there the first one, at the
// page's top. What is returned is what the cashier saw.
const grid = () => document.querySelector('.acc-inv-grid');
const ids = () => [...grid().querySelectorAll('[data-acc-item]')]
    .map((item) => item.getAttribute('data-acc-item'));
const inView = (id) => {
  const item = grid()?.querySelector(`[data-acc-item="${id}"]`);
  if (!item) return false;
  const box = item.getBoundingClientRect();
  return box.top >= 0 && box.bottom <= innerHeight + 1;
};
// The first item in view, where the view stands.
const firstInView = () => ids().find(inView) ?? null;
const scroller = document.scrollingElement;
const pressed = [];
window.addEventListener('keydown', (event) => pressed.push(event.key), true);
const strike = async (key) => {
  const count = pressed.length + 1;
  await desktop.strike(key);
  await waitFor(() => pressed.length >= count);
  await bridge.version();
};
// What the view comes to after a key: the item looked for in view, or where it stood when the
// view stopped moving short of it (the same place for half a second of frames).
const settle = async (id) => {
  let last = -1;
  let still = 0;
  await waitFor(() => {
    if (inView(id)) return true;
    still = scroller.scrollTop === last ? still + 1 : 0;
    last = scroller.scrollTop;
    return still >= 10;
  });
  return {seen: inView(id) ? id : firstInView(), top: scroller.scrollTop === 0};
};

await waitFor('#login-form');
await signIn();
await waitFor('.panel-tabs [data-view="accounting"]');
click('.panel-tabs [data-view="accounting"]');
await waitFor('[data-acc-sub="inventory"]');
click('[data-acc-sub="inventory"]');
await waitFor('[data-acc-item="30000"]');
await bridge.version();
document.activeElement?.blur();
const first_drawn_few = ids().length < 200;

await strike('End');
const by_end = await settle('30999');
await strike('Home');
const by_home = await settle('30000');
return {first_drawn_few, by_end, by_home};
