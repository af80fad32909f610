// The page's script interface as the browser test host offers it (the same object the desktop
// shell installs in its web view; its shape is written down in ui/README.md). Installed by the
// tests before any script of the page runs; calls travel as POST /__command to the host.
// `window.__zelkorCommandsWaiting` counts the calls not yet answered, so that a test can wait
// for the page's commands without guessing how long they take.
(() => {
  let closeListener = null;
  window.__zelkorCommandsWaiting = 0;

  async function send(name, args) {
    const response = await fetch('/__command', {
      method: 'POST',
      headers: { 'Content-Type': 'application/json' },
      body: JSON.stringify({ name: String(name), args: args === undefined ? {} : args }),
    });
    if (!response.ok) throw await response.text();
    const answer = await response.json();
    if (answer.ok) return answer.value;
    throw answer.error;
  }

  async function call(name, args) {
    window.__zelkorCommandsWaiting += 1;
    try {
      return await send(name, args);
    } finally {
      window.__zelkorCommandsWaiting -= 1;
    }
  }

  const shell = {
    invoke: (name, args) => call(name, args),
    version: () => call('__version', {}),
    onCloseRequested(listener) {
      closeListener = typeof listener === 'function' ? listener : null;
      return Promise.resolve();
    },
    destroyWindow() {
      window.__zelkorWindowDestroyed = true;
      return Promise.resolve();
    },
    _closeRequested() {
      if (!closeListener) return false;
      let prevented = false;
      const event = Object.freeze({ preventDefault() { prevented = true; } });
      try {
        const result = closeListener(event);
        if (result && typeof result.then === 'function') result.then(null, () => {});
      } catch {
        return false;
      }
      return prevented;
    },
  };
  Object.defineProperty(window, '__ZELKOR__', {
    value: Object.freeze(shell),
    writable: false,
    configurable: false,
    enumerable: false,
  });
})();
