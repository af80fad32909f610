// The notification bell in Chromium against the browser host and the test server's panel
// fixture: the unread count on the badge and in the button's label, the drop-down list in the
// server's order, marking one notification read and all of them, the channel preferences, the
// error toasts of every failing request, and the disabled bell of an offline_blocked register.
// The page's clock stands still, so neither the 15 s poll nor a toast's expiry runs unasked.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { fa, holdAnswer, inPage as runInPage, settle as settlePage } from './support/harness.mjs';
import { openPanelSession } from './support/panel_session.mjs';

const LABEL = 'اعلان\u200cها';
const UNREAD_LABEL = (count) => 'اعلان\u200cها، ' + fa(count) + ' خوانده\u200cنشده';
const PANEL_LABEL = 'صندوق اعلان';
const READ_ALL = ' همه خوانده شد';
const CRITICAL = 'مهم';
const EMPTY = 'اعلان تازه\u200cای ندارید.';
const PREFS_TITLE = 'تنظیمات کانال اعلان';
const PREFS_EMPTY = 'کانالی برای تنظیم موجود نیست.';
const CRITICAL_BYPASS = 'اعلان\u200cهای مهم حتی با خاموشی این کانال ارسال می\u200cشوند.';
const ALL_READ = 'همهٔ اعلان\u200cها خوانده شد.';
const PREF_SAVED = 'ترجیح اعلان ذخیره شد.';
const LOADING = 'در حال بارگذاری...';
const POLL_MS = 15000;

let session;
let page;
let server;

const inPage = (fn, arg) => runInPage(page, fn, arg);
const settle = () => settlePage(page);

// What the cashier sees of the bell and its panel.
function readBell() {
  return page.evaluate(() => {
    const button = document.querySelector('#open-notifs');
    const badge = button?.querySelector('.notif-badge');
    const panel = document.querySelector('.notif-panel');
    const text = (node) => node?.textContent ?? null;
    return {
      label: button?.getAttribute('aria-label') ?? null,
      disabled: button?.disabled ?? null,
      expanded: button?.getAttribute('aria-expanded') ?? null,
      badge: badge && !badge.hidden ? badge.textContent : null,
      panel: panel ? { role: panel.getAttribute('role'), label: panel.getAttribute('aria-label'),
                       heading: text(panel.querySelector('.notif-head h3')) } : null,
      items: [...document.querySelectorAll('.notif-list .notif-item')].map((item) => ({
        uuid: item.getAttribute('data-notif-read'),
        read: item.classList.contains('is-read'),
        title: text(item.querySelector('.notif-item-top strong')),
        critical: text(item.querySelector('.notif-critical')),
        body: text(item.querySelector('.notif-body')),
        time: text(item.querySelector('.notif-time')),
      })),
      empty: text(document.querySelector('.notif-list .notif-empty')),
      readAll: document.querySelector('#notif-read-all')
        ? { text: text(document.querySelector('#notif-read-all')),
            disabled: document.querySelector('#notif-read-all').disabled }
        : null,
      prefsOpen: document.querySelector('#notif-prefs-toggle')?.getAttribute('aria-expanded') ?? null,
      prefsHidden: document.querySelector('.notif-card-body')?.hidden ?? null,
      prefs: [...document.querySelectorAll('.notif-pref')].map((row) => {
        const box = row.querySelector('input[data-notif-pref]');
        return { channel: box.getAttribute('data-notif-pref'), checked: box.checked,
                 disabled: box.disabled, small: text(row.querySelector('small')) };
      }),
      prefsEmpty: text(document.querySelector('.notif-card-body .notif-empty')),
    };
  });
}

const toast = () => page.evaluate(() => {
  const node = document.querySelector('.toast');
  return node ? { text: node.textContent, error: node.classList.contains('error') } : null;
});

// Waits until the page shows the toast `text` (a refused request is not in the server's log).
async function toastShown(text) {
  await page.waitForFunction((t) => document.querySelector('.toast')?.textContent === t, text);
  await settle();
}

async function notificationRequests() {
  const { requests } = await server.control('requests?endpoint=panel');
  return requests.filter((r) => r.path.startsWith('/notifications/')).map((r) => [r.path, r.json]);
}

// Runs `act`, waits for the answer of the one notification request it makes and for the page
// to handle it, and gives that request as the server received it.
async function sent(act) {
  const before = (await notificationRequests()).length;
  const answered = page.waitForResponse(
    (r) => r.url().endsWith('/__command') && (r.request().postData() || '').includes('/notifications/'));
  await act();
  await answered;
  await settle();
  return (await notificationRequests()).slice(before);
}

async function openBell() {
  if ((await readBell()).expanded === 'true') return;
  await sent(() => page.click('#open-notifs'));
  await page.waitForSelector('.notif-panel');
}

async function closeBell() {
  if ((await readBell()).expanded !== 'true') return;
  await page.click('#notif-close');
}

// A refusal of the next request to a notification path, with the server's own message.
function refuseNext(path, message) {
  return server.control('script', { endpoint: 'panel', path: `/panel/cafe${path}`, action: 'refuse',
                                    status: 422, code: 'validation_error', message });
}

function setNotifications(notifications) {
  return server.control('panel/state', { notifications });
}

// One 15 s poll pass, which refreshes the count while the panel is closed and redraws. With
// `counted`, waits for the count's answer too.
async function poll({ counted = true } = {}) {
  const last = counted ? '/notifications/unread' : '"offline_report"';
  const answered = page.waitForResponse(
    (r) => r.url().endsWith('/__command') && (r.request().postData() || '').includes(last));
  await page.clock.runFor(POLL_MS);
  await answered;
  await settle();
}

before(async () => {
  session = await openPanelSession('all_active');
  page = session.page;
  server = session.server;
});

after(async () => {
  await session?.stop();
});

test('the unread count on the badge and in the label, refreshed by the poll', async () => {
  const seed = (await server.control('panel/state')).notifications;
  const unread = (n) => seed.slice(0, n).map((item) => ({ ...item, read: false }))
    .concat(seed.slice(n).map((item) => ({ ...item, read: true })));
  // The fixture's seed has two unread; the load after the login counted them.
  assert.deepEqual(await readBell(), { ...(await readBell()), label: UNREAD_LABEL(2), badge: fa(2),
                                       disabled: false, expanded: 'false', panel: null });
  const cases = [
    { unread: 0, label: LABEL, badge: null },
    { unread: 3, label: UNREAD_LABEL(3), badge: fa(3) },
    { unread: 1, label: UNREAD_LABEL(1), badge: fa(1) },
  ];
  for (const c of cases) {
    await setNotifications(unread(c.unread));
    await poll();
    const bell = await readBell();
    assert.deepEqual([bell.label, bell.badge], [c.label, c.badge], `${c.unread} unread`);
  }
  await setNotifications(seed);
  await poll();
  assert.equal((await readBell()).badge, fa(2));
  await session.screenshots('bell-closed', [{ width: 1024, height: 700 }]);
});

test('the list in the server\'s order, then one marked read; a read one sends nothing', async () => {
  const seed = (await server.control('panel/state')).notifications;
  const requests = await sent(() => page.click('#open-notifs'));
  assert.deepEqual(requests, [['/notifications/list', { limit: 30 }]]);
  await page.waitForSelector('.notif-list .notif-item');
  const open = await readBell();
  assert.equal(open.expanded, 'true');
  assert.deepEqual(open.panel, { role: 'dialog', label: PANEL_LABEL, heading: LABEL });
  assert.deepEqual(open.items, seed.map((item) => ({
    uuid: item.uuid, read: item.read, title: item.title || item.label,
    critical: item.priority === 'critical' ? CRITICAL : null, body: item.body,
    time: item.created_label,
  })));
  assert.deepEqual(open.readAll, { text: READ_ALL, disabled: false });
  await session.screenshots('bell-open');

  const first = seed.find((item) => !item.read);
  assert.deepEqual(await sent(() => page.click(`[data-notif-read="${first.uuid}"]`)),
                   [['/notifications/read', { uuid: first.uuid }]]);
  const after = await readBell();
  assert.equal(after.items.find((item) => item.uuid === first.uuid).read, true);
  assert.deepEqual([after.label, after.badge], [UNREAD_LABEL(1), fa(1)]);

  // Already read: no request at all.
  const before = (await notificationRequests()).length;
  await page.click(`[data-notif-read="${first.uuid}"]`);
  await page.click(`[data-notif-read="${seed.find((item) => item.read).uuid}"]`);
  await settle();
  assert.equal((await notificationRequests()).length, before);

  // An answer without a count lowers the count by one.
  const second = seed.filter((item) => !item.read)[1];
  await server.control('script', { endpoint: 'panel', path: '/panel/cafe/notifications/read',
                                   action: 'respond', status: 200,
                                   body: '{"success":true,"data":{}}' });
  await sent(() => page.click(`[data-notif-read="${second.uuid}"]`));
  const lowered = await readBell();
  assert.deepEqual([lowered.label, lowered.badge], [LABEL, null]);
  assert.equal(lowered.readAll.disabled, true, 'nothing loaded is unread');
  await closeBell();
  assert.equal((await readBell()).panel, null);
  await setNotifications(seed);
  await poll();
});

// The bell shows a count and the list's answer is slow: the list says it is loading, not that
// there is nothing new; Escape closes it like its close button.
test('a held list says it is loading; Escape closes the panel', async () => {
  const held = await holdAnswer(page, 'panel_request');
  await page.click('#open-notifs');
  await held.answered;
  await settle();
  const waiting = await readBell();
  assert.equal(waiting.expanded, 'true');
  assert.equal(waiting.empty, LOADING);
  assert.notEqual(waiting.badge, null, 'the bell counts unread notifications meanwhile');
  held.release();
  await page.waitForSelector('.notif-list .notif-item');
  assert.equal((await readBell()).empty, null);

  await page.keyboard.press('Escape');
  await settle();
  const closed = await readBell();
  assert.deepEqual([closed.expanded, closed.panel], ['false', null]);
  assert.equal(await page.evaluate(() => document.activeElement?.id), 'open-notifs');
});

test('all read at once: the toast, the badge gone, every item read', async () => {
  await openBell();
  assert.deepEqual(await sent(() => page.click('#notif-read-all')),
                   [['/notifications/read-all', {}]]);
  const bell = await readBell();
  assert.deepEqual(await toast(), { text: ALL_READ, error: false });
  assert.deepEqual([bell.label, bell.badge, bell.readAll.disabled], [LABEL, null, true]);
  assert.ok(bell.items.length > 0 && bell.items.every((item) => item.read));
  assert.equal((await server.control('panel/state')).notifications.every((n) => n.read), true);
  await closeBell();
});

test('channel preferences: loaded once when opened, in-app fixed, a switch saved', async () => {
  const prefs = (await server.control('panel/state')).notification_preferences;
  await openBell();
  assert.deepEqual([(await readBell()).prefsOpen, (await readBell()).prefsHidden], ['false', true]);
  assert.deepEqual(await sent(() => page.click('#notif-prefs-toggle')),
                   [['/notifications/preferences', {}]]);
  const open = await readBell();
  assert.equal(open.prefsOpen, 'true');
  assert.equal(open.prefsHidden, false);
  assert.deepEqual(open.prefs, prefs.map((p) => ({
    channel: p.channel, checked: p.enabled, disabled: p.channel === 'inapp',
    small: p.critical_bypass ? CRITICAL_BYPASS : null,
  })));
  assert.equal(await page.textContent('#notif-prefs-toggle span'), PREFS_TITLE);

  const sms = prefs.find((p) => p.channel === 'sms');
  assert.deepEqual(await sent(() => page.click('[data-notif-pref="sms"]')),
                   [['/notifications/preferences/save', { channel: 'sms', enabled: !sms.enabled }]]);
  assert.deepEqual(await toast(), { text: PREF_SAVED, error: false });
  assert.equal((await readBell()).prefs.find((p) => p.channel === 'sms').checked, !sms.enabled);

  // Closed and opened again: the preferences loaded before are kept, none is asked for.
  await page.click('#notif-prefs-toggle');
  const before = (await notificationRequests()).filter(([path]) => path === '/notifications/preferences');
  await page.click('#notif-prefs-toggle');
  await settle();
  const afterwards = (await notificationRequests()).filter(([path]) => path === '/notifications/preferences');
  assert.equal(afterwards.length, before.length);
  await page.click('#notif-prefs-toggle');
  await closeBell();
});

test('every failing request shows the server\'s text as an error toast', async () => {
  const seed = (await server.control('panel/state')).notifications.map((n, i) => ({ ...n, read: i > 0 }));
  await setNotifications(seed);
  const cases = [
    {
      name: 'list',
      path: '/notifications/list',
      act: () => page.click('#open-notifs'),
      check: (bell) => assert.deepEqual([bell.items, bell.empty], [[], EMPTY]),
    },
    {
      name: 'read',
      path: '/notifications/read',
      act: () => page.click(`[data-notif-read="${seed[0].uuid}"]`),
      check: (bell) => assert.equal(bell.items.find((i) => i.uuid === seed[0].uuid).read, false),
    },
    {
      name: 'read all',
      path: '/notifications/read-all',
      act: () => page.click('#notif-read-all'),
      check: (bell) => assert.deepEqual([bell.readAll.disabled, bell.badge], [false, fa(1)]),
    },
    {
      name: 'preferences',
      path: '/notifications/preferences',
      // The preferences loaded before are kept until the sync state changes: drop them here.
      act: async () => {
        await inPage((m) => { m.uiState.notifPrefs = null; m.uiState.notifPrefsOpen = false; });
        await page.click('#notif-prefs-toggle');
      },
      check: (bell) => assert.deepEqual([bell.prefs, bell.prefsEmpty], [[], PREFS_EMPTY]),
    },
  ];
  for (const c of cases) {
    await closeBell();
    if (c.name !== 'list') await openBell();
    const message = `رد ${c.name}`;
    await refuseNext(c.path, message);
    await c.act();
    await toastShown(message);
    assert.deepEqual(await toast(), { text: message, error: true }, c.name);
    c.check(await readBell());
  }
  await closeBell();
  await poll();

  // A refused switch puts its box back.
  await inPage((m) => { m.uiState.notifPrefs = null; m.uiState.notifPrefsOpen = false; });
  await openBell();
  await sent(() => page.click('#notif-prefs-toggle'));
  const email = (await readBell()).prefs.find((p) => p.channel === 'email');
  await refuseNext('/notifications/preferences/save', 'رد ذخیره');
  await page.click('[data-notif-pref="email"]');
  await toastShown('رد ذخیره');
  assert.deepEqual(await toast(), { text: 'رد ذخیره', error: true });
  assert.equal((await readBell()).prefs.find((p) => p.channel === 'email').checked, email.checked);
  await page.click('#notif-prefs-toggle');
  await closeBell();
});

test('an offline_blocked register: the bell is disabled and no count is asked for', async () => {
  await session.command('logout');
  // A permit that ran out a minute ago: one that runs out now is in force to the end of its second.
  await server.control('settings', { permit: { offline_for_seconds: -60, valid_for_seconds: -60 } });
  await session.command('login', { username: 'cashier', password: 'secret', pin: '1234',
                                   businessId: null });
  const status = await session.command('tick');
  assert.equal(status.offline_blocked, true, JSON.stringify(status));
  const before = (await notificationRequests()).length;
  await inPage((m) => m.startApp());
  await settle();
  assert.equal(await inPage((m) => m.uiState.status.state), 'offline_blocked');
  assert.equal((await readBell()).disabled, true);
  await poll({ counted: false });
  assert.deepEqual((await notificationRequests()).slice(before), []);
});
