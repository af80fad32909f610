// The work session on the panel's attendance bar in Chromium against the browser host and the
// test server's panel fixture, on Playwright's clock: starting work with a role, with presence
// by position granted, refused or impossible; pausing, resuming and ending it; the heartbeat's
// interval from the server's settings; and the idle countdown dialog with its automatic pause.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { fa } from './support/harness.mjs';
import { startPanelSession, count, assertToast } from './support/panel_session.mjs';

const NOT_WORKING = 'شما در حال کار نیستید.';
const START = ' شروع کار';
const PRESENCE_HINT = 'برای شروع کار باید داخل محل کسب\u200cوکار باشید؛ موقعیت شما هنگام شروع خوانده می\u200cشود.';
const NO_SERVICE = 'این دستگاه از موقعیت\u200cیابی پشتیبانی نمی\u200cکند.';
const REFUSED = 'برای شروع کار باید در محل کسب\u200cوکار باشید؛ دسترسی به موقعیت مکانی ممکن نشد.';
const WORKING = 'در حال کار';
const PAUSED = 'موقتاً متوقف';
const PAUSE = ' توقف موقت';
const RESUME = ' ادامه کار';
const END = ' پایان کار';
const ENDED = 'کار شما پایان یافت.';
const ENDED_AFTER = 'کار شما پایان یافت. کارکرد: ';
const CLOSED = 'کار شما بسته شد (احتمالاً به دلیل عدم فعالیت طولانی).';
const IDLE_PAUSED = 'به دلیل عدم فعالیت، کار شما موقتاً متوقف شد. برای ادامه «ادامه کار» را بزنید.';
const IDLE_TITLE = 'هنوز سر کار هستید؟';
const IDLE_TEXT = 'مدتی است فعالیتی از شما ثبت نشده است. اگر همچنان سر کار هستید دکمهٔ زیر را بزنید؛ در غیر این صورت کار شما موقتاً متوقف می\u200cشود تا سفارش جدیدی به شما ارجاع نشود.';
const IDLE_LEFT = 'تا توقف خودکار: ';
const IDLE_CONFIRM = ' بله، سر کار هستم';
const IDLE_HINT_PAUSED = 'آخرین فعالیت شما: ۱۱ ساعت پیش — اگر پاسخ ندهید کار شما به\u200cصورت خودکار پایان می\u200cشود.';
const UNREAD = 'وضعیت حضور خوانده نشد.';
const RETRY = 'تلاش دوباره';
const WALLET_BALANCE = ' موجودی فعلی: ';
const CONFIG = { heartbeat_seconds: 60, idle_warn_seconds: 28800, idle_countdown_seconds: 300 };

let flow;
let page;

// An open attendance in the fixture, merged over the defaults below.
const sessionOf = (fields = {}) => ({
  id: 77, status: 'active', role: 'cashier', role_label: 'Cashier', active_seconds: 0,
  paused_seconds: 0, idle_seconds: 0, last_activity_at: '2026-01-01T08:00:00Z', ...fields,
});

// The fixture's attendance record for the next page: no open session unless given.
async function workState(work) {
  await flow.patch({ work: { session: null, presence_gps_required: false, wallet_warning: null,
                             presence_confirmed_today: false, idle_seconds: 0,
                             should_pause: false, attendance_config: CONFIG, ...work } });
}

const bar = () => page.evaluate(() => {
  const section = document.querySelector('section.work-session-bar');
  if (!section) return null;
  const status = section.querySelector('.ws-status');
  return {
    offline: section.getAttribute('data-pos-offline'),
    status: status?.textContent ?? null,
    statusClass: status?.className ?? null,
    timer: section.querySelector('[data-work-timer]')?.textContent ?? null,
    roles: [...section.querySelectorAll('#panel-work-role option')]
      .map((o) => [o.value, o.textContent, o.selected]),
    buttons: [...section.querySelectorAll('button')]
      .map((b) => [b.getAttribute('data-work-action') ?? 'retry', b.textContent, b.disabled]),
    hint: section.querySelector('.ws-hint')?.textContent ?? null,
    idleHint: section.querySelector('.ws-idle-hint')?.textContent ?? null,
  };
});

const idleDialog = () => page.evaluate(() => {
  const dialog = document.querySelector('#ws-idle-modal');
  if (!dialog) return null;
  return {
    role: dialog.getAttribute('role'),
    label: dialog.getAttribute('aria-label'),
    title: dialog.querySelector('h3').textContent,
    text: dialog.querySelector('p').textContent,
    left: dialog.querySelector('.ws-idle-countdown').textContent,
    button: dialog.querySelector('#ws-idle-confirm').textContent,
  };
});

// The seconds the bar's timer shows, and whether it is still the element seen last time.
const timerSeconds = () => page.evaluate(() => {
  const element = document.querySelector('[data-work-timer]');
  const same = element.dataset.seen === 'yes';
  element.dataset.seen = 'yes';
  const digits = element.textContent.replace(/[\u06f0-\u06f9]/g,
                                             (d) => String(d.charCodeAt(0) - 0x06f0));
  const [minutes, seconds] = digits.split(':').map(Number);
  return { same, seconds: minutes * 60 + seconds };
});

// The bodies of the relayed requests to `path` since `mark`.
async function bodiesSince(mark, path) {
  return (await flow.since(mark)).filter((r) => r.path === path).map((r) => r.body);
}

async function clickAction(action) {
  await page.click(`[data-work-action="${action}"]`);
  await flow.quiet();
}

// One heartbeat reporting `idle` seconds without activity (a first one reports what the test's
// own clicks counted as activity).
async function heartbeatWithIdle(idle, extra = {}) {
  await flow.advance(3000); // the page's own start is no activity of the last 3 s
  await flow.inPage((m) => m.currentPanel().attendance.heartbeat());
  await flow.patch({ work: { idle_seconds: idle, ...extra } });
  await flow.inPage((m) => m.currentPanel().attendance.heartbeat());
  await flow.quiet();
}

before(async () => {
  flow = await startPanelSession();
  page = flow.page;
});

after(async () => {
  await flow?.session.stop();
});

test('start with a role, pause, resume, end: the bar follows the server at each step', async () => {
  const walletText = '<b>"Wallet"</b> is below zero';
  await workState({ wallet_warning: { negative: true, blocked: true, message: walletText,
                                      balance: -25000 } });
  await flow.openPanel();
  // The wallet notice above the bar shows the server's words as text.
  assert.deepEqual(await page.evaluate(() => {
    const notice = document.querySelector('.ws-wallet-warning');
    return [notice.className, notice.textContent, notice.querySelector('b')];
  }), ['ws-wallet-warning ws-wallet-blocked', `${walletText}${WALLET_BALANCE}${fa('-25,000')} تومان`,
       null]);
  assert.deepEqual(await bar(), {
    offline: 'active', status: NOT_WORKING, statusClass: 'ws-status', timer: null,
    roles: [['cashier', 'Cashier', true], ['waiter', 'Waiter', false]],
    buttons: [['start', START, false]], hint: null, idleHint: null,
  });

  await page.selectOption('#panel-work-role', 'waiter');
  let mark = await flow.mark();
  await clickAction('start');
  assert.deepEqual(await bodiesSince(mark, '/work/start'), [{ role: 'waiter' }]);
  let shown = await bar();
  assert.equal(shown.status, `${WORKING} — Waiter`);
  assert.equal(shown.statusClass, 'ws-status ws-active');
  assert.equal(shown.timer, fa('0:00'));
  assert.deepEqual(shown.buttons, [['pause', PAUSE, false], ['end', END, false]]);
  // The elapsed time runs on between renders (the page's own poll redraws the bar every 15 s
  // from the last answer, so one of two 5-second windows runs on one element).
  let ticked = false;
  for (let window = 0; window < 2 && !ticked; window += 1) {
    const from = await timerSeconds();
    await flow.advance(5000);
    const to = await timerSeconds();
    if (to.same) {
      assert.equal(to.seconds, from.seconds + 5);
      ticked = true;
    }
  }
  assert.ok(ticked, 'the work timer advanced');

  mark = await flow.mark();
  await clickAction('pause');
  shown = await bar();
  assert.equal(shown.status, `${PAUSED} — Waiter`);
  assert.equal(shown.statusClass, 'ws-status ws-paused');
  assert.deepEqual(shown.buttons, [['resume', RESUME, false], ['end', END, false]]);
  await clickAction('resume');
  assert.equal((await bar()).status, `${WORKING} — Waiter`);
  const paths = await flow.pathsSince(mark);
  // Each step reads the session again just before it goes, and again after.
  assert.deepEqual(paths.filter((p) => p.startsWith('/work/') && p !== '/work/heartbeat'),
                   ['/work/panel', '/work/pause', '/work/panel', '/work/panel', '/work/resume', '/work/panel']);
  assert.deepEqual(await bodiesSince(mark, '/work/pause'), [{}]);

  // The closing toast: the active time when there is some, else the server's message, else
  // the plain text.
  const ends = [
    [{ active_seconds: 3725 }, 'Work ended.', ENDED_AFTER + fa('1:02:05')],
    [{ active_seconds: 0 }, 'پایان شیفت ثبت شد.', 'پایان شیفت ثبت شد.'],
    [{ active_seconds: 0 }, '', ENDED],
  ];
  for (const [fields, message, expected] of ends) {
    await workState({ session: sessionOf(fields), end_message: message });
    await flow.openPanel();
    await flow.clearToast();
    await clickAction('end');
    assertToast(await flow.toast(), expected, 'ok');
    assert.equal((await bar()).status, NOT_WORKING);
    assert.equal(await flow.inPage((m) => m.currentPanel().attendance.heartbeatTimer), null,
                 'no heartbeat without work');
  }
});

test('an attendance that cannot be read: a quiet retry on the bar, no toast', async () => {
  await workState({});
  await flow.refuseNext('/work/panel', 'سرور در دسترس نیست', 503);
  await flow.openPanel();
  const shown = await bar();
  assert.equal(shown.status, UNREAD);
  assert.deepEqual(shown.buttons, [['retry', RETRY, false]]);
  assert.equal(await flow.toast(), null);
  await page.click('[data-work-retry]');
  await flow.quiet();
  assert.equal((await bar()).status, NOT_WORKING);
});

test('presence by position: granted, refused, or impossible on this device', async () => {
  const context = flow.session.context;
  const cdp = await context.newCDPSession(page);
  const cases = [
    // [name, arrange, expected failure or null]
    ['granted', async () => {
      await context.grantPermissions(['geolocation']);
      await context.setGeolocation({ latitude: 35.6892, longitude: 51.389, accuracy: 12 });
    }, null],
    ['refused', async () => {
      await context.clearPermissions();
    }, REFUSED],
    ['no position to give', async () => {
      await context.grantPermissions(['geolocation']);
      await cdp.send('Emulation.setGeolocationOverride', {});
    }, NO_SERVICE],
    ['no position service', async () => {
      await page.evaluate(() => {
        Object.defineProperty(Navigator.prototype, 'geolocation',
                              { configurable: true, get: () => undefined });
      });
    }, NO_SERVICE],
  ];
  for (const [name, arrange, failure] of cases) {
    await workState({ presence_gps_required: true });
    await flow.openPanel();
    assert.equal((await bar()).hint, PRESENCE_HINT, name);
    await arrange();
    await flow.clearToast();
    const mark = await flow.mark();
    await clickAction('start');
    await page.waitForFunction(() => document.querySelector('.toast') ||
      document.querySelector('[data-work-action="pause"]'), null, { polling: 50 });
    await flow.quiet();
    const starts = await bodiesSince(mark, '/work/start');
    if (failure === null) {
      assert.deepEqual(starts, [{ role: 'cashier', lat: 35.6892, lng: 51.389, accuracy: 12 }]);
      assert.equal((await bar()).status, `${WORKING} — Cashier`, name);
      assert.equal((await flow.state()).work.presence_confirmed_today, true);
    } else {
      assert.deepEqual(starts, [], `${name}: nothing is sent`);
      assertToast(await flow.toast(), failure, 'error');
      const shown = await bar();
      assert.equal(shown.status, NOT_WORKING, name);
      assert.deepEqual(shown.buttons, [['start', START, false]], `${name}: ready to try again`);
    }
  }
  await cdp.send('Emulation.clearGeolocationOverride');
  await context.clearPermissions();
});

test('heartbeat: every max(10, heartbeat_seconds) s, 60 s when the server names none', async () => {
  const cases = [[5, 10], [null, 60], [120, 120], ['soon', 60]];
  for (const [setting, every] of cases) {
    await workState({ session: sessionOf(),
                      attendance_config: { ...CONFIG, heartbeat_seconds: setting } });
    await flow.openPanel();
    const mark = await flow.mark();
    await flow.advance(every * 1000 - 1);
    assert.equal(count(await flow.pathsSince(mark), '/work/heartbeat'), 0, `${setting}`);
    await flow.advance(1);
    assert.equal(count(await flow.pathsSince(mark), '/work/heartbeat'), 1, `${setting}`);
    await flow.advance(every * 1000);
    const beats = await bodiesSince(mark, '/work/heartbeat');
    assert.deepEqual(beats.map((b) => Object.keys(b)), [['active'], ['active']], `${setting}`);
  }

  // A heartbeat that finds the attendance closed by the server.
  await workState({ session: sessionOf() });
  await flow.openPanel();
  await flow.patch({ work: { session: null } });
  await flow.clearToast();
  await flow.inPage((m) => m.currentPanel().attendance.heartbeat());
  await flow.quiet();
  assertToast(await flow.toast(), CLOSED, 'error');
  assert.equal((await bar()).status, NOT_WORKING);
  assert.equal(await flow.inPage((m) => m.currentPanel().attendance.heartbeatTimer), null);
});

test('idle countdown: the dialog, its confirmation, its end, and the pause without a dialog', async () => {
  const idleConfig = { ...CONFIG, heartbeat_seconds: 600 };
  // [idle seconds, should_pause, remaining shown by the dialog or null for an immediate pause]
  const cases = [[28900, false, 200], [29100, false, null], [28900, true, null]];
  for (const [idle, shouldPause, remaining] of cases) {
    await workState({ session: sessionOf(), attendance_config: idleConfig });
    await flow.openPanel();
    await flow.clearToast();
    const mark = await flow.mark();
    await heartbeatWithIdle(idle, { should_pause: shouldPause });
    const pauses = count(await flow.pathsSince(mark), '/work/pause');
    if (remaining === null) {
      assert.equal(await idleDialog(), null, `${idle}`);
      assert.equal(pauses, 1, `${idle}: paused at once`);
      assertToast(await flow.toast(), IDLE_PAUSED, 'error');
      assert.equal((await bar()).status, `${PAUSED} — Cashier`);
      continue;
    }
    assert.equal(pauses, 0);
    assert.deepEqual(await idleDialog(), {
      role: 'dialog', label: IDLE_TITLE, title: IDLE_TITLE, text: IDLE_TEXT,
      left: IDLE_LEFT + fa('3:20'), button: IDLE_CONFIRM,
    });
    await flow.advance(1000);
    assert.equal((await idleDialog()).left, IDLE_LEFT + fa('3:19'));
    // "Yes, still here": the dialog goes and a heartbeat reports the activity.
    const before = await flow.mark();
    // Any pointer move would end the countdown by itself; the keyboard presses the button.
    await page.focus('#ws-idle-confirm');
    await page.keyboard.press('Enter');
    await flow.quiet();
    assert.equal(await idleDialog(), null);
    assert.deepEqual(await bodiesSince(before, '/work/heartbeat'), [{ active: 1 }]);
    await flow.advance(300000);
    assert.equal(count(await flow.pathsSince(mark), '/work/pause'), 0);
  }

  // The countdown runs out: the work is paused; activity within its last 3 s sends a heartbeat
  // instead.
  for (const returned of [false, true]) {
    await workState({ session: sessionOf(), attendance_config: idleConfig });
    await flow.openPanel();
    await flow.clearToast();
    await heartbeatWithIdle(29050);
    assert.equal((await idleDialog()).left, IDLE_LEFT + fa('0:50'));
    const mark = await flow.mark();
    await flow.advance(48000);
    // Scrolling counts as activity but does not end the countdown by itself.
    if (returned) await page.evaluate(() => document.dispatchEvent(new Event('scroll')));
    await flow.advance(2000);
    assert.equal(await idleDialog(), null);
    const paths = await flow.pathsSince(mark);
    if (returned) {
      assert.equal(count(paths, '/work/pause'), 0);
      assert.deepEqual(await bodiesSince(mark, '/work/heartbeat'), [{ active: 1 }]);
      assert.equal((await bar()).status, `${WORKING} — Cashier`);
    } else {
      assert.equal(count(paths, '/work/pause'), 1);
      assertToast(await flow.toast(), IDLE_PAUSED, 'error');
      assert.equal((await bar()).status, `${PAUSED} — Cashier`);
    }
  }

  // While paused no countdown ever shows; the bar says the work will end.
  await workState({ session: sessionOf({ status: 'paused' }), attendance_config: idleConfig });
  await flow.openPanel();
  const mark = await flow.mark();
  await heartbeatWithIdle(40000);
  await flow.inPage((m) => m.renderApp());
  assert.equal(await idleDialog(), null);
  assert.equal(count(await flow.pathsSince(mark), '/work/pause'), 0);
  assert.equal((await bar()).idleHint, IDLE_HINT_PAUSED);
});
