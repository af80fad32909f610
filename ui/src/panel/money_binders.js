// The events of the shift drawer tab. Typing copies each field into its draft
// without a redraw, so the caret stays where it is; the buttons run the controller's actions,
// which show their own toasts and failures, and the page redraws once an action has ended.
// A button names its record by id; the binder hands the record (or its id) to the action and
// does nothing when the record has gone.

import { each, one, thenRender } from './shared/dom.js';
import { text } from '../core/values.js';

// The handover draft named by a field, or null when that handover has no draft.
function handoverDraft(panel, id) {
  const drafts = panel.handoverDrafts;
  return drafts && Object.hasOwn(drafts, id) ? drafts[id] : null;
}

function bindDrawer(panel, root) {
  one(root, '#panel-open-drawer', (button) => {
    button.addEventListener('click', () => thenRender(root, () => panel.openDrawer()));
  });
  each(root, '[data-drawer-counted]', (input) => {
    input.addEventListener('input', () => {
      const counted = panel.drawerDraft.counted ?? {};
      counted[input.getAttribute('data-drawer-counted')] = input.value;
      panel.drawerDraft.counted = counted;
    });
  });
  one(root, '#panel-drawer-receiver', (select) => {
    select.addEventListener('change', () => {
      panel.drawerDraft.receiverId = select.value;
    });
  });
  one(root, '#panel-drawer-label', (input) => {
    input.addEventListener('input', () => {
      panel.drawerDraft.shiftLabel = input.value;
    });
  });
  one(root, '#panel-drawer-note', (input) => {
    input.addEventListener('input', () => {
      panel.drawerDraft.note = input.value;
    });
  });
  one(root, '#panel-close-drawer', (button) => {
    button.addEventListener('click', () => thenRender(root, () => panel.closeDrawer()));
  });
  each(root, '[data-handover-received]', (input) => {
    input.addEventListener('input', () => {
      // The method key is the part after the last ":", the handover id everything before it.
      const name = text(input.getAttribute('data-handover-received'));
      const cut = name.lastIndexOf(':');
      const draft = handoverDraft(panel, name.slice(0, cut));
      if (cut < 0 || !draft) return;
      draft.received = { ...(draft.received ?? {}), [name.slice(cut + 1)]: input.value };
    });
  });
  each(root, '[data-handover-note]', (input) => {
    input.addEventListener('input', () => {
      const draft = handoverDraft(panel, input.getAttribute('data-handover-note'));
      if (draft) draft.note = input.value;
    });
  });
  each(root, '[data-confirm-handover]', (button) => {
    button.addEventListener('click', () =>
      thenRender(root, () => panel.confirmHandover(button.getAttribute('data-confirm-handover'))),
    );
  });
}

// The binders of the two tabs, in the order they run.
export const MONEY_BINDERS = [bindDrawer];
