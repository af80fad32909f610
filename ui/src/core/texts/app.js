// Persian texts of the page frame's own parts (queue card, bell, error card, logout toast).
// Zero-width non-joiners are written as \u200c so a reader can see them.

export const QUEUE_HEADING = "دفتر امروز و صف سینک";
export const PRINT_SENT = "رسید به چاپگر ارسال شد.";
export const LOGGED_OUT = "از حساب خارج شدید.";
export const BELL_LABEL = "اعلان\u200cها";
export const RENDER_FAILED = "نمایش این بخش ممکن نشد.";
