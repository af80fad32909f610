// The open orders tab with 301 orders (the fixture's and the 300 the test adds, the newest last):
// the scroll bar spans the whole list from the first draw; its thumb dragged with the mouse to the
// bottom, it shows the last order; the tab opened again and crossed with the keyboard's End, then
// from the top with Page Down, reaches the last order too. The cards drawn stand in the order the
// server gave them. What is returned is what the cashier saw.
const LAST = '9300';
const list = () => document.querySelector('.panel-view .order-list');
const keys = () => [...list().querySelectorAll('[data-order-card]')]
    .map((card) => card.getAttribute('data-order-card'));
const inOrder = (order) => order.slice(1).every((key, i) => Number(key) > Number(order[i]));
const shown = () => {
  const card = list()?.querySelector(`[data-order-card="${LAST}"]`);
  if (!card) return false;
  const box = card.getBoundingClientRect();
  return box.top >= 0 && box.bottom <= innerHeight + 1;
};
const scroller = document.scrollingElement;
const frame = () => new Promise((resolve) => requestAnimationFrame(resolve));
const pressed = [];
window.addEventListener('keydown', (event) => pressed.push(event.key), true);
const press = async (key) => {
  const count = pressed.length + 1;
  await desktop.press(key);
  await waitFor(() => pressed.length >= count);
  await bridge.version();
};
// The tab opened afresh from the order form, at the list's top.
const openTab = async () => {
  click('.panel-tabs [data-view="order"]');
  await waitFor('.panel-view[data-panel-view="order"]');
  click('.panel-tabs [data-view="orders"]');
  await waitFor('.panel-view[data-panel-view="orders"] [data-order-card]');
  await bridge.version();
  scroller.scrollTop = 0;
  document.activeElement?.blur();
  await frame();
  await bridge.version();
};

await waitFor('#login-form');
await signIn();
await waitFor('.panel-tabs [data-view="orders"]');
await openTab();
const first = {drawn: keys().length, height: scroller.scrollHeight};

// The scroll bar's thumb dragged with the mouse from its place to the bottom. The engine draws the
// page's bar over the page (shown once the pointer comes near it) at the left edge, the page being
// right to left; the thumb is as long as the screen's share of the list, and no shorter than 40
// pixels. While the button is held, the bar takes the pointer's moves (the page sees none of them,
// where a press on the page itself would select text) and the list scrolls as the thumb goes.
const held = {down: false, moves: 0, tops: new Set()};
const watchHeld = [
  ['mousedown', () => (held.down = true)],
  ['mouseup', () => (held.down = false)],
  ['mousemove', () => (held.moves += held.down ? 1 : 0)],
  ['scroll', () => held.down && held.tops.add(scroller.scrollTop)],
];
for (const [name, note] of watchHeld) window.addEventListener(name, note, true);
const track = scroller.clientHeight;
const thumb = Math.max(40, (track * track) / scroller.scrollHeight);
const thumbTop = (scroller.scrollTop / (scroller.scrollHeight - track)) * (track - thumb);
// The drag's moves: a frame apart by default; a run may ask for fewer and farther apart
// (DRAG_STEPS moves DRAG_EVERY milliseconds apart), as a quick hand's pointer is reported.
const steps = typeof DRAG_STEPS === 'string' ? Number(DRAG_STEPS) : 20;
const every = typeof DRAG_EVERY === 'string' ? Number(DRAG_EVERY) : 0;
await desktop.drag({x1: 5, y1: thumbTop + thumb / 2, x2: 5, y2: innerHeight - 1, steps, every});
for (const [name, note] of watchHeld) window.removeEventListener(name, note, true);
await waitFor(shown);
const order = keys();
const dragged = {
  last: order.at(-1),
  in_order: inOrder(order),
  // the thumb was dragged: the list followed it through the drag's steps, the page saw no moves
  by_the_bar: held.moves === 0 && held.tops.size >= Math.min(10, steps),
  // the list as drawn at its end is about as high as the scroll bar said it would be
  height_kept: Math.abs(scroller.scrollHeight - first.height) < first.height / 4,
};

await openTab();
await press('End');
await waitFor(shown);
const by_end = {last: keys().at(-1), in_order: inOrder(keys()), drew_few: keys().length < 80};

await openTab();
let presses = 0;
while (!shown() && presses < 400) {
  await press('Page_Down');
  presses += 1;
}
await waitFor(shown);
const all = keys();
const by_page_down = {cards: all.length, last: all.at(-1), in_order: inOrder(all)};
return {first_drawn_few: first.drawn < 60, dragged, by_end, by_page_down};
