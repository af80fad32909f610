// A quick invoice with its printed receipt on a register whose offline permit allows invoices:
// the cashier signs in through the first-login form, the print settings name the test printer's
// queue (QUEUE) as the printer settings view saves them, then two lines are typed into the line
// form and the invoice is recorded with its button. The page draws the receipt on a canvas and
// sends the raster; the test reads the job that reached the printer.
const lineRows = () => [...document.querySelectorAll('.line-editor table.lines tbody tr')]
    .filter((row) => row.querySelector('td.empty') === null);

await signIn();
await waitFor('#line-form');

const settings = await bridge.invoke('print_settings', {});
const saved = await bridge.invoke('save_print_settings',
                                  {settings: {...settings, printer_name: QUEUE}});

const toasts = recordToasts();

// Persian digits in the quantity and the price, as a Persian keyboard types them.
type('#line-form input[name=name]', 'چای ماسالا');
type('#line-form input[name=qty]', '۲');
type('#line-form input[name=unit_price]', '۴۵۰۰۰');
click('#line-form button[type=submit]');
await waitFor(() => lineRows().length === 1);
type('#line-form input[name=name]', 'کیک');
type('#line-form input[name=unit_price]', '120000');
type('#line-form input[name=discount]', '20000');
click('#line-form button[type=submit]');
await waitFor(() => lineRows().length === 2);
const total_before = document.querySelector('.line-editor .total-row strong')?.textContent;

click('#submit-invoice');
// The toast comes once the receipt went to the printer, or did not.
await waitFor(() => toasts.length > 0, 60000);
await waitFor(() => document.querySelector('#submit-invoice')?.disabled === true &&
                    lineRows().length === 0);
const today = await bridge.invoke('today', {});
const invoices = (today.documents || []).filter((d) => d.kind === 'invoice');
await sleep(300);
return {
  printer_name: saved.printer_name,
  total_before,
  toasts,
  invoices: invoices.map((d) => ({number: d.local_number, client_uuid: d.client_uuid})),
  lines_after: lineRows().length,
};
