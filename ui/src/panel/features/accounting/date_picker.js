// The Jalali date picker of the accounting section: what opens it for a date field, moves its
// month and picks a day, and its dialog ("acc-calendar"). The picker opens
// over whatever dialog holds the field and remembers it: picking a day writes the date into that
// dialog's draft (or into a list filter) and returns to it; closing the picker without a pick
// returns to it as well (the panel's modal closing), its draft untouched.

import { html } from '../../../core/html.js';
import { icon } from '../../../core/icons.js';
import { persianDigits } from '../../../core/digits.js';
import * as T from '../../../core/texts/accounting.js';
import { ACT_CLEAR as CALENDAR_CLEAR } from '../../../core/texts/accounting_activity.js';
import {} from './shared.js';
import {
  jalaliMonthGrid,
  jalaliText,
  jalaliToday,
  parseJalaliDate,
  shiftYearMonth,
} from './calendar.js';
import { isRecord } from '../../../core/values.js';
import { dialogCard } from '../../shared/dialog_frame.js';
import { markDraftChanged } from '../../../app/drafts.js';

// The field a date key writes. A key is "<sub-section>.<path>" (e.g. "waste.filter.from"): the
// member at that path of the sub-section's state. A target tells its value, writes a new one,
// gives the object it writes into (a dialog's draft, or a list filter), and whether it is a list
// filter: one that can be cleared and whose list loads again after a pick.
function targetOf(accounting, key) {
  if (typeof key !== 'string') return null;
  const [subKey, ...path] = key.split('.');
  const section = Object.hasOwn(accounting.subs, subKey) ? accounting.subs[subKey] : null;
  if (!section || path.length < 2) return null;
  const member = path.at(-1);
  const fields = path.slice(0, -1);
  const holder = () => {
    const found = fields.reduce((at, name) => (isRecord(at) ? at[name] : undefined), section);
    return isRecord(found) ? found : null;
  };
  const filter = section.isFilterDate?.(path.join('.')) === true;
  return {
    holder,
    filter,
    value: () => {
      const value = holder()?.[member];
      return typeof value === 'string' ? value : '';
    },
    write: (value) => {
      let at = section;
      for (const name of fields) {
        if (!isRecord(at[name])) at[name] = {};
        at = at[name];
      }
      at[member] = value;
    },
    // A list filter's date changed: the sub-section says what follows, else its list reloads.
    changed: () =>
      typeof section.filterDateChanged === 'function'
        ? section.filterDateChanged()
        : accounting.reload(section.key),
  };
}

// The date picker's state and what its buttons do; the accounting feature holds one.
export class DatePicker {
  constructor(accounting) {
    this.accounting = accounting;
    this.panel = accounting.panel;
    // The month shown and the key it writes ({target, year, month}), while the picker is open.
    this.calendar = null;
    // The dialog the picker was opened over, given back when the picker closes.
    this.returnTo = null;
    this.dialogs = [
      {
        key: 'acc-calendar',
        form: false,
        draft: (picker) => picker.calendar,
        draw: calendarDialog,
        back: (picker) => picker.closing(),
      },
    ];
  }

  reset() {
    this.calendar = null;
    this.returnTo = null;
  }

  // The picker closed without a pick gives way to the dialog it was opened from, whose draft is
  // still there; null when it was opened from no dialog.
  closing() {
    const back = this.returnTo;
    this.reset();
    return back;
  }

  // Opens the picker on the field's month (today's when the field holds no date), over the
  // dialog open now, which it remembers.
  open(key) {
    const target = targetOf(this.accounting, key);
    if (!target) return;
    const current =
      parseJalaliDate(target.value()) ?? parseJalaliDate(jalaliToday(this.accounting.now()));
    // Reopened from its own dialog (never in the markup), it keeps the dialog it came from.
    if (this.panel.modal !== 'acc-calendar') this.returnTo = this.panel.modal ?? null;
    this.calendar = { target: key, year: current[0], month: current[1] };
    this.panel.modal = 'acc-calendar';
    this.panel.rerender();
  }

  shift(months) {
    if (!isRecord(this.calendar)) return;
    const { year, month } = shiftYearMonth(this.calendar.year, this.calendar.month, months);
    this.calendar = { ...this.calendar, year, month };
    this.panel.rerender();
  }

  async pick(day) {
    const calendar = this.calendar;
    const days = isRecord(calendar) ? jalaliMonthGrid(calendar.year, calendar.month).days : 0;
    const picked = Number(day);
    if (!Number.isInteger(picked) || picked < 1 || picked > days) return;
    await this.set(calendar.target, jalaliText(calendar.year, calendar.month, picked));
  }

  // A list filter's date taken away: the filter no longer bounds the list by that side.
  async clear() {
    const calendar = this.calendar;
    if (!isRecord(calendar) || targetOf(this.accounting, calendar.target)?.filter !== true) return;
    await this.set(calendar.target, '');
  }

  // Writes the date into its target and goes back to where the picker was opened from; a date
  // written into a dialog's draft counts as the cashier's change of that dialog.
  async set(key, value) {
    const target = targetOf(this.accounting, key);
    if (!target) return;
    target.write(value);
    const panel = this.panel;
    if (this.returnTo) markDraftChanged(target.holder());
    panel.modal = this.returnTo ?? null;
    this.reset();
    panel.rerender();
    if (target.filter) await target.changed();
  }

  value(key) {
    return targetOf(this.accounting, key)?.value() ?? '';
  }

  isFilter(key) {
    return targetOf(this.accounting, key)?.filter === true;
  }
}

// The previous month's button points right: the icon set has no right arrow, so it shows the
// left one mirrored (styles/accounting-date-picker.css).
function calendarDialog(picker, calendar) {
  const { year, month, target } = calendar;
  const { blanks, days } = jalaliMonthGrid(year, month);
  const selected = parseJalaliDate(picker.value(target));
  const today = parseJalaliDate(jalaliToday(picker.accounting.now()));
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
    picker.isFilter(target) && picker.value(target) !== ''
      ? html`
        <div class="modal-actions">
          <button type="button" class="ghost" data-acc-cal-clear>${CALENDAR_CLEAR}</button>
        </div>
      `
      : null;
  const content = html`
    <div class="acc-cal">
      <div class="acc-cal-head">
        <button type="button" class="ghost acc-cal-prev" data-acc-cal-shift="-1">${icon('arrow-left', 16)}</button>
        <strong class="acc-cal-month">${label}</strong>
        <button type="button" class="ghost" data-acc-cal-shift="1">${icon('arrow-left', 16)}</button>
      </div>
      <div class="acc-cal-week">${T.WEEKDAYS.map((name) => html`<span>${name}</span>`)}</div>
      <div class="acc-cal-grid">${cells}</div>
    </div>
    ${clear}
  `;
  return dialogCard({ title: T.CALENDAR_TITLE, content });
}
