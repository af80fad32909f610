// The lock screen in Chromium against the real command surface and the test server, used as a
// cashier would: the first online login on an empty device, unlocking with the right PIN, a
// wrong one and in Persian and Arabic-Indic digits, lock, a double submission, logout with its
// confirmation, and the lock-out after five wrong PINs.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { startSession, inPage as runInPage } from './support/harness.mjs';

const FIRST_LOGIN_HEADING = 'ورود آنلاین اولیه';
const FIRST_LOGIN_NOTE = 'پس از نخستین ورود آنلاین، باز کردن صندوق با PIN آفلاین انجام می\u200cشود.';
const FIRST_LOGIN_SUBMIT = 'ورود و اتصال دستگاه';
const UNLOCK_HEADING = 'باز کردن صندوق';
const UNLOCK_NOTE = 'PIN فقط روی همین دستگاه بررسی می\u200cشود.';
const PIN_FORMAT = 'برای ورود اولیه، PIN را چهار تا شش رقم وارد کنید.';
const LOGOUT_HEADING = 'خروج از حساب';
const LOGOUT_NOTE = 'با خروج، نشست این دستگاه پاک می\u200cشود و برای استفادهٔ بعدی باید دوباره وارد شوید. اسناد در صف سینک از بین نمی\u200cروند.';
const LOGGED_OUT = 'از حساب خارج شدید.';
const TEMP_LOCK = ' قفل موقت';
const CASHIER = 'Test Cashier';
// The native side's texts for a wrong PIN (naming whose it was) and for a cashier locked out.
const WRONG_PIN = 'PIN \u2068«Test Cashier»\u2069 نادرست است.';
// The lock-out says whose PIN it locks and how long: five minutes from the fifth wrong PIN.
const LOCKED_OUT = 'PIN چند بار پشت سر هم نادرست وارد شد؛ PIN \u2068«Test Cashier»\u2069 برای ۵ دقیقهٔ دیگر قفل است و پس از آن می\u200cتوانید دوباره تلاش کنید.';

let session;
let page;
const sent = [];

const inPage = (fn, arg) => runInPage(page, fn, arg);

// What the cashier sees in the main area and at the foot of the page.
function readScreen() {
  return page.evaluate(() => {
    const q = (s) => document.querySelector(s);
    const toast = q('.toast');
    return {
      heading: q('main.content h2')?.textContent ?? null,
      note: q('main.content p.muted')?.textContent ?? null,
      locked: q('#lock') === null,
      cashiers: [...document.querySelectorAll('[data-cashier]')].map((b) => ({
        text: b.textContent, selected: b.classList.contains('selected') })),
      loginPanelHidden: q('#login-panel')?.classList.contains('hidden') ?? null,
      toast: toast ? { text: toast.textContent, error: toast.classList.contains('error') } : null,
      who: q('.topbar .brand div span')?.textContent ?? null,
    };
  });
}

const commandsSent = (name) => sent.filter((c) => c.name === name);

async function clearToast() {
  await inPage((m) => { m.uiState.toast = null; m.renderApp(); });
}

async function fillLogin(username, password, pin) {
  await page.fill('#login-form input[name=username]', username);
  await page.fill('#login-form input[name=password]', password);
  await page.fill('#login-form input[name=pin]', pin);
}

async function unlockWith(pin) {
  await page.fill('#unlock-form input[name=pin]', pin);
  await page.click('#unlock-form button[type=submit]');
  // Either answer shows: a toast over the lock screen, or the working screens.
  await page.waitForSelector('.toast, #lock');
}

async function lockFromHeader() {
  await page.click('#lock');
  await page.waitForSelector('#unlock-form');
}

before(async () => {
  session = await startSession({ clock: true, controlled: true });
  page = session.page;
  page.on('request', (request) => {
    if (request.url().endsWith('/__command')) sent.push(JSON.parse(request.postData()));
  });
  await page.waitForSelector('#login-form');
  // Toasts stay until the test moves the page's clock.
  await page.clock.pauseAt(Date.now() + 60_000);
});

after(async () => {
  await session?.stop();
});

test('first login on an empty device: a PIN that is no PIN sends nothing, then the login binds the device', async () => {
  const screen = await readScreen();
  assert.equal(screen.heading, FIRST_LOGIN_HEADING);
  assert.equal(screen.note, FIRST_LOGIN_NOTE);
  assert.equal(await page.textContent('#login-form button[type=submit]'), FIRST_LOGIN_SUBMIT);
  assert.equal(await page.getAttribute('#login-form input[name=pin]', 'type'), 'password');
  await session.screenshots('lock-first-login');

  for (const pin of ['12a4', '۱۲۳x']) {
    await fillLogin('cashier', 'secret', pin);
    await page.click('#login-form button[type=submit]');
    assert.deepEqual((await readScreen()).toast, { text: PIN_FORMAT, error: true }, pin);
  }
  assert.equal(commandsSent('login').length, 0);

  // A Persian-digit PIN goes to the native side as typed.
  await clearToast();
  await fillLogin('cashier', 'secret', ' ۱۲۳۴ ');
  await page.click('#login-form button[type=submit]');
  await page.waitForSelector('#lock');
  const logins = commandsSent('login');
  assert.equal(logins.length, 1);
  assert.deepEqual(logins[0].args,
    { username: 'cashier', password: 'secret', pin: '۱۲۳۴', businessId: null });
  const { requests } = await session.server.control('requests?endpoint=login');
  assert.equal(requests.length, 1);
  const unlocked = await readScreen();
  assert.equal(unlocked.who, 'صندوق\u200cدار: ' + CASHIER);
  assert.equal(unlocked.toast, null);
});

test('lock, then unlock: a wrong PIN keeps the lock screen, the right one in other digits opens it', async () => {
  await lockFromHeader();
  const screen = await readScreen();
  assert.equal(screen.heading, UNLOCK_HEADING);
  assert.equal(screen.note, UNLOCK_NOTE);
  assert.deepEqual(screen.cashiers, [{ text: CASHIER, selected: true }]);
  assert.equal(screen.loginPanelHidden, true);
  await session.screenshots('lock-cashiers');

  // The login under the lock screen opens and closes again.
  await page.click('#show-login');
  assert.equal((await readScreen()).loginPanelHidden, false);
  await page.click('#show-login');
  assert.equal((await readScreen()).loginPanelHidden, true);

  await unlockWith('9998');
  const refused = await readScreen();
  assert.equal(refused.locked, true);
  assert.equal(refused.heading, UNLOCK_HEADING);
  assert.deepEqual(refused.toast, { text: WRONG_PIN, error: true });
  await session.screenshots('lock-wrong-pin');

  for (const pin of ['١٢٣٤', '1234']) {
    await clearToast();
    await unlockWith(pin);
    await page.waitForSelector('#lock');
    assert.equal((await readScreen()).who, 'صندوق\u200cدار: ' + CASHIER, pin);
    await lockFromHeader();
  }
  const unlocks = sent.filter((c) => c.name === 'unlock' || c.name === 'unlock_user');
  assert.deepEqual(unlocks.slice(-2).map((c) => c.args.pin), ['١٢٣٤', '1234']);
});

test('a second submission of the unlock form while the first runs is ignored', async () => {
  const before = sent.length;
  await page.fill('#unlock-form input[name=pin]', '1234');
  await page.evaluate(() => {
    const form = document.querySelector('#unlock-form');
    form.requestSubmit();
    form.requestSubmit();
  });
  await page.waitForSelector('#lock');
  const unlocks = sent.slice(before).filter((c) => c.name === 'unlock' || c.name === 'unlock_user');
  assert.equal(unlocks.length, 1);
});

test('logout asks first; cancel and Escape keep the session, confirm ends it', async () => {
  // What the cashier sees: an open dialog. A closed one leaves the page on its `close` event,
  // which the browser delivers a moment later.
  const dialogs = () => page.evaluate(() => document.querySelectorAll('dialog[open]').length);
  await page.click('#logout');
  const dialog = await page.evaluate(() => {
    const d = document.querySelector('dialog.status-dialog');
    return { open: d.open, heading: d.querySelector('h2').textContent,
             note: d.querySelector('p.muted').textContent,
             cancel: d.querySelector('#logout-cancel').textContent,
             confirm: d.querySelector('#logout-confirm').textContent,
             icon: d.querySelector('#logout-confirm svg') !== null };
  });
  assert.deepEqual(dialog, { open: true, heading: LOGOUT_HEADING, note: LOGOUT_NOTE,
    cancel: 'انصراف', confirm: ' خروج از حساب', icon: true });
  await session.screenshots('lock-logout-dialog');
  await page.click('#logout-cancel');
  assert.equal(await dialogs(), 0);
  await page.click('#logout');
  await page.keyboard.press('Escape');
  await page.waitForFunction(() => document.querySelectorAll('dialog').length === 0);
  assert.equal(commandsSent('logout').length, 0);
  assert.equal((await readScreen()).locked, false);

  await page.click('#logout');
  await page.click('#logout-confirm');
  await page.waitForSelector('#login-form');
  const screen = await readScreen();
  assert.equal(await dialogs(), 0);
  assert.equal(commandsSent('logout').length, 1);
  assert.equal(screen.heading, FIRST_LOGIN_HEADING);
  assert.deepEqual(screen.toast, { text: LOGGED_OUT, error: false });
  await session.screenshots('lock-logged-out');
});

test('five wrong PINs lock the cashier out; the right PIN is refused while it lasts', async () => {
  await clearToast();
  await fillLogin('cashier', 'secret', '2468');
  await page.click('#login-form button[type=submit]');
  await page.waitForSelector('#lock');
  await lockFromHeader();

  const answers = [];
  for (let i = 0; i < 5; i += 1) {
    await clearToast();
    await unlockWith('1111');
    answers.push((await readScreen()).toast);
  }
  // The fifth wrong PIN starts the lock-out.
  assert.deepEqual(answers.map((t) => t?.text), [WRONG_PIN, WRONG_PIN, WRONG_PIN, WRONG_PIN, LOCKED_OUT]);
  assert.ok(answers.every((t) => t?.error === true));
  await clearToast();
  await unlockWith('2468');
  const screen = await readScreen();
  assert.equal(screen.locked, true);
  assert.deepEqual(screen.toast, { text: LOCKED_OUT, error: true });

  // The cashier list shows the lock-out once the device's cashiers are read again.
  await inPage((m) => m.refreshLockedState());
  assert.deepEqual((await readScreen()).cashiers, [{ text: CASHIER + TEMP_LOCK, selected: true }]);
  await session.screenshots('lock-locked-out');
  assert.deepEqual(session.consoleErrors, []);
  assert.deepEqual(await session.policyViolations(), []);
});
