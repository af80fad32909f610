// The printer settings tab in the real window, on a register whose server describes every control
// as active and keeps its own copy of this device's print settings: the form as loaded (the
// configured printer offered although the machine has none installed, the server's receipt fields
// laid over the device's), a save of paper, copies and footer through the form's own button, and
// the local print server's token copied to the desktop's clipboard by a key press on its button.
// What is returned is what the cashier saw and what the store and the clipboard hold.
const text = (selector) => document.querySelector(selector)?.textContent ?? null;
const form = () => document.querySelector('#panel-print-settings');

const seen = {};
await waitFor('#login-form');
await signIn();
await waitFor('main.content .panel-shell nav.tabs');
const toasts = recordToasts();
click('nav.tabs [data-view="settings"]');
await waitFor('#panel-print-settings');
seen.shown = {
  printers: [...form().elements.namedItem('printer_name').options].map((o) => o.value),
  paper: form().elements.namedItem('paper').value,
  device: text('.print-device'),
  guide_steps: document.querySelectorAll('.print-guide-steps li').length,
  address: text('.print-address'),
};

const paper = form().elements.namedItem('paper');
paper.value = '58';
paper.dispatchEvent(new Event('change', {bubbles: true}));
type('#panel-print-settings [name=copies]', '2');
type('#panel-print-settings [name=footer_text]', 'با سپاس');
click('#panel-print-settings button[type=submit]');
await waitFor(() => toasts.length > 0);
// The form shows the copies stored, in Persian digits.
await waitFor(() => form()?.elements.namedItem('copies').value === '\u06f2');
const stored = await bridge.invoke('print_settings', {});
seen.stored = {paper: stored.paper, copies: stored.copies, footer_text: stored.footer_text};

// A key press is the cashier's own gesture, which the engine asks of a clipboard write.
document.querySelector('#panel-copy-print-token').focus();
await desktop.press('Return');
await waitFor(() => toasts.length > 1);
seen.token_shown = document.querySelector('#panel-print-token').value === stored.local_print_token;
seen.clipboard_holds_token = (await desktop.clipboard()) === stored.local_print_token;
seen.toasts = toasts;
await sleep(300);
return seen;
