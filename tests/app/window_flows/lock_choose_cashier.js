// A register two cashiers share: Test Cashier signs in, then Second Cashier signs in online under
// the lock screen and locks the register when she leaves. Test Cashier comes back and types her
// own PIN five times with the keyboard's Enter, without picking her name; then she picks it, types
// a wrong PIN and her right one. What is returned is what she saw on the way and what the register
// recorded of each cashier's lock-out.
const text = (selector) => document.querySelector(selector)?.textContent ?? null;
const who = () => text('.topbar .brand div span');
const cashiers = () => [...document.querySelectorAll('[data-cashier]')].map((b) => ({
  name: b.querySelector('span')?.textContent ?? null,
  selected: b.classList.contains('selected'),
  locked: b.querySelector('small') !== null,
}));
const focused = () => document.activeElement?.id ||
    (document.activeElement?.hasAttribute('data-cashier') ?
      'cashier-' + document.activeElement.getAttribute('data-cashier') : null);
const lockedOut = async () => (await bridge.invoke('bootstrap', {})).cashiers
    .filter((c) => c.locked).map((c) => c.user_name);

// The keyboard's Enter in the PIN field; the answer is the toast the page shows for it, read once
// the page has seen the key and its PIN check is over.
const enters = [];
window.addEventListener('keydown', (event) => {
  if (event.key === 'Enter') enters.push(event.isTrusted);
}, true);
const submitPin = async (pin) => {
  for (const node of document.querySelectorAll('.toast')) node.remove();
  type('#unlock-pin', pin);
  const count = enters.length + 1;
  await desktop.press('Return');
  await waitFor(() => enters.length >= count);
  await waitFor(() => document.querySelector('#lock') ||
      (document.querySelector('.toast') &&
       !document.querySelector('#unlock-form button[type=submit]')?.disabled));
  await bridge.version();
  return text('.toast');
};

await lockUnderSecondCashier();
const seen = {after_lock: {cashiers: cashiers(), focused: focused()}};

const unchosen = [];
for (let i = 0; i < 5; i += 1) unchosen.push(await submitPin('1234'));
seen.unchosen = {answers: unchosen, locked_out: await lockedOut(), cashiers: cashiers()};

click('[data-cashier="7"]');
await waitFor('[data-cashier="7"].selected');
seen.chosen = {focused: focused()};
seen.wrong = await submitPin('9999');
await submitPin('1234');
await waitFor('nav.tabs');
seen.unlocked = who();
// Errors of the late answers (the status, the version) arrive before the report.
await bridge.version();
return seen;
