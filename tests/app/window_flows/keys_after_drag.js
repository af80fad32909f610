// Keys struck at once after a drag of the top bar's icon (an image: the engine drags it itself,
// and hands the page none of the mouse's buttons until the drop), by the X server's keyboard and
// pointer on the local tabs' expense card (`Register::local_tabs`), with the description focused:
// the icon pressed, moved down in steps of 8 px and let go on the page's background after a
// pause, then the amount clicked and two digits struck. (A flick let go at once is left out: the
// engine then begins its drag after the release and may hold the keyboard through it, so whether
// the digits reach the page at all is the engine's timing, not the window's.) What is returned:
// what the amount and the description hold, and how late the latest digit reached the page after
// the X server was due to deliver it (in milliseconds).
const amount = '#expense-amount';
const description = '#expense-description';
const timed = timedKeys();

await signIn();
await waitFor('nav.tabs');
click('.tabs [data-view="expense"]');
await waitFor(amount);

// The drag: `moves` steps `step` ms apart, let go `letGo` ms after the last; the amount clicked
// 60 ms later and the digits at once. Resolved once the page has taken both digits.
const play = async (step, moves, letGo) => {
  type(amount, '');
  type(description, '');
  const from = centreOf('.topbar .brand img');
  const events = [{down: from, after: 0}];
  for (let i = 1; i <= moves; ++i) events.push({move: [from[0], from[1] + 8 * i], after: step});
  events.push({up: true, after: letGo});
  events.push({click: centreOf(amount), after: 60});
  events.push({key: '1', after: 0}, {key: '2', after: 30});
  const late = await timed(events);
  return {amount: document.querySelector(amount).value,
          description: document.querySelector(description).value, late};
};
return {drag: await play(20, 15, 40)};
