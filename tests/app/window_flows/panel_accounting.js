// The accounting section in the real window, on a register whose server describes every control
// as active: the section's chips and the financial summary; the waste list's "from" field opened
// in the date picker, its month moved forward and back, a day picked; then the date picker opened
// from the waste dialog and closed by its close icon, which returns to the dialog with what was
// typed, and a day picked there; the picker opened over the dialog once more for the snapshot.
// What is returned is what the cashier saw.
const text = (selector) => document.querySelector(selector)?.textContent ?? null;
const calendar = () => {
  const card = document.querySelector('.modal-card');
  if (!card?.querySelector('.acc-cal')) return null;
  return {
    title: text('.modal-card h2'),
    week: [...card.querySelectorAll('.acc-cal-week > *')].map((cell) => cell.textContent).join(''),
    month: text('.acc-cal-month'),
    today: card.querySelectorAll('.acc-cal-day.today').length,
  };
};

const seen = {};
await waitFor('#login-form');
await signIn();
await waitFor('main.content .panel-shell nav.tabs');
click('nav.tabs [data-view="accounting"]');
await waitFor('.acc-summary-group');
seen.section = {
  chips: [...document.querySelectorAll('.acc-chip')].map((chip) => chip.dataset.accSub),
  active: text('.acc-chip.active'),
  groups: [...document.querySelectorAll('.acc-summary-group h4')].map((h) => h.textContent),
};

click('[data-acc-sub="waste"]');
await waitFor('[data-acc-date="waste.filter.from"]');
click('[data-acc-date="waste.filter.from"]');
await waitFor('.acc-cal-grid');
const opened = calendar();
click('[data-acc-cal-shift="1"]');
await waitFor(() => calendar()?.month !== opened.month);
const next = calendar().month;
click('[data-acc-cal-shift="-1"]');
await waitFor(() => calendar()?.month === opened.month);
// The month shown is today's, whatever today is: only what does not depend on it is returned.
seen.picker = { title: opened.title, week: opened.week, today: opened.today, next_differs: next !== opened.month };
click('[data-acc-cal-day="1"]');
await waitFor(() => !document.querySelector('.acc-cal'));
seen.picked = document.querySelector('[data-acc-date="waste.filter.from"]').value.endsWith('/۰۱');

click('[data-acc-waste-new]');
await waitFor('#acc-waste-qty');
type('#acc-waste-qty', '۱٫۵');
type('#acc-waste-note', 'ریخته شد');
click('[data-acc-date="waste.draft.date"]');
await waitFor('.acc-cal-grid');
click('.modal-card .modal-close');
await waitFor('#acc-waste-qty');
seen.back_in_dialog = {
  title: text('.modal-card h2'),
  qty: document.querySelector('#acc-waste-qty').value,
  note: document.querySelector('#acc-waste-note').value,
};
click('[data-acc-date="waste.draft.date"]');
await waitFor('.acc-cal-grid');
click('[data-acc-cal-day="2"]');
await waitFor('#acc-waste-qty');
seen.date_picked = document.querySelector('[data-acc-date="waste.draft.date"]').value.endsWith('/۰۲');
seen.qty_after_pick = document.querySelector('#acc-waste-qty').value;
// The snapshot shows the picker over the dialog.
click('[data-acc-date="waste.draft.date"]');
await waitFor('.acc-cal-grid');
await sleep(300);
return seen;
