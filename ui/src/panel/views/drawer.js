// The shift drawer tab: the collapsible card with the drawer's status line, and offline the
// locked notice of opening a drawer. The open drawer's figures, the closing form and the
// handovers come with the drawer screens.

import { html } from '../../core/html.js';
import * as T from '../../core/texts/panel_layout.js';
import { renderCard } from '../widgets.js';
import { emptyNote, lockedNotice } from './common.js';

export function renderDrawerView(panel) {
  const online = panel.online;
  const drawer = online && panel.drawer && typeof panel.drawer === 'object' ? panel.drawer : null;
  const status = online ? (drawer ? null : emptyNote(T.DRAWER_NONE_OPEN)) : emptyNote(T.DRAWER_OFFLINE);
  const opening = online ? null : lockedNotice(T.DRAWER_OPEN_LABEL, T.DRAWER_OPEN_OFFLINE);
  const subtitle = drawer ? drawer.status_label || drawer.status || null : null;
  return renderCard(panel, 'drawer', T.DRAWER_TITLE, html`${status}${opening}`, { subtitle });
}
