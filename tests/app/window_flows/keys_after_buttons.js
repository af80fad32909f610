// Keys struck at once after every kind of press of the mouse, by the X server's keyboard and
// pointer on the local tabs' expense card (`Register::local_tabs`): the description clicked, then
// on it a right-click (with and without the page keeping the context menu to itself), two
// right-clicks, a chord of the left and right buttons either way round, the middle, back and
// forward buttons, a double and a triple click, and last a plain click; each followed at once by
// two keys. What is returned, per case: what the description holds, and how late the latest key
// reached the page after the X server was due to deliver it (in milliseconds).
const description = '#expense-description';
const timed = timedKeys();

await signIn();
await waitFor('nav.tabs');
click('.tabs [data-view="expense"]');
await waitFor(description);

// Each case: the presses on the description (`at` its centre), then `keys` 30 ms apart, the
// first at once. Resolved with the case's outcome once the page has taken every key.
const play = async (presses, keys) => {
  type(description, '');
  const at = centreOf(description);
  const events = [{click: at, after: 0}, ...presses(at)];
  keys.forEach((key, i) => events.push({key, after: i === 0 ? 0 : 30}));
  const late = await timed(events);
  return {value: document.querySelector(description).value, late};
};
const click3 = (button) => (at) => [{click: at, button, after: 40}];
const seen = {};
seen.right = await play(click3(3), ['a', 'b']);
seen.right_twice = await play((at) => [...click3(3)(at), {click: at, button: 3, after: 0}],
                              ['c', 'd']);
seen.chord_left_right = await play((at) => [{down: at, button: 1, after: 40},
  {down: at, button: 3, after: 20}, {up: true, button: 3, after: 20},
  {up: true, button: 1, after: 20}], ['e', 'f']);
seen.chord_right_left = await play((at) => [{down: at, button: 3, after: 40},
  {down: at, button: 1, after: 20}, {up: true, button: 1, after: 20},
  {up: true, button: 3, after: 20}], ['g', 'h']);
seen.middle = await play(click3(2), ['i', 'j']);
seen.back = await play(click3(8), ['k', 'l']);
seen.forward = await play(click3(9), ['m', 'n']);
seen.double = await play((at) => [{click: at, after: 30}], ['o', 'p']);
seen.triple = await play((at) => [{click: at, after: 30}, {click: at, after: 30}], ['q', 'r']);
// The page keeps the context menu to itself, as a page may.
const keep = (event) => event.preventDefault();
window.addEventListener('contextmenu', keep);
seen.right_kept = await play(click3(3), ['s', 't']);
window.removeEventListener('contextmenu', keep);
seen.left = await play(() => [], ['u', 'v']);
return seen;
