// The register's defaults where the server or the stored settings are silent: the payment
// methods, the printer settings and the work-session timing.

import * as T from './texts/frame.js';

export const PAYMENT_METHODS = Object.freeze([
  Object.freeze({ key: 'cash', label: T.PAY_CASH }),
  Object.freeze({ key: 'card', label: T.PAY_CARD }),
  Object.freeze({ key: 'transfer', label: T.PAY_TRANSFER }),
]);

export const DEFAULT_PRINT_SETTINGS = Object.freeze({
  printer_name: 'POS-80',
  paper: '80',
  copies: 1,
  auto_print: false,
  show_logo: true,
  footer_text: '',
  print_mode: 'thermal',
  local_print_port: 17817,
  local_print_token: '',
});

// The panel's work-session timing in seconds, used where the server's work settings are silent.
export const WORK_DEFAULTS = Object.freeze({
  heartbeat_seconds: 60,
  idle_warn_seconds: 28800,
  idle_countdown_seconds: 300,
  idle_pause_seconds: 29100,
  idle_end_seconds: 43200,
});
