// Keys after a click on a machine kept busy by the test, under the window manager it starts, with
// the keyboard's key-code mapping changed by another program (as a scanner plugged in does) just
// before the click, on the local tabs' expense card (`Register::local_tabs`): «نان پنیر» typed in
// the description at 60 ms a key, the mapping changed, the amount clicked 500 ms after the last
// letter (or at once after the change) and `64000` struck at once after the click. Each round
// starts on an empty card. What is returned: what the description and the amount hold after each
// round.
const amount = '#expense-amount';
const description = '#expense-description';
let released = 0;
window.addEventListener('keyup', (event) => event.isTrusted && (released += 1), true);

await signIn();
await waitFor('nav.tabs');
click('.tabs [data-view="expense"]');
await waitFor(amount);

const rounds = [];
for (const [changedBefore, clickAfter] of [[440, 60], [500, 0], [250, 250], [440, 60]]) {
  type(amount, '');
  type(description, '');
  const events = [{click: centreOf(description), after: 0}];
  const letters = keysOf('نان پنیر');
  for (const key of letters) events.push({key, after: 60});
  events.push({remap: true, after: changedBefore});
  events.push({click: centreOf(amount), after: clickAfter});
  const digits = keysOf('64000');
  for (const key of digits) events.push({key, after: 0});
  const from = released;
  await desktop.hands(events);
  await waitFor(() => released >= from + letters.length + digits.length);
  await bridge.version();
  rounds.push({description: document.querySelector(description).value,
               amount: document.querySelector(amount).value});
}
return rounds;
