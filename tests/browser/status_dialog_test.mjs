// The status dialog, the sync issues card and the offline report card in Chromium against the
// real command surface and the test server: what the cashier sees of the register's state, the
// backup folder and exit preference they set, the manual sync, the retry of a failed operation
// and the encrypted local backup.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import path from 'node:path';
import {
  startSession, fa, inPage as runInPage, drawnToast, waitForToast, quiet,
} from './support/harness.mjs';

const NEVER_SYNCED = 'هنوز سینک نشده';
const ROWS = ['اتصال', 'آخرین سینک', 'پایان مجوز آفلاین', 'صف عملیات', 'دستگاه'];
const SYNC_NOTHING_SENT = 'سینک انجام شد؛ عملیاتی برای ارسال نبود.';
const DIR_SAVED = 'مسیر پوشهٔ پشتیبان ذخیره شد.';
const DIR_OPENED = 'پوشهٔ پشتیبان باز شد.';
const DIR_NOT_ABSOLUTE = 'مسیر پوشهٔ پشتیبان باید کامل باشد.';
const DIR_TOO_LONG = 'مسیر پوشهٔ پشتیبان نباید بیش از ۱,۰۲۴ نویسه باشد.';
const PREF_SAVED = 'تنظیم پشتیبان\u200cگیری هنگام خروج ذخیره شد.';
const PREF_INVALID = 'ترجیح پشتیبان\u200cگیری هنگام خروج نامعتبر است.';
const NO_CONNECTION = 'ارتباط با سرور برقرار نشد';
const SYNC_FAILED = 'سینک دستی انجام نشد: ';
const BLOCKED_LABEL = 'آفلاین، مجوز پایان\u200cیافته';
const ISSUES_HEADING = ' عملیات نیازمند بررسی';
const ISSUES_NOTE = 'تعارض\u200cها بدون تصمیم سرور دوباره ارسال نمی\u200cشوند؛ فقط عملیات ناموفق قابل تلاش دوباره است.';
const RETRY = ' تلاش دوباره';
const RETRY_QUEUED = 'عملیات ناموفق برای تلاش دوباره در صف قرار گرفت.';
const RETRY_NOTHING = 'این عملیات دیگر ناموفق نیست؛ چیزی دوباره در صف قرار نگرفت.';
const RECORDED_OFFLINE = 'آفلاین ثبت\u200cشده';
const POLL_MS = 15000;
const SYNC_RUNNING = 'در حال سینک…';
const SYNC_STILL_RUNNING = 'سینک دستی هنوز در جریان است؛ نتیجهٔ آن پس از پایان نشان داده می\u200cشود.';
const ENDING_UNDER_A_MINUTE =
  'تا پایان مجوز آفلاین کمتر از یک دقیقه مانده است؛ دستگاه را آنلاین کنید.';

let session;
let page;
// Names of the commands the page sent, in order.
const sent = [];

// Resolves with the command's answer; a refusal fails the test.
async function ok(name, args) {
  const answer = await session.command(name, args);
  if (answer && typeof answer === 'object' && 'rejected' in answer) {
    throw new Error(`${name}: ${JSON.stringify(answer.rejected)}`);
  }
  return answer;
}

const inPage = (fn, arg) => runInPage(page, fn, arg);

// Reloads the page on the register's current state and stops its clock, so no poll or toast
// timer runs under the test.
async function reloadPage() {
  await page.reload();
  await page.waitForSelector('#open-status');
  const now = await page.evaluate(() => Date.now());
  await page.clock.pauseAt(now + 1000);
}

const toast = () => drawnToast(page);
const waitToast = (match) => waitForToast(page, match);

const clearToast = () => inPage((m) => { m.uiState.toast = null; m.renderApp(); });

// Opens the dialog as the cashier does and waits until its printer choice has been read.
async function openDialog() {
  await page.click('#open-status');
  await page.waitForSelector('dialog.status-dialog[open] #status-printer-save:not([disabled])');
}

const readDialog = () => page.evaluate(() => {
  const dialog = document.querySelector('dialog.status-dialog');
  if (!dialog) return null;
  return {
    open: dialog.open,
    heading: dialog.querySelector('h2').textContent,
    rows: [...dialog.querySelectorAll('dl > div')].map((div) => [
      div.querySelector('dt').textContent,
      div.querySelector('dd').textContent,
      div.querySelector('dd').getAttribute('dir'),
    ]),
    folder: dialog.querySelector('#backup-dir').value,
    folderDir: dialog.querySelector('#backup-dir').getAttribute('dir'),
    preference: dialog.querySelector('#backup-exit-pref').value,
    options: [...dialog.querySelectorAll('#backup-exit-pref option')].map((o) => [o.value, o.textContent]),
    buttons: [...dialog.querySelectorAll('button')].map((b) => [b.id, b.textContent, b.disabled]),
    notes: [...dialog.querySelectorAll('p.muted')].map((p) => p.textContent),
    syncIcon: dialog.querySelector('#status-sync svg') !== null,
  };
});

// The dialogs the cashier sees. A closed dialog leaves the page on its 'close' event, which the
// browser fires a task after the close: counting the elements would race that task.
const dialogCount = () => page.evaluate(() => document.querySelectorAll('dialog[open]').length);

// Both cards close today's ledger: the local tabs show it under their today tab.
async function showLedger() {
  await page.click('.tabs [data-view="history"]');
  await page.waitForSelector('.ledger .report-card');
}

before(async () => {
  session = await startSession({ controlled: true, clock: true });
  page = session.page;
  page.on('request', (request) => {
    if (!request.url().endsWith('/__command')) return;
    try {
      sent.push(JSON.parse(request.postData()).name);
    } catch {
      // Not a command call.
    }
  });
  // Without the catalogue at login the register has not synchronised yet.
  await session.server.control('script', { endpoint: 'catalog_snapshot', action: 'refuse',
                                           status: 503, code: 'down', message: 'down' });
  await ok('login', { username: 'cashier', password: 'secret', pin: '1234', businessId: null });
  await reloadPage();
});

after(async () => {
  await session?.stop();
});

test('the dialog shows the register as it was when opened: never synced, then synced', async () => {
  const status = await ok('status');
  assert.equal(status.last_sync_at, null, 'the register starts unsynchronised');
  const folder = (await ok('backup_directory')).path;
  await openDialog();
  const shown = await readDialog();
  assert.equal(shown.heading, 'جزئیات وضعیت');
  assert.deepEqual(shown.rows, [
    [ROWS[0], status.state_label, null],
    [ROWS[1], NEVER_SYNCED, null],
    [ROWS[2], status.lease.offline_until, null],
    [ROWS[3], '۰، تعارض ۰', null],
    [ROWS[4], status.device_uuid, 'ltr'],
  ]);
  assert.equal(shown.folder, folder);
  assert.equal(shown.folderDir, 'ltr');
  assert.equal(shown.preference, 'ask');
  assert.deepEqual(shown.options, [['ask', 'پرسیدن'], ['always', 'همیشه'], ['never', 'هرگز']]);
  assert.deepEqual(shown.buttons, [
    ['backup-dir-save', 'ذخیرهٔ مسیر', false],
    ['backup-dir-open', 'باز\u200cکردن پوشه', false],
    ['status-printer-save', 'ذخیره تنظیمات', false],
    ['status-close', 'بستن', false],
    ['status-sync', ' سینک دستی', false],
  ]);
  assert.deepEqual(shown.notes, [
    'پشتیبان با کلید محلی همین دستگاه رمزنگاری می\u200cشود؛ مسیر باید کامل و قابل\u200cنوشتن باشد.',
    '«همیشه» بدون پرسش پشتیبان می\u200cگیرد و «هرگز» صندوق را بدون پشتیبان می\u200cبندد.',
  ]);
  assert.ok(shown.syncIcon, 'the sync button carries its icon');
  await session.screenshots('status-dialog');

  // A manual sync stores the new status, closes the dialog and says what it did: nothing waited.
  await page.click('#status-sync');
  await waitToast(SYNC_NOTHING_SENT);
  assert.equal(await dialogCount(), 0);
  const synced = await ok('status');
  assert.notEqual(synced.last_sync_at, null);
  assert.equal(await inPage((m) => m.uiState.status.last_sync_at), synced.last_sync_at);

  await openDialog();
  assert.deepEqual((await readDialog()).rows[1], [ROWS[1], synced.last_sync_at, null]);
  // Escape closes it like the close button, and it leaves the page.
  await page.keyboard.press('Escape');
  await page.waitForFunction(() => document.querySelector('dialog') === null, null, { polling: 50 });
  await openDialog();
  await page.click('#status-close');
  assert.equal(await dialogCount(), 0);
});

test('the close and manual-sync buttons are in reach without scrolling at both window sizes', async () => {
  for (const size of [{ width: 1280, height: 800 }, { width: 1024, height: 700 }]) {
    await page.setViewportSize(size);
    await openDialog();
    const reach = await page.evaluate(() => ['#status-close', '#status-sync'].map((id) => {
      const button = document.querySelector(id);
      const box = button.getBoundingClientRect();
      const hit = document.elementFromPoint(box.left + box.width / 2, box.top + box.height / 2);
      return [id, button.contains(hit)];
    }));
    assert.deepEqual(reach, [['#status-close', true], ['#status-sync', true]], JSON.stringify(size));
    await page.click('#status-close');
    assert.equal(await dialogCount(), 0);
  }
  await page.setViewportSize({ width: 1280, height: 800 });
});

test('backup folder: unchanged without a request, refused with the typed text kept (too long: unsent), saved trimmed', async () => {
  const before = (await ok('backup_directory')).path;
  const chosen = path.join(session.dataDir, 'cashier backups');
  await openDialog();

  sent.length = 0;
  await page.click('#backup-dir-save');
  await waitToast(DIR_SAVED);
  assert.ok(!sent.includes('set_backup_directory'), JSON.stringify(sent));

  await clearToast();
  // Enter in the field does what the save beside it does.
  await page.fill('#backup-dir', 'backups/relative');
  await page.press('#backup-dir', 'Enter');
  assert.equal((await waitToast(DIR_NOT_ABSOLUTE)).kind, 'error');
  assert.equal((await readDialog()).folder, 'backups/relative');
  assert.equal((await ok('backup_directory')).path, before);

  // A folder past the register's bound is refused by the page itself: nothing is sent and the
  // typed path stays for the cashier to shorten.
  await clearToast();
  sent.length = 0;
  const long = path.join(session.dataDir, 'ب'.repeat(1030));
  await page.fill('#backup-dir', long);
  await page.click('#backup-dir-save');
  assert.equal((await waitToast(DIR_TOO_LONG)).kind, 'error');
  assert.equal((await readDialog()).folder, long);
  assert.ok(!sent.includes('set_backup_directory'), JSON.stringify(sent));
  assert.equal((await ok('backup_directory')).path, before);

  await page.fill('#backup-dir', `   ${chosen}  `);
  await page.click('#backup-dir-save');
  await waitToast(DIR_SAVED);
  assert.equal((await readDialog()).folder, chosen);
  assert.equal((await ok('backup_directory')).path, chosen);

  // Opening saves a changed folder first, then asks the desktop to show it. The desktop's file
  // manager may be missing here; the page then shows the native side's text.
  const other = path.join(session.dataDir, 'other backups');
  await clearToast();
  sent.length = 0;
  await page.fill('#backup-dir', other);
  await page.click('#backup-dir-open');
  const shown = await waitToast((text) => text !== '');
  assert.deepEqual(sent.filter((n) => n.endsWith('backup_folder') || n === 'set_backup_directory'),
                   ['set_backup_directory', 'open_backup_folder']);
  assert.ok(shown.text === DIR_OPENED || shown.kind === 'error', JSON.stringify(shown));

  // Back to the first chosen folder for the local backup below.
  await page.fill('#backup-dir', chosen);
  await page.click('#backup-dir-save');
  await waitToast(DIR_SAVED);
  assert.equal((await ok('backup_directory')).path, chosen);
  await page.click('#status-close');
});

test('exit preference: stored on change, rolled back when the native side refuses it', async () => {
  await openDialog();
  await page.selectOption('#backup-exit-pref', 'always');
  await waitToast(PREF_SAVED);
  assert.equal(await ok('backup_exit_preference'), 'always');

  // A value the native side refuses (an option the page never offers) leaves state and select.
  await clearToast();
  await page.evaluate(() => {
    const option = document.createElement('option');
    option.value = 'sometimes';
    option.textContent = 'sometimes';
    document.querySelector('#backup-exit-pref').append(option);
  });
  await page.selectOption('#backup-exit-pref', 'sometimes');
  assert.equal((await waitToast(PREF_INVALID)).kind, 'error');
  assert.equal((await readDialog()).preference, 'always');
  assert.equal(await inPage((m) => m.uiState.backupExit), 'always');
  assert.equal(await ok('backup_exit_preference'), 'always');
  await page.click('#status-close');

  await openDialog();
  assert.equal((await readDialog()).preference, 'always');
  await page.click('#status-close');
  await ok('set_backup_exit_preference', { preference: 'ask' });
});

test('a failed manual sync shows why and keeps the dialog open', async () => {
  await session.server.control('script', { endpoint: 'heartbeat', action: 'drop', sticky: true });
  try {
    await openDialog();
    await clearToast();
    await page.click('#status-sync');
    const shown = await waitToast((text) => text.startsWith(NO_CONNECTION));
    assert.equal(shown.kind, 'error');
    assert.equal((await readDialog())?.open, true);
    assert.equal(await toastOnTop(), true, 'the failure is read above the dialog');
    // The dialog itself says in Persian what failed, under its rows, and the rows show the
    // register as it is after the failure, not as it was when the dialog opened.
    await quiet(page);
    const failure = await page.evaluate(() => {
      const block = document.querySelector('dialog.status-dialog #status-sync-failure');
      return block && {
        text: block.querySelector('.status-failure')?.textContent ?? null,
        underRows: block.previousElementSibling?.tagName ?? null,
        detailInside: block.contains(document.querySelector('#status-sync-detail')),
      };
    });
    assert.deepEqual(failure, { text: SYNC_FAILED + shown.text, underRows: 'DL',
                                detailInside: true });
    const now = await ok('status');
    assert.equal((await readDialog()).rows[0][1], now.state_label);
    await session.screenshots('status-dialog-sync-failed');
    await page.click('#status-close');
  } finally {
    await session.server.control('reset', {});
  }
});

// The page's scroll offset, and the dialog's own: where it stands and where its end is.
const offsets = () => page.evaluate(() => {
  const dialog = document.querySelector('dialog.status-dialog');
  return {
    page: document.scrollingElement.scrollTop,
    dialog: dialog?.scrollTop ?? 0,
    end: dialog ? dialog.scrollHeight - dialog.clientHeight : 0,
    tall: document.scrollingElement.scrollHeight > innerHeight,
  };
});

// Waits until the dialog's own scroll answers `reached` (given its offsets).
async function dialogAt(reached, limitMs = 30_000) {
  const end = Date.now() + limitMs;
  for (;;) {
    const at = await offsets();
    if (reached(at)) return at;
    if (Date.now() > end) throw new Error(`the dialog stayed at ${at.dialog} of ${at.end}`);
    await new Promise((resolve) => setTimeout(resolve, 10));
  }
}

test('a wheel over the open dialog or its backdrop never scrolls the page behind it', async () => {
  const size = page.viewportSize();
  // A short window: the page and the dialog each have more than the window shows.
  await page.setViewportSize({ width: 1024, height: 480 });
  try {
    await showLedger();
    await openDialog();
    const start = await offsets();
    assert.deepEqual([start.page, start.dialog, start.tall, start.end > 0], [0, 0, true, true]);
    const box = await page.locator('dialog.status-dialog').boundingBox();
    // Over the backdrop, then over the dialog to its end and past it. The wheels are taken in
    // their order: once a last one back up has moved the dialog, each one before it has done all
    // it would.
    await page.mouse.move(8, 240);
    await page.mouse.wheel(0, 300);
    await page.mouse.move(box.x + box.width / 2, box.y + 20);
    for (let i = 0; i < 4; i += 1) await page.mouse.wheel(0, 1500);
    await dialogAt((at) => at.dialog >= at.end - 1);
    await page.mouse.wheel(0, 1500);
    await page.mouse.wheel(0, -100);
    await dialogAt((at) => at.dialog < at.end - 1);
    assert.equal((await offsets()).page, 0, 'the page behind the dialog scrolled');
    await page.click('#status-close');
    assert.equal((await offsets()).page, 0);
  } finally {
    await page.setViewportSize(size);
  }
});

const COPIES_RANGE = 'تعداد نسخه باید عددی از ۱ تا ۵ باشد؛ چیزی ذخیره نشد.';
const PRINTER_SAVED = 'تنظیمات چاپگر ذخیره شد.';

// The colour the screen shows at one point, read from a screenshot in a blank page of its own
// (the register's page allows no image from data).
async function pixelAt(x, y) {
  const png = await page.screenshot({ clip: { x, y, width: 1, height: 1 } });
  const probe = await session.context.newPage();
  try {
    return await probe.evaluate(async (data) => {
      const image = new Image();
      image.src = `data:image/png;base64,${data}`;
      await image.decode();
      const canvas = document.createElement('canvas');
      canvas.width = 1;
      canvas.height = 1;
      const context = canvas.getContext('2d');
      context.drawImage(image, 0, 0);
      return [...context.getImageData(0, 0, 1, 1).data.slice(0, 3)];
    }, png.toString('base64'));
  } finally {
    await probe.close();
  }
}

// Whether the cashier sees the toast: the screen shows its own background colour near its
// corner, not the dialog or the dimmed page drawn over it.
const toastOnTop = () => page.evaluate(() => {
  const node = document.querySelector('.toast');
  if (!node) return null;
  const box = node.getBoundingClientRect();
  return { x: Math.round(box.left + 6), y: Math.round(box.top + box.height / 2),
           colour: getComputedStyle(node).backgroundColor };
}).then(async (probe) => {
  if (!probe) return false;
  const [r, g, b] = await pixelAt(probe.x, probe.y);
  return probe.colour === `rgb(${r}, ${g}, ${b})`;
});

test('a toast shows above the open dialog; the copies field refuses what it cannot store', async () => {
  await openDialog();
  const stored = async () => (await ok('print_settings')).copies;
  const before = await stored();
  // Enter in the field does what the save beside it does.
  for (const [typed, enter] of [['9', false], ['a', true], ['0', false], ['-2', true]]) {
    await clearToast();
    await page.fill('#status-copies', typed);
    if (enter) await page.press('#status-copies', 'Enter');
    else await page.click('#status-printer-save');
    assert.deepEqual(await waitToast(COPIES_RANGE), { text: COPIES_RANGE, kind: 'error' }, typed);
    assert.equal(await toastOnTop(), true, 'the refusal is read above the dialog');
    // What was typed stays for the correction, its digits in Persian, and nothing was stored.
    assert.equal(await page.inputValue('#status-copies'), fa(typed));
    assert.equal(await stored(), before, typed);
  }
  await session.screenshots('status-dialog-toast');

  for (const [typed, copies, shown] of [['۳', 3, '۳'], [' 2 ', 2, '۲']]) {
    await clearToast();
    await page.fill('#status-copies', typed);
    await page.click('#status-printer-save');
    await waitToast(PRINTER_SAVED);
    assert.equal(await toastOnTop(), true);
    assert.equal(await stored(), copies, typed);
    assert.equal(await page.inputValue('#status-copies'), shown, 'the field shows what was stored');
  }
  await page.click('#status-close');
  await ok('save_print_settings', { settings: { ...(await ok('print_settings')), copies: before } });
});

// A failed expense and a conflicting order, as the server answered their pushes.
async function makeIssues() {
  const { server } = session;
  await server.control('operation', { type: 'order.create', status: 'conflict',
                                      conflict_type: 'version_mismatch', message: 'نسخهٔ سفارش قدیمی است' });
  await server.control('operation', { type: 'expense.create', status: 'failed', message: 'دستهٔ هزینه نامعتبر' });
  await server.control('operation', { type: 'expense.create', status: 'failed', message: '' });
  const [item] = await ok('menu');
  await ok('create_order', { table: '4', note: '',
    items: [{ name: item.name, qty: 1, unit_price: item.price, discount: 0 }] });
  const first = await ok('create_expense', { amount: 50000, category: 'خرید', description: 'شیر' });
  const second = await ok('create_expense', { amount: 20000, category: 'خرید', description: 'نان' });
  await ok('sync_now');
  return { first: first.client_uuid, second: second.client_uuid };
}

const readIssues = () => page.evaluate(() => {
  const card = document.querySelector('.ledger .issues-card');
  if (!card) return null;
  return {
    heading: card.querySelector('.card-head h2').textContent,
    icon: card.querySelector('.card-head h2 svg')?.getAttribute('class') ?? null,
    count: card.querySelector('.card-head .muted').textContent,
    note: card.querySelector(':scope > p.muted').textContent,
    rows: [...card.querySelectorAll('.issue-row')].map((row) => ({
      kind: row.querySelector('.issue-head strong').textContent,
      pill: [row.querySelector('.pill').className, row.querySelector('.pill').textContent],
      meta: row.querySelector(':scope > div.muted').textContent,
      message: row.querySelector('.issue-message')?.textContent ?? null,
      detail: row.querySelector('.issue-detail')?.textContent ?? null,
      retry: row.querySelector('[data-retry-issue]')
        ? [row.querySelector('[data-retry-issue]').getAttribute('data-retry-issue'),
           row.querySelector('[data-retry-issue]').textContent]
        : null,
    })),
  };
});

test('sync issues: a failed operation is queued again, a conflict waits, a stale retry queues nothing', async () => {
  const { first, second } = await makeIssues();
  await reloadPage();
  await showLedger();
  const issues = await ok('sync_issues');
  assert.equal(issues.length, 3);
  const shown = await readIssues();
  assert.equal(shown.heading, ISSUES_HEADING);
  assert.match(shown.icon, /\bmi-alert-circle\b/);
  assert.equal(shown.count, '۳ مورد');
  assert.equal(shown.note, ISSUES_NOTE);
  assert.deepEqual(shown.rows, issues.map((issue) => ({
    kind: issue.kind_label,
    pill: [`pill ${issue.status}`, issue.status_label],
    meta: issue.created_at_label + '، تلاش ' + fa(issue.attempts),
    message: issue.message === '' ? null : issue.message,
    detail: issue.detail === '' ? null : issue.detail,
    retry: issue.status === 'failed' ? [issue.client_uuid, RETRY] : null,
  })));
  const withStatus = (cls) => shown.rows.filter((row) => row.pill[0] === cls);
  assert.equal(withStatus('pill conflict').length, 1);
  assert.equal(withStatus('pill conflict')[0].retry, null, 'a conflict has no retry');
  // The server's Persian words are the conflict's message; its code is the muted detail line.
  assert.equal(withStatus('pill conflict')[0].message, 'نسخهٔ سفارش قدیمی است');
  assert.equal(withStatus('pill conflict')[0].detail, 'version_mismatch');
  assert.equal(withStatus('pill failed').length, 2);

  // The second expense is queued again elsewhere; its button on the page is now stale.
  assert.equal(await ok('retry_issue', { clientUuid: second }), true);
  await page.click(`[data-retry-issue="${second}"]`);
  assert.equal((await waitToast(RETRY_NOTHING)).kind, 'error');
  assert.deepEqual((await readIssues()).rows.map((row) => row.retry?.[0] ?? null).sort(),
                   [first, null].sort());

  await clearToast();
  sent.length = 0;
  await page.click(`[data-retry-issue="${first}"]`);
  assert.equal((await waitToast(RETRY_QUEUED)).kind, 'ok');
  assert.ok(!sent.includes('sync_now'), 'a retry waits for the next sync');
  const left = await readIssues();
  assert.deepEqual(left.rows.map((row) => [row.pill[0], row.retry]), [['pill conflict', null]]);
  assert.equal(left.count, '۱ مورد');
});

test('offline report card: five figures, the audit trail and an encrypted local backup', async () => {
  await showLedger();
  const report = await ok('offline_report');
  const queue = report.documents_pending + report.documents_failed + report.documents_conflict;
  // The scene above: one conflicting order, two expenses back in the queue.
  assert.deepEqual([report.orders_total, report.expenses_total, report.documents_conflict, queue],
                   [1, 2, 1, 3]);
  const readReport = () => page.evaluate(() => {
    const card = document.querySelector('.ledger .report-card');
    return {
      heading: card.querySelector('.card-head h2').textContent,
      icon: card.querySelector('.card-head h2 svg')?.getAttribute('class') ?? null,
      scope: card.querySelector('.card-head .muted').textContent,
      stats: [...card.querySelectorAll('.stats > div')].map((d) =>
        [d.querySelector('span').textContent, d.querySelector('strong').textContent,
         d.querySelector('small').textContent]),
      subtitle: card.querySelector('h3.report-subtitle').textContent,
      audits: [...card.querySelectorAll('.audit-list li')].map((li) =>
        [li.querySelector('.audit-label').textContent,
         li.querySelector('.audit-detail')?.textContent ?? null,
         li.querySelector('time').textContent]),
      empty: card.querySelector(':scope > p.muted')?.textContent ?? null,
      backup: [card.querySelector('#create-backup').textContent,
               card.querySelector('#create-backup').disabled],
      note: card.querySelector('.report-actions .muted').textContent,
    };
  });
  const shown = await readReport();
  assert.equal(shown.heading, ' گزارش تغییرات آفلاین');
  assert.match(shown.icon, /\bmi-chart-line\b/);
  assert.equal(shown.scope, 'فقط همین کسب\u200cوکار، ' + fa(report.documents_total) + ' سند');
  assert.deepEqual(shown.stats, [
    ['سفارش', '۱', RECORDED_OFFLINE],
    ['فاکتور', fa(report.invoices_total), RECORDED_OFFLINE],
    ['هزینه', '۲', report.documents_amount_label],
    ['در صف', '۳ سند', 'سینک\u200cشده ' + fa(report.documents_synced)],
    ['تغییر منو', fa(report.menu_changes_total), fa(report.menu_changes_pending) + ' در صف'],
  ]);
  assert.equal(shown.subtitle, 'آخرین رخدادهای ممیزی');
  assert.ok(report.audits.some((a) => a.detail === '') && report.audits.some((a) => a.detail !== ''),
            'the trail has rows with and without detail');
  assert.deepEqual(shown.audits, report.audits.map((a) =>
    [a.event_label, a.detail === '' ? null : a.detail, a.time_label]));
  assert.equal(shown.empty, null);
  const folder = (await ok('backup_directory')).path;
  assert.deepEqual(shown.backup, [' پشتیبان محلی', false]);
  assert.equal(shown.note, 'پشتیبان رمزنگاری\u200cشده روی همین دستگاه و در پوشهٔ ' + folder +
               ' ذخیره می\u200cشود.');

  await clearToast();
  await page.click('#create-backup');
  const made = await waitToast((text) => text.startsWith('نسخهٔ پشتیبان '));
  assert.equal(made.kind, 'ok');
  const escaped = folder.replace(/[.*+?^${}()|[\]\\]/g, '\\$&');
  // The file and the folder run left to right inside the Persian text, so the folder's leading
  // slash stays at its start; the passed check is told in words.
  assert.match(made.text, new RegExp(`^نسخهٔ پشتیبان \u2066pos-[0-9TZ.-]+\\.sqlite3\u2069 در ` +
                                     `\u2066${escaped}\u2069 ` +
                                     `ساخته شد؛ ${fa(report.documents_total)} سند، ` +
                                     'سلامت آن بررسی و تأیید شد\\.$'));
  // The new report came with it: the backup heads the audit trail, and the button is free again.
  const after = await ok('offline_report');
  assert.equal(after.audits[0].event, 'backup_created');
  const again = await readReport();
  assert.deepEqual(again.audits[0], [after.audits[0].event_label,
                                     after.audits[0].detail === '' ? null : after.audits[0].detail,
                                     after.audits[0].time_label]);
  assert.deepEqual(again.backup, [' پشتیبان محلی', false]);
});

test('cards and dialog keep hostile values as text', async () => {
  const hostile = `x" onclick="window.__pwned=1" data-x="<img src=x onerror=window.__pwned=2>`;
  const real = await inPage((m) => ({ issues: m.uiState.issues, report: m.uiState.report,
                                      status: m.uiState.status, dir: m.uiState.backupDir }));
  try {
    await inPage((m, v) => {
      m.uiState.issues = [{ client_uuid: v, kind_label: v, status: 'failed', status_label: v,
                            message: v, attempts: 1, created_at_label: v },
                          { client_uuid: 'c', kind_label: 'k', status: v, status_label: 's',
                            message: '', attempts: 2, created_at_label: 't' }];
      m.uiState.report = { ...m.uiState.report, documents_amount_label: v,
                           audits: [{ event_label: v, detail: v, time_label: v }] };
      m.uiState.status = { ...m.uiState.status, state_label: v, device_uuid: v, last_sync_at: v,
                           lease: { offline_until: v } };
      m.uiState.backupDir = { path: v, is_default: false };
      m.renderApp();
    }, hostile);
    await showLedger();
    await openDialog();
    const seen = await page.evaluate((v) => {
      const all = [...document.querySelectorAll('.ledger *, dialog *')];
      return {
        foreign: all.filter((el) => el.hasAttribute('onclick') || el.hasAttribute('data-x')).length,
        imgs: document.querySelectorAll('.ledger img, dialog img').length,
        retryId: document.querySelector('[data-retry-issue]').getAttribute('data-retry-issue') === v,
        folder: document.querySelector('#backup-dir').value === v,
        pwned: window.__pwned ?? null,
      };
    }, hostile);
    assert.deepEqual(seen, { foreign: 0, imgs: 0, retryId: true, folder: true, pwned: null });
    await page.click('#status-close');
  } finally {
    await inPage((m, r) => {
      m.uiState.issues = r.issues;
      m.uiState.report = r.report;
      m.uiState.status = r.status;
      m.uiState.backupDir = r.dir;
      m.renderApp();
    }, real);
  }
});

test('with the offline permit ended, the manual sync cannot be started', async () => {
  const { server } = session;
  await ok('logout');
  // A permit that ran out a minute ago: one that runs out now is in force to the end of its second.
  await server.control('settings', { permit: { offline_for_seconds: -60, valid_for_seconds: -60 } });
  try {
    await ok('login', { username: 'cashier', password: 'secret', pin: '1234', businessId: null });
    const status = await ok('tick');
    assert.equal(status.offline_blocked, true, JSON.stringify(status));
    await reloadPage();
    await openDialog();
    const shown = await readDialog();
    assert.deepEqual(shown.rows[0], [ROWS[0], BLOCKED_LABEL, null]);
    assert.deepEqual(shown.buttons.find(([id]) => id === 'status-sync'), ['status-sync', ' سینک دستی', true]);
    await page.click('#status-close');
  } finally {
    await server.control('reset', {});
  }
  assert.deepEqual(session.consoleErrors, []);
  assert.deepEqual(await session.policyViolations(), []);
});

const chipText = () => page.evaluate(() => document.querySelector('#open-status').textContent);

test('a permit that ran out while the server was away is taken anew at the next poll', async () => {
  const { server } = session;
  await ok('logout');
  await server.control('settings', { permit: { offline_for_seconds: -60, valid_for_seconds: -60 } });
  try {
    await ok('login', { username: 'cashier', password: 'secret', pin: '1234', businessId: null });
    assert.equal((await ok('tick')).offline_blocked, true);
    await reloadPage();
    assert.ok((await chipText()).includes(BLOCKED_LABEL), await chipText());
  } finally {
    await server.control('reset', {});
  }
  // The server answers with full permits again: the page's next poll brings the register back,
  // without a sign-in; the manual sync can be started.
  await page.clock.runFor(POLL_MS);
  await quiet(page);
  await page.waitForFunction((label) => !document.querySelector('#open-status').textContent
    .includes(label), BLOCKED_LABEL, { polling: 50 });
  assert.equal(await inPage((m) => m.uiState.status.offline_blocked), false);
  await openDialog();
  assert.deepEqual((await readDialog()).buttons.find(([id]) => id === 'status-sync'),
                   ['status-sync', ' سینک دستی', false]);
  await page.click('#status-close');
});

// The banner asks the cashier to bring the register online only once the register counts as
// offline: while the server answers, the register renews its permit itself.
test('the banner of an ending permit never says more time than is left', async () => {
  const { server } = session;
  const banners = () => page.evaluate(() => [...document.querySelectorAll('.warnings .warning')]
    .map((w) => w.textContent.trim()));
  await ok('logout');
  await server.control('settings', { permit: { offline_for_seconds: 40, valid_for_seconds: 40 } });
  try {
    await ok('login', { username: 'cashier', password: 'secret', pin: '1234', businessId: null });
    await reloadPage();
    assert.deepEqual(await banners(), []);
    // The third failed contact in a row takes the register offline.
    await server.control('script', { endpoint: 'heartbeat', action: 'drop', sticky: true });
    for (let failed = 1; failed <= 3; failed += 1) {
      const status = await ok('heartbeat');
      assert.equal(status.warnings.length === 0, failed < 3, JSON.stringify(status.warnings));
    }
    await reloadPage();
    assert.ok((await banners()).includes(ENDING_UNDER_A_MINUTE), JSON.stringify(await banners()));
    await session.screenshots('status-permit-ending');
  } finally {
    await server.control('reset', {});
    await ok('logout');
    await ok('login', { username: 'cashier', password: 'secret', pin: '1234', businessId: null });
    await reloadPage();
  }
});

test('the manual sync shows it is running, says so on a second press, then what it sent', async () => {
  const { server } = session;
  await server.control('operation', { type: 'expense.create', status: 'conflict',
                                      conflict_type: 'version_mismatch', message: 'هزینه تکراری است' });
  await ok('create_expense', { amount: 30000, category: 'خرید', description: 'چای' });
  await ok('create_expense', { amount: 40000, category: 'خرید', description: 'قند' });
  await reloadPage();
  await server.control('hold', { path: '/sync/push' });
  try {
    await openDialog();
    await clearToast();
    await page.click('#status-sync');
    await page.waitForSelector('#status-sync.busy[aria-busy="true"]');
    assert.equal((await page.textContent('#status-sync')).trim(), SYNC_RUNNING);
    await session.screenshots('status-sync-running');
    await page.click('#status-sync');
    assert.equal((await waitToast(SYNC_STILL_RUNNING)).kind, 'ok');
    await clearToast();
  } finally {
    await server.control('release', { path: '/sync/push' });
  }
  // An expense went, one is in conflict: the toast says both, as a warning of what waits.
  const outcome = await waitToast((text) => text.startsWith('سینک انجام شد'));
  const run = await inPage((m) => m.uiState.status.run);
  assert.ok(run.sent >= 1 && run.conflicts === 1 && run.refused === 0, JSON.stringify(run));
  // The issue names the expense: its number and amount; so does the toast, after the counts.
  const issues = await ok('sync_issues');
  const conflict = issues.find((issue) => issue.status === 'conflict' && issue.message === 'هزینه تکراری است');
  assert.ok(conflict, JSON.stringify(issues));
  assert.match(conflict.subject, /^هزینهٔ .+، ۳۰,۰۰۰ تومان$/);
  assert.equal(outcome.text, `سینک انجام شد: ${fa(run.sent)} عملیات ارسال شد، ۱ عملیات در تعارض ماند.` +
    ` رد یا در تعارض: هزینه (${conflict.subject}).`);
  assert.equal(outcome.kind, 'error');
  assert.equal(await dialogCount(), 0);

  await showLedger();
  const shown = await page.evaluate(() => [...document.querySelectorAll('.issue-row .issue-subject')]
    .map((p) => p.textContent));
  assert.ok(shown.includes(conflict.subject), JSON.stringify(shown));
  await session.screenshots('status-issue-subjects');

  // A sync with nothing to send says so.
  await openDialog();
  await clearToast();
  await page.click('#status-sync');
  assert.equal((await waitToast((text) => text.startsWith('سینک انجام شد'))).text,
               'سینک انجام شد؛ عملیاتی برای ارسال نبود.');
});

test('sync issues: a catalogue item the server sent unreadable is named, kept at its price, with no retry', async () => {
  const { server } = session;
  const [item] = await ok('menu');
  const pullMenu = (menu) => server.control('script', { endpoint: 'sync_pull', action: 'respond',
    status: 200, body: JSON.stringify({ success: true, data: { cursor: 'c-refused', menu } }) });
  await pullMenu([{ id: item.id, name: item.name, category: item.category, price: '45000',
    is_active: true, version: 'refused-1' }]);
  await ok('sync_now');
  assert.equal((await ok('menu')).find((entry) => entry.id === item.id).price, item.price,
    'the price held stays');
  const issues = (await ok('sync_issues')).filter((issue) => issue.kind === 'menu.item');
  assert.equal(issues.length, 1);
  await reloadPage();
  await showLedger();
  const row = (await readIssues()).rows.find((entry) => entry.pill[0] === 'pill refused');
  assert.deepEqual(row, {
    kind: 'آیتم منوی سرور',
    pill: ['pill refused', 'خوانده نشد'],
    meta: issues[0].created_at_label + '، تلاش ' + fa(0),
    message: issues[0].message,
    detail: 'price: "45000"',
    retry: null,
  });
  const subject = await page.evaluate(() => [...document.querySelectorAll('.issue-row')]
    .find((entry) => entry.querySelector('.pill.refused'))
    ?.querySelector('.issue-subject')?.textContent);
  assert.equal(subject, `«${item.name}»`);
  await page.evaluate(() => document.querySelector('.issue-row .pill.refused')
    ?.closest('.issue-row')?.scrollIntoView({ block: 'center' }));
  await session.screenshots('status-issue-refused-item');

  // The server sends the item right: its issue goes.
  await pullMenu([{ id: item.id, name: item.name, category: item.category, price: item.price,
    is_active: true, version: 'refused-2' }]);
  await ok('sync_now');
  assert.equal((await ok('sync_issues')).filter((issue) => issue.kind === 'menu.item').length, 0);
});
