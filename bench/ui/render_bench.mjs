// The page's render overhead in Chromium: for each busy view (the lock screen, the panel as it
// loads, its open orders tab with 100 and with 300 orders, its order form with a menu of 500
// items, the accounting inventory with 1,000 stock items, a page of the activity log, the local
// tabs) the median time of the whole page drawn by `renderApp` against assigning the same output
// markup to a detached element, and on the busy ones what the cashier does there (a "+" on a cart
// line, a toast, a refresh whose answer did not change, a dialog opened), timed to the end of the
// redraw it causes; plus the markup of one order card. The scenes and rows are those of bench_plan.mjs;
// window_bench.mjs plays the same in the real WebKitGTK window. Not a test; run it by hand:
//   ZELKOR_BROWSER_HOST=build/release/tests/browser/zelkor-browser-host \
//   ZELKOR_TEST_SERVER=build/release/tests/support/zelkor-test-server node bench/ui/render_bench.mjs
// ROUNDS, HEAVY_ROUNDS and ACTION_BUDGET_MS change how long each row runs; ONLY (a regular
// expression) keeps the rows whose name it matches (the scenes they need are always set up).
import { startSession } from '../../tests/browser/support/harness.mjs';
import { STEPS, pageCall, row, table, loadNote } from './bench_plan.mjs';

const only = new RegExp(process.env.ONLY || '.');

console.log(`render bench, Chromium; ${await loadNote()}`);
const session = await startSession({ panel: 'all_active' });
const rows = [];
try {
  const { page } = session;
  for (const step of STEPS) {
    // Typing goes through the window's own X server: the window bench's alone.
    if (step.windowOnly) continue;
    if (step.what !== undefined && !only.test(step.what)) continue;
    if (step.before) await step.before(session.server);
    const result = await page.evaluate(pageCall(step.call));
    if (step.what === undefined) continue;
    rows.push(row(step, result));
    console.error(rows.at(-1).join('  '));
  }
} finally {
  await session.stop();
}
console.log(table(rows));
console.log(`after the run: ${await loadNote()}`);
