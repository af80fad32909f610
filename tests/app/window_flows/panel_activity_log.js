// The activity log in the real window, on a register whose server describes every control as
// active: the log's first page with its group chips, the count line and an icon per entry (a group
// without an icon shows the log's own, one the icon set lacks its dot); a group chosen in the list
// and applied with a search typed, then cleared; a chip chosen and the pager moved to its last page,
// where "صفحه بعد" cannot be pressed. What is returned is what the cashier saw.
const text = (selector) => document.querySelector(selector)?.textContent ?? null;
const texts = (selector) => [...document.querySelectorAll(selector)].map((el) => el.textContent);
const icons = () => [...document.querySelectorAll('.acc-act-row .acc-act-icon svg')]
  .map((svg) => svg.getAttribute('class'));
const pageLabel = () => text('.acc-pager span');

const seen = {};
await waitFor('#login-form');
await signIn();
await waitFor('main.content .panel-shell nav.tabs');
click('nav.tabs [data-view="accounting"]');
await waitFor('[data-acc-sub="activity"]');
click('[data-acc-sub="activity"]');
await waitFor('.acc-act-row');
seen.first = {
  chips: texts('.acc-body .acc-chip').length,
  all_chip: text('.acc-chip.active[data-acc-act-group]'),
  total: text('.acc-body .acc-note'),
  rows: document.querySelectorAll('.acc-act-row').length,
  pager: pageLabel(),
  icons: [...new Set(icons())].sort(),
};

// A group and a search are sent together by "اعمال فیلتر".
document.querySelector('#acc-act-group').value = 'cash';
document.querySelector('#acc-act-group').dispatchEvent(new Event('change', { bubbles: true }));
type('#acc-act-q', 'drawer 10');
click('[data-acc-act-apply]');
await waitFor(() => pageLabel() === null && document.querySelectorAll('.acc-act-row').length > 0 &&
  document.querySelector('.acc-chip.active[data-acc-act-group]')?.dataset.accActGroup === 'cash');
seen.filtered = {
  rows: document.querySelectorAll('.acc-act-row').length,
  groups: [...new Set(texts('.acc-act-row small').map((line) => line.split('، ')[0]))],
};
click('[data-acc-act-clear]');
await waitFor(() => pageLabel() === 'صفحه ۱ از ۱۰');
seen.cleared = document.querySelector('#acc-act-q').value;

click('[data-acc-act-group="sync"]');
await waitFor(() => pageLabel() === 'صفحه ۱ از ۲');
click('[data-acc-act-page="1"]');
await waitFor(() => pageLabel() === 'صفحه ۲ از ۲');
seen.last_page = {
  rows: document.querySelectorAll('.acc-act-row').length,
  next_disabled: document.querySelector('[data-acc-act-page="1"]').disabled,
  previous_disabled: document.querySelector('[data-acc-act-page="-1"]').disabled,
  icons: [...new Set(icons())],
};
await sleep(300);
return seen;
