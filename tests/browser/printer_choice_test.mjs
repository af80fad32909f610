// The receipt printer of a register without a management panel, in Chromium against the test
// server and the capture printer (a private cupsd with one raw queue): the status dialog offers
// the print service's printers with its default marked, and saves the chosen printer, paper and
// copies; a saved name the print service does not know prints on its default destination, and
// the page says so once, until a receipt goes to the saved printer again, in a banner that moves
// no control under the cashier's pointer.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { startSession, inPage as runInPage, quiet } from './support/harness.mjs';

const INVOICE_PERMIT = { offline_profile: 'universal_min', offline_allowlist: ['invoice.create'] };
const SAVED = 'تنظیمات چاپگر ذخیره شد.';
const DEFAULT_SUFFIX = ' (پیش\u200cفرض)';
const noticeOf = (unknown, used) => `چاپگر «${unknown}» در این سیستم شناخته نیست؛ رسید روی چاپگر پیش\u200cفرض «${used}» چاپ شد. چاپگر را در پنجرهٔ وضعیت انتخاب کنید.`;

let session;
let page;
const inPage = (fn, arg) => runInPage(page, fn, arg);
const idle = () => quiet(page);

async function click(selector) {
  await page.click(selector);
  await idle();
}

// The print service's default destination, set as its administrator would.
function setDefaultPrinter(queue) {
  const done = spawnSync('/usr/sbin/lpadmin', ['-d', queue],
                         { env: { ...process.env, CUPS_SERVER: session.printer.cupsServer } });
  assert.equal(done.status, 0, String(done.stderr));
}

async function quickInvoice(name) {
  await page.fill('#line-form input[name=name]', name);
  await page.fill('#line-form input[name=unit_price]', '10000');
  await click('#line-form button[type=submit]');
  await click('#submit-invoice');
}

const notice = () => page.evaluate(() => document.querySelector('.printer-notice')?.textContent ?? null);

// Where a control stands on the page, and whether a click there lands on it.
const boxOf = (selector) => page.locator(selector).boundingBox();
const SIZES = [{ width: 1280, height: 800 }, { width: 1024, height: 700 }];
async function boxesAtBothSizes(selectors) {
  const out = [];
  for (const size of SIZES) {
    await page.setViewportSize(size);
    await page.evaluate(() => window.scrollTo(0, 0));
    out.push(await Promise.all(selectors.map(boxOf)));
  }
  await page.setViewportSize(SIZES[0]);
  return out;
}
async function clickLandsOn(selector, box) {
  await page.evaluate((s) => {
    window.__landed = false;
    document.querySelector(s).addEventListener('click', () => { window.__landed = true; },
                                               { once: true, capture: true });
  }, selector);
  await page.mouse.click(box.x + box.width / 2, box.y + box.height / 2);
  await idle();
  return page.evaluate(() => window.__landed);
}

before(async () => {
  session = await startSession({ clock: true, controlled: true, printer: true });
  page = session.page;
  await session.server.control('script', { endpoint: 'panel_bootstrap', action: 'refuse',
    status: 503, code: 'unavailable', message: 'down', sticky: true });
  await session.server.control('settings', { permit: INVOICE_PERMIT });
  await page.waitForSelector('#login-form');
  await page.clock.pauseAt(Date.now() + 60_000);
  await page.fill('#login-form input[name=username]', 'cashier');
  await page.fill('#login-form input[name=password]', 'secret');
  await page.fill('#login-form input[name=pin]', '1234');
  await click('#login-form button[type=submit]');
  await page.waitForSelector('nav.tabs');
});

after(async () => {
  await session?.stop();
});

test('an unknown printer prints on the default destination and says so once', async () => {
  const { queue } = session.printer;
  setDefaultPrinter(queue);
  // The register's own default name, which no queue of this print service has.
  await session.command('save_print_settings', { settings: {
    ...(await session.command('print_settings')), printer_name: 'POS-80' } });
  const jobs = session.printer.jobs().length;

  // The cashier's next stops, at both window sizes: the line form's add button and the tabs.
  const steady = ['#line-form button[type=submit]', 'nav.tabs'];
  const before = await boxesAtBothSizes(steady);
  await quickInvoice('چای');
  assert.equal((await session.printer.waitForJobs(jobs + 1)).length, jobs + 1, 'the receipt was printed');
  assert.equal(await notice(), noticeOf('POS-80', queue));
  await session.screenshots('printer-fallback-notice');
  assert.deepEqual(await boxesAtBothSizes(steady), before, 'the banner moved no control');
  assert.ok(await clickLandsOn(steady[0], before[0][0]), 'a click where the button stood lands on it');

  // A second receipt: still the one notice, said once, not a second one.
  await quickInvoice('کیک');
  await session.printer.waitForJobs(jobs + 2);
  assert.equal(await page.locator('.printer-notice').count(), 1);
  assert.equal(await notice(), noticeOf('POS-80', queue));
});

test('the status dialog chooses the printer, the paper and the copies; the notice then ends', async () => {
  const { queue } = session.printer;
  await click('#open-status');
  await page.waitForSelector('dialog.status-dialog #status-printer-save:not([disabled])');
  const offered = await page.$$eval('#status-printer-name option', (options) =>
    options.map((o) => [o.value, o.textContent, o.selected]));
  assert.deepEqual(offered, [['POS-80', 'POS-80', true], [queue, queue + DEFAULT_SUFFIX, false]]);
  await session.screenshots('printer-choice-dialog');

  await page.selectOption('#status-printer-name', queue);
  await page.selectOption('#status-paper', '58');
  await page.fill('#status-copies', '۲');
  await click('#status-printer-save');
  assert.equal(await inPage((m) => m.uiState.toast?.text), SAVED);
  const stored = await session.command('print_settings');
  assert.deepEqual([stored.printer_name, stored.paper, stored.copies], [queue, '58', 2]);
  assert.equal(await notice(), null, 'a chosen printer ends the notice');
  await click('#status-close');

  // The next receipt goes to the chosen printer, twice, with no notice.
  const jobs = session.printer.jobs().length;
  await quickInvoice('آب');
  assert.equal((await session.printer.waitForJobs(jobs + 1)).length, jobs + 1);
  assert.equal(await notice(), null);
});
