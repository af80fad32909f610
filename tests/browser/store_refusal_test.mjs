// A register whose store refused to open shows the refusal in place of the register: the data
// folder named, no first-login form, no toast over it; closing the window asks nothing. The card
// still copies the store's files as they are into a dated folder under the backup folder, and
// when only the write-ahead log of a store left open was lost, it offers to go on with the main
// file once the cashier has confirmed what is lost. The files are left as they were but for that
// confirmed step. Run with scripts/test_browser.sh.
import { test, describe, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { existsSync, readFileSync, readdirSync, statSync } from 'node:fs';
import path from 'node:path';
import { startSession, signInWithForm } from './support/harness.mjs';

const LOG = 'frames of the day'.repeat(64);
const MAIN = 'pages of the store'.repeat(512);
// The note once the cashier chose to go on: the main file is opened as it is.
const GO_ON_MARK = 'ZGON' + '\0'.repeat(16);

// Every file of the data folder and its bytes.
function filesOf(folder) {
  return Object.fromEntries(
    readdirSync(folder)
      .sort()
      .map((name) => [name, readFileSync(path.join(folder, name), 'latin1')]),
  );
}

async function pressCopy(page) {
  await page.click('[data-copy-store]');
  await page.waitForSelector('[data-store-copy]');
  return page.textContent('[data-start-refusal]');
}

// The copy's one folder under the default backup folder: its files equal the data folder's.
function expectCopyOf(dataDir, card) {
  const backups = path.join(dataDir, 'Documents', 'Zelkor POS Backups');
  const made = readdirSync(backups);
  assert.equal(made.length, 1, made.join());
  assert.match(made[0], /^pos-files-/);
  const copy = path.join(backups, made[0]);
  assert.ok(card.includes(copy), card);
  assert.equal(statSync(copy).mode & 0o777, 0o700);
  for (const name of readdirSync(copy)) assert.equal(statSync(path.join(copy, name)).mode & 0o777, 0o600);
  assert.deepEqual(filesOf(copy), filesOf(path.join(dataDir, 'data')));
}

describe('a log without its database', () => {
  let session;
  before(async () => {
    session = await startSession({
      server: false,
      documents: true,
      dataFiles: { 'pos.sqlite3-wal': LOG },
    });
    await session.page.waitForSelector('main.content [data-start-refusal]');
  });
  after(() => session?.stop());

  test('the refusal stands in for the register and names the data folder', async () => {
    const { page, dataDir } = session;
    const shown = await page.evaluate(() => ({
      card: document.querySelector('[data-start-refusal]')?.textContent ?? '',
      forms: document.querySelectorAll('main.content form').length,
      toast: document.querySelector('.toast')?.textContent ?? '',
      goOn: document.querySelectorAll('[data-go-on]').length,
    }));
    assert.ok(shown.card.includes('صندوق باز نشد.'), shown.card);
    assert.ok(shown.card.includes(path.join(dataDir, 'data')), shown.card);
    assert.equal(shown.forms, 0, 'no sign-in form over a store that may hold sales');
    assert.equal(shown.toast, '');
    assert.equal(shown.goOn, 0, 'nothing to go on with: the database itself is missing');
    assert.deepEqual(session.consoleErrors, []);
    assert.equal(readFileSync(path.join(dataDir, 'data', 'pos.sqlite3-wal'), 'utf8'), LOG);
    assert.ok(!existsSync(path.join(dataDir, 'data', 'pos.sqlite3')), 'no new store was made');
    assert.ok(!existsSync(path.join(dataDir, 'data', 'db.key')), 'no new key was made');
    await session.screenshots('store-refused');
  });

  test('the copy takes the files as they are and leaves them so', async () => {
    const { page, dataDir } = session;
    const card = await pressCopy(page);
    expectCopyOf(dataDir, card);
    assert.deepEqual(filesOf(path.join(dataDir, 'data')), { 'pos.sqlite3-wal': LOG });
    // Every other command still answers the refusal.
    const status = await session.command('status');
    assert.equal(status.rejected?.code, 'storage');
    assert.deepEqual(session.consoleErrors, []);
    await session.screenshots('store-refused-copied');
  });
});

describe('a store left open whose log was removed', () => {
  let session;
  before(async () => {
    session = await startSession({
      server: false,
      documents: true,
      dataFiles: { 'pos.sqlite3': MAIN, 'pos.sqlite3-open': '' },
    });
    await session.page.waitForSelector('main.content [data-start-refusal] [data-go-on]');
  });
  after(() => session?.stop());

  test('the refusal names the lost log and the copy is offered first', async () => {
    const { page, dataDir } = session;
    const card = await page.textContent('[data-start-refusal]');
    assert.ok(card.includes('pos.sqlite3-wal'), card);
    assert.ok(card.includes(path.join(dataDir, 'data')), card);
    expectCopyOf(dataDir, await pressCopy(page));
    await session.screenshots('store-log-lost');
  });

  test('going on asks first, says what is lost, and changes nothing when cancelled', async () => {
    const { page, dataDir } = session;
    const before = filesOf(path.join(dataDir, 'data'));
    await page.click('[data-go-on]');
    const dialog = await page.waitForSelector('dialog[data-go-on-dialog][open]');
    const asked = await dialog.textContent();
    assert.ok(asked.includes('از دست می\u200cرود'), asked);
    await session.screenshots('store-log-lost-confirm');
    // Tab and Shift+Tab go round its two buttons, never to a stop outside the page that shows
    // nothing.
    const stops = [];
    for (const key of ['Tab', 'Tab', 'Tab', 'Shift+Tab', 'Shift+Tab']) {
      await page.keyboard.press(key);
      stops.push(await page.evaluate(() => (document.activeElement.closest('dialog[data-go-on-dialog]')
        ? document.activeElement.id : document.activeElement.tagName)));
    }
    assert.deepEqual(stops, ['go-on-confirm', 'go-on-cancel', 'go-on-confirm', 'go-on-cancel', 'go-on-confirm']);
    await page.click('#go-on-cancel');
    await page.waitForSelector('dialog[data-go-on-dialog]', { state: 'detached' });
    assert.deepEqual(filesOf(path.join(dataDir, 'data')), before);

    await page.click('[data-go-on]');
    await page.click('dialog[data-go-on-dialog] #go-on-confirm');
    const wentOn = await page.waitForSelector('[data-went-on]');
    assert.ok((await wentOn.textContent()).includes('دوباره باز کنید'));
    const after = { ...before, 'pos.sqlite3-open': GO_ON_MARK };
    assert.deepEqual(filesOf(path.join(dataDir, 'data')), after, 'only the note changed');
    assert.equal(await page.locator('[data-go-on]').count(), 0);
    assert.deepEqual(session.consoleErrors, []);
    await session.screenshots('store-log-lost-went-on');
  });
});

// The files of a register that signed in and recorded its cashier, copied while it ran (as a stop
// that was not a clean exit leaves them), with the master key of its account.
async function filesOfARunningRegister() {
  const first = await startSession({});
  try {
    await signInWithForm(first.page, 'cashier', 'secret', '1234');
    const data = path.join(first.dataDir, 'data');
    const files = Object.fromEntries(
      readdirSync(data).map((name) => [name, readFileSync(path.join(data, name))]),
    );
    return { files, masterKey: readFileSync(path.join(first.dataDir, 'master.key')) };
  } finally {
    await first.stop();
  }
}

describe('a store left open whose log was then cut', () => {
  let session;
  before(async () => {
    const { files, masterKey } = await filesOfARunningRegister();
    assert.ok(files['pos.sqlite3-open'], 'the register was running');
    files['pos.sqlite3-wal'] = Buffer.alloc(0);
    session = await startSession({ server: false, documents: true, dataFiles: files, masterKey });
    await session.page.waitForSelector('main.content [data-start-refusal] [data-go-on]');
  });
  after(() => session?.stop());

  test('the refusal names the damaged log, the folder on one line, and the copy and going on', async () => {
    const { page, dataDir } = session;
    const shown = await page.evaluate(() => {
      const folder = document.querySelector('[data-refusal-folder]');
      return {
        card: document.querySelector('[data-start-refusal]')?.textContent ?? '',
        folder: folder?.textContent ?? '',
        // One line: the path's box is no taller than twice its letters.
        oneLine: folder
          ? folder.getBoundingClientRect().height < 2 * parseFloat(getComputedStyle(folder).fontSize)
          : false,
        where: document.querySelector('[data-copy-where]')?.textContent ?? '',
        forms: document.querySelectorAll('main.content form').length,
        // The quotation marks stay on the folder's line.
        quoted: document.querySelector('.refusal-folder')?.textContent ?? '',
        quotedOneLine: (() => {
          const quoted = document.querySelector('.refusal-folder');
          return quoted
            ? quoted.getBoundingClientRect().height < 2 * parseFloat(getComputedStyle(quoted).fontSize)
            : false;
        })(),
      };
    });
    assert.equal(shown.quoted, `«${path.join(dataDir, 'data')}»`);
    assert.ok(shown.quotedOneLine, 'the marks and the folder on one line');
    assert.ok(shown.card.includes('pos.sqlite3-wal'), shown.card);
    assert.ok(shown.card.includes('بریده یا آسیب'), shown.card);
    assert.equal(shown.folder, path.join(dataDir, 'data'));
    assert.ok(shown.oneLine, 'the data folder is drawn on one line');
    assert.ok(shown.where.includes('master.key'), shown.where);
    assert.equal(shown.forms, 0, 'no sign-in form over a store that may hold sales');
    assert.deepEqual(session.consoleErrors, []);
    await session.screenshots('store-log-damaged');
    await page.setViewportSize({ width: 1024, height: 700 });
    const oneLine = await page.evaluate(() => {
      const folder = document.querySelector('[data-refusal-folder]');
      return folder.getBoundingClientRect().height < 2 * parseFloat(getComputedStyle(folder).fontSize);
    });
    assert.ok(oneLine, 'one line at 1024x700 too');
    await page.setViewportSize({ width: 1280, height: 800 });
  });

  test('the copy takes the files as they are, and going on sets the damaged log aside', async () => {
    const { page, dataDir } = session;
    const data = path.join(dataDir, 'data');
    const before = filesOf(data);
    expectCopyOf(dataDir, await pressCopy(page));
    assert.deepEqual(filesOf(data), before, 'the copy changed nothing');
    // The copy's folder: whole seconds in its name, which breaks only after a "/".
    const names = await page.evaluate(() =>
      [...document.querySelectorAll('.refusal-path .path-name')].map((name) => ({
        text: name.textContent,
        oneLine: name.getBoundingClientRect().height < 2 * parseFloat(getComputedStyle(name).fontSize),
      })),
    );
    const folderName = names.at(-1)?.text ?? '';
    assert.match(folderName, /^pos-files-\d{4}-\d\d-\d\dT\d\d-\d\d-\d\dZ$/);
    assert.ok(names.every((name) => name.oneLine), JSON.stringify(names));
    await page.click('[data-go-on]');
    await page.click('dialog[data-go-on-dialog] #go-on-confirm');
    await page.waitForSelector('[data-went-on]');
    const after = filesOf(data);
    assert.equal(after['pos.sqlite3-open'], GO_ON_MARK);
    assert.equal(after['pos.sqlite3-wal'], undefined);
    assert.equal(after['pos.sqlite3-wal-damaged-1'], before['pos.sqlite3-wal']);
    assert.equal(after['pos.sqlite3'], before['pos.sqlite3']);
    assert.deepEqual(session.consoleErrors, []);
  });
});

describe('a store left open whose log and note were both removed', () => {
  let session;
  before(async () => {
    const { files, masterKey } = await filesOfARunningRegister();
    assert.ok(files['pos.sqlite3-wal'] && files['pos.sqlite3-open'], 'the register was running');
    delete files['pos.sqlite3-wal'];
    delete files['pos.sqlite3-open'];
    session = await startSession({ server: false, documents: true, dataFiles: files, masterKey });
    await session.page.waitForSelector('main.content [data-start-refusal] [data-go-on]');
  });
  after(() => session?.stop());

  test('the main file itself says it was left open: refused like a lost log, copied, gone on', async () => {
    const { page, dataDir } = session;
    const data = path.join(dataDir, 'data');
    const card = await page.textContent('[data-start-refusal]');
    assert.ok(card.includes('pos.sqlite3-wal'), card);
    assert.ok(card.includes('درست بسته نشده بود'), card);
    assert.equal(await page.locator('main.content form').count(), 0, 'no sign-in form');
    await session.screenshots('store-log-and-note-lost');
    const before = filesOf(data);
    expectCopyOf(dataDir, await pressCopy(page));
    assert.deepEqual(filesOf(data), before, 'the copy changed nothing');
    await page.click('[data-go-on]');
    await page.click('dialog[data-go-on-dialog] #go-on-confirm');
    await page.waitForSelector('[data-went-on]');
    assert.deepEqual(filesOf(data), { ...before, 'pos.sqlite3-open': GO_ON_MARK });
    assert.deepEqual(session.consoleErrors, []);
  });
});
