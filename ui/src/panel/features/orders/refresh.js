// The open orders' refresh and the new-order alert: every ten seconds the list is reloaded and
// the server is asked whether new orders have come in (two tones when they have). A tick makes
// no request while the register is locked or the server is out of reach, and leaves the list
// alone while the page is hidden or something on it must not change under the cashier; a
// disposed controller never starts the timer again. Each takes the orders feature first.

import { playOrderAlert, primeAudio } from '../../../core/audio.js';
import { ACCESS_DENIED } from '../../../core/texts/work.js';
import { pageHidden, panelOccupied, tickAllowed, unlessOut } from '../../shared/ticks.js';

const REFRESH_MS = 10000;
// The views that show the open orders: a changed list redraws only these.
const ORDER_VIEWS = new Set(['order', 'orders']);

// The browser lets audio start only after a user gesture: the next pointer press and the next
// key press each play a silent frame. One listener of each kind is armed at a time for the page.
const primeArmed = { pointerdown: false, keydown: false };

function armAudioPriming(doc) {
  if (!doc) return;
  for (const type of Object.keys(primeArmed)) {
    if (primeArmed[type]) continue;
    primeArmed[type] = true;
    doc.addEventListener(
      type,
      () => {
        primeArmed[type] = false;
        primeAudio();
      },
      { once: true, passive: true },
    );
  }
}

export function stopAutoRefresh(orders) {
  if (orders.refreshTimer) clearInterval(orders.refreshTimer);
  orders.refreshTimer = null;
}

export function startAutoRefresh(orders) {
  const panel = orders.panel;
  stopAutoRefresh(orders);
  if (panel.disposed || !panel.online || !panel.can('order.view')) return;
  armAudioPriming(globalThis.document);
  orders.refreshTimer = setInterval(() => {
    refreshTick(orders).catch(() => {});
  }, REFRESH_MS);
}

// Asks whether new orders have come in; a server that refuses the question is not asked again.
// A question still out is not asked again.
export async function pollAlert(orders) {
  if (orders.alertSupported === false || !tickAllowed(orders.panel)) return;
  await unlessOut(orders, 'alertOut', async () => {
    try {
      const answer = await orders.requests.fetchOrderAlert();
      if (answer?.has_new === true) playOrderAlert();
    } catch (error) {
      if (String(error?.message ?? '').includes(ACCESS_DENIED)) orders.alertSupported = false;
    }
  });
}

// One turn of the timer. The alert is polled even when the list is left alone; a list load still
// out is not sent again.
export async function refreshTick(orders) {
  const panel = orders.panel;
  if (!tickAllowed(panel)) return;
  pollAlert(orders).catch(() => {});
  if (pageHidden() || panelOccupied(panel)) return;
  await unlessOut(orders, 'refreshOut', async () => {
    // A load that changed nothing keeps the held list (see kept_list.js).
    const held = orders.pending;
    await orders.load();
    if (orders.pending !== held && ORDER_VIEWS.has(panel.view)) panel.rerender();
  });
}
