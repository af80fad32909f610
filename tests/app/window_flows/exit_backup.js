// The exit with the server backup when the register is set to always take one: the cashier signs
// in, records a quick invoice and the preference "always" is stored; the page is loaded again
// (it reads the preference at start) and the window manager's close button is pressed. The page
// keeps the window and shows the progress dialog while the server makes its snapshot; Escape,
// pressed twice in a row and once more on the dialog itself, and a second press of the close
// button change nothing. The run is played with --close-by-request, so after the report the
// runner presses the close button once more; the window goes when the snapshot has answered.
await signIn();
await waitFor('#line-form');
type('#line-form input[name=name]', 'چای');
type('#line-form input[name=unit_price]', '45000');
click('#line-form button[type=submit]');
await waitFor('#submit-invoice:not([disabled])');
click('#submit-invoice');
// Without a printer the invoice is recorded and the page says the receipt did not print.
await waitFor('.toast');
const today = await bridge.invoke('today', {});
const invoice = (today.documents || []).find((d) => d.kind === 'invoice');
const preference = await bridge.invoke('set_backup_exit_preference', {preference: 'always'});
return {invoice: invoice?.client_uuid ?? null, preference};
//@reload
await waitFor('#open-status');
const kinds = [];
new MutationObserver((records) => {
  for (const record of records) {
    for (const node of record.addedNodes) {
      if (node.nodeType === 1 && node.hasAttribute('data-exit-dialog')) {
        kinds.push(node.getAttribute('data-exit-dialog'));
      }
    }
  }
}).observe(document.body, {childList: true});
const dialogs = () => [...document.querySelectorAll('dialog')].map((d) => ({
  kind: d.getAttribute('data-exit-dialog'), open: d.open}));

await desktop.close();
const dialog = await waitFor('dialog[data-exit-dialog="progress"][open]');
const shown = {
  heading: dialog.querySelector('h2')?.textContent ?? null,
  buttons: dialog.querySelectorAll('button').length,
};
// The keys must reach the page as the keyboard's own: counted before the page sees them.
const escapes = [];
window.addEventListener('keydown', (event) => {
  if (event.key === 'Escape') escapes.push(event.isTrusted);
}, true);
let closes = 0;
let cancels = 0;
dialog.addEventListener('close', () => { closes += 1; });
dialog.addEventListener('cancel', () => { cancels += 1; });

// Two Escapes in a row with no other input between, then one more with the focus on the dialog.
// A key reaches the page some time after the runner has handed it to the window: each check waits
// until the page has seen its keys, then for one answer of the shell, so that what the page does
// on a key (a dialog's cancel and close run right after it) has run.
const seen = async (count) => {
  await waitFor(() => escapes.length >= count);
  await bridge.version();
};
await desktop.press('Escape');
await desktop.press('Escape');
await seen(2);
const after_two = {dialogs: dialogs(), closes, cancels, escapes: escapes.slice()};
dialog.focus();
await desktop.press('Escape');
await seen(3);
const after_three = {dialogs: dialogs(), closes, cancels, escapes: escapes.slice()};

// The close button again while the dialog is up starts nothing.
await desktop.close();
await sleep(300);
return {
  shown,
  after_two,
  after_three,
  after_second_close: dialogs(),
  kinds,
  still_open: document.querySelector('#open-status') !== null,
};
