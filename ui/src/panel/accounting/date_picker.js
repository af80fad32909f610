// The Jalali date picker of the accounting section: the controller methods that open it for a
// date field, move its month and pick a day, and its dialog ("acc-calendar"). The picker opens
// over whatever dialog holds the field and remembers it: picking a day writes the date into that
// dialog's draft (or into a list filter) and returns to it; closing the picker without a pick
// returns to it as well (the panel's modal closing), its draft untouched.

import { html } from '../../core/html.js';
import { icon } from '../../core/icons.js';
import { persianDigits } from '../../core/digits.js';
import * as T from '../../core/texts/accounting.js';
import { ACT_CLEAR as CALENDAR_CLEAR } from '../../core/texts/accounting_activity.js';
import { accModal } from './shared.js';
import {
  jalaliMonthGrid,
  jalaliText,
  jalaliToday,
  parseJalaliDate,
  shiftYearMonth,
} from './calendar.js';
import { isRecord } from '../../core/values.js';

// Each date key and the controller field and member it sets.
export const ACC_DATE_TARGETS = Object.freeze({
  wasteFrom: ['accWasteFilter', 'from'],
  wasteTo: ['accWasteFilter', 'to'],
  wasteDate: ['accWasteDraft', 'date'],
  invoiceDate: ['accInvoiceDraft', 'date'],
  paymentDate: ['accPaymentDraft', 'date'],
  payrollDate: ['accPayrollDraft', 'date'],
  activityFrom: ['accActivityFilters', 'from'],
  activityTo: ['accActivityFilters', 'to'],
  drawerFrom: ['accDrawerFilter', 'from'],
  drawerTo: ['accDrawerFilter', 'to'],
});

// The sub-section whose list a picked date of these keys filters, reloaded after the pick.
const RELOAD_AFTER_PICK = {
  activityFrom: 'activity',
  activityTo: 'activity',
  drawerFrom: 'cash',
  drawerTo: 'cash',
  wasteFrom: 'waste',
  wasteTo: 'waste',
};

export function accDateValue(panel, key) {
  if (!Object.hasOwn(ACC_DATE_TARGETS, key)) return '';
  const [field, member] = ACC_DATE_TARGETS[key];
  const holder = panel[field];
  return isRecord(holder) && typeof holder[member] === 'string' ? holder[member] : '';
}

function setDateValue(panel, key, value) {
  const [field, member] = ACC_DATE_TARGETS[key];
  if (!isRecord(panel[field])) panel[field] = {};
  panel[field][member] = value;
}

export const accountingCalendarMethods = {
  // Opens the picker on the field's month (today's when the field holds no date), over the
  // dialog open now, which it remembers.
  accOpenCalendar(key) {
    if (!Object.hasOwn(ACC_DATE_TARGETS, key)) return;
    const current =
      parseJalaliDate(accDateValue(this, key)) ?? parseJalaliDate(jalaliToday(this.accNow()));
    // Reopened from its own dialog (never in the markup), it keeps the dialog it came from.
    if (this.modal !== 'acc-calendar') this.accCalendarReturn = this.modal ?? null;
    this.accCalendar = { target: key, year: current[0], month: current[1] };
    this.modal = 'acc-calendar';
    this.rerender();
  },

  accCalendarShift(months) {
    if (!isRecord(this.accCalendar)) return;
    const { year, month } = shiftYearMonth(this.accCalendar.year, this.accCalendar.month, months);
    this.accCalendar = { ...this.accCalendar, year, month };
    this.rerender();
  },

  async accCalendarPick(day) {
    const calendar = this.accCalendar;
    const days = isRecord(calendar) ? jalaliMonthGrid(calendar.year, calendar.month).days : 0;
    const picked = Number(day);
    if (!Number.isInteger(picked) || picked < 1 || picked > days) return;
    await this.accCalendarSet(calendar.target, jalaliText(calendar.year, calendar.month, picked));
  },

  // A list filter's date taken away: the filter no longer bounds the list by that side.
  async accCalendarClear() {
    const calendar = this.accCalendar;
    if (!isRecord(calendar) || !Object.hasOwn(RELOAD_AFTER_PICK, calendar.target)) return;
    await this.accCalendarSet(calendar.target, '');
  },

  // Writes the date into its target and goes back to where the picker was opened from; a date
  // written into a dialog's draft counts as the cashier's change of that dialog.
  async accCalendarSet(key, value) {
    setDateValue(this, key, value);
    if (this.accCalendarReturn) this.changedDrafts?.add(this[ACC_DATE_TARGETS[key][0]]);
    this.modal = this.accCalendarReturn ?? null;
    this.accCalendarReturn = null;
    this.accCalendar = null;
    this.rerender();
    if (key === 'activityFrom' || key === 'activityTo') this.accActivityPage = 1;
    if (Object.hasOwn(RELOAD_AFTER_PICK, key)) await this.accReload(RELOAD_AFTER_PICK[key]);
  },
};

// The previous month's button points right: the icon set has no right arrow, so it shows the
// left one mirrored (styles/accounting-date-picker.css).
function calendarDialog(panel, calendar) {
  const { year, month, target } = calendar;
  const { blanks, days } = jalaliMonthGrid(year, month);
  const selected = parseJalaliDate(accDateValue(panel, target));
  const today = parseJalaliDate(jalaliToday(panel.accNow()));
  const same = (date, day) =>
    date !== null && date[0] === year && date[1] === month && date[2] === day;
  const cells = [];
  for (let i = 0; i < blanks; i += 1) cells.push(html`<span class="acc-cal-blank"></span>`);
  for (let day = 1; day <= days; day += 1) {
    const marks = `${same(selected, day) ? ' selected' : ''}${same(today, day) ? ' today' : ''}`;
    cells.push(
      html`<button type="button" class="acc-cal-day${marks}" data-acc-cal-day="${day}">${persianDigits(day)}</button>`,
    );
  }
  const label = `${T.MONTH_NAMES[month - 1] ?? ''} ${persianDigits(year)}`;
  // A list filter's date can be taken away again; a dialog's date is always needed.
  const clear =
    Object.hasOwn(RELOAD_AFTER_PICK, target) && accDateValue(panel, target) !== ''
      ? html`<div class="modal-actions"><button type="button" class="ghost" data-acc-cal-clear>${CALENDAR_CLEAR}</button></div>`
      : null;
  const content = html`<div class="acc-cal"><div class="acc-cal-head"><button type="button" class="ghost acc-cal-prev" data-acc-cal-shift="-1">${icon('arrow-left', 16)}</button><strong class="acc-cal-month">${label}</strong><button type="button" class="ghost" data-acc-cal-shift="1">${icon('arrow-left', 16)}</button></div><div class="acc-cal-week">${T.WEEKDAYS.map((name) => html`<span>${name}</span>`)}</div><div class="acc-cal-grid">${cells}</div></div>${clear}`;
  return accModal({ title: T.CALENDAR_TITLE, content });
}

// The accounting dialogs of this module, tried by the panel's modal layer.
export const ACC_CALENDAR_DIALOGS = [
  { key: 'acc-calendar', draft: 'accCalendar', draw: calendarDialog },
];
