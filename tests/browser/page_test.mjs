// The embedded page in Debian's Chromium, served by zelkor-browser-host with the page's policy
// and a real application state behind its commands. Run with scripts/test_browser.sh.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium } from '../../ui/node_modules/playwright-core/index.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const hostProgram = process.env.ZELKOR_BROWSER_HOST;
const chromiumPath = process.env.ZELKOR_CHROMIUM || '/usr/bin/chromium';
const BUNDLE = '/assets/index-BBSwbEJj.js';

let host;
let hostUrl;
let browser;
let page;
let dataDir;
const consoleErrors = [];

// ASCII digits as the page shows them (Persian digits U+06F0..U+06F9).
const fa = (text) => text.replace(/[0-9]/g, (d) => String.fromCharCode(0x06f0 + Number(d)));

function startHost() {
  return new Promise((resolve, reject) => {
    const child = spawn(
      hostProgram,
      ['--data-folder', path.join(dataDir, 'data'), '--master-key', path.join(dataDir, 'master.key'),
       // Nothing listens on the discard port: a command that needs the server fails at once.
       '--api-base', 'http://127.0.0.1:9'],
      { stdio: ['ignore', 'pipe', 'inherit'] },
    );
    let out = '';
    child.on('error', reject);
    child.on('exit', (code) => reject(new Error(`browser host exited early (${code})`)));
    child.stdout.on('data', (chunk) => {
      out += chunk;
      const match = /ZELKOR_BROWSER_HOST_URL=(\S+)/.exec(out);
      if (match) resolve({ child, url: match[1] });
    });
  });
}

before(async () => {
  assert.ok(hostProgram, 'ZELKOR_BROWSER_HOST must name the zelkor-browser-host program');
  dataDir = mkdtempSync(path.join(tmpdir(), 'zelkor-browser-'));
  ({ child: host, url: hostUrl } = await startHost());
  browser = await chromium.launch({
    executablePath: chromiumPath,
    headless: true,
    args: ['--no-sandbox', '--disable-background-networking', '--disable-component-update',
           '--disable-sync', '--no-first-run', '--disable-gpu'],
  });
  const context = await browser.newContext({ locale: 'fa-IR', timezoneId: 'Asia/Tehran' });
  await context.addInitScript({ path: path.join(here, 'zelkor_bridge.js') });
  await context.addInitScript(() => {
    window.__policyViolations = [];
    document.addEventListener('securitypolicyviolation', (e) => {
      window.__policyViolations.push(`${e.violatedDirective} ${e.blockedURI}`);
    });
  });
  page = await context.newPage();
  page.on('console', (msg) => {
    if (msg.type() === 'error') consoleErrors.push(msg.text());
  });
  page.on('pageerror', (error) => consoleErrors.push(String(error)));
  await page.goto(hostUrl);
  await page.waitForSelector('main.content .card.narrow');
});

after(async () => {
  await browser?.close();
  host?.removeAllListeners('exit');
  host?.kill('SIGTERM');
  if (dataDir) rmSync(dataDir, { recursive: true, force: true });
});

test('the page loads every embedded file under its policy without an error', async () => {
  const state = await page.evaluate(async () => {
    await document.fonts.ready;
    const icon = document.querySelector('.brand img');
    await icon.decode();
    return {
      title: document.title,
      dir: document.documentElement.dir,
      icons: typeof window.VeskIcons?.svg === 'function',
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
  assert.ok(state.icons, 'the icon script ran before the bundle');
  assert.ok(state.iconWidth > 0, 'the application icon decoded');
  assert.deepEqual(state.fonts, [true, true, true]);
  assert.equal(state.vazirLoaded, 3, 'all three Vazir faces loaded');
  assert.ok(state.badge.endsWith(fa('1.0.10')), `version badge: ${state.badge}`);
  assert.ok(state.shellFrozen);
  assert.deepEqual(state.violations, []);
  assert.deepEqual(consoleErrors, []);
});

test('status and bootstrap answer through the command layer', async () => {
  const answers = await page.evaluate(async (bundle) => {
    const m = await import(bundle);
    return { status: await m.commands.status(), boot: await m.commands.bootstrap() };
  }, BUNDLE);
  assert.equal(answers.status.unlocked, false);
  assert.equal(typeof answers.status.state, 'string');
  assert.equal(typeof answers.status.state_label, 'string');
  assert.deepEqual(answers.boot.cashiers, []);
  assert.equal(answers.boot.status.unlocked, false);
  // No cashier yet: the page shows the first online login.
  const heading = await page.textContent('main.content .card.narrow h2');
  const expected = await page.evaluate(async (b) => (await import(b)).texts.FIRST_LOGIN_HEADING,
                                       BUNDLE);
  assert.equal(heading, expected);
});

test('refusals reject: the shell with a text, a command with its error object', async () => {
  const result = await page.evaluate(async (bundle) => {
    const m = await import(bundle);
    const raw = await window.__ZELKOR__.invoke('no_such_command', {}).catch((e) => e);
    const layered = await m.invokeCommand('no_such_command').catch((e) => e);
    // A command that needs the server, which is unreachable: the native error record.
    const network = await m.commands.login({ username: 'u', password: 'p', pin: '1234',
                                             businessId: null }).catch((e) => e);
    return { raw, layered, network };
  }, BUNDLE);
  assert.equal(typeof result.raw, 'string');
  assert.ok(result.raw.includes('no_such_command'));
  assert.deepEqual(result.layered, { message: result.raw, code: 'unknown' });
  assert.equal(typeof result.network.message, 'string');
  assert.notEqual(result.network.message, '');
  assert.equal(result.network.code, 'network');
});

test('the policy refuses an inline script and any other address', async () => {
  const outcome = await page.evaluate(async () => {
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
    await new Promise((r) => setTimeout(r, 50));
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

test('formatting helpers give the labels the cashier sees', async () => {
  const got = await page.evaluate(async (bundle) => {
    const m = await import(bundle);
    return {
      money: [-1234.5, 1234567, 999, 2.5, -2.5, 1e21].map(m.formatMoney),
      amount: [m.formatAmount('x'), m.formatAmount(null)],
      decimal: [1.23456, 2, 'abc', 0.0004, -1.5].map(m.formatDecimal),
      receipt: [m.formatReceiptNumber(NaN), m.formatReceiptNumber('3'), m.formatReceiptNumber(1.5)],
      digits: m.persianDigits(12.5),
      ints: ['', '-5', '1,200', '\u06f1\u0662' + '3', '12.5', 'abc'].map(m.parseInteger),
      decs: ['1,5', '.', '\u06f1\u066b\u06f5', 'abc', '1.2.3', '1,200', '-3.5'].map(m.parseDecimal),
      dates: [m.serverDateLabel('2024-03-20T08:30:00Z', true), m.serverDateLabel('2024-03-20'),
              m.serverDateLabel(''), m.serverDateLabel(null), m.serverDateLabel('20240320'),
              m.serverDateLabel('2023-03-21')],
      staff: m.normalizeStaff([{ user_id: 0, id: 7, name: 'a' }, { id: 3, name: ' b ' },
                               { staff_id: 3, display_name: 'c' }, { id: 4, name: '  ' },
                               { id: 5, user_name: 'e', role: ' r ' }]),
      staffFromObject: m.normalizeStaff({ staff: [{ id: 1, name: 'x' }] }).length,
      escaped: m.escapeHtml(`<a href="x">'&'</a>`),
      dot: m.icon('navigation', 16),
      check: m.icon('check'),
      suffix: m.texts.CURRENCY_SUFFIX,
    };
  }, BUNDLE);
  const sfx = got.suffix;
  assert.deepEqual(got.money, [fa('-1,234') + sfx, fa('1,234,567') + sfx, fa('999') + sfx,
                               fa('3') + sfx, fa('-2') + sfx, fa('1,000,000,000,000,000,000,000') + sfx]);
  assert.deepEqual(got.amount, [fa('0'), fa('0')]);
  assert.deepEqual(got.decimal, [fa('1') + '\u066b' + fa('235'), fa('2'), fa('0'), fa('0'),
                                 '-' + fa('1') + '\u066b' + fa('5')]);
  assert.deepEqual(got.receipt, [fa('0'), fa('0'), fa('1') + '\u066b' + fa('5')]);
  assert.equal(got.digits, fa('12.5'));
  assert.deepEqual(got.ints, [0, 5, 1200, 123, 125, 0]);
  assert.deepEqual(got.decs, [1.5, 0, 1.5, 0, 1.2, 1.2, 3.5]);
  assert.deepEqual(got.dates, [fa('1403/01/01 08:30'), fa('1403/01/01'), '\u2014', '\u2014',
                               '20240320', fa('1402/01/01')]);
  assert.deepEqual(got.staff, [{ id: 3, name: 'b', role: '' }, { id: 5, name: 'e', role: 'r' }]);
  assert.equal(got.staffFromObject, 1);
  assert.equal(got.escaped, '&lt;a href=&quot;x&quot;&gt;&#39;&amp;&#39;&lt;/a&gt;');
  assert.match(got.dot, /^<svg class="mi mi-dot" width="16" height="16"/);
  assert.match(got.check, /^<svg class="mi mi-check" width="18" height="18"/);
});

test('the icon script draws, falls back to the dot and fills placeholders once', async () => {
  const got = await page.evaluate(() => {
    const V = window.VeskIcons;
    const box = document.createElement('div');
    box.innerHTML = '<span data-icon="bell" data-icon-size="14"></span><i data-icon="nope"></i>';
    document.body.appendChild(box);
    V.hydrate(box);
    const first = box.innerHTML;
    const drawn = box.firstChild.innerHTML;
    box.firstChild.setAttribute('data-icon', 'lock');
    V.hydrate(box);
    const second = box.firstChild.innerHTML;
    box.remove();
    return {
      check: V.svg('check', 16),
      unknown: V.svg('navigation', '16px'),
      sizes: [0, '', undefined, 'abc', '12px'].map((s) => /width="(\d+)"/.exec(V.svg('plus', s))[1]),
      has: ['arrow-right', 'navigation', 'arrow-left', 'dot'].map((n) => V.has(n)),
      hostile: V.svg('x"><img src=x>', 16),
      html: V.html === V.svg,
      first,
      same: drawn === second,
    };
  });
  assert.match(got.check, /^<svg class="mi mi-check" width="16" height="16" viewBox="0 0 24 24" fill="none" stroke="currentColor" stroke-width="2"/);
  assert.match(got.unknown, /class="mi mi-navigation" width="16".*fill="currentColor" stroke="none".*<circle cx="12" cy="12" r="4"\/>/);
  assert.deepEqual(got.sizes, ['20', '20', '20', '20', '12']);
  assert.deepEqual(got.has, [false, false, true, true]);
  assert.ok(!got.hostile.includes('<img'), got.hostile);
  assert.ok(got.html);
  assert.match(got.first, /<span data-icon="bell" data-icon-size="14" data-icon-ready="1"><svg class="mi mi-bell" width="14"/);
  assert.match(got.first, /<i data-icon="nope" data-icon-ready="1"><svg class="mi mi-nope" width="20"/);
  assert.ok(got.same, 'a ready placeholder is not filled again');
});

test('the page is right to left with the brand at the right end', async () => {
  const box = await page.evaluate(() => {
    const bar = document.querySelector('.topbar').getBoundingClientRect();
    const brand = document.querySelector('.brand').getBoundingClientRect();
    return { barRight: bar.right, brandRight: brand.right, font: getComputedStyle(document.body).fontFamily };
  });
  assert.ok(box.barRight - box.brandRight < 20, JSON.stringify(box));
  assert.match(box.font, /^Vazir/);
});
