// The events of the activity log. The filters write into the log's state as the user types or
// chooses, without a redraw (focus and caret stay); only the apply and clear buttons, Enter in
// the search, a group chip and the pager load the log again.

import { one, onClick, run } from '../../../shared/dom.js';

export function bindActivity(activity, root) {
  const filterMember = (member, value) => {
    const current = activity.filters;
    activity.filters = {
      ...(current !== null && typeof current === 'object' ? current : {}),
      [member]: value,
    };
  };
  one(root, '#acc-act-group', (select) => {
    select.addEventListener('change', () => filterMember('group', select.value));
  });
  one(root, '#acc-act-user', (select) => {
    select.addEventListener('change', () => filterMember('userId', select.value));
  });
  one(root, '#acc-act-q', (input) => {
    input.addEventListener('input', () => filterMember('q', input.value));
    input.addEventListener('keydown', (event) => {
      if (event.key !== 'Enter') return;
      event.preventDefault();
      run(() => activity.reloadFirstPage());
    });
  });
  onClick(root, '[data-acc-act-apply]', () => activity.reloadFirstPage());
  onClick(root, '[data-acc-act-clear]', () => activity.clearFilters());
  onClick(root, '[data-acc-act-group]', (chip) => {
    filterMember('group', chip.getAttribute('data-acc-act-group') ?? '');
    return activity.reloadFirstPage();
  });
  onClick(root, '[data-acc-act-page]', (button) =>
    activity.turnPage(Number(button.getAttribute('data-acc-act-page'))).then(() => {
      // The new page is read from its top, as a page turned in a book.
      root.querySelector('.acc-activity')?.scrollIntoView({ block: 'start' });
    }),
  );
}
