// The one failure path of every user action: an error toast with the error's own text, and the
// transport's detail beside it.

import * as T from './texts/frame.js';

// The HTTP client's own words on a request that got no answer, kept beside the Persian message
// for whoever looks into the failure; empty for every other error.
export function errorDetail(error) {
  if (!error || error.code !== 'network') return '';
  return typeof error.detail === 'string' ? error.detail.trim() : '';
}

export function reportError(error, toast) {
  const message = error && typeof error.message === 'string' ? error.message : '';
  toast(message !== '' ? message : T.UNKNOWN_ERROR, 'error', errorDetail(error));
}
