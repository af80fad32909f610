// An expense sent by Enter and the next one begun at once, on the local tabs, with the keys and
// the clicks of the X server: the amount typed (or pasted from the desktop's clipboard), the
// category typed and Enter, then the amount clicked as the next key would come and the next
// amount typed, all while the register's answer to the first is held back (a busy machine). The
// first expense goes as it stood at Enter, the emptied form takes the next amount alone, before
// the answer and after it, and that one goes by its own Enter. The outbox is sent to the server,
// which the test reads. What is returned is what the amount field showed.
const KEY_MS = 40;
const value = (selector) => document.querySelector(selector)?.value ?? null;
const hands = typingHands(KEY_MS);
const toasts = recordToasts();
const seen = {};
// Waits until the register holds `count` expenses of today.
const expenses = async () =>
  (await bridge.invoke('today', {})).documents.filter((doc) => doc.kind === 'expense').length;
const recorded = (count) => waitFor(async () => (await expenses()) >= count);
// What the amount shows once the next amount's keys have arrived (or what it holds instead).
const amountShown = async () => {
  await waitFor(() => value('#expense-amount') === '۷۰۰۰', 5000).catch(() => {});
  return value('#expense-amount');
};
// The keys and clicks given while the command thread is held: counted by their releases, since
// no command can answer meanwhile.
const released = {keys: 0, clicks: 0};
window.addEventListener('keyup', (event) => event.isTrusted && (released.keys += 1), true);
window.addEventListener('pointerup', (event) => event.isTrusted && (released.clicks += 1), true);
const centre = (selector) => {
  const box = document.querySelector(selector).getBoundingClientRect();
  return [box.left + box.width / 2, box.top + box.height / 2];
};
const heldHands = async (...steps) => {
  const events = [];
  let keys = released.keys;
  let clicks = released.clicks;
  for (const step of steps) {
    if (Array.isArray(step)) {
      for (const key of step) events.push({key, after: KEY_MS});
      keys += step.length;
    } else {
      events.push({click: centre(step), after: KEY_MS});
      clicks += 1;
    }
  }
  await desktop.hands(events);
  await waitFor(() => released.keys >= keys && released.clicks >= clicks);
};
// The category and Enter, then the next amount at once, while the answer is held.
const enterThenNext = async (category) => {
  await hands('#expense-category');
  await desktop.hold();
  await heldHands([...category, 'Return'], '#expense-amount', [...'7000']);
  const before = await amountShown();
  await desktop.release();
  return before;
};

await signIn();
await waitFor('nav.tabs');
click('.tabs [data-view="expense"]');
await waitFor('#expense-amount');
// The hand on the mouse: the pointer comes into the window before the cashier starts.
await hands('#expense-category');

// The amount typed.
await hands('#expense-amount', [...'31000']);
seen.typed = {held: await enterThenNext('first1')};
await recorded(1);
seen.typed.answered = await amountShown();
await hands('#expense-category', [...'second', 'Return']);
await recorded(2);

// The amount pasted: the text is copied from the description by the keyboard, which empties
// the description again, then pasted into the amount.
type('#expense-description', '250000');
document.querySelector('#expense-description').select();
await desktop.strike('Control_L+c');
await waitFor(async () => (await desktop.clipboard()) === '250000');
type('#expense-description', '');
await hands('#expense-amount');
await desktop.strike('Control_L+v');
await waitFor(() => value('#expense-amount') === '۲۵۰۰۰۰');
seen.pasted = {held: await enterThenNext('paste1')};
await recorded(3);
seen.pasted.answered = await amountShown();
await hands('#expense-category', [...'third', 'Return']);
await recorded(4);
await waitFor(() => !document.querySelector('#expense-form button[type="submit"]').disabled);
seen.toasts = toasts.map((toast) => toast.text);
seen.left = value('#expense-amount');

// The outbox sent: the test reads what the server received.
await bridge.invoke('sync_now', {});
return seen;
