// The work session bar's events: the role choice, the work actions, the retry of a failed load
// and the idle dialog's "I am here".

import { each, one, thenRender } from '../../shared/dom.js';
import { noteActivity } from '../../../core/activity.js';

export function bindWorkControls(attendance, root) {
  one(root, '#panel-work-role', (select) => {
    select.addEventListener('change', () => {
      attendance.work.role = select.value;
    });
  });
  each(root, '[data-work-action]', (button) => {
    button.addEventListener('click', () => {
      const action = button.getAttribute('data-work-action');
      Promise.resolve(attendance.action(action)).catch(() => {});
    });
  });
  each(root, '[data-work-retry]', (button) => {
    button.addEventListener('click', () => thenRender(root, () => attendance.load()));
  });
  one(root, '#ws-idle-confirm', (button) => {
    button.addEventListener('click', () => noteActivity(true));
  });
}
