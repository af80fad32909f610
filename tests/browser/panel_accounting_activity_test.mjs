// The accounting section's drawer overview and activity log in Chromium against the test
// server's panel fixture: the overview's totals, marks and filters (dates from the picker), a
// drawer's detail with the receiver's confirmation, a manager's reassignment and review note,
// refusals that keep the dialog and its draft; the activity log filtered, by chips and paged, with
// an icon drawn through the icon set for every icon name the server may send, and hostile server
// values drawn as text.
import { test, describe } from 'node:test';
import assert from 'node:assert/strict';
import { inPage, fa, money } from './support/harness.mjs';
import { panelSuite, REFUSED } from './support/panel_session.mjs';
import { SAME_NAME, RENAMED } from '../../ui/src/icons/lucide_names.mjs';
import { OWN_DRAWINGS } from '../../ui/src/icons/own_drawings.mjs';

const TOTAL_EXPECTED = 'جمع مورد انتظار';
const TOTAL_COUNTED = 'جمع شمارش\u200cشده';
const TOTAL_DIFF = 'جمع مغایرت';
const DIFF_COUNT = 'تعداد مغایرت';
const DRAWER_EMPTY = 'صندوقی با این فیلترها یافت نشد.';
const DRAWER_NOTE = 'گردش هر شیفت (باز\u200cکردن، تسویه\u200cها، بستن و تحویل به همکار) و مغایرت شمارش وجه به تفکیک نقد/کارت\u200cخوان/کارت\u200cبه\u200cکارت.';
const HEADS = ['#', 'دارنده', 'شیفت', 'وضعیت', 'مورد انتظار', 'شمارش', 'مغایرت', 'تحویل\u200cگیرنده', ''];
const STATUS_PENDING = 'در انتظار تأیید';
const STATUS_DISPUTED = 'مغایرت';
const STATUS_CLOSED = 'تحویل\u200cشده';
const STATUS_OPEN = 'باز';
const DETAILS = 'جزئیات';
const CONFIRM_TITLE = 'تأیید تحویل (شما تحویل\u200cگیرنده هستید)';
const REASSIGN_TITLE = 'بازتخصیص تحویل\u200cگیرنده';
const RESOLVE_TITLE = 'یادداشت بررسی مدیر';
const REASSIGN_UNREAD = 'فهرست تحویل\u200cگیرندگان خوانده نشد؛ جزئیات صندوق را دوباره باز کنید.';
const REASSIGN_NOBODY = 'کاربر دیگری جز تحویل\u200cدهنده برای تحویل\u200cگیری نیست.';
const RECEIVER_REQUIRED = 'تحویل\u200cگیرنده را انتخاب کنید.';
const RECEIVER_CHANGED = 'تحویل\u200cگیرنده تغییر کرد.';
const REVIEW_SAVED = 'یادداشت بررسی ثبت شد.';
const HANDOVER_RECEIVED = 'تحویل\u200cگیری ثبت شد.';
const ORDERS_NONE = 'تسویه\u200cای به این صندوق منتسب نشده است.';
const ACT_EMPTY = 'رکوردی برای این فیلتر یافت نشد.';

describe('accounting drawer overview and activity log', () => {
  let session;
  let page;
  let server;
  const flow = panelSuite((opened) => {
    session = opened;
    ({ page, server } = session);
  });
  const { settled, click, text, texts, count, modal, toast, sent, refuseNext } = flow;


  // A fresh fixture (optionally patched), no dialog, the filters cleared; then the sub-tab shown.
  const openSub = (key, patch = null) => flow.openSub(key, {
    patch,
    fields: {
      'accounting.cash.filter': { status: '', from: '', to: '', onlyDiff: false },
      'accounting.cash.receivers': null,
      'accounting.activity.filters': { group: '', userId: '0', from: '', to: '', q: '' },
      'accounting.activity.page': 1,
    },
  });

  test('drawer overview: totals, marks, filters applied only by "اعمال", dates from the picker', async () => {
    await openSub('cash');
    assert.equal(await text('.acc-body .acc-note'), DRAWER_NOTE);
    assert.deepEqual(await texts('.acc-drawer-totals > div'), [
      TOTAL_EXPECTED + money('4,350,000'), TOTAL_COUNTED + money('4,050,000'),
      `${TOTAL_DIFF}-${money('300,000')}`, `${DIFF_COUNT}۱`]);
    // Any total difference is bad.
    assert.deepEqual(await texts('.acc-drawer-totals .bad'), [`-${money('300,000')}`]);
    assert.deepEqual(await texts('.acc-drawer-table th'), HEADS);
    const row = (id) => texts(`[data-acc-drawer-row="${id}"] td`);
    assert.deepEqual(await row(6201), ['#۶۲۰۱', 'Second Cashier', 'Morning', STATUS_PENDING,
      money('2,000,000'), money('2,050,000'), money('50,000'), 'Sara', DETAILS]);
    assert.deepEqual((await row(6203)).slice(2, 4), ['—', STATUS_CLOSED]);
    assert.deepEqual([(await row(6204))[3], (await row(6204))[7]], [STATUS_OPEN, '—']);
    // A difference above 0 is bad, below 0 a warning.
    assert.equal(await count('[data-acc-drawer-row="6201"] td.bad'), 1);
    assert.equal(await count('[data-acc-drawer-row="6202"] td.warn'), 1);
    assert.equal((await row(6202))[3], STATUS_DISPUTED);
    await session.screenshots('panel-accounting-drawers');

    // Choosing a status and ticking the box send nothing; "اعمال" sends both.
    await page.selectOption('#acc-drawer-status', 'disputed');
    await page.check('#acc-drawer-only-diff');
    await settled();
    assert.deepEqual(await sent(), []);
    await click('[data-acc-drawer-apply]');
    assert.deepEqual(await sent(), [['/cash-drawer/overview', { status: 'disputed', from: '', to: '', only_diff: 1 }]]);
    assert.deepEqual(await texts('[data-acc-drawer-row] td:first-child'), ['#۶۲۰۲']);
    assert.deepEqual(await texts('.acc-drawer-totals .bad'), [`-${money('50,000')}`]);

    // No difference in the totals is good.
    await page.selectOption('#acc-drawer-status', 'closed');
    await page.uncheck('#acc-drawer-only-diff');
    await click('[data-acc-drawer-apply]');
    assert.deepEqual(await texts('.acc-drawer-totals .good'), [money('0')]);
    assert.deepEqual(await texts('[data-acc-drawer-row] td:first-child'), ['#۶۲۰۳']);
    await sent();

    // A date picked in the picker reloads the overview at once; a range without drawers shows the
    // totals and the empty text.
    await page.selectOption('#acc-drawer-status', '');
    await click('[data-acc-date="cash.filter.from"]');
    await click('[data-acc-cal-day="1"]');
    const [[path, body]] = await sent();
    // The picker opens on today's month (a later month than every drawer of the fixture).
    const from = await inPage(page, (m) => m.currentPanel().accounting.cash.filter.from);
    assert.match(from, /^14\d\d\/\d\d\/01$/);
    assert.deepEqual([path, body], ['/cash-drawer/overview', { status: '', from, to: '', only_diff: 0 }]);
    assert.equal(await page.inputValue('[data-acc-date="cash.filter.from"]'), fa(from));
    assert.deepEqual(await texts('.acc-drawer-totals strong'), [money('0'), money('0'), money('0'), fa('0')]);
    assert.equal(await text('.acc-body .acc-empty'), DRAWER_EMPTY);
  });

  // An empty choice of receivers says why, and a list that could not be read is asked for again
  // when the detail is opened again.
  test('the reassignment says why it offers nobody', async () => {
    const reasons = () => texts('.modal-card .acc-reassign-why');
    const close = () => inPage(page, (m) => { m.currentPanel().closeModal(); m.renderApp(); });
    await openSub('cash', { drawer: { receivers: [{ id: 8, name: 'Second Cashier' }] } });
    await refuseNext('/cash-drawer/receivers');
    await click('[data-acc-drawer-detail="6201"]');
    assert.deepEqual(await reasons(), [REASSIGN_UNREAD]);
    await close();
    await sent();
    await click('[data-acc-drawer-detail="6201"]');
    assert.deepEqual((await sent()).map(([path]) => path), ['/cash-drawer/detail', '/cash-drawer/receivers']);
    // Read now: the business has nobody but the sender.
    assert.deepEqual(await reasons(), [REASSIGN_NOBODY]);
    await close();
  });

  test('a manager who is not the receiver reassigns a pending handover; refusals keep the draft', async () => {
    // The receivers the business has: the handover's sender (8) among them.
    await openSub('cash', { drawer: { receivers: [{ id: 8, name: 'Second Cashier' }, { id: 12, name: 'Sara' },
                                                  { id: 14, name: 'Night Cashier' }] } });
    // A detail that fails to load opens no dialog.
    await refuseNext('/cash-drawer/detail', 'صندوق یافت نشد');
    await click('[data-acc-drawer-detail="6201"]');
    assert.deepEqual([await modal(), await toast()], [null, ['صندوق یافت نشد', 'error']]);
    await sent();

    await click('[data-acc-drawer-detail="6201"]');
    assert.deepEqual(await sent(), [['/cash-drawer/detail', { drawer_id: 6201 }], ['/cash-drawer/receivers', {}]]);
    assert.equal(await text('.modal-card h2'), 'صندوق #۶۲۰۱ — Second Cashier');
    const blocks = await texts('.modal-card .acc-block-title');
    assert.deepEqual(blocks, [`برگهٔ تحویل #۶۳۰۱ — ${STATUS_PENDING}`, REASSIGN_TITLE, 'تسویه\u200cهای منتسب (۲)']);
    assert.equal(await count('#acc-drawer-confirm, #acc-drawer-resolve'), 0);
    assert.deepEqual(await texts('.modal-card .acc-summary-group h4'), ['مورد انتظار', 'شمارش فرستنده', 'مغایرت فرستنده']);
    assert.deepEqual(await texts('.modal-card .acc-summary-group:nth-child(3) .acc-drow'),
                     [`نقد${money('50,000')}`, `کارت\u200cخوان${money('0')}`, `کارت به کارت${money('0')}`]);
    assert.ok((await text('.modal-card .acc-details')).includes('یادداشت فرستنده: one extra note in the till'));
    // Settlements: a mixed one lists each method's amount.
    assert.deepEqual(await texts('.modal-card tbody tr:nth-child(2) td'),
                     ['#۳۱۰۲', money('600,000'), `نقد: ${money('200,000')}، کارت\u200cخوان: ${money('400,000')}، کارت به کارت: ${money('0')}`, '۱۴۰۴/۱۰/۱۲ ۱۱:۰۰']);
    assert.equal(await text('.modal-card tbody tr:first-child td:nth-child(3)'), 'نقدی');
    await session.screenshots('panel-accounting-drawer-detail');

    // The sender is never offered as the receiver of their own drawer.
    assert.deepEqual(await page.locator('#acc-drawer-reassign option').evaluateAll(
      (options) => options.map((o) => [o.value, o.textContent])), [['0', '— انتخاب —'], ['12', 'Sara'], ['14', 'Night Cashier']]);
    await click('#acc-drawer-reassign-save');
    assert.deepEqual([await toast(), await sent()], [[RECEIVER_REQUIRED, 'error'], []]);
    await page.selectOption('#acc-drawer-reassign', '14');
    await refuseNext('/cash-drawer/reassign');
    await click('#acc-drawer-reassign-save');
    assert.deepEqual([await toast(), await modal(), await page.inputValue('#acc-drawer-reassign')],
                     [[REFUSED, 'error'], 'acc-drawer-detail', '14']);
    await sent();
    await click('#acc-drawer-reassign-save');
    // The detail is read again just before the write, and after it.
    assert.deepEqual(await sent(), [
      ['/cash-drawer/detail', { drawer_id: 6201 }],
      ['/cash-drawer/reassign', { handover_id: 6301, receiver_user_id: 14 }],
      ['/cash-drawer/detail', { drawer_id: 6201 }],
      ['/cash-drawer/overview', { status: '', from: '', to: '', only_diff: 0 }]]);
    assert.deepEqual(await toast(), [RECEIVER_CHANGED, 'ok']);
    assert.ok((await text('.modal-card .acc-details')).includes('بهNight Cashier'));
    assert.equal((await texts('[data-acc-drawer-row="6201"] td'))[7], 'Night Cashier');
    // Still pending: the sender is still left out of the choices.
    assert.deepEqual(await page.locator('#acc-drawer-reassign option').evaluateAll(
      (options) => options.map((o) => o.value)), ['0', '12', '14']);
  });

  test('a settled handover takes the manager review note', async () => {
    await openSub('cash');
    await click('[data-acc-drawer-detail="6202"]');
    // Not pending: no receivers asked for, the review block instead of the reassignment.
    assert.deepEqual(await sent(), [['/cash-drawer/detail', { drawer_id: 6202 }]]);
    assert.deepEqual((await texts('.modal-card .acc-block-title')).slice(0, 2),
                     [`برگهٔ تحویل #۶۳۰۲ — ${STATUS_DISPUTED}`, RESOLVE_TITLE]);
    const handover = await text('.modal-card .acc-details');
    for (const part of [`شمارش گیرنده${`نقد: ${money('900,000')}، کارت\u200cخوان: ${money('300,000')}، کارت به کارت: ${money('0')}`}`,
                        `مغایرت گیرنده-${money('50,000')}`, 'یادداشت گیرنده: one more note missing']) {
      assert.ok(handover.includes(part), `${part} in ${handover}`);
    }
    assert.equal(await text('.modal-card .acc-details .bad'), `-${money('50,000')}`);
    assert.equal(await text('.modal-card .acc-empty'), ORDERS_NONE);
    await page.fill('#acc-drawer-manager-note', 'counted again with the receiver');
    await refuseNext('/cash-drawer/resolve');
    await click('#acc-drawer-resolve');
    assert.deepEqual([await modal(), await page.inputValue('#acc-drawer-manager-note')],
                     ['acc-drawer-detail', 'counted again with the receiver']);
    await sent();
    await click('#acc-drawer-resolve');
    assert.deepEqual((await sent()).slice(0, 2), [['/cash-drawer/detail', { drawer_id: 6202 }],
      ['/cash-drawer/resolve', { handover_id: 6302, note: 'counted again with the receiver' }]]);
    assert.deepEqual(await toast(), [REVIEW_SAVED, 'ok']);
    assert.ok((await text('.modal-card .acc-details')).includes('یادداشت مدیر: counted again with the receiver'));
    // The reviewed handover reads by its Persian state, never the server's "resolved".
    assert.equal((await texts('.modal-card .acc-block-title'))[0], 'برگهٔ تحویل #۶۳۰۲ — بررسی\u200cشده');
    await click('.modal-card .modal-actions [data-modal-close]');
    assert.equal(await modal(), null);
  });

  test('the receiver of a pending handover confirms it from the detail', async () => {
    const me = await inPage(page, (m) => m.currentPanel().bootstrap.user.id);
    const handover = { id: 6401, status: 'pending', from_name: 'Night Cashier', to_name: 'Cashier',
                       to_user_id: me, receiver_user_id: me, counted: { cash: 700000, card: 0, transfer: 100000 },
                       sender_note: '', manager_note: '' };
    await openSub('cash', { drawer: {
      pending_incoming: [handover],
      recent: [{ id: 6400, holder_name: 'Night Cashier', shift_label: 'Night', status: 'pending',
                 opened_at: '2026-01-03T20:00:00Z', closed_at: '2026-01-04T04:00:00Z',
                 expected: { cash: 700000, card: 0, transfer: 100000 }, counted: handover.counted,
                 diff: { cash: 0, card: 0, transfer: 0 }, total_expected: 800000, total_counted: 800000,
                 total_diff: 0, receiver_name: 'Cashier', handover }],
    } });
    await click('[data-acc-drawer-detail="6400"]');
    assert.deepEqual((await texts('.modal-card .acc-block-title')).slice(1, 3), [CONFIRM_TITLE, REASSIGN_TITLE]);
    await page.fill('[data-acc-drawer-received="cash"]', '۶۵۰۰۰۰');
    await page.fill('[data-acc-drawer-received="transfer"]', '100000');
    await page.fill('#acc-drawer-receiver-note', 'fifty short');
    await session.screenshots('panel-accounting-drawer-confirm');
    await sent();
    await click('#acc-drawer-confirm');
    assert.deepEqual(await sent(), [
      ['/cash-drawer/detail', { drawer_id: 6400 }],
      ['/cash-drawer/confirm', { handover_id: 6401, received: { cash: 650000, card: 0, transfer: 100000 }, note: 'fifty short' }],
      ['/cash-drawer/detail', { drawer_id: 6400 }],
      ['/cash-drawer/overview', { status: '', from: '', to: '', only_diff: 0 }]]);
    assert.deepEqual(await toast(), [HANDOVER_RECEIVED, 'ok']);
    // Counted short: the handover is disputed and the confirmation is gone.
    assert.equal((await texts('.modal-card .acc-block-title'))[0], `برگهٔ تحویل #۶۴۰۱ — ${STATUS_DISPUTED}`);
    assert.equal(await count('#acc-drawer-confirm'), 0);
    assert.ok((await text('.modal-card .acc-details')).includes(`مغایرت گیرنده-${money('50,000')}`));
  });

  test('without the drawer report neither the reassignment nor the review note is offered', async () => {
    const all = await inPage(page, (m) => m.currentPanel().bootstrap.permissions);
    await inPage(page, (m) => {
      const panel = m.currentPanel();
      panel.bootstrap.permissions = panel.bootstrap.permissions.filter((p) => p !== 'drawer_report');
    });
    try {
      await openSub('cash');
      await click('[data-acc-drawer-detail="6201"]');
      assert.deepEqual(await sent(), [['/cash-drawer/detail', { drawer_id: 6201 }]]);
      assert.equal(await count('.modal-card #acc-drawer-reassign, .modal-card #acc-drawer-confirm'), 0);
      await inPage(page, (m) => m.currentPanel().accounting.cash.reassign());
      await click('.modal-card .modal-close');
      await click('[data-acc-drawer-detail="6202"]');
      assert.equal(await count('.modal-card #acc-drawer-manager-note'), 0);
      await inPage(page, (m) => m.currentPanel().accounting.cash.resolve());
      await settled();
      assert.deepEqual(await sent(), [['/cash-drawer/detail', { drawer_id: 6202 }]]);
    } finally {
      await inPage(page, (m, perms) => { m.currentPanel().bootstrap.permissions = perms; }, all);
    }
  });

  const PAGE = (page, pages) => `صفحه ${fa(String(page))} از ${fa(String(pages))}`;
  const actSent = async () => (await sent()).map(([path, body]) => [path, body.group, body.user_id, body.q, body.page]);

  test('activity log: chips with counts, totals, filters sent only when applied, paged', async () => {
    await openSub('activity');
    assert.deepEqual(await texts('.acc-body .acc-chip'), [
      'همه (۵۰۰)', 'Orders (۶۳)', 'Menu (۶۳)', 'Cash drawer (۶۲)', 'Inventory (۶۲)', 'Staff (۶۲)',
      'Sign-in (۶۲)', 'System (۶۳)', 'Sync (۶۳)']);
    assert.equal(await count('.acc-chip.active[data-acc-act-group=""]'), 1);
    assert.equal(await text('.acc-body .acc-note'), 'مجموع ۵۰۰ رکورد — نگهداری ۹۰ روز اخیر.');
    assert.equal(await count('.acc-act-row'), 50);
    const first = await texts('.acc-act-row:first-child div, .acc-act-row:first-child small');
    assert.deepEqual(first.slice(1), ['order ۱۰۰۰ settled', 'Orders، Cashier — Cashier، ۱۴۰۴/۱۰/۳۰ ۲۳:۵۰']);
    assert.equal(await text('.acc-pager span'), PAGE(1, 10));
    assert.equal(await page.isDisabled('[data-acc-act-page="-1"]'), true);
    await session.screenshots('panel-accounting-activity');

    // Choosing a group or a user, or typing, sends nothing by itself.
    await page.selectOption('#acc-act-group', 'cash');
    await page.selectOption('#acc-act-user', '8');
    await page.fill('#acc-act-q', 'drawer');
    await settled();
    assert.deepEqual(await sent(), []);
    await click('[data-acc-act-apply]');
    assert.deepEqual(await actSent(), [['/activity-log', 'cash', 8, 'drawer', 1]]);
    const rows = await texts('.acc-act-row small');
    assert.ok(rows.length > 0 && rows.every((line) => line.startsWith('Cash drawer، Second Cashier — Cashier، ')), rows.join('\n'));

    // Enter in the search applies it; the page goes back to 1.
    await inPage(page, (m) => { m.currentPanel().accounting.activity.page = 3; });
    await page.fill('#acc-act-q', 'no such text');
    await page.press('#acc-act-q', 'Enter');
    await settled();
    assert.deepEqual(await actSent(), [['/activity-log', 'cash', 8, 'no such text', 1]]);
    assert.equal(await text('.acc-body .acc-empty'), 'رکوردی برای این فیلتر یافت نشد.');
    assert.equal(await count('.acc-pager'), 0);

    // "پاک‌کردن": every filter empty, page 1.
    await click('[data-acc-act-clear]');
    assert.deepEqual(await sent(), [['/activity-log', { group: '', user_id: 0, from: '', to: '', q: '', page: 1 }]]);
    assert.deepEqual([await page.inputValue('#acc-act-q'), await page.inputValue('#acc-act-group'),
                      await page.inputValue('#acc-act-user')], ['', '', '0']);

    // A chip loads at once.
    await click('[data-acc-act-group="sync"]');
    assert.deepEqual(await actSent(), [['/activity-log', 'sync', 0, '', 1]]);
    assert.equal(await text('.acc-pager span'), PAGE(1, 2));
    await click('[data-acc-act-page="1"]');
    assert.deepEqual(await actSent(), [['/activity-log', 'sync', 0, '', 2]]);
    assert.equal(await text('.acc-pager span'), PAGE(2, 2));
    assert.equal(await count('.acc-act-row'), 13);
    // The last page: "صفحه بعد" cannot be pressed.
    assert.equal(await page.isDisabled('[data-acc-act-page="1"]'), true);
    await click('[data-acc-act-page="-1"]');
    assert.deepEqual(await actSent(), [['/activity-log', 'sync', 0, '', 1]]);
    await click('[data-acc-act-group=""]');
    assert.deepEqual(await actSent(), [['/activity-log', '', 0, '', 1]]);
  });

  test('every icon name the server may send is drawn through the icon set', async () => {
    const registry = [...SAME_NAME, ...Object.keys(RENAMED), ...Object.keys(OWN_DRAWINGS)];
    assert.ok(registry.length >= 184, String(registry.length));
    // Each name once, then names the set lacks (drawn as its dot), none (the "activity" icon) and
    // hostile ones.
    const evil = ['"><img src=x onerror="window.__hit=1">', "x' onmouseover='window.__hit=2", '<script>window.__hit=3</script>'];
    const names = [...registry, 'robot', 'arrow-right', 'navigation', 'constructor', '__proto__', '', ...evil];
    const drawn = (name) => (registry.includes(name) ? name : name === '' ? 'activity' : 'dot');
    const activity = names.map((name, i) => ({
      id: i + 1, group: `g${i}`, group_icon: name, group_label: `G${i}`, summary: `entry ${i}`,
      user_id: 7, actor_name: 'Cashier', actor_role_label: '', date: '1404/10/01', at: '2025-12-22T08:00:00Z' }));
    await openSub('activity', { accounting: { activity } });
    const pages = Math.ceil(names.length / 50);
    const seen = [];
    for (let p = 1; p <= pages; p += 1) {
      if (p > 1) await click('[data-acc-act-page="1"]');
      seen.push(...await page.$$eval('.acc-act-row', (rows) => rows.map((row) => {
        const svgs = row.querySelectorAll('.acc-act-icon svg');
        return svgs.length === 1 && svgs[0].getAttribute('class');
      })));
    }
    assert.deepEqual(seen, names.map((name) => `mi mi-${drawn(name)}`));
    const found = await page.evaluate(() => {
      const root = document.querySelector('.panel-shell');
      const bad = [...root.querySelectorAll('*')].filter((el) => [...el.attributes].some((a) => a.name.startsWith('on')));
      return { bad: bad.length, tags: root.querySelectorAll('img, script').length, hit: window.__hit ?? null };
    });
    assert.deepEqual(found, { bad: 0, tags: 0, hit: null });
  });

  test('hostile server values are drawn as text', async () => {
    const evil = '"><img src=x onerror="window.__hit=1">';
    const key = `k" data-x="1`;
    await openSub('activity', { accounting: {
      activity_groups: [{ key, label: evil, icon: evil }],
      activity: [{ id: 1, group: key, summary: evil, user_id: `7" data-x="1`, actor_name: evil,
                   actor_role_label: evil, date: '1404/10/01', at: evil }],
      drawers: [{ id: `2" data-x="1`, status: 'open', date: '1404/10/01' }, { id: 1, holder_name: evil, shift_label: evil, status: `s" data-x="1`,
                  receiver_name: evil, total_diff: evil, date: '1404/10/01',
                  expected: { cash: evil }, counted: {}, diff: {},
                  handover: { id: evil, status: `p" data-x="1`, from_name: evil, to_name: evil,
                              to_user_id: 12, received: { cash: evil }, sender_note: evil, manager_note: evil },
                  orders: [{ id: evil, total_price: 1, method: `m" data-x="1`, settled_at: evil }] }],
    } });
    await page.selectOption('#acc-act-group', { index: 1 });
    await click('[data-acc-sub="cash"]');
    await click('[data-acc-drawer-detail="1"]');
    assert.equal(await modal(), 'acc-drawer-detail');
    const found = await page.evaluate(() => {
      const root = document.querySelector('.panel-shell');
      const bad = [...root.querySelectorAll('*')].filter((el) => [...el.attributes].some(
        (a) => a.name.startsWith('on') || a.name === 'data-x'));
      return { bad: bad.length, tags: root.querySelectorAll('img, script').length, hit: window.__hit ?? null };
    });
    assert.deepEqual(found, { bad: 0, tags: 0, hit: null });
    assert.ok((await page.textContent('.modal-card')).includes('<img src=x'));
    await click('.modal-card .modal-actions [data-modal-close]');
    await click('[data-acc-sub="activity"]');
    const again = await page.evaluate(() => ({
      bad: [...document.querySelectorAll('.panel-shell *')].filter((el) => [...el.attributes].some(
        (a) => a.name.startsWith('on') || a.name === 'data-x')).length,
      options: [...document.querySelectorAll('#acc-act-group option')].map((o) => o.value),
    }));
    assert.deepEqual(again, { bad: 0, options: ['', `k" data-x="1`] });
    assert.ok((await page.textContent('.acc-activity')).includes('<img src=x'));
  });

  test('no console errors', () => {
    const unexpected = session.consoleErrors.filter((e) => !/status of (4|5)\d\d/.test(e));
    assert.deepEqual(unexpected, []);
  });
});
