// The shift drawer's events. Typing copies each field into its draft without a redraw, so the
// caret stays where it is; the buttons run the drawer's actions, which show their own toasts and
// failures, and the page redraws once an action has ended.

import { each, one, thenRender } from '../../shared/dom.js';
import { text } from '../../../core/values.js';

// The handover draft named by a field, or null when that handover has no draft.
function handoverDraft(drawer, id) {
  const drafts = drawer.handoverDrafts;
  return drafts && Object.hasOwn(drafts, id) ? drafts[id] : null;
}

export function bindDrawer(drawer, root) {
  one(root, '#panel-open-drawer', (button) => {
    button.addEventListener('click', () => thenRender(root, () => drawer.open()));
  });
  each(root, '[data-drawer-counted]', (input) => {
    input.addEventListener('input', () => {
      const counted = drawer.closeDraft.counted ?? {};
      counted[input.getAttribute('data-drawer-counted')] = input.value;
      drawer.closeDraft.counted = counted;
    });
  });
  one(root, '#panel-drawer-receiver', (select) => {
    select.addEventListener('change', () => {
      drawer.closeDraft.receiverId = select.value;
    });
  });
  one(root, '#panel-drawer-label', (input) => {
    input.addEventListener('input', () => {
      drawer.closeDraft.shiftLabel = input.value;
    });
  });
  one(root, '#panel-drawer-note', (input) => {
    input.addEventListener('input', () => {
      drawer.closeDraft.note = input.value;
    });
  });
  one(root, '#panel-close-drawer', (button) => {
    button.addEventListener('click', () => thenRender(root, () => drawer.close()));
  });
  each(root, '[data-handover-received]', (input) => {
    input.addEventListener('input', () => {
      // The method key is the part after the last ":", the handover id everything before it.
      const name = text(input.getAttribute('data-handover-received'));
      const cut = name.lastIndexOf(':');
      const draft = handoverDraft(drawer, name.slice(0, cut));
      if (cut < 0 || !draft) return;
      draft.received = { ...(draft.received ?? {}), [name.slice(cut + 1)]: input.value };
    });
  });
  each(root, '[data-handover-note]', (input) => {
    input.addEventListener('input', () => {
      const draft = handoverDraft(drawer, input.getAttribute('data-handover-note'));
      if (draft) draft.note = input.value;
    });
  });
  each(root, '[data-confirm-handover]', (button) => {
    button.addEventListener('click', () =>
      thenRender(root, () => drawer.confirmHandover(button.getAttribute('data-confirm-handover'))),
    );
  });
}
