// The lock screen of a register two cashiers use, in Chromium against the real command surface
// and the test server: the PIN is checked only against the cashier chosen on the screen (nobody
// is chosen after a lock), never against whoever is listed first or left last, a wrong PIN and a
// lock-out name whose PIN they refused, and the other cashier still opens the register with hers.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { startSession, quiet, signInWithForm } from './support/harness.mjs';

const FIRST = 'Ava';
const SECOND = 'Test Cashier';
const TEMP_LOCK = ' قفل موقت';
const CHOOSE_CASHIER = 'ابتدا نام خود را در فهرست صندوق\u200cدارها انتخاب کنید.';
const wrongPin = (name) => `PIN \u2068«${name}»\u2069 نادرست است.`;
const lockedOut = (name) => `PIN چند بار پشت سر هم نادرست وارد شد؛ PIN \u2068«${name}»\u2069 برای ۵ دقیقهٔ دیگر قفل است و پس از آن می\u200cتوانید دوباره تلاش کنید.`;

let session;
let page;
const sent = [];
const unlocksSent = () => sent.filter((c) => c.name === 'unlock' || c.name === 'unlock_user');

function readScreen() {
  return page.evaluate(() => {
    const toast = document.querySelector('.toast');
    return {
      cashiers: [...document.querySelectorAll('[data-cashier]')].map((b) =>
        (b.classList.contains('selected') ? '*' : '') + b.textContent.trim().replace(/\s+/g, ' ')),
      toast: toast ? { text: toast.textContent, error: toast.classList.contains('error') } : null,
      who: document.querySelector('.topbar .brand div span')?.textContent ?? null,
      focused: document.activeElement?.id || document.activeElement?.tagName,
    };
  });
}

async function clearToast() {
  await page.evaluate(() => {
    for (const node of document.querySelectorAll('.toast')) node.remove();
  });
}

async function lockFromHeader() {
  await page.click('#lock');
  await page.waitForSelector('#unlock-form');
  await quiet(page);
}

// Types a PIN and submits it as the cashier does, with Enter; waits for the answer.
async function typePin(pin) {
  await clearToast();
  await page.fill('#unlock-pin', pin);
  await page.press('#unlock-pin', 'Enter');
  await page.waitForSelector('.toast, #lock');
  await quiet(page);
}

before(async () => {
  session = await startSession({ clock: true, controlled: true,
                                 serverArgs: ['--cashier', 'ava:pw2:8:' + FIRST] });
  page = session.page;
  page.on('request', (request) => {
    if (request.url().endsWith('/__command')) sent.push(JSON.parse(request.postData()));
  });
  await page.waitForSelector('#login-form');
  await page.clock.pauseAt(Date.now() + 60_000);
  // Both cashiers sign in once on this device; the second stays signed in.
  await signInWithForm(page, 'ava', 'pw2', '5678');
  await lockFromHeader();
  await page.click('#show-login');
  await signInWithForm(page, 'cashier', 'secret', '1234');
});

after(async () => {
  await session?.stop();
});

test('the lock screen chooses nobody, after a lock as after a start', async () => {
  await lockFromHeader();
  // The list goes by name; the cashier who locked is not chosen for whoever comes next.
  assert.deepEqual((await readScreen()).cashiers, [FIRST, SECOND]);
  await session.screenshots('lock-two-cashiers');

  // A page that starts on a locked register knows nobody who locked: no one is chosen, and a
  // PIN typed then is checked against nobody.
  await page.reload();
  await page.waitForSelector('#unlock-form');
  await quiet(page);
  assert.deepEqual((await readScreen()).cashiers, [FIRST, SECOND]);
  const before = unlocksSent().length;
  await typePin('5678');
  assert.deepEqual((await readScreen()).toast, { text: CHOOSE_CASHIER, error: true });
  assert.equal(unlocksSent().length, before);

  // Chosen, her PIN opens the register for her.
  await page.click(`[data-cashier="8"]`);
  await typePin('5678');
  assert.equal((await readScreen()).who, 'صندوق\u200cدار: ' + FIRST);
  await lockFromHeader();
  assert.deepEqual((await readScreen()).cashiers, [FIRST, SECOND]);
});

test('a lock-out names whose PIN it locked; the other cashier still opens with hers', async () => {
  await page.click(`[data-cashier="8"]`);
  assert.deepEqual((await readScreen()).cashiers, ['*' + FIRST, SECOND]);
  const answers = [];
  for (let i = 0; i < 5; i += 1) {
    await typePin('1111');
    answers.push((await readScreen()).toast?.text);
  }
  assert.deepEqual(answers, [...Array(4).fill(wrongPin(FIRST)), lockedOut(FIRST)]);
  // The list marks her at once, and only her.
  assert.deepEqual((await readScreen()).cashiers, ['*' + FIRST + TEMP_LOCK, SECOND]);
  await session.screenshots('lock-two-cashiers-locked-out');

  await page.click(`[data-cashier="7"]`);
  await typePin('1234');
  const opened = await readScreen();
  assert.equal(opened.who, 'صندوق\u200cدار: ' + SECOND);
  assert.deepEqual(session.consoleErrors, []);
  assert.deepEqual(await session.policyViolations(), []);
});

test('the keys go where the cashier means them: the PIN field after a lock, the sign-in once opened', async () => {
  await lockFromHeader();
  assert.equal((await readScreen()).focused, 'unlock-pin');
  // A digit typed while a name holds the focus (reached by Tab) is the PIN's, never lost.
  await page.focus('[data-cashier="8"]');
  await page.keyboard.type('12');
  assert.equal(await page.inputValue('#unlock-pin'), '12');
  assert.equal((await readScreen()).focused, 'unlock-pin');
  // "ورود آنلاین با حساب دیگر" opens the online sign-in with the focus in its first field; closed
  // again, the focus goes back to the PIN, which kept what was typed.
  await page.click('#show-login');
  await quiet(page);
  assert.equal((await readScreen()).focused, 'login-username');
  await page.keyboard.type('ava');
  assert.equal(await page.inputValue('#login-username'), 'ava');
  await page.click('#show-login');
  await quiet(page);
  assert.equal((await readScreen()).focused, 'unlock-pin');
  assert.equal(await page.inputValue('#unlock-pin'), '12');
  assert.deepEqual(session.consoleErrors, []);
});
