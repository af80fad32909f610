// The management panel's frame in the real window, on a register whose server describes every
// control as active: the first login, then the attendance bar, the tab bar and the order form;
// the bell with its unread count and its list; a tab switch and a collapsible card opened and
// kept across the redraw that a later tab switch makes. What is returned is what the cashier saw.
const text = (selector) => document.querySelector(selector)?.textContent ?? null;
const shell = () => document.querySelector('main.content .panel-shell');

const seen = {};
await waitFor('#login-form');
await signIn();
await waitFor('main.content .panel-shell nav.tabs');
await waitFor('.panel-shell .work-session-bar [data-work-action="start"]');
await waitFor(() => !document.querySelector('.notif-badge')?.hidden);
// An empty part's placeholder shows nothing and is no piece.
const pieces = [...shell().children].filter((el) => el.tagName !== 'TEMPLATE').map((el) => {
  if (el.matches('.work-session-bar')) return 'work';
  if (el.matches('nav.tabs')) return 'tabs';
  if (el.matches('.panel-view')) return 'view';
  return el.className;
});
seen.frame = {
  pieces,
  tabs: [...document.querySelectorAll('nav.tabs .tab')].map((b) => b.dataset.view),
  active: text('nav.tabs .tab.active'),
  heading: text('.panel-view h2'),
  bell_label: document.querySelector('#open-notifs').getAttribute('aria-label'),
};

click('#open-notifs');
await waitFor('.notif-panel .notif-item');
seen.bell = {
  heading: text('.notif-head h3'),
  items: document.querySelectorAll('.notif-list .notif-item').length,
  unread: document.querySelectorAll('.notif-list .notif-item.is-unread').length,
};
click('#notif-close');
await waitFor(() => !document.querySelector('.notif-panel'));

click('nav.tabs [data-view="invoice"]');
await waitFor('[data-card="invoice-help"]');
click('[data-card="invoice-help"]');
await waitFor(() => !document.querySelector('#card-invoice-help')?.classList.contains('hidden'));
click('nav.tabs [data-view="orders"]');
await waitFor(() => text('nav.tabs .tab.active') !== seen.frame.active);
click('nav.tabs [data-view="invoice"]');
await waitFor('#card-invoice-help');
seen.card_kept_open = !document.querySelector('#card-invoice-help').classList.contains('hidden');
click('nav.tabs [data-view="order"]');
await waitFor('.panel-view[data-panel-view="order"]');
await sleep(300);
return seen;
