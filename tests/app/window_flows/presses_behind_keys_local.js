// Keys and presses reach the page in the order the cashier's hands made them, on the local tabs'
// expense card, with the keys and the clicks of the X server while the page is kept slow to take
// each key (every input costs it SLOW_MS, as a busy machine makes it), so keys are still on their
// way when the next click comes. Each case starts on an empty card:
// - the category, then `123456` in the amount at 100 ms a key and the card's button clicked
//   250 ms after the last key; then `85000` with the button 60 ms after;
// - `123456` at 30 ms a key, the description clicked as the next key would come, the category
//   30 ms later, `kharid` and Enter;
// - the amount `48000`, the category `HU2cat` and the description «نان تازه» at 100 ms a key,
//   300 ms before each click, the button last;
// - the amount `31000`, the category `first1` and Enter, and 300 ms later the amount clicked and
//   `7000` typed.
// Each expense is sent by the button or Enter among the keys, never by the flow; the outbox is
// sent to the server, which the test reads. What is returned is the toasts and what the amount
// showed after each.
const SLOW_MS = 200;
const value = (selector) => document.querySelector(selector)?.value ?? null;
const toasts = recordToasts();
const amount = '#expense-amount';
const category = '#expense-category';
const description = '#expense-description';
const button = '#expense-form button[type="submit"]';
// Each case starts on an empty card, whatever the one before left, once the toast of the one
// before has gone (so that the same text is seen coming again). Resolved once every key and click
// has been handled and the toast the last one brought (when it brings one) is up.
const slowHands = async (keyMs, toastsFrom, ...steps) => {
  await waitFor(() => !document.querySelector('.toast'));
  for (const field of [amount, category, description]) {
    if (value(field) !== '') type(field, '');
  }
  await slowed(SLOW_MS, () => typingHands(keyMs)(...steps));
  if (toastsFrom !== null) await waitFor(() => toasts.length > toastsFrom);
  return toastsFrom === null ? null : toasts[toastsFrom].text;
};
const seen = {};

await signIn();
await waitFor('nav.tabs');
click('.tabs [data-view="expense"]');
await waitFor(amount);
// The hand on the mouse: the pointer comes into the window before the cashier starts.
await typingHands(60)(description);

// What the card shows once the expense is recorded: the toast, and the amount field.
const after = (toast) => ({toast, amount: value(amount)});

seen.button_250 = after(await slowHands(100, toasts.length, category, keysOf('kala'), amount,
                                        keysOf('123456'), 250, button));
seen.button_60 = after(await slowHands(100, toasts.length, category, keysOf('kala'), amount,
                                       keysOf('85000'), 60, button));

seen.two_clicks = after(await slowHands(30, toasts.length, amount, keysOf('123456'), description,
                                        category, keysOf('kharid'), ['Return']));

seen.three_fields = after(await slowHands(100, toasts.length, amount, keysOf('48000'), 300,
                                          category, keysOf('HU2cat'), 300, description,
                                          keysOf('نان تازه'), 300, button));

// The next expense begun at once: its keys are not the first one's.
const before = toasts.length;
await slowHands(100, null, amount, keysOf('31000'), category, keysOf('first1'), ['Return'], 300,
                amount, keysOf('7000'));
seen.enter_then_next = {toast: await waitFor(() => toasts[before]?.text)};

// The outbox sent: the test reads what the server received.
await bridge.invoke('sync_now', {});
return seen;
