// The page as served from ui/dist by zelkor-browser-host --assets: every file loads under the
// page's policy, whose script digests the host computed from those very files, and the policy
// still refuses what it must. Run with scripts/test_browser.sh.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { createHash } from 'node:crypto';
import { readFileSync } from 'node:fs';
import path from 'node:path';
import { startSession, fa, repoRoot } from './support/harness.mjs';

const dist = path.resolve(repoRoot, process.env.ZELKOR_UI_ASSETS || 'ui/dist');
let session;

before(async () => {
  session = await startSession({ server: false });
  await session.page.waitForSelector('main.content .card.narrow');
});

after(() => session?.stop());

test('the page loads every file under its policy without an error', async () => {
  const { page } = session;
  const state = await page.evaluate(async () => {
    await document.fonts.ready;
    const icon = document.querySelector('.brand img');
    await icon.decode();
    return {
      dir: document.documentElement.dir,
      iconScriptRan: typeof window.VeskIcons?.svg === 'function',
      iconWidth: icon.naturalWidth,
      fonts: ['400', '500', '700'].map((w) => document.fonts.check(`${w} 16px Vazir`)),
      vazirLoaded: [...document.fonts].filter((f) => f.family === 'Vazir' && f.status === 'loaded')
        .length,
      badge: document.querySelector('.version-badge')?.textContent ?? '',
      shellFrozen: Object.isFrozen(window.__ZELKOR__),
      violations: window.__policyViolations.slice(),
    };
  });
  assert.equal(state.dir, 'rtl');
  assert.ok(state.iconScriptRan, 'the icon script ran under its digest before the bundle');
  assert.ok(state.iconWidth > 0, 'the application icon decoded');
  assert.deepEqual(state.fonts, [true, true, true]);
  assert.equal(state.vazirLoaded, 3, 'all three Vazir faces loaded');
  // The package's version is the project's (a build test keeps the two equal).
  const { version } = JSON.parse(readFileSync(path.join(repoRoot, 'ui/package.json'), 'utf8'));
  assert.ok(state.badge.endsWith(fa(version)), `version badge: ${state.badge}`);
  assert.ok(state.shellFrozen);
  assert.deepEqual(state.violations, []);
  assert.deepEqual(session.consoleErrors, []);
  await session.screenshots('page-load-first-login');
});

test('the files and the policy digests come from the folder on disk', async () => {
  const digest = (file) =>
    `'sha256-${createHash('sha256').update(readFileSync(path.join(dist, file))).digest('base64')}'`;
  const page = await fetch(session.hostUrl);
  const policy = page.headers.get('content-security-policy');
  const scripts = /script-src ([^;]*)/.exec(policy)[1].trim().split(/\s+/);
  assert.deepEqual(scripts, ["'self'", digest('assets/index-BBSwbEJj.js'), digest('js/vesk-icons.js')]);
  assert.ok(policy.includes(`connect-src 'self' ipc: ${session.hostUrl.replace(/\/$/, '')}`), policy);
  assert.equal(await page.text(), readFileSync(path.join(dist, 'index.html'), 'utf8'));

  // Each file byte for byte with its type; an unknown path falls back to the page, and only the
  // page carries the policy.
  const table = [
    ['/assets/index-l_xRevh9.css', 'assets/index-l_xRevh9.css', 'text/css; charset=utf-8', false],
    ['/fonts/Vazir-Medium.woff2', 'fonts/Vazir-Medium.woff2', 'font/woff2', false],
    ['/assets/quvra-app-icon.svg', 'assets/quvra-app-icon.svg', 'image/svg+xml', false],
    ['/orders/today', 'index.html', 'text/html; charset=utf-8', true],
  ];
  for (const [url, file, type, isPage] of table) {
    const answer = await fetch(new URL(url, session.hostUrl));
    assert.equal(answer.status, 200, url);
    assert.equal(answer.headers.get('content-type'), type, url);
    assert.equal(answer.headers.has('content-security-policy'), isPage, url);
    assert.ok(Buffer.from(await answer.arrayBuffer()).equals(readFileSync(path.join(dist, file))),
              url);
  }
});

test('the policy refuses an inline script and any other address', async () => {
  const outcome = await session.page.evaluate(async () => {
    const before = window.__policyViolations.length;
    const script = document.createElement('script');
    script.textContent = 'window.__inlineRan = true;';
    document.body.appendChild(script);
    let printServer = 'allowed';
    try {
      await fetch('http://127.0.0.1:17817/print');
    } catch {
      printServer = 'refused';
    }
    // The engine reports a violation by an event of its own, after the refusal: wait for both
    // reports (bounded only to report one that never comes).
    const reported = (kind) => window.__policyViolations.slice(before)
      .some((v) => v.startsWith(kind));
    const end = Date.now() + 30_000;
    while (!(reported('script-src') && reported('connect-src')) && Date.now() < end) {
      await new Promise((r) => setTimeout(r, 20));
    }
    return {
      inlineRan: window.__inlineRan === true,
      printServer,
      violations: window.__policyViolations.slice(before),
    };
  });
  assert.equal(outcome.inlineRan, false);
  assert.equal(outcome.printServer, 'refused');
  assert.ok(outcome.violations.some((v) => v.startsWith('script-src')), outcome.violations.join());
  assert.ok(outcome.violations.some((v) => v.startsWith('connect-src')), outcome.violations.join());
});

test('the page is right to left with the brand at the right end', async () => {
  const box = await session.page.evaluate(() => {
    const bar = document.querySelector('.topbar').getBoundingClientRect();
    const brand = document.querySelector('.brand').getBoundingClientRect();
    return { barRight: bar.right, brandRight: brand.right,
             font: getComputedStyle(document.body).fontFamily };
  });
  assert.ok(box.barRight - box.brandRight < 20, JSON.stringify(box));
  assert.match(box.font, /^Vazir/);
});
