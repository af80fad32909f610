// Values from the native side and the server that try to break out of the markup: quotes that
// would open a new attribute, tags that would add elements. The frame and the lock screen are
// drawn once with plain values and once with hostile ones of the same shape; every element must
// keep the same tag and attribute names, and the hostile text must show as text.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { startSession, BUNDLE } from './support/harness.mjs';

const HOSTILE = [
  `"><img src=x onerror="window.__pwned=1">`,
  `' onmouseover='window.__pwned=2' x='`,
  `<script>window.__pwned=3</script>`,
  `&amp;&lt;b&gt;`,
].join(' ');

let session;
let page;

// One render of the page from a state of the given flavour; answers what a test compares.
function renderWith(scene, value) {
  const call = `(async () => {
    const m = await import(${JSON.stringify(BUNDLE)});
    const scene = ${JSON.stringify(scene)};
    const v = ${JSON.stringify(value)};
    const plainId = v === 'plain' ? 1 : v;
    const status = {
      state: v === 'plain' ? 'offline_pending' : v, state_label: v, red: false,
      pending_operations: 3, conflicts: 1, unlocked: scene !== 'locked',
      current_user: { user_id: plainId, user_name: v }, business_id: 42,
      update_required: true, min_app_version: v, business_name: v,
      warnings: [{ level: v, code: v, text: v }, { level: 'warning', code: 'w', text: v }],
    };
    m.uiState.status = status;
    m.uiState.boot = { status, cashiers: [
      { user_id: plainId, user_name: v, locked: true },
      { user_id: 2, user_name: v, locked: false },
    ] };
    m.uiState.selectedCashier = null;
    m.uiState.loginOpen = true;
    m.uiState.queueOpen = true;
    m.uiState.version = v;
    m.uiState.panel = scene === 'panel'
      ? { business: { id: 42, name: v, vertical_name: v }, user: { id: 7, name: v }, online: true,
          cached: false, vocabulary: { order: v, menu: v },
          controls: [
            { key: 'order.create', state: 'active', permission: v },
            { key: 'order.view', state: 'active', permission: v },
            { key: 'menu.view', state: 'active', permission: v },
            { key: 'drawer.view', state: 'disabled', reason: v, permission: v },
            { key: 'work_session', state: 'disabled', reason: v, permission: v },
          ] }
      : null;
    m.uiState.toast = { text: v, kind: v };
    m.renderApp();
    const root = document.getElementById('app');
    return {
      shape: [...root.querySelectorAll('*')]
        .filter((el) => !el.closest('svg'))
        .map((el) => el.tagName + '[' + el.getAttributeNames().sort().join(',') + ']'),
      text: root.textContent,
      imgs: root.querySelectorAll('img').length,
      scripts: document.querySelectorAll('script').length,
      pwned: window.__pwned ?? null,
      warningClass: root.querySelector('.warnings .warning:not(.danger)')?.getAttribute('class') ?? null,
      toastClass: root.querySelector('.toast')?.getAttribute('class') ?? null,
      cashierIds: [...root.querySelectorAll('[data-cashier]')].map((b) => b.getAttribute('data-cashier')),
    };
  })()`;
  return page.evaluate(call);
}

before(async () => {
  // No server: every value comes from the state the test sets. The paused clock keeps the
  // poll from replacing that state.
  session = await startSession({ server: false, clock: true });
  page = session.page;
  await page.waitForSelector('main.content .card.narrow');
  await page.clock.pauseAt(Date.now() + 60_000);
});

after(async () => {
  await session?.stop();
});

test('hostile values keep the markup of plain ones in every frame and on the lock screen', async () => {
  for (const scene of ['locked', 'unlocked', 'panel']) {
    const plain = await renderWith(scene, 'plain');
    const hostile = await renderWith(scene, HOSTILE);
    assert.deepEqual(hostile.shape, plain.shape, scene);
    assert.equal(hostile.imgs, 1, `${scene}: only the brand icon`);
    assert.equal(hostile.scripts, plain.scripts, scene);
    assert.equal(hostile.pwned, null, scene);
    assert.ok(hostile.text.includes(HOSTILE), `${scene}: the value shows as text`);
    assert.equal(hostile.toastClass, 'toast ' + HOSTILE, scene);
    if (scene === 'locked') {
      assert.deepEqual(hostile.cashierIds, [HOSTILE, '2']);
      // Nobody locked this page: of two cashiers none is chosen, even with an id that is not a
      // number.
      const selected = await page.evaluate(() =>
        [...document.querySelectorAll('[data-cashier]')].map((b) => b.classList.contains('selected')));
      assert.deepEqual(selected, [false, false]);
    } else {
      assert.equal(hostile.warningClass, 'warning ' + HOSTILE, scene);
    }
  }
  assert.deepEqual(await session.policyViolations(), []);
});
