// The menu's refresh: every thirty seconds, and whenever the window regains focus or the page
// becomes visible, the menu is reloaded and the page redrawn when it changed. A refresh makes no
// request while the register is locked, and none while something on the panel or a field being
// typed into must not change under the user; a disposed controller never starts it again.

import {
  pageHidden,
  panelOccupied,
  tickAllowed,
  typingInField,
  unlessOut,
} from '../../shared/ticks.js';

const MENU_REFRESH_MS = 30000;

// One menu refresh, from the timer, a visibility change or the window's focus.
export async function refreshMenuTick(menu) {
  const panel = menu.panel;
  if (!tickAllowed(panel) || pageHidden() || panelOccupied(panel) || typingInField()) return;
  // A reload still out is not sent again; one that changed nothing keeps the held list (see
  // kept_list.js).
  await unlessOut(menu, 'refreshOut', async () => {
    const held = menu.items;
    await menu.load();
    if (menu.items !== held) panel.rerender();
  });
}

export function stopMenuRefresh(menu) {
  if (menu.refreshTimer) clearInterval(menu.refreshTimer);
  menu.refreshTimer = null;
  const handler = menu.refreshHandler;
  if (handler) {
    globalThis.document?.removeEventListener('visibilitychange', handler);
    globalThis.window?.removeEventListener('focus', handler);
  }
  menu.refreshHandler = null;
}

// (Re)starts the refresh while the panel is online and its menu may be seen.
export function startMenuRefresh(menu) {
  const panel = menu.panel;
  stopMenuRefresh(menu);
  if (panel.disposed || !panel.online || !panel.can('menu.view')) return;
  const handler = () => {
    refreshMenuTick(menu).catch(() => {});
  };
  menu.refreshHandler = handler;
  globalThis.document?.addEventListener('visibilitychange', handler);
  globalThis.window?.addEventListener('focus', handler);
  menu.refreshTimer = setInterval(handler, MENU_REFRESH_MS);
}
