// The management panel (every control active) through a short outage: the panel's places are
// read online; the flow then asks the test harness, by a panel request to "flow/offline-now",
// to lose the answers of the open orders' loads, so the panel falls back to its stored copy;
// the places are read again offline, the flow asks by "flow/online-again" for the answers back,
// and reads the places once more when the page's poll finds the server again.
// Every tab that stands online stands at the same place offline and back online, and the work
// card under them keeps its height.
const places = () => {
  const tabs = {};
  for (const tab of document.querySelectorAll('.panel-tabs [data-view]')) {
    const box = tab.getBoundingClientRect();
    tabs[tab.getAttribute('data-view')] = [Math.round(box.left), Math.round(box.top)];
  }
  const bar = document.querySelector('.panel-shell > :first-child');
  return {tabs, bar: Math.round(bar?.getBoundingClientRect().height ?? -1)};
};
const offline = () => document.querySelector('.stored-copy') !== null;

await waitFor('#login-form');
await signIn();
await waitFor('.panel-tabs [data-view="orders"]');
// The panel's first loads are over when the work card shows its controls.
await waitFor('.ws-row');
await bridge.version();
const online = places();

await bridge.invoke('panel_request', {method: 'GET', path: 'flow/offline-now', body: null})
    .catch(() => null);
await waitFor(offline, 120000);
await waitFor('.ws-row');
await bridge.version();
const away = places();

await bridge.invoke('panel_request', {method: 'GET', path: 'flow/online-again', body: null})
    .catch(() => null);

await waitFor(() => !offline(), 120000);
await waitFor('.ws-row');
await bridge.version();
const back = places();

// The tabs that stand online, each at its online place offline and back online.
const moved = (seen) => Object.keys(online.tabs).filter((key) =>
    seen.tabs[key] !== undefined && JSON.stringify(seen.tabs[key]) !== JSON.stringify(online.tabs[key]));
return {
  tabs_online: Object.keys(online.tabs).length,
  moved_offline: moved(away),
  moved_back: moved(back),
  back_all: Object.keys(back.tabs).length,
  bar_same_offline: away.bar === online.bar,
  bar_same_back: back.bar === online.bar,
  hidden_offline: Object.keys(online.tabs).filter((key) => away.tabs[key] === undefined),
};
