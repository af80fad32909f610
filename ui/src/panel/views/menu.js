// The menu tab: offline without a menu only the note to go online; otherwise the collapsible
// menu card with its item count and its empty state. The item rows, the search and the item
// editor come with the menu screens.

import { html } from '../../core/html.js';
import * as T from '../../core/texts/panel_layout.js';
import { renderCard } from '../widgets.js';
import { countText, emptyNote, listOf, noteCard } from './common.js';

// The list the menu actions address: the management list when it holds items, else the menu.
function shownItems(panel) {
  const manage = listOf(panel.manageMenu);
  return manage.length > 0 ? manage : listOf(panel.menu);
}

export function renderMenuView(panel) {
  const items = shownItems(panel);
  if (!panel.online && items.length === 0) return noteCard(T.MENU_OFFLINE_EMPTY);
  const word = panel.word('menu');
  const managed = panel.bootstrap?.flags?.show_menu_management === true;
  const body = items.length === 0 ? emptyNote(T.MENU_EMPTY) : html`<div class="menu-manage"></div>`;
  return renderCard(panel, 'menu', managed ? T.MENU_MANAGE_PREFIX + word : word, body, {
    subtitle: countText(items.length, T.MENU_COUNT_SUFFIX),
  });
}
