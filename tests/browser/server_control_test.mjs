// The test server steered from a browser test through its control routes: a push result
// scripted there reaches the register through the real sync run, and the request log shows
// what the register sent. Run with scripts/test_browser.sh.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { startSession } from './support/harness.mjs';

let session;

before(async () => {
  session = await startSession({ controlled: true });
});

after(() => session?.stop());

// Resolves with the answer, throws with the refusal.
async function ok(name, args) {
  const answer = await session.command(name, args);
  if (answer && typeof answer === 'object' && 'rejected' in answer) {
    throw new Error(`${name}: ${JSON.stringify(answer.rejected)}`);
  }
  return answer;
}

test('a scripted conflict on the next order push puts the register in sync conflict', async () => {
  const { server } = session;
  await ok('login', { username: 'cashier', password: 'secret', pin: '1234', businessId: null });
  const menu = await ok('menu');
  assert.ok(menu.length > 0, 'the seeded menu arrived at login');
  await ok('sync_now');
  assert.notEqual((await ok('status')).state, 'sync_conflict');

  await server.control('operation', { type: 'order.create', status: 'conflict',
                                      conflict_type: 'version_mismatch' });
  const item = menu[0];
  const order = await ok('create_order', {
    table: '4', note: '',
    items: [{ name: item.name, qty: 2, unit_price: item.price, discount: 0 }],
  });
  await ok('sync_now');

  const status = await ok('status');
  assert.equal(status.state, 'sync_conflict', JSON.stringify(status));
  // The register did push the order, and the server kept none: the conflict was its answer.
  const { requests } = await server.control('requests?endpoint=sync_push');
  const pushed = requests.flatMap((r) => JSON.parse(r.body).operations);
  assert.ok(pushed.some((op) => op.type === 'order.create'), JSON.stringify(pushed));
  assert.deepEqual((await server.control('orders')).orders, []);
  assert.ok(order, 'create_order answered');
});
