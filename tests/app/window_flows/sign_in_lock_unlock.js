// A fresh device as the cashier first meets it: the first-login form filled in and sent, the
// unlocked frame with its header tools, the lock from the header, a wrong PIN refused on the lock
// screen and the right one opening the register again. Every step goes through the page's own
// forms and buttons; what is returned is what the cashier saw on the way.
const text = (selector) => document.querySelector(selector)?.textContent ?? null;
const who = () => text('.topbar .brand div span');
const heading = () => text('main.content h2');

const seen = {};
await waitFor('#login-form');
seen.first_login_heading = heading();
await signIn();
await waitFor('#lock');
await waitFor('nav.tabs');
// The header clock is written once a second.
await waitFor(() => text('#iran-clock'));
seen.signed_in = {
  who: who(),
  tools: ['#open-status', '#iran-clock', '#lock', '#logout'].every((s) => document.querySelector(
      '.topbar ' + s) !== null),
  tabs: document.querySelectorAll('nav.tabs .tab').length,
};

click('#lock');
await waitFor('#unlock-form');
seen.locked = {
  who: who(),
  heading: heading(),
  tools: document.querySelector('.topbar #lock') !== null,
  cashiers: [...document.querySelectorAll('[data-cashier]')].map((b) => ({
    name: b.textContent, selected: b.classList.contains('selected')})),
};

type('#unlock-form input[name=pin]', '9999');
click('#unlock-form button[type=submit]');
await waitFor('.toast.error');
seen.wrong_pin = {still_locked: document.querySelector('#lock') === null,
                  form: document.querySelector('#unlock-form') !== null};

type('#unlock-form input[name=pin]', '1234');
click('#unlock-form button[type=submit]');
await waitFor('#lock');
await waitFor('nav.tabs');
seen.unlocked_again = {who: who(), tabs: document.querySelectorAll('nav.tabs .tab').length};
// Errors of the late answers (the status, the version) arrive before the report.
await sleep(300);
return seen;
