// A register whose store refused to open (here its write-ahead log is there but its database is
// not, so the log may hold sales) shows the refusal in place of the register: the data folder named,
// no first-login form, no toast over it; the files are left as they were, and closing the window
// asks nothing. Run with scripts/test_browser.sh.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { existsSync, readFileSync } from 'node:fs';
import path from 'node:path';
import { startSession } from './support/harness.mjs';

const LOG = 'frames of the day'.repeat(64);
let session;

before(async () => {
  session = await startSession({ server: false, dataFiles: { 'pos.sqlite3-wal': LOG } });
  await session.page.waitForSelector('main.content [data-start-refusal]');
});

after(() => session?.stop());

test('the refusal stands in for the register and names the data folder', async () => {
  const { page, dataDir } = session;
  const shown = await page.evaluate(() => ({
    card: document.querySelector('[data-start-refusal]')?.textContent ?? '',
    forms: document.querySelectorAll('main.content form').length,
    toast: document.querySelector('.toast')?.textContent ?? '',
  }));
  assert.ok(shown.card.includes('صندوق باز نشد.'), shown.card);
  assert.ok(shown.card.includes(path.join(dataDir, 'data')), shown.card);
  assert.equal(shown.forms, 0, 'no sign-in form over a store that may hold sales');
  assert.equal(shown.toast, '');
  assert.deepEqual(session.consoleErrors, []);
  assert.equal(readFileSync(path.join(dataDir, 'data', 'pos.sqlite3-wal'), 'utf8'), LOG);
  assert.ok(!existsSync(path.join(dataDir, 'data', 'pos.sqlite3')), 'no new store was made');
  assert.ok(!existsSync(path.join(dataDir, 'data', 'db.key')), 'no new key was made');
  await session.screenshots('store-refused');
});
