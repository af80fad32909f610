// The panel's dialogs take the focus as they open: the keys typed right after the press that
// opened one land in its first field (or on its main button), never on the button behind its
// backdrop, and Tab and Shift+Tab go round inside it, never to the order cards behind it. Each
// dialog is opened by a real click on the order card and typed into by real keys at once.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { quiet } from './support/harness.mjs';
import { openPanelSession, panelFlow } from './support/panel_session.mjs';

const card = '[data-order-card="3001"]';

// Each dialog: what opens it, the control that takes the focus, and the keys typed at once with
// what its field then holds (digits read back in ASCII, as typed).
const DIALOGS = [
  { name: 'order discount', open: `${card} [data-discount]`, start: 'panel-discount-value',
    keys: '15', holds: '15' },
  { name: 'line discount', open: `${card} li:nth-child(1) [data-item-discount]`,
    start: 'panel-discount-value', keys: '20', holds: '20' },
  { name: 'pager', open: `${card} [data-pager]`, start: 'panel-pager-value', keys: '7', holds: '7' },
  { name: 'settlement', open: `${card} [data-settle]`, start: 'panel-settle-method' },
  { name: 'order removal', open: `${card} [data-trash]`, start: 'panel-trash-reason',
    keys: 'left', holds: 'left' },
];

// Where the focus is: the id of the focused element, its value in ASCII digits, and whether it
// stands inside the open dialog's card.
const focusOf = (page) => page.evaluate(() => {
  const active = document.activeElement;
  const ascii = (s) => String(s ?? '').replace(/[\u06f0-\u06f9]/g, (d) => String(d.charCodeAt(0) - 0x06f0));
  const inside = document.querySelector('[data-modal-panel]')?.contains(active) === true;
  return { id: active?.id ?? '', value: ascii(active?.value), inside,
           label: (active?.textContent ?? '').trim() };
});

// The controls Tab stops at inside the open dialog.
const stopsIn = (page) => page.evaluate(() => {
  const cardEl = document.querySelector('[data-modal-panel]');
  return [...cardEl.querySelectorAll('button, input, select, textarea, [tabindex]')]
    .filter((el) => !el.disabled && el.getAttribute('tabindex') !== '-1' && el.getClientRects().length > 0)
    .length;
});

test('each order dialog takes the focus as it opens, keys typed at once land in it, and Tab stays inside', async () => {
  const session = await openPanelSession('all_active');
  const { page } = session;
  const flow = panelFlow(session);
  try {
    await flow.click('[data-view="orders"]');
    for (const dialog of DIALOGS) {
      await page.click(dialog.open);
      if (dialog.keys) await page.keyboard.type(dialog.keys);
      await quiet(page);
      assert.notEqual(await flow.modal(), null, dialog.name);
      const opened = await focusOf(page);
      assert.equal(opened.id, dialog.start, dialog.name);
      assert.equal(opened.inside, true, dialog.name);
      if (dialog.keys) assert.equal(opened.value, dialog.holds, dialog.name);
      if (dialog.name === 'order discount') await session.screenshots('panel-dialog-focus-discount');

      // Tab goes round every stop of the dialog and comes back to where it started; Shift+Tab
      // from there goes to its last stop, still inside.
      const stops = await stopsIn(page);
      for (let i = 0; i < stops; i += 1) {
        await page.keyboard.press('Tab');
        assert.equal((await focusOf(page)).inside, true, `${dialog.name}: Tab ${i + 1}`);
      }
      assert.equal((await focusOf(page)).id, dialog.start, `${dialog.name}: round`);
      await page.keyboard.press('Shift+Tab');
      assert.equal((await focusOf(page)).inside, true, `${dialog.name}: Shift+Tab`);
      await page.keyboard.press('Tab');
      assert.equal((await focusOf(page)).id, dialog.start, `${dialog.name}: back`);

      await page.keyboard.press('Escape');
      await quiet(page);
      assert.equal(await flow.modal(), null, dialog.name);
    }
    assert.deepEqual(session.consoleErrors, []);
  } finally {
    await session.stop();
  }
});

test('a confirmation takes the focus on its main button, and a dangerous one on its cancel button', async () => {
  const session = await openPanelSession('all_active');
  const { page } = session;
  const flow = panelFlow(session);
  try {
    // [opened from, press, the control that takes the focus]
    const cases = [
      ['[data-view="orders"]', `${card} [data-complete]`, 'panel-confirm-run'],
      ['[data-view="menu"]', '[data-delete-menu="0"]', 'cancel'],
    ];
    for (const [view, press, start] of cases) {
      await flow.click(view);
      if (view.includes('menu')) await flow.openCard('menu');
      await page.click(press);
      await quiet(page);
      assert.equal(await flow.modal(), 'confirm', press);
      const focused = await page.evaluate(() => {
        const active = document.activeElement;
        return { id: active.id, cancel: active.matches('.modal-actions [data-modal-close]'),
                 inside: document.querySelector('[data-modal-panel]').contains(active) };
      });
      assert.equal(focused.inside, true, press);
      if (start === 'cancel') assert.equal(focused.cancel, true, press);
      else assert.equal(focused.id, start, press);
      await page.keyboard.press('Escape');
      await quiet(page);
      assert.equal(await flow.modal(), null, press);
    }
    assert.deepEqual(session.consoleErrors, []);
  } finally {
    await session.stop();
  }
});
