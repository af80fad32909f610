// The panel's printer settings tab in Chromium against the browser host, with a private cupsd
// (the capture printer) as the machine's printers and the test server's panel fixture as the
// server's copy of this device's settings. The cashier fills the form and presses its buttons;
// the tests read what the device's store, the server's copy and the printer's queue received.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { inPage as runInPage, quiet, fa } from './support/harness.mjs';
import { openPanelSession, lastSequence, requestsSince } from './support/panel_session.mjs';

const SAVED = 'تنظیمات چاپگر ذخیره شد.';
const SAVE_FORBIDDEN = 'مدیر دسترسی ویرایش تنظیمات چاپگر این دستگاه را غیرفعال کرده است.';
const EDIT_LOCKED = 'مدیر کسب\u200cوکار دسترسی ویرایش تنظیمات چاپگر این دستگاه را غیرفعال کرده است؛ فقط نمایش و چاپ آزمایشی مجاز است.';
const TOKEN_COPIED = 'توکن سرور چاپ کپی شد.';
const TOKEN_COPY_FAILED = 'کپی توکن ناموفق بود.';
const SERVER_COPY_NOT_SAVED = 'تنظیمات چاپگر روی همین دستگاه ذخیره شد، اما نسخهٔ سرور به\u200cروز نشد.';
const TEST_PAGE_SENT = 'صفحهٔ آزمایشی به چاپگر ارسال شد.';
const WINDOWS_STEP = 'چاپگر حرارتی را در ویندوز نصب کنید: Settings > Bluetooth & devices > Printers & scanners.';
const PAPER_58 = 'حرارتی ۵۸ میلی\u200cمتری';

let session;
let page;
let server;
const sent = [];
const inPage = (fn, arg) => runInPage(page, fn, arg);

before(async () => {
  session = await openPanelSession('all_active', { printer: true });
  ({ page, server } = session);
  page.on('request', (request) => {
    if (request.url().endsWith('/__command')) sent.push(JSON.parse(request.postData()));
  });
  await session.context.grantPermissions(['clipboard-read', 'clipboard-write'],
                                         { origin: session.hostUrl });
  await page.click('nav.tabs [data-view="settings"]');
  await page.waitForSelector('#panel-print-settings');
});

after(async () => {
  await session?.stop();
});

// Takes the last toast away without a redraw, which would put back what the form shows.
async function clearToast() {
  await inPage((m) => {
    m.uiState.toast = null;
    document.querySelector('.toast')?.remove();
  });
}

function toast() {
  return page.evaluate(() => {
    const node = document.querySelector('.toast');
    return node ? [node.textContent, node.classList.contains('error') ? 'error' : 'ok'] : null;
  });
}

// What the form shows, as the cashier reads it.
function shown() {
  return page.evaluate(() => {
    const form = document.querySelector('#panel-print-settings');
    const field = (name) => form.elements.namedItem(name);
    return {
      printers: [...field('printer_name').options].map((o) => o.value),
      printer: field('printer_name').value,
      paper: field('paper').value,
      copies: field('copies').value,
      auto_print: field('auto_print').checked,
      show_logo: field('show_logo').checked,
      footer: field('footer_text').value,
      port: field('local_print_port').value,
      device: document.querySelector('.print-device')?.textContent ?? null,
      locked: document.querySelector('.print-settings-warning')?.textContent ?? null,
    };
  });
}

async function press(selector) {
  await clearToast();
  await page.click(selector);
  await quiet(page);
  return toast();
}

const refresh = () => press('#panel-refresh-printers');
const device = () => session.command('print_settings');
const serverCopy = async () => (await server.control('panel/state')).print_settings;

async function storeOnDevice(changes) {
  const saved = await session.command('save_print_settings', { settings: { ...(await device()), ...changes } });
  assert.equal(saved.rejected, undefined, JSON.stringify(saved.rejected));
  return saved;
}

// Fills the form as the cashier does; members left out stay as shown.
async function fill(values) {
  const form = '#panel-print-settings';
  if ('printer' in values) await page.selectOption(`${form} [name=printer_name]`, values.printer);
  if ('paper' in values) await page.selectOption(`${form} [name=paper]`, values.paper);
  if ('copies' in values) await page.fill(`${form} [name=copies]`, values.copies);
  if ('auto_print' in values) await page.setChecked(`${form} [name=auto_print]`, values.auto_print);
  if ('show_logo' in values) await page.setChecked(`${form} [name=show_logo]`, values.show_logo);
  if ('footer' in values) await page.fill(`${form} [name=footer_text]`, values.footer);
  if ('port' in values) await page.fill(`${form} [name=local_print_port]`, values.port);
}

async function saveForm(values) {
  await fill(values);
  const since = await lastSequence(server);
  const shownToast = await press('#panel-print-settings button[type=submit]');
  const writes = (await requestsSince(server, since)).filter((r) => r.path === '/print/settings/save');
  return { toast: shownToast, writes: writes.map((r) => r.json) };
}

test('the tab lists the private cupsd queue, the server copy laid over the device and the device line', async () => {
  const seed = await serverCopy();
  await server.control('panel/state', { print_settings: { settings: { paper: '58', copies: 3 } } });
  await refresh();
  const form = await shown();
  assert.deepEqual(form.printers, [session.printer.queue]);
  assert.equal(form.printer, session.printer.queue);
  // The server's receipt fields win over the device's on loading; the port stays the device's.
  assert.deepEqual([form.paper, form.copies, form.port], ['58', fa('3'), fa('17817')]);
  assert.equal(await page.textContent('#panel-print-settings [name=paper] option:checked'), PAPER_58);
  // The version in Persian digits, as the header draws the register's own.
  assert.equal(form.device, `دستگاه: Windows 11 - آنلاین - نسخهٔ ${fa('1.0.10')}`);
  assert.equal(form.locked, null);

  const steps = await page.$$eval('.print-guide-steps li', (items) => items.map((li) => li.textContent));
  assert.equal(steps.length, 8);
  assert.equal(steps[1], WINDOWS_STEP);
  await session.screenshots('panel-printer-settings');

  // A device the server describes without a platform, offline, with no version.
  await server.control('panel/state', { print_settings: { device: { platform: '', online: false,
                                                                       app_version: null } } });
  await refresh();
  assert.equal((await shown()).device, 'دستگاه: ویندوز - آفلاین');
  await server.control('panel/state', { print_settings: seed });
  await refresh();
});

test('a configured printer that is no longer installed is offered first and stays selected', async () => {
  await storeOnDevice({ printer_name: 'POS-Old' });
  await refresh();
  const form = await shown();
  assert.deepEqual(form.printers, ['POS-Old', session.printer.queue]);
  assert.equal(form.printer, 'POS-Old');
  await storeOnDevice({ printer_name: session.printer.queue });
  await refresh();
  assert.deepEqual((await shown()).printers, [session.printer.queue]);
});

test('saving writes every field to the device store and the receipt fields to the server copy', async () => {
  const token = (await device()).local_print_token;
  assert.match(token, /^[0-9a-f-]{36}$/);
  await server.control('panel/state', { print_settings: { settings: { branch: 'مرکزی' } } });
  await refresh();
  const queue = session.printer.queue;
  // [typed, stored on the device]
  const cases = [
    [{ printer: queue, paper: '58', copies: '2', auto_print: true, show_logo: false,
       footer: 'ممنون از خرید شما', port: '18000' },
     { printer_name: queue, paper: '58', copies: 2, auto_print: true, show_logo: false,
       footer_text: 'ممنون از خرید شما', local_print_port: 18000 }],
    [{ paper: '80', copies: '0', auto_print: false, show_logo: true, footer: '', port: '' },
     { paper: '80', copies: 1, auto_print: false, show_logo: true, footer_text: '',
       local_print_port: 17817 }],
    [{ copies: '9', port: '80' }, { copies: 5, local_print_port: 17817 }],
    [{ copies: '۳', port: '۱۸۰۰۱' }, { copies: 3, local_print_port: 18001 }],
  ];
  for (const [typed, stored] of cases) {
    const label = JSON.stringify(typed);
    const outcome = await saveForm(typed);
    assert.deepEqual(outcome.toast, [SAVED, 'ok'], label);
    const onDevice = await device();
    for (const [key, value] of Object.entries(stored)) assert.equal(onDevice[key], value, `${label} ${key}`);
    assert.equal(onDevice.local_print_token, token, label);
    assert.equal(onDevice.print_mode, 'thermal', label);
    // The server's copy gets the receipt fields and keeps its own members; the printer, the
    // port and the token never leave the device.
    assert.equal(outcome.writes.length, 1, label);
    assert.deepEqual(Object.keys(outcome.writes[0]), ['settings'], label);
    const receipt = { paper: onDevice.paper, copies: onDevice.copies, auto_print: onDevice.auto_print,
                      show_logo: onDevice.show_logo, footer_text: onDevice.footer_text };
    assert.deepEqual(outcome.writes[0].settings, { ...receipt, branch: 'مرکزی' }, label);
    assert.deepEqual((await serverCopy()).settings, { ...receipt, branch: 'مرکزی' }, label);
    const form = await shown();
    assert.deepEqual([form.copies, form.port], [fa(String(onDevice.copies)),
                                                fa(String(onDevice.local_print_port))], label);
  }
  assert.equal(await page.textContent('.print-address'), 'http://127.0.0.1:۱۸۰۰۱');

  // A count the device's store refuses: the refusal is shown and nothing changes anywhere.
  const storedBefore = await device();
  const copyBefore = await serverCopy();
  const refused = await saveForm({ copies: '300' });
  assert.equal(refused.toast?.[1], 'error');
  assert.deepEqual(refused.writes, []);
  assert.deepEqual(await device(), storedBefore);
  assert.deepEqual(await serverCopy(), copyBefore);
  assert.equal((await inPage((m) => m.currentPanel().printer.settings)).copies, storedBefore.copies);
  assert.equal(await page.isEnabled('#panel-print-settings button[type=submit]'), true);
});

test('a refused server write-back warns that the server copy is old; the device save stands', async () => {
  const before = await serverCopy();
  await server.control('script', { endpoint: 'panel', path: '/panel/cafe/print/settings/save',
                                   action: 'refuse', status: 500, code: 'server_error',
                                   message: 'down' });
  const outcome = await saveForm({ footer: 'پاصفحهٔ تازه', copies: '4' });
  assert.deepEqual(outcome.toast, [SERVER_COPY_NOT_SAVED, 'error']);
  assert.equal(outcome.writes.length, 1);
  const onDevice = await device();
  assert.deepEqual([onDevice.footer_text, onDevice.copies], ['پاصفحهٔ تازه', 4]);
  assert.deepEqual((await serverCopy()).settings, before.settings);
  assert.equal((await shown()).locked, SERVER_COPY_NOT_SAVED);
  assert.equal((await shown()).footer, 'پاصفحهٔ تازه');
  await session.screenshots('panel-printer-settings-server-copy-old');

  // The next save that reaches the server clears the warning.
  const again = await saveForm({});
  assert.deepEqual(again.toast, [SAVED, 'ok']);
  assert.equal((await serverCopy()).settings.footer_text, 'پاصفحهٔ تازه');
  assert.equal((await shown()).locked, null);
});

test('with can_edit off the form is locked and a save refused at once; the test page still prints', async () => {
  await server.control('panel/state', { print_settings: { can_edit: false } });
  await refresh();
  const form = await shown();
  assert.equal(form.locked, EDIT_LOCKED);
  const disabled = await page.$$eval('#panel-print-settings input:not([type=hidden]), #panel-print-settings select, #panel-print-settings button[type=submit]',
                                     (nodes) => nodes.map((n) => [n.name || n.type, n.disabled]));
  assert.equal(disabled.length, 8);
  assert.ok(disabled.every(([, off]) => off), JSON.stringify(disabled));
  const buttons = await page.$$eval('#panel-test-print, #panel-refresh-printers, #panel-copy-print-token',
                                    (nodes) => nodes.map((n) => n.disabled));
  assert.deepEqual(buttons, [false, false, false]);
  await session.screenshots('panel-printer-settings-locked');

  // Even a submission that gets past the disabled button is refused before anything is sent.
  const storedBefore = await device();
  const since = await lastSequence(server);
  const commands = sent.length;
  await clearToast();
  await page.$eval('#panel-print-settings', (f) => f.requestSubmit());
  await quiet(page);
  assert.deepEqual(await toast(), [SAVE_FORBIDDEN, 'error']);
  assert.deepEqual(await requestsSince(server, since), []);
  assert.deepEqual(sent.slice(commands).map((c) => c.name), []);
  assert.deepEqual(await device(), storedBefore);

  // The test page: the raster the page drew reaches the queue byte for byte.
  const jobs = session.printer.jobs().length;
  assert.deepEqual(await press('#panel-test-print'), [TEST_PAGE_SENT, 'ok']);
  const [raster] = sent.filter((c) => c.name === 'print_raster').slice(-1);
  const printed = await session.printer.waitForJobs(jobs + 1);
  assert.equal(printed.length, jobs + 1);
  const { widthBytes, height, data, copies } = raster.args;
  assert.equal(widthBytes, storedBefore.paper === '58' ? 48 : 72);
  assert.equal(copies, storedBefore.copies);
  const image = Buffer.concat([
    Buffer.from([0x1d, 0x76, 0x30, 0x00, widthBytes & 0xff, widthBytes >> 8, height & 0xff, height >> 8]),
    Buffer.from(data), Buffer.from([0x0a, 0x0a, 0x0a])]);
  const job = Buffer.concat([Buffer.from([0x1b, 0x40]), ...Array(copies).fill(image),
                             Buffer.from([0x1d, 0x56, 0x00, 0x1b, 0x70, 0x00, 0x19, 0xfa])]);
  assert.ok(printed.at(-1).equals(job), 'the test page job is its raster, once per copy');

  await server.control('panel/state', { print_settings: { can_edit: true } });
  await refresh();
  assert.equal((await shown()).locked, null);
});

test('the local print token is shown as text and copied to the clipboard', async () => {
  const hostile = '"><img src=x onerror="window.__hit=1">\'&';
  await storeOnDevice({ local_print_token: `  ${hostile}  ` });
  await refresh();
  assert.equal(await page.inputValue('#panel-print-token'), hostile);
  assert.equal(await page.$$eval('.print-server-card img', (nodes) => nodes.length), 0);
  assert.equal(await page.getAttribute('#panel-print-token', 'readonly'), '');
  await page.$eval('.print-server-card', (card) => card.scrollIntoView({ block: 'end' }));
  await session.screenshots('panel-printer-settings-token');

  assert.deepEqual(await press('#panel-copy-print-token'), [TOKEN_COPIED, 'ok']);
  assert.equal(await page.evaluate(() => navigator.clipboard.readText()), hostile);

  // A clipboard that refuses, then an empty token and a page without a clipboard: nothing shown.
  await page.evaluate(() => {
    window.__writeText = navigator.clipboard.writeText;
    navigator.clipboard.writeText = () => Promise.reject(new DOMException('denied', 'NotAllowedError'));
  });
  assert.deepEqual(await press('#panel-copy-print-token'), [TOKEN_COPY_FAILED, 'error']);
  await page.evaluate(() => { navigator.clipboard.writeText = window.__writeText; });
  await inPage((m) => { m.currentPanel().printer.settings.local_print_token = ''; m.renderApp(); });
  assert.equal(await press('#panel-copy-print-token'), null);
  await inPage((m, token) => {
    m.currentPanel().printer.settings.local_print_token = token;
    Object.defineProperty(navigator, 'clipboard', { value: undefined, configurable: true });
  }, hostile);
  assert.equal(await press('#panel-copy-print-token'), null);
  assert.equal(await page.evaluate(() => window.__hit ?? null), null);
});

test('printer names and texts from the store and the server are drawn as text', async () => {
  const hostile = '"><b id="planted" onmouseover="window.__hit=1">\'&amp;';
  const seed = await serverCopy();
  await storeOnDevice({ printer_name: hostile });
  await server.control('panel/state', { print_settings: {
    device: { platform: hostile, online: true, app_version: hostile },
    settings: { footer_text: hostile } } });
  await refresh();
  const form = await shown();
  assert.deepEqual([form.printers[0], form.printer, form.footer], [hostile, hostile, hostile]);
  assert.equal(form.device, `دستگاه: ${hostile} - آنلاین - نسخهٔ ${fa(hostile)}`);
  assert.equal(await page.$$eval('#planted', (nodes) => nodes.length), 0);
  await storeOnDevice({ printer_name: session.printer.queue });
  await server.control('panel/state', { print_settings: seed });
  await refresh();
});

test('a settlement asks for the settings of a load still running instead of the defaults', async () => {
  await server.control('panel/state', { print_settings: { settings: { auto_print: true } } });
  const settings = await inPage(async (m) => {
    const panel = m.currentPanel();
    panel.printer.settings = null;
    const running = panel.printer.load(true);
    const ensured = await panel.printer.ensure();
    await running;
    return ensured;
  });
  assert.equal(settings.auto_print, true);
  await server.control('panel/state', { print_settings: { settings: { auto_print: false } } });
  await refresh();
});
