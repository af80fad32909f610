// A session on the register's local tabs: the test server refuses the panel description, so the
// register works through its own screens, and the page's clock is paused. With the helpers those
// flows share: a sign-in under a given permit, a sign-out, and the toast an action ends with.
import { startSession, inPage } from './harness.mjs';

// Starts the session (startSession's options; the test server is always controlled) and leaves
// the page on its login form.
export async function openLocalTabs(options = {}) {
  const session = await startSession({ clock: true, ...options, controlled: true });
  await session.server.control('script', { endpoint: 'panel_bootstrap', action: 'refuse',
    status: 503, code: 'unavailable', message: 'down', sticky: true });
  await session.page.waitForSelector('#login-form');
  await session.page.clock.pauseAt(Date.now() + 60_000);
  return session;
}

// Signs the cashier in through the login form under `permit` ({offline_profile,
// offline_allowlist}); resolves once the tabs show.
export async function signIn(session, permit) {
  const { page } = session;
  await session.server.control('settings', { permit });
  await page.fill('#login-form input[name=username]', 'cashier');
  await page.fill('#login-form input[name=password]', 'secret');
  await page.fill('#login-form input[name=pin]', '1234');
  await page.click('#login-form button[type=submit]');
  await page.waitForSelector('nav.tabs');
}

export async function signOut(page) {
  await page.click('#logout');
  await page.click('#logout-confirm');
  await page.waitForSelector('#login-form');
}

// Takes the toast away as its timer would: without a redraw, so typed values stay.
export async function clearToast(page) {
  await inPage(page, (m) => {
    m.uiState.toast = null;
    for (const node of document.querySelectorAll('.toast')) node.remove();
  });
}

// The toast `action` ends with: {text, error}.
export async function toastAfter(page, action) {
  await clearToast(page);
  await action();
  await page.waitForSelector('.toast');
  return page.evaluate(() => {
    const toast = document.querySelector('.toast');
    return { text: toast.textContent, error: toast.classList.contains('error') };
  });
}
