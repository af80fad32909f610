// What a cashier reads when things fail, in Chromium against the browser host and a test server
// scripted to answer with faults: every toast and every sync issue is Persian whole (no Latin
// word outside the left-to-right isolates of a path or a name), the technical words stay on the
// status dialog's muted detail line and on an issue's detail line; and a server that refuses the
// device's session is told as such, with the sign-in offered, rather than as a network that is
// down.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import path from 'node:path';
import { writeFileSync } from 'node:fs';
import {
  startSession, inPage as runInPage, pauseClock, quiet, waitForToast,
} from './support/harness.mjs';

const POLL_MS = 15000;
const SESSION_REFUSED_WARNING =
  'سرور نشست این دستگاه را نپذیرفت و اسناد به سرور فرستاده نمی\u200cشوند؛ برای ادامهٔ سینک ' +
  'دوباره آنلاین وارد شوید.';
const SESSION_REFUSED_LABEL = 'نشست دستگاه را سرور نپذیرفت';
const SIGN_IN_AGAIN = 'ورود دوباره';
const REFUSED_WITHOUT_MESSAGE = 'سینک ناموفق بود.';

let session;
let page;

const inPage = (fn, arg) => runInPage(page, fn, arg);

async function ok(name, args) {
  const answer = await session.command(name, args);
  if (answer && typeof answer === 'object' && 'rejected' in answer) {
    throw new Error(`${name}: ${JSON.stringify(answer.rejected)}`);
  }
  return answer;
}

// The Latin words of a text outside its left-to-right isolates (U+2066..U+2069), where a path
// or a printer's name stands as it is.
function latinWords(text) {
  let outside = '';
  let depth = 0;
  for (const ch of text) {
    if (ch === '\u2066' || ch === '\u2067' || ch === '\u2068') depth += 1;
    else if (ch === '\u2069') depth = Math.max(0, depth - 1);
    else if (depth === 0) outside += ch;
  }
  return outside.match(/[A-Za-z]+/g) ?? [];
}

function assertPersian(text, label) {
  assert.ok(typeof text === 'string' && text !== '', `${label}: a text`);
  assert.deepEqual(latinWords(text), [], `${label}: ${JSON.stringify(text)}`);
}

const waitToast = (pass) => waitForToast(page, pass);

const clearToast = () => inPage((m) => { m.uiState.toast = null; m.renderApp(); });

async function openDialog() {
  await page.click('#open-status');
  await page.waitForSelector('dialog.status-dialog[open] #status-printer-save:not([disabled])');
}

const syncDetail = () => page.evaluate(() => {
  const line = document.querySelector('#status-sync-detail');
  return line ? line.textContent : null;
});

async function reloadPage() {
  await page.reload();
  await page.waitForSelector('#open-status');
  await pauseClock(page);
}

before(async () => {
  session = await startSession({ controlled: true, clock: true });
  page = session.page;
  await ok('login', { username: 'cashier', password: 'secret', pin: '1234', businessId: null });
  await reloadPage();
});

after(async () => {
  await session?.stop();
});

// Each scripted heartbeat makes the manual sync fail at its first call.
const SYNC_FAILURES = [
  { label: 'a plain 500', script: { action: 'respond', status: 500, body: 'Internal Server Error',
                                    content_type: 'text/plain' },
    text: 'پاسخ سرور معتبر نیست: سرور با خطا پاسخ داد.', detail: /syntax error/ },
  { label: 'a gateway\'s page', script: { action: 'respond', status: 502,
                                          body: '<html><body><h1>502 Bad Gateway</h1></body></html>',
                                          content_type: 'text/html' },
    text: 'پاسخ سرور معتبر نیست: سرور با خطا پاسخ داد.', detail: /invalid literal/ },
  { label: 'a cut body', script: { action: 'respond', status: 200, body: '{"success":tru' },
    text: 'پاسخ سرور معتبر نیست: پاسخ سرور خوانده نشد.', detail: /line 1/ },
  { label: 'no answer', script: { action: 'drop' },
    text: 'ارتباط با سرور برقرار نشد: ارتباط با سرور در میانهٔ کار قطع شد.', detail: /Empty reply/ },
  { label: 'a coded 500 in English', script: { action: 'refuse', status: 500, code: 'server_error',
                                               message: 'Server Error' },
    text: 'سرور با خطا پاسخ داد.', detail: /Server Error/ },
];

test('a failed manual sync: a Persian toast, the technical words on the dialog\'s detail line', async () => {
  await openDialog();
  for (const c of SYNC_FAILURES) {
    await session.server.control('script', { endpoint: 'heartbeat', ...c.script });
    await clearToast();
    await page.click('#status-sync');
    const shown = await waitToast((text) => text !== '');
    assert.equal(shown.text, c.text, c.label);
    assert.equal(shown.kind, 'error', c.label);
    assertPersian(shown.text, c.label);
    await quiet(page);
    const detail = await syncDetail();
    assert.match(detail ?? '', c.detail, `${c.label}: the detail line`);
    if (c.label === 'a plain 500') await session.screenshots('failure-texts-sync-500');
  }
  const line = await page.evaluate(() => {
    const node = document.querySelector('#status-sync-detail');
    return { dir: node.getAttribute('dir'), muted: node.classList.contains('muted') };
  });
  assert.deepEqual(line, { dir: 'ltr', muted: true });
  // A sync that succeeds closes the dialog; the next opening shows no old detail.
  await page.click('#status-sync');
  await waitToast((text) => text.startsWith('سینک انجام شد'));
  await openDialog();
  assert.equal(await syncDetail(), null);
  await page.click('#status-close');
});

test('sync issues read Persian; the server\'s code and words are the muted detail line', async () => {
  const { server } = session;
  await server.control('operation', { type: 'expense.create', status: 'failed', message: 'upper' });
  await server.control('operation', { type: 'order.create', status: 'conflict',
                                      conflict_type: 'version_mismatch',
                                      message: 'based on version 3' });
  const [item] = await ok('menu');
  await ok('create_order', { table: '2', note: '',
    items: [{ name: item.name, qty: 1, unit_price: item.price, discount: 0 }] });
  await ok('create_expense', { amount: 30000, category: 'خرید', description: 'شیر' });
  await ok('sync_now');
  await reloadPage();
  await page.click('.tabs [data-view="history"]');
  await page.waitForSelector('.ledger .issues-card');
  const rows = await page.evaluate(() => [...document.querySelectorAll('.issue-row')].map((row) => ({
    message: row.querySelector('.issue-message')?.textContent ?? null,
    detail: row.querySelector('.issue-detail')?.textContent ?? null,
    dir: row.querySelector('.issue-detail bdi')?.getAttribute('dir') ?? null,
  })));
  assert.equal(rows.length, 2, JSON.stringify(rows));
  for (const row of rows) assertPersian(row.message, 'an issue\'s message');
  const byDetail = Object.fromEntries(rows.map((row) => [row.detail, row]));
  assert.equal(byDetail.upper?.message, REFUSED_WITHOUT_MESSAGE);
  assert.equal(byDetail.version_mismatch?.message,
               'این سند روی سرور تغییر کرده و نسخهٔ این دستگاه قدیمی است.');
  assert.ok(rows.every((row) => row.dir === 'ltr'));
  await page.locator('.issues-card').scrollIntoViewIfNeeded();
  await session.screenshots('failure-texts-issues');
});

test('a backup folder that cannot be made and a printer that cannot be reached: Persian toasts', async () => {
  const blocker = path.join(session.dataDir, 'plain-file');
  writeFileSync(blocker, 'not a folder');
  await openDialog();
  await clearToast();
  await page.fill('#backup-dir', path.join(blocker, 'backups'));
  await page.click('#backup-dir-save');
  const folder = await waitToast((text) => text !== '');
  assert.equal(folder.kind, 'error');
  assert.equal(folder.text, 'پوشهٔ پشتیبان ساخته نشد: بخشی از این مسیر پوشه نیست.');
  assertPersian(folder.text, 'the backup folder');
  await session.screenshots('failure-texts-backup-folder');
  await page.click('#status-close');

  // The register's print service is not there (no print service runs for this host).
  const settings = await ok('print_settings');
  await ok('save_print_settings', { settings: { ...settings, printer_name: 'Kitchen-80' } });
  await clearToast();
  await page.click('.tabs [data-view="orders"]');
  await page.waitForSelector('.order-grid [data-print]');
  await page.locator('.order-grid [data-print]').first().click();
  const printed = await waitToast((text) => text !== '');
  assert.equal(printed.kind, 'error');
  assert.match(printed.text, /^چاپگر باز نشد: /);
  assertPersian(printed.text, 'the print failure');
  assert.doesNotMatch(printed.text, /0x/);
  await session.screenshots('failure-texts-print');
});

test('a server that refuses the session says so and offers the sign-in; signing in again ends it', async () => {
  await clearToast();
  await session.server.control('script', { endpoint: 'heartbeat', action: 'refuse', status: 401,
                                           code: 'unauthenticated', message: 'Unauthenticated.',
                                           sticky: true });
  await page.clock.runFor(POLL_MS);
  await quiet(page);
  await page.waitForSelector('.warnings [data-sign-in-again]');
  const shown = await page.evaluate(() => ({
    chip: document.querySelector('#open-status').textContent,
    warning: document.querySelector('.warning.danger span')?.textContent ?? null,
    button: document.querySelector('[data-sign-in-again]').textContent.trim(),
  }));
  assert.equal(shown.warning, SESSION_REFUSED_WARNING);
  assert.ok(shown.chip.startsWith(SESSION_REFUSED_LABEL), shown.chip);
  assert.equal(shown.button, SIGN_IN_AGAIN);
  await session.screenshots('failure-texts-session-refused');

  // The manual sync says the same, not that the network is down.
  await openDialog();
  await page.click('#status-sync');
  const refused = await waitToast((text) => text !== '');
  assert.equal(refused.text, 'سرور نشست این دستگاه را نپذیرفت؛ دوباره آنلاین وارد شوید.');
  await page.click('#status-close');

  // Selling offline under the permit goes on meanwhile.
  await ok('create_expense', { amount: 10000, category: 'خرید', description: 'نان' });

  await page.click('[data-sign-in-again]');
  await page.waitForSelector('#login-panel:not(.hidden) #login-form');
  await session.screenshots('failure-texts-sign-in-again');
  // The server takes the new sign-in.
  await session.server.control('reset', {});
  await page.fill('#login-form input[name=username]', 'cashier');
  await page.fill('#login-form input[name=password]', 'secret');
  await page.fill('#login-form input[name=pin]', '1234');
  await page.click('#login-form button[type=submit]');
  await page.waitForSelector('#open-status');
  await quiet(page);
  assert.equal(await page.$('[data-sign-in-again]'), null);
  const status = await ok('status');
  assert.ok(!status.warnings.some((w) => w.code === 'session_refused'), JSON.stringify(status));
  assert.notEqual(status.state_label, SESSION_REFUSED_LABEL);
});
