// Persian texts of the management panel's printer settings tab: the settings form, the cloud
// printing guide, the local print server's address and token, and the toasts of saving, the test
// page and the token copy. Zero-width non-joiners are written as \u200c so a reader can see them.

export const DEVICE_PREFIX = 'دستگاه: ';
export const PLATFORM_DEFAULT = 'ویندوز';
export const ONLINE = 'آنلاین';
export const OFFLINE = 'آفلاین';
export const VERSION_PREFIX = ' - نسخهٔ ';
export const EDIT_LOCKED =
  'مدیر کسب\u200cوکار دسترسی ویرایش تنظیمات چاپگر این دستگاه را غیرفعال کرده است؛ فقط نمایش و چاپ آزمایشی مجاز است.';
export const PRINTER_LABEL = 'چاپگر سیستم';
export const PAPER_LABEL = 'کاغذ';
export const PAPER_80 = 'حرارتی ۸۰ میلی\u200cمتری';
export const PAPER_58 = 'حرارتی ۵۸ میلی\u200cمتری';
export const COPIES_LABEL = 'تعداد نسخه';
export const AUTO_PRINT_LABEL = 'چاپ خودکار پس از تسویه';
export const SHOW_LOGO_LABEL = 'نمایش نام کسب\u200cوکار در رسید';
export const FOOTER_LABEL = 'متن پاصفحه';
export const FOOTER_PLACEHOLDER = 'از انتخاب شما سپاسگزاریم';
export const PORT_LABEL = 'پورت سرور چاپ محلی';
export const SAVE = 'ذخیره تنظیمات';
export const TEST_PRINT = 'چاپ آزمایشی';
export const REFRESH = 'به\u200cروزرسانی فهرست';
export const GUIDE_TITLE = 'راهنمای چاپ ابری در ویندوز';
export const GUIDE_INTRO =
  'برای اینکه فاکتور از پنل وب یا اپ اندروید روی چاپگر متصل به همین سیستم چاپ شود:';
export const GUIDE_STEP_1 =
  'نرم\u200cافزار صندوق روی ویندوز باز و به اینترنت وصل باشد؛ وضعیت «آنلاین» در سربرگ برنامه دیده می\u200cشود.';
export const GUIDE_STEP_2 = 'چاپگر حرارتی را در ویندوز نصب کنید: ';
export const GUIDE_STEP_3 =
  'در پنل مدیر، کارت «چاپ فاکتور» را باز کنید و از فهرست «صندوق/سیستم» همین دستگاه را انتخاب کنید (نام دستگاه، وضعیت آنلاین و نسخه نمایش داده می\u200cشود).';
export const GUIDE_STEP_4 =
  'روش چاپ را روی «چاپ ابری روی صندوق ویندوز» بگذارید؛ در این حالت هیچ آدرس، پورت یا فایروالی لازم نیست و کار در صف سرور می\u200cماند تا همین صندوق آن را روی چاپگر محلی چاپ کند.';
export const GUIDE_STEP_5 =
  'کاغذ (۵۸/۸۰ میلی\u200cمتری)، تعداد نسخه (۱ تا ۵)، چاپ خودکار پس از تسویه، نمایش لوگو/نام کسب\u200cوکار و متن پاصفحه را تنظیم و «ذخیره تنظیمات چاپ» را بزنید.';
export const GUIDE_STEP_6 =
  'اگر می\u200cخواهید صندوقدار هم از داخل نرم\u200cافزار ویندوز تنظیمات چاپ همین دستگاه را ویرایش کند، تیک «دسترسی صندوقدار» را روشن بگذارید.';
export const GUIDE_STEP_7 =
  'اگر ویندوز اجازهٔ شبکه خواست، دسترسی شبکهٔ خصوصی (Private) را برای نرم\u200cافزار صندوق فعال کنید.';
export const GUIDE_STEP_8 =
  'پس از هر تغییر، دکمهٔ «به\u200cروزرسانی فهرست» را بزنید تا وضعیت آنلاین دستگاه تازه شود.';
export const GUIDE_NOTE =
  'تنظیمات چاپ برای هر صندوق/سیستم جداگانه ذخیره می\u200cشود؛ گزینهٔ «پیش\u200cفرض سراسری» برای پنل وب و اپ اندروید است. چاپ روی کاغذ حرارتی ۵۸/۸۰ میلی\u200cمتری با رندرر رستری مشترک (فونت فارسی) انجام می\u200cشود تا خروجی وب و دسکتاپ یکسان باشد.';
export const LOCAL_SERVER_TITLE = 'سرور چاپ محلی';
export const LOCAL_SERVER_NOTE =
  'برای چاپ از پنل وب روی همین سیستم، در تنظیمات چاپ وب روش «چاپگر شبکه» را انتخاب کنید و آدرس و توکن زیر را وارد کنید. سرور فقط روی ۱۲۷.۰.۰.۱ گوش می\u200cدهد.';
export const TOKEN_LABEL = 'توکن اتصال';
export const COPY_TOKEN = 'کپی توکن';
export const PORT_CHANGE_NOTE =
  'پس از تغییر پورت، برنامه را یک\u200cبار ببندید و دوباره باز کنید تا سرور محلی روی پورت تازه اجرا شود.';
export const SAVE_FORBIDDEN = 'مدیر دسترسی ویرایش تنظیمات چاپگر این دستگاه را غیرفعال کرده است.';
export const SAVED = 'تنظیمات چاپگر ذخیره شد.';
export const TOKEN_COPIED = 'توکن سرور چاپ کپی شد.';
export const TOKEN_COPY_FAILED = 'کپی توکن ناموفق بود.';
export const WINDOWS_PRINTERS_PATH = 'Settings > Bluetooth & devices > Printers & scanners';
export const SEPARATOR = ' - ';
export const FULL_STOP = '.';
// The local print server could not bind its port: before and after the port in Persian digits.
export const PORT_TAKEN_PREFIX = 'سرور چاپ محلی اجرا نشد؛ پورت ';
export const PORT_TAKEN_SUFFIX = ' در اختیار برنامهٔ دیگری است. پورت دیگری انتخاب و ذخیره کنید.';
// Saved on this device, but the server's copy of the receipt fields could not be written.
export const SERVER_COPY_NOT_SAVED =
  'تنظیمات چاپگر روی همین دستگاه ذخیره شد، اما نسخهٔ سرور به\u200cروز نشد.';
// A number of copies or a print port typed as no plain whole number ("1.5", "۲ نسخه"): refused,
// never read as the digits left once the rest is dropped (15, 2).
export const COPIES_WHOLE_ONLY = 'تعداد نسخه\u200cها باید عدد صحیح و فقط با رقم باشد.';
export const PORT_WHOLE_ONLY = 'درگاه چاپ محلی باید عدد صحیح و فقط با رقم باشد.';
