// An expense sent by Enter and the next one begun at once, on the local tabs, with the keys and
// the clicks of the X server: the amount typed (or pasted from the desktop's clipboard), the
// category typed and Enter, then the amount clicked as the next key would come and the next
// amount typed. The first expense goes as it stood at Enter, the emptied form takes the next
// amount alone, and that one goes by its own Enter. The outbox is sent to the server, which the
// test reads. What is returned is what the amount field showed after each Enter.
const KEY_MS = 40;
const value = (selector) => document.querySelector(selector)?.value ?? null;
const hands = typingHands(KEY_MS);
const toasts = recordToasts();
const seen = {};
// Waits until the register holds `count` expenses of today.
const expenses = async () =>
  (await bridge.invoke('today', {})).documents.filter((doc) => doc.kind === 'expense').length;
const recorded = (count) => waitFor(async () => (await expenses()) >= count);

await signIn();
await waitFor('nav.tabs');
click('.tabs [data-view="expense"]');
await waitFor('#expense-amount');
// The hand on the mouse: the pointer comes into the window before the cashier starts.
await hands('#expense-category');

// The amount typed, Enter after the category, the next amount at once.
await hands('#expense-amount', [...'31000'], '#expense-category', [...'first1', 'Return'],
            '#expense-amount', [...'7000']);
// What the amount shows once its keys have arrived (or what it came to hold instead).
const settled = async () => {
  await waitFor(() => value('#expense-amount') === '۷۰۰۰', 5000).catch(() => {});
  return value('#expense-amount');
};
seen.typed = await settled();
await recorded(1);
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
await hands('#expense-category', [...'paste1', 'Return'], '#expense-amount', [...'7000']);
seen.pasted = await settled();
await recorded(3);
await hands('#expense-category', [...'third', 'Return']);
await recorded(4);
await waitFor(() => !document.querySelector('#expense-form button[type="submit"]').disabled);
seen.toasts = toasts.map((toast) => toast.text);
seen.left = value('#expense-amount');

// The outbox sent: the test reads what the server received.
await bridge.invoke('sync_now', {});
return seen;
