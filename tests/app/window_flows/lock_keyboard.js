// The lock screen with the X server's keyboard alone. A register two cashiers share: Test Cashier
// signs in, then Second Cashier signs in online under the lock screen and locks the register when
// she leaves. Test Cashier comes back and types her PIN and Enter at once, three times, without
// choosing her name; then Shift+Tab to her name (the last, just before the PIN field) and Enter
// choose it, and Enter sends the PIN she typed. Locked again and the page started anew, the focus
// is in the PIN field each time. What is returned is what she saw on the way.
const text = (selector) => document.querySelector(selector)?.textContent ?? null;
const who = () => text('.topbar .brand div span');
const chosen = () => [...document.querySelectorAll('[data-cashier].selected')]
    .map((b) => b.querySelector('span')?.textContent ?? null);
const focused = () => document.activeElement?.id ||
    (document.activeElement?.hasAttribute('data-cashier') ?
      'cashier-' + document.activeElement.getAttribute('data-cashier') : null);
const lockedOut = async () => (await bridge.invoke('bootstrap', {})).cashiers
    .filter((c) => c.locked).map((c) => c.user_name);
const pinTyped = () => document.querySelector('#unlock-pin')?.value ?? null;

// Each key struck is read back once the page has seen it (`events`: the key downs it makes).
const downs = [];
window.addEventListener('keydown', (event) => downs.push(event.key), true);
const strike = async (key, events = 1) => {
  const count = downs.length + events;
  await desktop.strike(key);
  await waitFor(() => downs.length >= count);
};
// The PIN typed and Enter struck; the answer is the toast the page shows for them, once its check
// is over, or null when the page answered nothing.
const typePin = async (pin) => {
  for (const node of document.querySelectorAll('.toast')) node.remove();
  for (const digit of pin) await strike(digit);
  await strike('Return');
  await bridge.version();
  try {
    await waitFor(() => document.querySelector('#lock') ||
        (document.querySelector('.toast') &&
         !document.querySelector('#unlock-form button[type=submit]')?.disabled), 5000);
  } catch (error) {
    return null;
  }
  return text('.toast');
};

await lockUnderSecondCashier();
await bridge.version();
const seen = {after_lock: focused()};

const answers = [];
for (let i = 0; i < 3; i += 1) answers.push(await typePin('1234'));
seen.unchosen = {answers, kept: pinTyped(), focused: focused(), chosen: chosen(),
                 locked_out: await lockedOut()};

await strike('Shift_L+Tab', 2);
const onName = focused();
await strike('Return');
await waitFor('[data-cashier].selected');
await bridge.version();
seen.chosen = {on_name: onName, chosen: chosen(), focused: focused(), kept: pinTyped()};

await strike('Return');
await waitFor('nav.tabs');
seen.unlocked = who();
click('#lock');
await waitFor('#unlock-form');
await bridge.version();
seen.locked_again = focused();
return seen;
//@reload
await waitFor('#unlock-form');
await bridge.version();
return {started: document.activeElement?.id ?? null};
