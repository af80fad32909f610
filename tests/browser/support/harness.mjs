// One browser test session: a fresh data folder, the test server (optional), the browser test
// host serving ui/dist from disk with the page's policy, and a Chromium context of its own with
// the shell's script object installed before any page script runs. Every test file starts its
// own session, so files never share a store, a server or a page.
import { spawn } from 'node:child_process';
import { mkdirSync, mkdtempSync, readdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium } from '../../../ui/node_modules/playwright-core/index.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
export const repoRoot = path.resolve(here, '../../..');
export const BUNDLE = '/assets/index-BBSwbEJj.js';
export const artifactsDir = path.join(repoRoot, 'build/test-artifacts/ui');

const chromiumPath = process.env.ZELKOR_CHROMIUM || '/usr/bin/chromium';

// ASCII digits as the page shows them (Persian digits U+06F0..U+06F9).
export const fa = (text) =>
  String(text).replace(/[0-9]/g, (d) => String.fromCharCode(0x06f0 + Number(d)));

// An amount as the panel writes it: its digits (separators included) in Persian, then the unit.
export const money = (digits) => `${fa(digits)} تومان`;

// Starts a program and resolves once `ready` matches what it has written on standard output.
// `env` members are added to this process's environment for the program.
function startProgram(program, args, ready, env = undefined) {
  return new Promise((resolve, reject) => {
    const child = spawn(program, args, { stdio: ['ignore', 'pipe', 'inherit'],
                                         env: env ? { ...process.env, ...env } : process.env });
    let out = '';
    const early = (code) => reject(new Error(`${path.basename(program)} exited early (${code})`));
    child.on('error', reject);
    child.on('exit', early);
    child.stdout.on('data', (chunk) => {
      out += chunk;
      const match = ready.exec(out);
      if (match) {
        child.off('exit', early);
        resolve({ child, match, out });
      }
    });
  });
}

function stopProgram(child) {
  if (!child || child.exitCode !== null) return Promise.resolve();
  return new Promise((resolve) => {
    child.once('exit', () => resolve());
    child.kill('SIGTERM');
  });
}

// The test server program; its first line is the base address, its second the permit key.
// `controlled` starts it with --control: server.control(route, body) then steers it through
// the routes under /__control/ (tests/support/README.md), e.g.
//   await server.control('operation', { type: 'order.create', status: 'conflict' });
//   const { requests } = await server.control('requests?endpoint=sync_push');
// A body makes the call a POST, none a GET; a refusal of the route rejects with its error text.
// `panel` names the panel variant it serves (tests/support/README.md, "Panel fixture"); without
// it the program's own default, no panel description.
export async function startTestServer({ seedMenu = true, args = [], controlled = false,
                                        panel = undefined } = {}) {
  const program = process.env.ZELKOR_TEST_SERVER;
  if (!program) throw new Error('ZELKOR_TEST_SERVER must name the zelkor-test-server program');
  const all = [...(seedMenu ? ['--seed-menu'] : []), ...(controlled ? ['--control'] : []),
               ...(panel ? ['--panel', panel] : []), ...args];
  const { child, match } = await startProgram(program, all, /^(http:\S+)\npublic_key (\S+)\n/);
  const url = match[1];
  async function control(route, body) {
    if (!controlled) throw new Error('start the session with controlled: true to use control()');
    const response = await fetch(`${url}/__control/${route}`, body === undefined
      ? { method: 'GET' }
      : { method: 'POST', headers: { 'Content-Type': 'application/json' },
          body: JSON.stringify(body) });
    const answer = await response.json();
    if (!response.ok) throw new Error(`control ${route}: ${response.status} ${answer.error}`);
    return answer;
  }
  return { child, url, publicKey: match[2], control, stop: () => stopProgram(child) };
}

// The capture printer program (tests/printing/capture_printer): a private cupsd whose one raw
// queue writes every job it receives to `jobsDir`, one file per job. ZELKOR_TEST_PRINTER names
// the program; without it, it is looked for beside the test server's build folder.
// jobs() gives the captured jobs so far, oldest first, as Buffers; waitForJobs(count) waits
// (bounded) until at least that many have arrived and gives them.
export async function startTestPrinter(jobsDir) {
  const server = process.env.ZELKOR_TEST_SERVER;
  const program = process.env.ZELKOR_TEST_PRINTER ||
    (server && path.resolve(path.dirname(server), '../printing/zelkor-test-printer'));
  if (!program) throw new Error('ZELKOR_TEST_PRINTER must name the zelkor-test-printer program');
  mkdirSync(jobsDir, { recursive: true });
  const { child, match } = await startProgram(program, ['--jobs', jobsDir],
                                              /^CUPS_SERVER=(\S+)\nqueue (\S+)\njobs (.+)\n/);
  const jobs = () => readdirSync(jobsDir)
    .filter((name) => /^job-\d+\.bin$/.test(name))
    .sort()
    .map((name) => readFileSync(path.join(jobsDir, name)));
  async function waitForJobs(count, timeoutMs = 60_000) {
    const end = Date.now() + timeoutMs;
    for (;;) {
      const found = jobs();
      if (found.length >= count || Date.now() > end) return found;
      await new Promise((resolve) => setTimeout(resolve, 100));
    }
  }
  return { child, cupsServer: match[1], queue: match[2], jobsDir, jobs, waitForJobs,
           stop: () => stopProgram(child) };
}

// Options:
//   server      start the test server (default true); seedMenu (default true), serverArgs (more
//               arguments for it), controlled (start it with --control, default false)
//   panel       the test server's panel variant ('all_active', 'settings_only', 'stored_copy',
//               'non_object', 'none'); starts it with --panel and --control, so that
//               server.control('panel/state') and the other panel routes work
//   assets      serve ui/dist from disk (default true; ZELKOR_UI_ASSETS names another folder),
//               false for the table embedded in the host program
//   viewport    {width, height}, default 1280x800
//   clock       install Playwright's clock before the page loads (default false; then drive it
//               with page.clock), or an object given to page.clock.install (e.g. {time})
//   goto        load the page (default true)
//   dataFiles   files put in the host's data folder before it starts: {name: text or Buffer}
//   masterKey   the bytes of the master key the host starts with (a Buffer), e.g. the one of an
//               earlier session whose data files are given
//   printer     start the capture printer (default false): the host prints to its queue through
//               CUPS_SERVER, and once the page has loaded the stored print settings name that
//               queue; session.printer is the object of startTestPrinter
//   documents   give the host a Documents folder of its own, dataDir/Documents (through its
//               XDG user folders), so what goes to the default backup folder lands there
//   hostArgs    more arguments for the browser test host, e.g. ['--http-timeout-ms', '1500'] to
//               give up on a server that does not answer sooner than the program would
// The session's command(name, args) calls the page's script interface and resolves with the
// answer or with {rejected: error}.
export async function startSession(options = {}) {
  const hostProgram = process.env.ZELKOR_BROWSER_HOST;
  if (!hostProgram) throw new Error('ZELKOR_BROWSER_HOST must name the zelkor-browser-host program');
  const dataDir = mkdtempSync(path.join(tmpdir(), 'zelkor-browser-'));
  let server = null;
  let printer = null;
  let host = null;
  let browser = null;
  let hostUrl;
  let context;
  let page;
  const consoleErrors = [];
  // Stops whatever has started, in reverse order; used by stop() and by a failed start.
  const stopAll = async () => {
    await browser?.close().catch(() => {});
    await stopProgram(host?.child);
    await server?.stop();
    await printer?.stop();
    rmSync(dataDir, { recursive: true, force: true });
  };
  try {
    if (options.server !== false) {
      server = await startTestServer({ seedMenu: options.seedMenu !== false,
                                       args: options.serverArgs,
                                       controlled: options.controlled === true || !!options.panel,
                                       panel: options.panel });
    }
    if (options.printer === true) printer = await startTestPrinter(path.join(dataDir, 'jobs'));
    if (options.dataFiles) {
      mkdirSync(path.join(dataDir, 'data'), { recursive: true, mode: 0o700 });
      for (const [name, text] of Object.entries(options.dataFiles)) {
        writeFileSync(path.join(dataDir, 'data', name), text, { mode: 0o600 });
      }
    }
    if (options.masterKey) {
      writeFileSync(path.join(dataDir, 'master.key'), options.masterKey, { mode: 0o600 });
    }
    const hostEnv = printer ? { CUPS_SERVER: printer.cupsServer } : {};
    if (options.documents === true) {
      const config = path.join(dataDir, 'config');
      mkdirSync(config, { recursive: true, mode: 0o700 });
      writeFileSync(path.join(config, 'user-dirs.dirs'),
                    `XDG_DOCUMENTS_DIR="${path.join(dataDir, 'Documents')}"\n`);
      hostEnv.XDG_CONFIG_HOME = config;
    }
    // Without a server nothing listens on the discard port: a server call fails at once.
    const apiBase = server ? server.url : 'http://127.0.0.1:9';
    const assets = options.assets === false
      ? []
      : ['--assets', path.resolve(repoRoot, process.env.ZELKOR_UI_ASSETS || 'ui/dist')];
    host = await startProgram(
      hostProgram,
      ['--data-folder', path.join(dataDir, 'data'), '--master-key', path.join(dataDir, 'master.key'),
       '--api-base', apiBase, ...assets, ...(options.hostArgs ?? [])],
      /ZELKOR_BROWSER_HOST_URL=(\S+)/,
      hostEnv,
    );
    browser = await chromium.launch({
      executablePath: chromiumPath,
      headless: true,
      args: ['--no-sandbox', '--disable-background-networking', '--disable-component-update',
             '--disable-sync', '--no-first-run', '--disable-gpu'],
    });
    hostUrl = host.match[1];
    context = await browser.newContext({
      locale: 'fa-IR',
      timezoneId: 'Asia/Tehran',
      viewport: options.viewport || { width: 1280, height: 800 },
    });
    await context.addInitScript({ path: path.join(here, '..', 'zelkor_bridge.js') });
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
    if (options.clock) {
      await page.clock.install(typeof options.clock === 'object' ? options.clock : undefined);
    }
    if (options.goto !== false) await page.goto(hostUrl);
    if (printer && options.goto !== false) {
      const saved = await page.evaluate(async (queue) => {
        const invoke = (n, a) => window.__ZELKOR__.invoke(n, a);
        const settings = await invoke('print_settings', {});
        return invoke('save_print_settings', { settings: { ...settings, printer_name: queue } });
      }, printer.queue);
      if (saved.printer_name !== printer.queue) throw new Error('print settings were not saved');
    }
  } catch (error) {
    await stopAll();
    throw error;
  }

  return {
    browser,
    context,
    page,
    hostUrl,
    server,
    printer,
    dataDir,
    consoleErrors,
    policyViolations: () => page.evaluate(() => window.__policyViolations.slice()),
    command: (name, args = {}) => page.evaluate(
      ([n, a]) => window.__ZELKOR__.invoke(n, a).then(null, (error) => ({ rejected: error })),
      [name, args]),
    // Writes build/test-artifacts/ui/<name>-<width>x<height>.png at each given size.
    async screenshots(name, sizes = [{ width: 1280, height: 800 }, { width: 1024, height: 700 }]) {
      mkdirSync(artifactsDir, { recursive: true });
      const before = page.viewportSize();
      for (const size of sizes) {
        await page.setViewportSize(size);
        await page.evaluate(() => document.fonts.ready);
        await page.screenshot({
          path: path.join(artifactsDir, `${name}-${size.width}x${size.height}.png`),
        });
      }
      if (before) await page.setViewportSize(before);
    },
    stop: stopAll,
  };
}

// Runs `fn(m, arg)` in the page with the bundle's module, the same instance the page runs
// (`arg` travels as JSON; `fn` must not close over anything of the test).
export function inPage(page, fn, arg) {
  const call = `(async () => { const m = await import(${JSON.stringify(BUNDLE)}); ` +
    `return (${fn.toString()})(m, ${JSON.stringify(arg ?? null)}); })()`;
  return page.evaluate(call);
}

// Lets the page finish the tasks and promise chains of answers already received: its timers may
// stand still on Playwright's paused clock, a message channel does not.
export function settle(page, rounds = 30) {
  return page.evaluate(async (n) => {
    for (let i = 0; i < n; i += 1) {
      await new Promise((resolve) => {
        const channel = new MessageChannel();
        channel.port1.onmessage = () => resolve();
        channel.port2.postMessage(0);
      });
    }
  }, rounds);
}

// The toast as drawn: its text and its kind ("ok" or "error"), or null without one.
export function drawnToast(page) {
  return page.evaluate(() => {
    const node = document.querySelector('.toast');
    return node
      ? { text: node.textContent.trim(), kind: node.className.replace('toast', '').trim() }
      : null;
  });
}

// Waits for a toast whose text passes `match` (a text or a predicate) and gives it. Bounded only
// to report a toast that never comes: the answer behind it may be slow.
export async function waitForToast(page, match) {
  const pass = typeof match === 'function' ? match : (text) => text === match;
  const end = Date.now() + 60_000;
  let last = null;
  while (Date.now() <= end) {
    last = await drawnToast(page);
    if (last && pass(last.text)) return last;
    await page.waitForTimeout(50);
  }
  throw new Error(`no toast matching; last: ${JSON.stringify(last)}`);
}

// Lets the page finish what it has started: every command answered (the script object counts
// the calls still waiting) and the tasks and promise chains after each answer run, until two
// checks in a row find nothing waiting. Timers on a paused clock stay where they are. The bound
// is only there to report a command that never comes back.
export async function quiet(page, limitMs = 60_000) {
  const end = Date.now() + limitMs;
  let calm = 0;
  for (;;) {
    await settle(page);
    const waiting = await page.evaluate(() => window.__zelkorCommandsWaiting ?? 0);
    calm = waiting === 0 ? calm + 1 : 0;
    if (calm === 2) return;
    if (Date.now() > end) throw new Error(`the page kept ${waiting} command(s) waiting`);
    if (waiting !== 0) await new Promise((resolve) => setTimeout(resolve, 10));
  }
}

// Signs a cashier in through the sign-in form as she would, and waits until the lock screen that
// follows it has settled.
export async function signInWithForm(page, username, password, pin) {
  await page.fill('#login-form input[name=username]', username);
  await page.fill('#login-form input[name=password]', password);
  await page.fill('#login-form input[name=pin]', pin);
  await page.click('#login-form button[type=submit]');
  await page.waitForSelector('#lock');
  await quiet(page);
}

// Stops the page's clock `aheadMs` past the page's present time; its timers then move only when
// the test moves them. On a slow machine the page's time may pass the target before the pause
// lands (Playwright refuses to go back): the clock is stopped by then, so the next try holds.
export async function pauseClock(page, aheadMs = 1000) {
  for (let attempt = 0; ; attempt += 1) {
    const now = await page.evaluate(() => Date.now());
    try {
      await page.clock.pauseAt(now + aheadMs);
      return now + aheadMs;
    } catch (error) {
      if (attempt > 0 || !/past/i.test(String(error?.message))) throw error;
    }
  }
}

// Holds the answer of the page's next `name` command: the command reaches the host (and the
// server behind it) at once, but the page gets the answer only after release(). `answered`
// resolves once the host has answered, so the test knows the request has been carried out.
// The page counts the held command as waiting, so quiet() waits for it: release first.
export async function holdAnswer(page, name) {
  let markAnswered;
  const answered = new Promise((resolve) => { markAnswered = resolve; });
  let release;
  const released = new Promise((resolve) => { release = resolve; });
  let taken = false;
  const handler = async (route) => {
    let called = null;
    try {
      called = JSON.parse(route.request().postData() ?? '').name;
    } catch {
      // not a command body: not ours
    }
    if (taken || called !== name) return route.fallback();
    taken = true;
    const response = await route.fetch({ headers: await route.request().allHeaders() });
    markAnswered();
    await released;
    await route.fulfill({ response });
    await page.unroute('**/__command', handler);
  };
  await page.route('**/__command', handler);
  return { answered, release: () => release() };
}

// Puts the receipt printing modules into the page as the global `__receiptPrint` (printing, plus
// the layout and drawing steps that the page's bundle keeps to itself), over the same command
// layer the page uses.
export async function loadPrintModules(page) {
  const esbuild = (await import(path.join(repoRoot, 'ui/node_modules/esbuild/lib/main.js')))
    .default;
  const built = await esbuild.build({
    stdin: {
      contents: `export * from './print/receipt_print.js';
                 export { layoutReceipt, drawReceipt, receiptColumns, receiptMetrics, receiptFont }
                   from './print/receipt_canvas.js';`,
      resolveDir: path.join(repoRoot, 'ui/src'),
    },
    bundle: true, format: 'iife', globalName: '__receiptPrint', write: false,
    target: 'es2020', charset: 'utf8', logLevel: 'warning',
  });
  await page.evaluate(built.outputFiles[0].text);
}

// A long list is drawn a page at a time as the cashier scrolls near its end: scrolls the end of
// what is drawn of `list` (a `data-list-pages` name), where the marker of the items not drawn
// starts, into view, page after page, until `selector` is drawn or the list has nothing more to
// draw; gives whether it is drawn. Each page is waited
// for as it replaces the list's marker; the bound only reports a page that never comes.
export async function reveal(page, selector, list = 'order-list', limitMs = 60_000) {
  for (;;) {
    const drawn = await page.evaluate(
      ({ wanted, name }) => {
        if (document.querySelector(wanted)) return true;
        const marker = document.querySelector(`[data-list-pages="${name}"] [data-list-more]`);
        if (!marker) return false;
        const box = marker.closest('[data-list-scrolls]');
        if (box) box.scrollTop += marker.getBoundingClientRect().top - box.getBoundingClientRect().top;
        else marker.scrollIntoView({ block: 'start' });
        window.__zelkorMarker = marker;
        return null;
      },
      { wanted: selector, name: list },
    );
    if (drawn !== null) return drawn;
    const replaced = page.evaluate(
      () =>
        new Promise((resolve) => {
          const marker = window.__zelkorMarker;
          const done = () => !marker.isConnected && resolve(true);
          new MutationObserver(done).observe(document, { childList: true, subtree: true });
          done();
        }),
    );
    let timer;
    const bound = new Promise((_, reject) => {
      timer = setTimeout(() => reject(new Error(`no page of ${list} drawn after scrolling`)),
                         limitMs);
    });
    try {
      await Promise.race([replaced, bound]);
    } finally {
      clearTimeout(timer);
    }
  }
}
