// The only code that touches the shell's script object, `window.__ZELKOR__` (its shape is in
// ui/README.md). Every function returns a promise: a page without the object, or a shell call
// that throws instead of rejecting, still fails as a rejected promise, never synchronously.

import { BRIDGE_UNAVAILABLE } from './texts/commands.js';

function shell() {
  const object = globalThis.__ZELKOR__;
  if (!object || typeof object.invoke !== 'function') {
    throw { message: BRIDGE_UNAVAILABLE, code: 'unknown' };
  }
  return object;
}

async function callShell(member, ...args) {
  const object = shell();
  if (typeof object[member] !== 'function') {
    throw { message: BRIDGE_UNAVAILABLE, code: 'unknown' };
  }
  return object[member](...args);
}

// Runs one named command; resolves with its parsed answer, rejects with whatever the shell
// rejected with (the command's error object, or a plain text for the shell's own refusals).
export function invokeNative(name, args) {
  return callShell('invoke', name, args);
}

export function shellVersion() {
  return callShell('version');
}

// The page's one close-request listener; a second registration replaces the first.
export function shellOnCloseRequested(listener) {
  return callShell('onCloseRequested', listener);
}

export function shellDestroyWindow() {
  return callShell('destroyWindow');
}
