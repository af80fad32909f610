// The page's command layer against the native command table: every method of `commands` in the
// page bundle sends one command the native table knows, and the table has no command the page
// lacks. Each method is called once with harmless arguments; any answer of the command itself
// (a result, its error object, or the native refusal of an argument naming the command) proves
// the name reached a native command, while the shell's unknown-command refusal fails the test.
// No test server: a command that needs the server fails at once. Run with
// scripts/test_browser.sh.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import path from 'node:path';
import { startSession, BUNDLE } from './support/harness.mjs';

// The host's own call answering the native table's names (browser_host_main.cpp).
const COMMAND_NAMES_CALL = '__command_names';
// Commands answered here instead of by the host: showing the backup folder would start the
// desktop's file manager. The native table's side of these is checked by the name comparison.
const ANSWERED_HERE = new Set(['open_backup_folder']);

const LINES = [{ name: 'x', qty: 1, unit_price: 1, discount: 0 }];
// Arguments for each method that pass the page's own checks and change nothing outside the
// session's data folder; a method not listed here is called without arguments.
const ARGUMENTS = {
  panelRequest: ['GET', '/orders'],
  panelFormRequest: ['/menu', {}, null],
  setBackupExitPreference: ['sometimes'],
  setBackupDirectory: ['relative/folder'],
  login: [{ username: 'u', password: 'p', pin: '1234', businessId: null }],
  unlock: ['1234'],
  unlockUser: [7, '1234'],
  createInvoice: [LINES, 'cash'],
  createExpense: [10, 'c', ''],
  createOrder: ['1', LINES, ''],
  updateOrder: ['u', LINES],
  setOrderStatus: ['u', 'ready'],
  settleOrder: ['u', 'cash'],
  keepServerOrder: ['u'],
  retryIssue: ['u'],
  updateMenuPrice: [101, 5],
  toggleMenuItem: [101, false],
  receipt: ['u'],
  renderReceipt: ['u'],
  printReceipt: ['u'],
  setPrinterName: ['Kitchen'],
  savePrintSettings: [{}],
  // The native reader refuses `data` that is not a byte array: nothing is printed.
  printRaster: [1, 1, 'not bytes', 1],
};

let session;
// The command names the page sent since the last reset, in order.
let sent = [];

before(async () => {
  session = await startSession({ server: false, clock: true });
  const { page } = session;
  await page.waitForSelector('main.content .card.narrow');
  // The page's own timers stop, so every command sent from here on is one of this test's calls.
  await page.clock.pauseAt(Date.now() + 60_000);
  await page.waitForLoadState('networkidle');
  await page.route('**/__command', async (route) => {
    const { name } = JSON.parse(route.request().postData() ?? '{}');
    sent.push(name);
    if (ANSWERED_HERE.has(name)) {
      await route.fulfill({ status: 200, contentType: 'application/json',
                            body: JSON.stringify({ ok: true, value: null }) });
      return;
    }
    await route.continue();
  });
  // Backups made by the calls below go to the session's own folder.
  const folder = await session.command('set_backup_directory',
                                       { directory: path.join(session.dataDir, 'backups') });
  assert.equal(folder.is_default, false);
});

after(() => session?.stop());

// Calls one method of the page's `commands` with `args`; resolves with how it settled.
function callMethod(method, args) {
  return session.page.evaluate(async ([bundle, m, a]) => {
    const { commands } = await import(bundle);
    try {
      return { resolved: true, value: await commands[m](...a) };
    } catch (error) {
      return { resolved: false, error };
    }
  }, [BUNDLE, method, args]);
}

test('each page command reaches a native command and the native table has no other', async () => {
  const { page } = session;
  sent = [];
  const native = await session.command(COMMAND_NAMES_CALL);
  assert.ok(Array.isArray(native), `the host answered ${JSON.stringify(native)}`);
  assert.equal(new Set(native).size, native.length);

  const methods = await page.evaluate(async (bundle) => {
    const { commands } = await import(bundle);
    return Object.keys(commands).filter((key) => typeof commands[key] === 'function');
  }, BUNDLE);

  const pageNames = new Map();  // command name -> method
  for (const method of methods) {
    sent = [];
    const outcome = await callMethod(method, ARGUMENTS[method] ?? []);
    assert.equal(sent.length, 1,
                 `${method} sent ${JSON.stringify(sent)}: ${JSON.stringify(outcome)}`);
    const name = sent[0];
    assert.ok(!pageNames.has(name), `${method} and ${pageNames.get(name)} both send ${name}`);
    pageNames.set(name, method);
    if (outcome.resolved) continue;
    const { message, code } = outcome.error;
    assert.equal(typeof message, 'string', `${method}: ${JSON.stringify(outcome.error)}`);
    assert.notEqual(message, `command ${name} not found`, `${method}: the shell knows no ${name}`);
    // A plain-text refusal of the shell (code "unknown") must be the native argument refusal of
    // this very command; anything else is the command's own error object.
    if (code === 'unknown' && message.startsWith('invalid args `')) {
      assert.ok(message.includes(`for command \`${name}\``), `${method}: ${message}`);
    }
  }

  const missingOnPage = native.filter((name) => !pageNames.has(name));
  const missingNative = [...pageNames.keys()].filter((name) => !native.includes(name));
  assert.deepEqual(missingOnPage, [], 'native commands the page has no method for');
  assert.deepEqual(missingNative, [], 'page methods whose command the native table lacks');
});
