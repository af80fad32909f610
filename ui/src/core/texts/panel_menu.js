// Persian texts of the panel's menu tab and its item editor. Zero-width non-joiners are written
// as \u200c so a reader can see them.

export const ITEM_TOGGLED = 'وضعیت آیتم تغییر کرد.';
export const PRICE_NOT_POSITIVE = 'قیمت باید بیشتر از صفر باشد.';
export const NAME_REQUIRED = 'نام آیتم الزامی است.';
export const ITEM_EDITED = 'آیتم منو ویرایش شد.';
export const ITEM_ADDED = 'آیتم منو افزوده شد.';
export const DELETE_TITLE = 'حذف آیتم منو';
export const DELETE_MESSAGE_HEAD = 'آیا «';
export const DELETE_MESSAGE_TAIL = '» از منو حذف شود؟ این عملیات قابل بازگشت نیست.';
export const DELETE_LABEL = 'حذف آیتم';
export const ITEM_DELETED = 'آیتم منو حذف شد.';
export const ADD_ITEM = 'افزودن آیتم';
export const SEARCH_PLACEHOLDER = 'جستجو در منو...';
export const SEARCH_EMPTY = 'آیتمی با این جستجو پیدا نشد.';
export const NO_CATEGORY = 'بدون دسته\u200cبندی';
export const SHORTAGE_PREFIX = 'عدم موجودی ';
export const SHORTAGE_SEPARATOR = '، ';
export const PRICE_LABEL_PREFIX = 'قیمت ';
export const PRICE_SUBMIT = 'ثبت قیمت';
export const DEACTIVATE = 'غیرفعال\u200cسازی';
export const ACTIVATE = 'فعال\u200cسازی';
export const ACTIVE = 'فعال';
export const INACTIVE = 'غیرفعال';
export const EDIT_ITEM = 'ویرایش آیتم';
export const EDIT = 'ویرایش';
export const DELETE = 'حذف';
export const EDITOR_TITLE_EDIT = 'ویرایش محصول';
export const EDITOR_TITLE_ADD = 'افزودن محصول به منو';
export const CATEGORY = 'سرگروه';
export const CATEGORY_PLACEHOLDER = 'مثلاً نوشیدنی';
export const SUBCATEGORY = 'زیرگروه';
export const SUBCATEGORY_PLACEHOLDER = 'مثلاً نوشیدنی گرم';
export const NAME = 'نام محصول';
export const PRICE = 'قیمت (تومان)';
export const UNIT = 'واحد پایه';
export const UNIT_PLACEHOLDER = 'عدد / کیلوگرم / لیتر';
export const PACK = 'تعداد در هر بسته';
export const CARTON = 'تعداد بسته در کارتن';
export const OPTIONAL = 'اختیاری';
export const DESCRIPTION = 'توضیحات محصول';
export const PICTURE = 'تصویر محصول (اختیاری)';
export const PICTURE_CHOOSE = 'انتخاب تصویر';
export const PICTURE_NONE = 'فایلی انتخاب نشده';
export const PICTURE_PREVIEW = 'پیش\u200cنمایش تصویر محصول';
export const PICTURE_CURRENT = 'تصویر فعلی محصول';
export const PICTURE_REMOVE = 'حذف تصویر فعلی';
export const PICTURE_NOTE =
  'حداکثر ۵ مگابایت؛ تصویر پس از آپلود برای تأیید بازبین محتوا ارسال می\u200cشود.';
export const SAVE_EDIT = 'ذخیره تغییرات';
export const SAVE_ADD = 'افزودن به منو';
export const PICTURE_TOO_BIG = 'حجم تصویر باید حداکثر ۵ مگابایت باشد.';
export const PICTURE_WRONG_TYPE = 'فرمت تصویر باید JPEG، PNG، WebP یا GIF باشد.';

// The list an action addressed by position was changed elsewhere before the action was sent:
// nothing was sent and the list is shown as it now stands.
export const MENU_CHANGED =
  'منو در این فاصله تغییر کرده است؛ فهرست به\u200cروز شد. دوباره انتخاب کنید.';

// A save whose item another device changed, in a text the manager changed too, since the editor
// opened: nothing is sent and the editor shows the newer copy under what she typed.
export const ITEM_CHANGED_ELSEWHERE =
  'این آیتم در این فاصله در جای دیگری هم تغییر کرد؛ نسخهٔ تازهٔ آن در فرم آمده است. پیش از ذخیره آن را ببینید.';
// A switch that did not end where the manager chose (the server's switch flips, and another
// device set the item meanwhile): the item's name, then its state as the server now holds it.
export const TOGGLE_NOT_AS_CHOSEN_HEAD = 'وضعیت آیتم آن\u200cطور که خواستید نشد: «';
export const TOGGLE_NOT_AS_CHOSEN_MIDDLE = '» اکنون ';
export const TOGGLE_NOT_AS_CHOSEN_TAIL =
  ' است، چون هم\u200cزمان در جای دیگری هم تغییر کرد. اگر لازم است دوباره آن را تغییر دهید.';
// A switch whose item the reloaded list no longer shows.
export const TOGGLE_UNKNOWN =
  'پاسخ سرور رسید اما این آیتم در فهرست تازهٔ منو پیدا نشد؛ وضعیت آن را در فهرست ببینید.';
// A row's price whose item another device priced since the row was drawn: around the price now.
export const PRICE_NOW_HEAD = 'قیمت این آیتم اکنون ';
export const PRICE_NOW_TAIL = ' است؛ قیمت شما فرستاده نشد. قیمت تازه را ببینید.';
