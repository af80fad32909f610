// Keys in the management panel (every control active): the settlement dialog opened from an
// order card and closed with the keyboard's Escape, as its close icon closes it; then the status
// dialog opened from the header chip, where the focus lands on its close button (not in the
// backup folder's field, whose end, the folder's name, shows), and Escape closes it too. What is
// returned is what the cashier saw after each key.
const keys = [];
window.addEventListener('keydown', (event) => keys.push(event.key), true);
// A key pressed on the keyboard, then one answer of the shell, so that what the page does on
// the key has run.
const press = async (key, name) => {
  const count = keys.length + 1;
  await desktop.press(key);
  await waitFor(() => keys.length >= count && keys[count - 1] === name);
  await bridge.version();
};

await waitFor('#login-form');
await signIn();
await waitFor('.panel-tabs [data-view="orders"]');
click('.panel-tabs [data-view="orders"]');
(await waitFor('.panel-view [data-settle]')).click();
await waitFor('#panel-settle-method');
// What the key closes goes with the redraw that follows it: each close is waited for, within a
// bound, and a dialog still up at the bound is reported open.
const gone = (selector) => waitFor(() => document.querySelector(selector) === null, 10000)
    .then(() => true, () => false);
await press('Escape', 'Escape');
const settle = {closed: await gone('.modal-backdrop')};

click('#open-status');
const dialog = await waitFor('dialog.status-dialog[open]');
const folder = dialog.querySelector('#backup-dir');
const status = {
  focused: document.activeElement?.id ?? null,
  folder_end_shown: folder.scrollLeft + folder.clientWidth >= folder.scrollWidth - 1,
};
await press('Escape', 'Escape');
status.closed = await gone('dialog.status-dialog');
return {settle, status};
