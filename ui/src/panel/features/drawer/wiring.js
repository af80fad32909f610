// The shift drawer's events. Its fields keep their drafts through the page's draft binder,
// without a redraw, so the caret stays where it is; the buttons run the drawer's actions, which
// show their own toasts and failures, and the page redraws once an action has ended.

import { each, one, thenRender } from '../../shared/dom.js';

export function bindDrawer(drawer, root) {
  one(root, '#panel-open-drawer', (button) => {
    button.addEventListener('click', () => thenRender(root, () => drawer.open()));
  });
  one(root, '#panel-close-drawer', (button) => {
    button.addEventListener('click', () => thenRender(root, () => drawer.close()));
  });
  each(root, '[data-confirm-handover]', (button) => {
    button.addEventListener('click', () =>
      thenRender(root, () => drawer.confirmHandover(button.getAttribute('data-confirm-handover'))),
    );
  });
}
