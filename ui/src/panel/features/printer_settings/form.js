// The printer tab's form: the printer names it offers and the settings a submission asks to save.

import { DEFAULT_PRINT_SETTINGS } from '../../../core/defaults.js';
import { parseInteger, wholeNumberRefusal } from '../../../core/reading.js';
import * as T from '../../../core/texts/panel_settings.js';
import { isRecord, text } from '../../../core/values.js';

// The printer names to offer: the installed ones in their order, with the configured printer put
// first when it is not among them (a printer that was removed stays selectable and selected).
export function offeredPrinters(installed, configured) {
  const names = (Array.isArray(installed) ? installed : []).filter(
    (name) => typeof name === 'string',
  );
  const wanted = text(configured);
  return wanted !== '' && !names.includes(wanted) ? [wanted, ...names] : [...names];
}

// A whole number typed into a field (Persian and Arabic-Indic digits read as digits), or
// `fallback` when it is empty or 0. A count or a port, not an amount: the native store bounds it
// when it saves. Anything but a plain whole number ("1.5", "5e3", a word) throws the page's error
// value ({message: refused, code: "validation"}): read as its digits it would be another number.
function typedNumber(value, fallback, refused) {
  const typed = text(value);
  if (wholeNumberRefusal(typed) !== '') throw { message: refused, code: 'validation' };
  const n = parseInteger(typed);
  return n !== 0 ? n : fallback;
}

// The settings the form asks to save, built over the settings shown (the defaults when none are).
// `form` is the form's FormData; the token is never taken from the form. The native store limits
// the ranges (copies at most 5, a port below 1024 replaced) when it saves. Throws the page's error
// value for a count or port that is no plain whole number.
export function settingsFromForm(current, form) {
  const base = isRecord(current) ? current : DEFAULT_PRINT_SETTINGS;
  const field = (name) => (form.has(name) ? form.get(name) : null);
  return {
    ...base,
    printer_name: field('printer_name') ?? base.printer_name,
    paper: field('paper') ?? base.paper,
    print_mode: 'thermal',
    copies: typedNumber(field('copies'), 1, T.COPIES_WHOLE_ONLY),
    auto_print: form.has('auto_print'),
    show_logo: form.has('show_logo'),
    footer_text: text(field('footer_text')),
    local_print_port: typedNumber(field('local_print_port'), 17817, T.PORT_WHOLE_ONLY),
    local_print_token: base.local_print_token,
  };
}
