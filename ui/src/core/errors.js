// The one failure path of every user action: an error toast with the error's own Persian text.
// The technical detail an error may carry (a library's or the server's own words) never goes
// into a toast: the native side has written it to the program's log, and the status dialog
// shows it on a muted line of its own.

import * as T from './texts/frame.js';

// The technical words kept beside the Persian message for whoever looks into the failure; empty
// when the error carries none.
export function errorDetail(error) {
  if (!error || typeof error !== 'object') return '';
  return typeof error.detail === 'string' ? error.detail.trim() : '';
}

export function reportError(error, toast) {
  const message = error && typeof error.message === 'string' ? error.message : '';
  toast(message !== '' ? message : T.UNKNOWN_ERROR, 'error');
}
