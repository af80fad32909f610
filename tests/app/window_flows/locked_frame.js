// The locked frame of a fresh device: the header without the cashier's tools, and a form to sign
// in with. The short pause lets errors of the start sequence arrive before the report.
await waitFor('.topbar');
await waitFor('form');
await sleep(300);
return {
  topbar: document.querySelectorAll('.topbar').length === 1,
  form: document.querySelector('form') !== null,
  open_status: document.querySelector('#open-status') !== null,
  lock: document.querySelector('#lock') !== null,
};
