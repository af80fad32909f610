// Persian texts of the page frame's own parts (queue card, error card, logout toast).
// Zero-width non-joiners are written as \u200c so a reader can see them.

export const QUEUE_HEADING = 'دفتر امروز و صف سینک';
export const PRINT_SENT = 'رسید به چاپگر ارسال شد.';
export const LOGGED_OUT = 'از حساب خارج شدید.';
export const RENDER_FAILED = 'نمایش این بخش ممکن نشد.';
// The register's store refused to open at start; the native side's refusal follows it.
export const START_REFUSED = 'صندوق باز نشد.';
// The page's own word for a required field left empty; forms are drawn without the browser's
// checks, whose bubbles are in English.
export const FIELD_REQUIRED = 'این فیلد را پر کنید.';
