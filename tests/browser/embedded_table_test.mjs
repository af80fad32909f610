// The page as the cashier program ships it: zelkor-browser-host without --assets serves the
// table compiled into it, under the policy built from that table's digests. The files may lag
// behind ui/dist; what must hold is that the table's own scripts match its own policy.
// Run with scripts/test_browser.sh.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { createHash } from 'node:crypto';
import { startSession, BUNDLE } from './support/harness.mjs';

let session;

before(async () => {
  session = await startSession({ server: false, assets: false });
  await session.page.waitForSelector('main.content .card.narrow');
});

after(() => session?.stop());

test('the embedded page loads its scripts and fonts under the digests of its own table', async () => {
  const page = await fetch(session.hostUrl);
  const policy = page.headers.get('content-security-policy');
  const scripts = /script-src ([^;]*)/.exec(policy)[1].trim().split(/\s+/);
  const served = async (file) => {
    const bytes = Buffer.from(await (await fetch(new URL(file, session.hostUrl))).arrayBuffer());
    return `'sha256-${createHash('sha256').update(bytes).digest('base64')}'`;
  };
  assert.deepEqual(scripts, ["'self'", await served(BUNDLE), await served('/js/vesk-icons.js')]);

  const state = await session.page.evaluate(async () => {
    await document.fonts.ready;
    return {
      iconScriptRan: typeof window.VeskIcons?.svg === 'function',
      fonts: ['400', '500', '700'].map((w) => document.fonts.check(`${w} 16px Vazir`)),
      violations: window.__policyViolations.slice(),
    };
  });
  assert.ok(state.iconScriptRan);
  assert.deepEqual(state.fonts, [true, true, true]);
  assert.deepEqual(state.violations, []);
  assert.deepEqual(session.consoleErrors, []);
});
