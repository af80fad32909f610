// The open orders' refresh and the new-order alert: every ten seconds the list is reloaded and
// the server is asked whether new orders have come in (two tones when they have). A tick makes
// no request while the register is locked or the server is out of reach, and leaves the list
// alone while the page is hidden or a dialog or an action must not see it change (an order
// being edited keeps its own card, the others refresh); a disposed controller never starts the
// timer again. Each takes the orders feature first.

import { openAudioWhenIdle, playOrderAlert, primeAudio } from '../../../core/audio.js';
import { ACCESS_DENIED } from '../../../core/texts/work.js';
import { pageHidden, panelInUse, tickAllowed, unlessOut } from '../../shared/ticks.js';

const REFRESH_MS = 10000;
// The views that show the open orders: a changed list redraws only these.
const ORDER_VIEWS = new Set(['order', 'orders']);

// The browser lets audio start only after a user gesture: the next pointer press and the next
// key press each play a silent frame. One listener of each kind is armed at a time for the page.
// The audio is opened beforehand, once the page is idle, so that no key waits for the engine to
// start its sound output.
const primeArmed = { pointerdown: false, keydown: false };

function armAudioPriming(doc) {
  if (!doc) return;
  openAudioWhenIdle();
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

// The reloaded list with the order being edited as the cashier opened it: its card does not
// change under the edit, while every other order comes and goes as the server says.
function keepEdited(list, held, editedId) {
  if (!Array.isArray(list) || !Array.isArray(held)) return list;
  const edited = held.find((order) => order?.id === editedId);
  if (!edited || list.includes(edited)) return list;
  return list.map((order) => (order?.id === editedId ? edited : order));
}

// One turn of the timer. The alert is polled even when the list is left alone (a dialog, a
// running action, a hidden page); an order being edited keeps only its own card; a list load
// still out is not sent again.
export async function refreshTick(orders) {
  const panel = orders.panel;
  if (!tickAllowed(panel)) return;
  pollAlert(orders).catch(() => {});
  if (pageHidden() || panelInUse(panel)) return;
  await unlessOut(orders, 'refreshOut', async () => {
    // A load that changed nothing keeps the held list (see kept_list.js).
    const held = orders.pending;
    await orders.load();
    const editedId = panel.order?.editingOrderId;
    if (editedId) orders.pending = keepEdited(orders.pending, held, editedId);
    if (orders.pending !== held && ORDER_VIEWS.has(panel.view)) panel.rerender();
  });
}
