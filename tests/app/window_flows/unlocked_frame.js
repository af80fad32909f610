// The first login through the bridge, then the page is loaded again: it starts unlocked and shows
// the header with the status chip and the lock button.
await waitFor('.topbar');
const session = await bridge.invoke('login', {username: 'cashier', password: 'secret', pin: '1234'});
return {unlocked: session.unlocked === true};
//@reload
await waitFor('#open-status');
await waitFor('#lock');
await sleep(300);
return {
  topbar: document.querySelectorAll('.topbar').length === 1,
  open_status: document.querySelector('.topbar #open-status') !== null,
  lock: document.querySelector('.topbar #lock') !== null,
};
