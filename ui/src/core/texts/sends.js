// Persian texts of a form's send that did not go and was kept apart from what was typed since:
// the line under the form that names it by its figures, and its two buttons.

// Before the entry's figures, joined by KEPT_JOINER (an amount, then what it was for).
export const KEPT_APART_PREFIX = 'فرستاده نشد: ';
export const KEPT_JOINER = ' — ';
export const KEPT_RESTORE = 'بازگرداندن';
export const KEPT_DROP = 'کنار گذاشتن';
// A press of a form while its last send has no answer yet: nothing is taken from the form.
export const SEND_WAITS = 'ارسال قبلی این فرم هنوز پاسخ نگرفته است؛ پس از پاسخ آن دوباره بفرستید.';
// Between an order's or an invoice's lines in the figures of one kept apart.
export const LINES_JOINER = '، ';
