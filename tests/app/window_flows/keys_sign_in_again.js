// A register whose server refuses the device's session: the banner offers "ورود دوباره", and
// the cashier presses it. The register locks with the online sign-in open under the lock screen,
// and the focus lands in its first field, so that the user name typed at once goes there.
await signIn();
await waitFor('nav.tabs');
const again = await waitFor('[data-sign-in-again]');
again.focus();
again.click();
await waitFor('#login-panel:not(.hidden)');
await waitFor(() => document.activeElement !== document.body);
await bridge.version();
return {
  focused: document.activeElement?.id ?? null,
  login_open: document.querySelector('#login-panel.hidden') === null,
};
