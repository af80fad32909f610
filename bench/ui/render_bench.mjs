// The page's own render overhead: the median time of a full `renderApp` (markup, bindings, icons,
// view snapshot) against assigning the same output markup to a detached element. Not a test;
// run it by hand:
//   ZELKOR_BROWSER_HOST=build/release/tests/browser/zelkor-browser-host \
//   ZELKOR_TEST_SERVER=build/release/tests/support/zelkor-test-server node bench/ui/render_bench.mjs
import { startSession, BUNDLE } from '../../tests/browser/support/harness.mjs';

const ROUNDS = Number(process.env.ROUNDS || 60);
// The page's timer is coarse (0.1 ms): each sample times a batch and divides.
const BATCH = 10;

function measure(page) {
  return page.evaluate(`(async () => {
    const m = await import(${JSON.stringify(BUNDLE)});
    const median = (xs) => { const s = [...xs].sort((a, b) => a - b); return s[Math.floor(s.length / 2)]; };
    const renders = [];
    for (let i = 0; i < ${ROUNDS}; i += 1) {
      const t = performance.now();
      for (let j = 0; j < ${BATCH}; j += 1) m.renderApp();
      renders.push((performance.now() - t) / ${BATCH});
    }
    const markup = m.pageRoot.innerHTML;
    const detached = document.createElement('div');
    const assigns = [];
    for (let i = 0; i < ${ROUNDS}; i += 1) {
      const t = performance.now();
      for (let j = 0; j < ${BATCH}; j += 1) detached.innerHTML = markup;
      assigns.push((performance.now() - t) / ${BATCH});
    }
    return { render: median(renders), assign: median(assigns), bytes: markup.length };
  })()`);
}

function report(scene, { render, assign, bytes }) {
  const ratio = assign > 0 ? (render / assign).toFixed(2) : 'n/a';
  console.log(`${scene.padEnd(16)} markup ${String(bytes).padStart(6)} B  renderApp ${render.toFixed(3)} ms` +
    `  assign ${assign.toFixed(3)} ms  ratio ${ratio}`);
}

const session = await startSession({ panel: 'all_active' });
try {
  const { page } = session;
  await page.waitForSelector('main.content .card.narrow');
  report('locked', await measure(page));
  await page.evaluate(`(async () => {
    const m = await import(${JSON.stringify(BUNDLE)});
    await m.commands.login({ username: 'cashier', password: 'secret', pin: '1234', businessId: null });
    await m.startApp();
  })()`);
  await page.waitForSelector('#open-status');
  report('unlocked panel', await measure(page));
  await page.evaluate(`(async () => {
    const m = await import(${JSON.stringify(BUNDLE)});
    m.uiState.panel = null;
    m.renderApp();
  })()`);
  report('unlocked local', await measure(page));
} finally {
  await session.stop();
}
