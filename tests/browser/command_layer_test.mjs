// The page's command layer over zelkor-browser-host: answers and refusals as the page's script
// interface delivers them, the host's own refusals (another origin, an oversized body) and the
// largest call the page makes passing through to the native command. No test server: a
// command that needs the server fails at once. Run with scripts/test_browser.sh.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import net from 'node:net';
import { startSession, BUNDLE } from './support/harness.mjs';

// The host's command body limit (BrowserHost::kMaxBody).
const MAX_BODY = 24 * 1024 * 1024;
let session;

before(async () => {
  session = await startSession({ server: false });
  await session.page.waitForSelector('main.content .card.narrow');
});

after(() => session?.stop());

test('status and bootstrap answer through the command layer', async () => {
  const { page } = session;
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
  assert.equal(await page.textContent('main.content .card.narrow h2'), 'ورود آنلاین اولیه');
});

test('refusals reject: the shell with a text, a command with its error object', async () => {
  const result = await session.page.evaluate(async (bundle) => {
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

test('the host answers commands for the page origin only', async () => {
  const call = (origin) => fetch(new URL('/__command', session.hostUrl), {
    method: 'POST',
    headers: { 'Content-Type': 'application/json', ...(origin ? { Origin: origin } : {}) },
    body: JSON.stringify({ name: 'status', args: {} }),
  });
  const own = session.hostUrl.replace(/\/$/, '');
  assert.equal((await call(own)).status, 200);
  for (const origin of [null, 'http://127.0.0.1:9', `${own}.evil`, 'null']) {
    assert.equal((await call(origin)).status, 403, String(origin));
  }
});

test('the largest raster the page can send reaches the print command whole', async () => {
  // An 80 mm head is 72 bytes wide and the height travels as 16 bits: the tallest raster in the
  // widest JSON form of its bytes ("255,") is the largest body the page produces. One byte short
  // of width x height, the native command refuses it for its byte count, which it can only
  // count once the whole array has arrived and been read; nothing reaches a printer.
  const answers = await session.page.evaluate(async () => {
    const send = async (widthBytes, height, length) => {
      const body = JSON.stringify({ name: 'print_raster', args: {
        widthBytes, height, data: new Array(length).fill(255), copies: 1 } });
      const response = await fetch('/__command', {
        method: 'POST', headers: { 'Content-Type': 'application/json' }, body,
      });
      return { status: response.status, size: body.length, json: await response.json() };
    };
    return { large: await send(72, 65535, 72 * 65535 - 1), small: await send(1, 2, 1) };
  });
  const { large, small } = answers;
  assert.ok(large.size > 18_000_000 && large.size < MAX_BODY, String(large.size));
  assert.equal(large.status, 200);
  assert.equal(large.json.ok, false);
  assert.equal(typeof small.json.error?.message, 'string', JSON.stringify(small.json));
  assert.deepEqual(large.json.error, small.json.error);
});

test('a body above the limit is refused with 413 before it is read', async () => {
  const { port } = new URL(session.hostUrl);
  const reply = await new Promise((resolve, reject) => {
    const socket = net.connect(Number(port), '127.0.0.1', () => {
      socket.write(`POST /__command HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\n` +
                   `Content-Length: ${MAX_BODY + 1}\r\n\r\n{"name":"status"`);
    });
    let text = '';
    socket.setEncoding('latin1');
    socket.on('data', (chunk) => { text += chunk; });
    socket.on('end', () => { socket.destroy(); resolve(text); });
    socket.on('error', reject);
  });
  assert.match(reply, /^HTTP\/1\.1 413 /);
});
