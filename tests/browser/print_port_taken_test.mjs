// The local print server's port taken by another program, in Chromium against the browser host
// started with its print services on that port: the register opens and works as always, and the
// printer settings card says in Persian that the port is taken and another must be chosen, the
// system's words in a smaller left-to-right line under it. The manager types a free port and
// saves: the server runs on it at once and the warning is gone. With the port free nothing is
// said.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import net from 'node:net';
import { fa, quiet } from './support/harness.mjs';
import { openPanelSession, callPanel } from './support/panel_session.mjs';

const PORT_TAKEN_PREFIX = 'سرور چاپ محلی اجرا نشد؛ پورت ';
const PORT_TAKEN_SUFFIX = ' در اختیار برنامهٔ دیگری است. پورت دیگری انتخاب و ذخیره کنید.';

// A listener of this test's own on a free loopback port, as another program holding it would.
function takePort() {
  return new Promise((resolve, reject) => {
    const holder = net.createServer();
    holder.once('error', reject);
    holder.listen(0, '127.0.0.1', () => resolve(holder));
  });
}

// A free loopback port: taken for a moment and given back.
async function freePort() {
  const holder = await takePort();
  const { port } = holder.address();
  await new Promise((resolve) => holder.close(resolve));
  return port;
}

// What the printer settings card says of the local print server, as the cashier reads it.
async function openSettings(session) {
  const { page } = session;
  await page.click('nav.tabs [data-view="settings"]');
  await page.waitForSelector('#panel-print-settings');
  return page.evaluate(() => {
    const box = document.querySelector('.print-settings-card .print-port-taken');
    const detail = box?.querySelector('.warning-detail');
    return box && { message: box.querySelector('span').firstChild.textContent,
                    detail: detail?.textContent ?? null, dir: detail?.getAttribute('dir') ?? null,
                    danger: box.classList.contains('danger') };
  });
}

const cases = [
  { name: 'the port taken by another program', taken: true },
  { name: 'the port free', taken: false },
];

for (const c of cases) {
  test(`printer settings with ${c.name}`, async () => {
    const holder = c.taken ? await takePort() : null;
    const port = holder ? holder.address().port : await freePort();
    const session = await openPanelSession('all_active', { hostArgs: ['--print-port', String(port)] });
    try {
      const said = await openSettings(session);
      if (!c.taken) {
        assert.equal(said, null);
        return;
      }
      assert.deepEqual([said.message, said.dir, said.danger],
                       [PORT_TAKEN_PREFIX + fa(port) + PORT_TAKEN_SUFFIX, 'ltr', true]);
      assert.match(said.detail, new RegExp(`127\\.0\\.0\\.1:${port}\\b`));
      assert.match(said.detail, /in use/i);
      await session.screenshots('print-port-taken');

      // The register works without its print server: a local expense is recorded.
      const before = (await session.command('today')).documents.length;
      const recorded = await session.command('create_expense',
                                             { amount: 25000, category: 'خرید', description: '' });
      assert.equal(recorded.kind, 'expense');
      assert.equal((await session.command('today')).documents.length, before + 1);
      // The answer the card reads keeps its stored members and adds the failure.
      const settings = await session.command('print_settings');
      assert.deepEqual(Object.keys(settings), [
        'printer_name', 'paper', 'copies', 'auto_print', 'show_logo', 'footer_text', 'print_mode',
        'local_print_port', 'local_print_token', 'local_print_failure']);
      assert.equal(settings.local_print_failure.port, port);
      // Read again, the settings still say so.
      const saved = await callPanel(session.page, 'printer.load', true);
      assert.ok(!('rejected' in saved), JSON.stringify(saved));
      assert.equal((await openSettings(session)).message, said.message);

      // Another port typed and saved: the print server answers on it and nothing is said.
      const other = await freePort();
      await session.page.fill('#panel-print-port', String(other));
      await session.page.click('#panel-print-settings button[type=submit]');
      await quiet(session.page);
      assert.equal(await session.page.$('.print-port-taken'), null);
      assert.equal((await session.command('print_settings')).local_print_failure, null);
      const health = await fetch(`http://127.0.0.1:${other}/health`);
      assert.equal(health.status, 200);
      assert.deepEqual(session.consoleErrors, []);
    } finally {
      await session.stop();
      if (holder) await new Promise((resolve) => holder.close(resolve));
    }
  });
}
