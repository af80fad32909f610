// The exit-backup flow in Chromium against the real command surface and the test server: the
// shell's close request reaches the page, which closes at once, asks, or first has the server
// keep a snapshot, by the stored preference. The server's backup status and snapshot answers are
// scripted per case; the snapshot's time limit runs on Playwright's clock, and a slow snapshot is
// one whose answer the test holds back until it has looked at the page.
import { test, before, beforeEach, after } from 'node:test';
import assert from 'node:assert/strict';
import {
  startSession, BUNDLE, settle as settlePage, quiet, pauseClock, holdAnswer,
} from './support/harness.mjs';

const STATUS_PATH = '/panel/cafe/backup/status';
const SNAPSHOT_PATH = '/panel/cafe/backup/snapshot';
const SNAPSHOT_TIMEOUT_MS = 120000;

const PROGRESS = {
  heading: 'پشتیبان\u200cگیری سروری',
  notes: ['در حال ساخت نسخهٔ رمزنگاری\u200cشده از داده\u200cهای همین کسب\u200cوکار روی سرور هستیم. لطفاً صندوق را نبندید.',
          'این عملیات ممکن است چند لحظه طول بکشد.'],
};
const CHOICE_HEADING = 'پشتیبان\u200cگیری هنگام خروج';
const CHOICE_NOTE = 'پیش از بستن صندوق، یک نسخهٔ رمزنگاری\u200cشده از داده\u200cهای همین کسب\u200cوکار روی سرور ذخیره شود؟ این نسخه از هر دستگاهی با دسترسی مدیر قابل بازیابی است.';
const REMEMBER = 'این انتخاب را برای خروج\u200cهای بعدی هم ذخیره کن';
const QUOTA_CHECKING = 'در حال بررسی سهمیهٔ پشتیبان روزانه…';
const QUOTA_UNKNOWN = 'بررسی سهمیهٔ پشتیبان ممکن نشد؛ اتصال به سرور را بررسی کنید.';
const QUOTA_UNLIMITED = 'سهمیهٔ پشتیبان روزانه: نامحدود';
const QUOTA_REMAINING = 'باقی\u200cماندهٔ سهمیهٔ پشتیبان روزانه: ';
const QUOTA_USED_UP = ' — سهمیهٔ امروز تمام شده است؛ فردا دوباره تلاش کنید.';
const FAILURE_HEADING = 'پشتیبان\u200cگیری ناموفق بود';
const FAILURE_NOTE = 'می\u200cتوانید دوباره تلاش کنید یا بدون پشتیبان از صندوق خارج شوید.';
const TIMED_OUT = 'زمان ساخت پشتیبان سروری به پایان رسید.';
const CANCEL = 'لغو';
const SKIP = 'خروج بدون پشتیبان';

let session;
let page;

async function ok(name, args) {
  const answer = await session.command(name, args);
  if (answer && typeof answer === 'object' && 'rejected' in answer) {
    throw new Error(`${name}: ${JSON.stringify(answer.rejected)}`);
  }
  return answer;
}

const control = (route, body) => session.server.control(route, body);

// The next backup status (or snapshot) answer: `data` as the server's answer data, or a refusal.
function scriptPanel(pathName, script) {
  return control('script', { endpoint: 'panel', path: pathName, ...script });
}
const answerWith = (data) => ({ action: 'respond', status: 200,
                                body: JSON.stringify({ success: true, data }) });
const refusal = (message) => ({ action: 'refuse', status: 503, code: 'backup_unavailable', message });

// A fresh page on the register's current state, recording every exit dialog it shows.
async function freshPage(preference, ready = '#open-status') {
  if (preference) await ok('set_backup_exit_preference', { preference });
  await page.reload();
  await page.waitForSelector(ready);
  // The page's timers stand still unless the test moves them.
  await pauseClock(page);
  await page.evaluate(() => {
    window.__exitKinds = [];
    new MutationObserver((records) => {
      for (const record of records) {
        for (const node of record.addedNodes) {
          if (node.nodeType === 1 && node.hasAttribute('data-exit-dialog')) {
            window.__exitKinds.push(node.getAttribute('data-exit-dialog'));
          }
        }
      }
    }).observe(document.body, { childList: true });
  });
}

// The shell's side of a click on the window's close button: true when the page cancelled it.
const requestClose = () => page.evaluate(() => window.__ZELKOR__._closeRequested());
const destroyed = () => page.evaluate(() => window.__zelkorWindowDestroyed === true);
const waitDestroyed = () => page.waitForFunction(() => window.__zelkorWindowDestroyed === true,
                                                 null, { polling: 50 });
const settle = (rounds = 20) => settlePage(page, rounds);
const quietPage = () => quiet(page);

const kindsShown = () => page.evaluate(() => window.__exitKinds.slice());

const dialogs = () => page.evaluate(() =>
  [...document.querySelectorAll('dialog')].map((d) => ({
    kind: d.getAttribute('data-exit-dialog'),
    classes: d.className,
    open: d.open,
  })));

// A dialog's close event comes as a task of its own after the Escape.
const waitNoDialogs = () => page.waitForFunction(() => document.querySelector('dialog') === null,
                                                 null, { polling: 50 });

const waitDialog = (kind) => page.waitForSelector(`dialog[data-exit-dialog="${kind}"][open]`);

const readDialog = (kind) => page.evaluate((k) => {
  const d = document.querySelector(`dialog[data-exit-dialog="${k}"]`);
  if (!d) return null;
  return {
    heading: d.querySelector('h2').textContent,
    notes: [...d.querySelectorAll('p.muted')].map((p) => p.textContent),
    buttons: [...d.querySelectorAll('button')].map((b) => [b.id, b.textContent, b.disabled]),
    remember: d.querySelector('label.exit-remember')?.textContent ?? null,
    retryIcon: d.querySelector('#exit-fail-retry svg') !== null,
  };
}, kind);

const quotaLine = () => page.textContent('#exit-quota');

async function waitQuotaDecided() {
  await page.waitForFunction((checking) =>
    document.querySelector('#exit-quota')?.textContent !== checking, QUOTA_CHECKING, { polling: 50 });
}

// Snapshot requests the server has received.
async function snapshotRequests() {
  const { requests } = await control('requests?endpoint=panel');
  return requests.filter((r) => r.target.endsWith('/backup/snapshot')).length;
}

before(async () => {
  session = await startSession({ controlled: true, clock: true });
  page = session.page;
});

// Each test starts without scripts and with an empty request log.
beforeEach(async () => {
  await control('reset', {});
});

after(async () => {
  await session?.stop();
});

test('a register bound to no business closes at once, whatever the preference', async () => {
  for (const preference of ['always', 'ask']) {
    await freshPage(preference, 'main.content .card.narrow');
    assert.equal(await requestClose(), true, 'the page takes the close over');
    await waitDestroyed();
    assert.deepEqual(await kindsShown(), [], preference);
    // Once the page is closing, the shell's own close passes.
    assert.equal(await requestClose(), false);
  }
  await ok('login', { username: 'cashier', password: 'secret', pin: '1234', businessId: null });
});

test('"never" closes without a dialog; "always" shows only the progress, which Escape cannot close', async () => {
  await freshPage('never');
  assert.equal(await requestClose(), true);
  await waitDestroyed();
  assert.deepEqual(await kindsShown(), []);

  const snapshot = await holdAnswer(page, 'server_snapshot');
  await freshPage('always');
  assert.equal(await requestClose(), true);
  await waitDialog('progress');
  await snapshot.answered;
  assert.deepEqual(await readDialog('progress'), {
    heading: PROGRESS.heading, notes: PROGRESS.notes, buttons: [], remember: null, retryIcon: false,
  });
  assert.equal(await page.getAttribute('dialog p:last-of-type', 'id'), 'exit-progress-note');
  assert.deepEqual(await dialogs(), [{ kind: 'progress', classes: 'status-dialog exit-dialog', open: true }]);
  await session.screenshots('exit-progress');
  // Two Escapes in a row, no user activation between: the dialog never even closes.
  await page.evaluate(() => {
    window.__progressCloses = 0;
    document.querySelector('dialog').addEventListener('close', () => { window.__progressCloses += 1; });
  });
  await page.keyboard.press('Escape');
  await page.keyboard.press('Escape');
  await page.focus('dialog');
  await page.keyboard.press('Escape');
  await settle();
  assert.equal(await page.evaluate(() => window.__progressCloses), 0);
  assert.deepEqual((await dialogs()).map((d) => [d.kind, d.open]), [['progress', true]]);
  // A second click on the close button while the dialog is up starts nothing.
  assert.equal(await requestClose(), true);
  assert.equal((await dialogs()).length, 1);
  assert.equal(await destroyed(), false);

  snapshot.release();
  await waitDestroyed();
  assert.deepEqual(await kindsShown(), ['progress']);
  assert.deepEqual(await dialogs(), []);
  assert.equal(await snapshotRequests(), 1);
  await control('reset', {});
});

test('"ask" and an unknown preference show the choice; the daily allowance decides the backup button', async () => {
  const cases = [
    { name: 'unlimited', status: answerWith({ quota: { unlimited: true } }),
      line: QUOTA_UNLIMITED, backup: true },
    { name: 'two of three', status: answerWith({ quota: { limit: 3, remaining: 2, unlimited: false } }),
      line: QUOTA_REMAINING + '۲ از ۳', backup: true, screenshot: true },
    { name: 'none of three', status: answerWith({ quota: { limit: 3, remaining: 0 } }),
      line: QUOTA_REMAINING + '۰ از ۳' + QUOTA_USED_UP, backup: false },
    { name: 'numbers as text, one left beyond a negative limit',
      status: answerWith({ quota: { limit: '-2', remaining: '1' } }),
      line: QUOTA_REMAINING + '۱ از ۰', backup: true },
    { name: 'no allowance in the answer', status: answerWith({}), line: QUOTA_UNKNOWN, backup: false },
    { name: 'status refused', status: refusal('x'), line: QUOTA_UNKNOWN, backup: false },
    { name: 'unknown stored preference', unknown: true, status: answerWith({ quota: { unlimited: true } }),
      line: QUOTA_UNLIMITED, backup: true },
  ];
  for (const c of cases) {
    if (c.status) await scriptPanel(STATUS_PATH, c.status);
    await freshPage('ask');
    if (c.unknown) {
      await page.evaluate(async (bundle) => {
        (await import(bundle)).uiState.backupExit = 'sometimes';
      }, BUNDLE);
    }
    assert.equal(await requestClose(), true, c.name);
    await waitDialog('choice');
    await waitQuotaDecided();
    const shown = await readDialog('choice');
    assert.deepEqual(shown, {
      heading: CHOICE_HEADING,
      notes: [CHOICE_NOTE, c.line],
      buttons: [['exit-choice-cancel', CANCEL, false], ['exit-choice-skip', SKIP, false],
                ['exit-choice-backup', 'پشتیبان\u200cگیری و خروج', !c.backup]],
      remember: REMEMBER,
      retryIcon: false,
    }, c.name);
    assert.equal(await page.isChecked('#exit-remember'), false, c.name);
    // A second close request while the choice is up starts nothing.
    assert.equal(await requestClose(), true, c.name);
    assert.deepEqual((await dialogs()).map((d) => d.kind), ['choice'], c.name);
    if (c.screenshot) await session.screenshots('exit-choice');
    // Escape backs out; the page stays open and the next close asks again.
    await page.keyboard.press('Escape');
    await waitNoDialogs();
    assert.equal(await destroyed(), false, c.name);
  }
  assert.equal(await requestClose(), true);
  await waitDialog('choice');
  await page.click('#exit-choice-cancel');
  assert.deepEqual(await dialogs(), []);
  assert.equal(await destroyed(), false);
  assert.equal(await snapshotRequests(), 0);
});

test('the choice remembered: skipping stores "never", backing up stores "always" and closes after the snapshot', async () => {
  await freshPage('ask');
  await requestClose();
  await waitDialog('choice');
  await page.check('#exit-remember');
  await page.click('#exit-choice-skip');
  await waitDestroyed();
  assert.equal(await ok('backup_exit_preference'), 'never');
  assert.equal(await snapshotRequests(), 0);

  await scriptPanel(STATUS_PATH, answerWith({ quota: { limit: 3, remaining: 1 } }));
  await freshPage('ask');
  await requestClose();
  await waitDialog('choice');
  await waitQuotaDecided();
  await page.check('#exit-remember');
  await page.click('#exit-choice-backup');
  await waitDestroyed();
  assert.equal(await ok('backup_exit_preference'), 'always');
  assert.equal(await snapshotRequests(), 1);
  assert.deepEqual(await kindsShown(), ['choice', 'progress']);

  // Unticked, the stored preference stays as it was.
  await freshPage('ask');
  await requestClose();
  await waitDialog('choice');
  await page.click('#exit-choice-skip');
  await waitDestroyed();
  assert.equal(await ok('backup_exit_preference'), 'ask');
  await control('reset', {});
});

test('a refused snapshot offers cancel, exit without backup and retry', async () => {
  const message = 'فضای پشتیبان سرور پر است <b>"</b>';
  await scriptPanel(SNAPSHOT_PATH, { ...refusal(message), sticky: true });
  await freshPage('always');
  await requestClose();
  await waitDialog('failure');
  assert.deepEqual(await readDialog('failure'), {
    heading: FAILURE_HEADING,
    notes: [message, FAILURE_NOTE],
    buttons: [['exit-fail-cancel', CANCEL, false], ['exit-fail-skip', SKIP, false],
              ['exit-fail-retry', ' تلاش دوباره', false]],
    remember: null,
    retryIcon: true,
  });
  assert.equal(await page.locator('dialog b').count(), 0, 'the server text stays text');
  await session.screenshots('exit-failure');

  // Cancel and Escape both leave the page open and idle.
  await page.click('#exit-fail-cancel');
  assert.deepEqual(await dialogs(), []);
  await requestClose();
  await waitDialog('failure');
  await page.keyboard.press('Escape');
  await waitNoDialogs();
  assert.equal(await destroyed(), false);

  // Retry runs a new snapshot; once it answers, the window closes.
  await requestClose();
  await waitDialog('failure');
  await control('reset', {});
  const sentBefore = await snapshotRequests();
  await page.click('#exit-fail-retry');
  await waitDestroyed();
  assert.equal(await snapshotRequests(), sentBefore + 1);

  // Exit without backup closes at once.
  await scriptPanel(SNAPSHOT_PATH, refusal(message));
  await freshPage('always');
  await requestClose();
  await waitDialog('failure');
  await page.click('#exit-fail-skip');
  await waitDestroyed();
  await control('reset', {});
});

test('the snapshot has 120 s on the page clock; a late answer is ignored and retry starts anew', async () => {
  const late = await holdAnswer(page, 'server_snapshot');
  await freshPage('always');
  await requestClose();
  await waitDialog('progress');
  await late.answered;
  await page.clock.runFor(SNAPSHOT_TIMEOUT_MS - 1);
  assert.deepEqual((await dialogs()).map((d) => d.kind), ['progress']);
  await page.clock.runFor(1);
  await waitDialog('failure');
  assert.equal((await readDialog('failure')).notes[0], TIMED_OUT);
  assert.deepEqual((await dialogs()).map((d) => d.kind), ['failure']);

  // The snapshot's own answer arrives after the limit: nothing changes.
  late.release();
  await quietPage();
  assert.deepEqual((await dialogs()).map((d) => d.kind), ['failure']);
  assert.equal(await destroyed(), false);

  // Retry: a new request under a new limit, which this time answers in time.
  const retried = await holdAnswer(page, 'server_snapshot');
  await page.click('#exit-fail-retry');
  await waitDialog('progress');
  await retried.answered;
  await page.clock.runFor(SNAPSHOT_TIMEOUT_MS - 1000);
  assert.deepEqual((await dialogs()).map((d) => d.kind), ['progress']);
  retried.release();
  await waitDestroyed();
  assert.equal(await snapshotRequests(), 2);
  assert.deepEqual(await kindsShown(), ['progress', 'failure', 'progress']);
  await control('reset', {});
  assert.deepEqual(session.consoleErrors, []);
  assert.deepEqual(await session.policyViolations(), []);
});
