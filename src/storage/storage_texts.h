// The store's own Persian texts (the failure texts of opening, the order-edit check and the
// backups).
// Constants only; any thread may read them.
#pragma once

#include <string_view>

namespace zelkor {

// the database engine failed (its own words are the error's detail)
inline constexpr std::string_view kDatabaseFailedText = "پایگاه دادهٔ محلی خطا داد.";
// The database engine failed for a cause it named (its own words are the error's detail).
inline constexpr std::string_view kDatabaseDiskFullText =
    "فضای دیسک پر است و پایگاه دادهٔ محلی نوشته نشد؛ روی دیسک جا باز کنید و دوباره امتحان کنید.";
inline constexpr std::string_view kDatabaseReadOnlyText =
    "پایگاه دادهٔ محلی نوشته نشد: دیسک یا فایل\u200cهای پوشهٔ داده فقط\u200cخواندنی است.";
inline constexpr std::string_view kDatabaseNotPermittedText =
    "پایگاه دادهٔ محلی نوشته نشد: اجازهٔ نوشتن در فایل\u200cهای پوشهٔ داده نیست.";
// a file of the database could not be made or opened in the data folder; the reason
// (file_failure_reason) and "." follow
inline constexpr std::string_view kDatabaseFileFailedText =
    "فایل\u200cهای پایگاه داده در پوشهٔ داده آماده نشد: ";
// the data folder could not be created; the reason (file_failure_reason) and "." follow
inline constexpr std::string_view kDataFolderFailedText = "پوشهٔ داده ساخته نشد: ";
// the random source failed
inline constexpr std::string_view kKeyGenerationFailedText = "تولید کلید ناموفق بود.";
// the key file could not be created or written
inline constexpr std::string_view kKeyWriteFailedText = "کلید نوشته نشد.";
// the key file could not be flushed to the disk
inline constexpr std::string_view kKeyFlushFailedText = "کلید ذخیره نشد.";
// the key file could not be read
inline constexpr std::string_view kKeyReadFailedText = "کلید خوانده نشد.";
// the key file could not be read for a cause told in Persian; the reason (file_failure_reason)
// and "." follow
inline constexpr std::string_view kKeyFileUnreadableText = "کلید صندوق (db.key) خوانده نشد: ";
// the unsealed key is not 32 bytes
inline constexpr std::string_view kKeyLengthInvalidText = "طول کلید محلی معتبر نیست.";
// an order edit found no order document
inline constexpr std::string_view kLocalOrderNotFoundText = "سفارش محلی یافت نشد.";

// Data-protection failures; the platform's error text is the detail.
inline constexpr std::string_view kProtectFailedText =
    "کلید محلی با حساب کاربری این سیستم قفل نشد.";
inline constexpr std::string_view kUnprotectFailedText =
    "کلید محلی با حساب کاربری این سیستم باز نشد.";

// the backup folder could not be created; the reason (file_failure_reason) and "." follow
inline constexpr std::string_view kBackupFolderFailedText = "پوشهٔ پشتیبان ساخته نشد: ";
// the backup copy's file could not be created; the reason and "." follow
inline constexpr std::string_view kBackupFileFailedText = "فایل پشتیبان ساخته نشد: ";
// Why a folder or file could not be made, by the system's error.
inline constexpr std::string_view kFileNoPathText = "بخشی از این مسیر وجود ندارد";
inline constexpr std::string_view kFileNotPermittedText = "اجازهٔ نوشتن در این مسیر نیست";
inline constexpr std::string_view kFileReadOnlyText = "این مسیر فقط\u200cخواندنی است";
inline constexpr std::string_view kFileDiskFullText = "فضای دیسک پر است";
inline constexpr std::string_view kFileNotFolderText = "بخشی از این مسیر پوشه نیست";
inline constexpr std::string_view kFileIsFolderText =
    "به جای فایل، پوشه\u200cای با همین نام آنجاست";
inline constexpr std::string_view kFileNameTooLongText = "این مسیر بیش از حد طولانی است";
inline constexpr std::string_view kFileSystemRefusedText = "سیستم عامل آن را نپذیرفت";
// the clock cannot be written as a stored time
inline constexpr std::string_view kBackupTimeInvalidText = "زمان پشتیبان\u200cگیری نامعتبر است.";
// a file of the backup's name already exists
inline constexpr std::string_view kBackupDuplicateText = "فایل پشتیبان تکراری است.";
// the copy did not pass its integrity check
inline constexpr std::string_view kBackupCheckFailedText = "بررسی سلامت فایل پشتیبان ناموفق بود.";
// the copy to check does not exist or cannot be reached
inline constexpr std::string_view kBackupFileMissingText = "فایل پشتیبان یافت نشد.";
// the folder entered is blank
inline constexpr std::string_view kBackupFolderEmptyText = "مسیر پوشهٔ پشتیبان را وارد کنید.";
// the folder entered is longer than kBackupFolderMaxChars characters
inline constexpr std::string_view kBackupFolderTooLongText =
    "مسیر پوشهٔ پشتیبان نباید بیش از ۱,۰۲۴ نویسه باشد.";
// the folder entered holds a control character (a line break, NUL)
inline constexpr std::string_view kBackupFolderControlText =
    "مسیر پوشهٔ پشتیبان نویسه\u200cای نامعتبر (مانند شکست سطر) دارد.";
// no file can be made in the folder entered (a folder of the system such as /proc); the reason
// (file_failure_reason) and "." follow
inline constexpr std::string_view kBackupFolderNotWritableText =
    "در این پوشه نمی\u200cتوان فایل پشتیبان ساخت: ";
// the folder entered is the data folder, or inside it
inline constexpr std::string_view kBackupFolderInDataText =
    "پوشهٔ پشتیبان نباید پوشهٔ دادهٔ صندوق یا پوشه\u200cای درون آن باشد.";
// the folder entered is not an absolute path
inline constexpr std::string_view kBackupFolderRelativeText = "مسیر پوشهٔ پشتیبان باید کامل باشد.";
// the path entered names something that is not a folder
inline constexpr std::string_view kBackupFolderNotFolderText = "مسیر انتخاب\u200cشده یک پوشه نیست.";
// the backup folder does not exist as a folder
inline constexpr std::string_view kBackupFolderUnavailableText = "پوشهٔ پشتیبان در دسترس نیست.";
// the file manager could not be started; the system's error text is the detail
inline constexpr std::string_view kBackupFolderOpenFailedText = "بازکردن پوشهٔ پشتیبان ناموفق بود.";
// the exit preference is not "ask", "always" or "never"
inline constexpr std::string_view kExitPreferenceInvalidText =
    "ترجیح پشتیبان\u200cگیری هنگام خروج نامعتبر است.";
// A store that may hold the register's data but cannot be opened as it is. The refusal reads:
// kStoreDamagedLead, the data folder, kStoreDamagedMiddle, one of the statuses, then
// kStoreDamagedAdvice.
inline constexpr std::string_view kStoreDamagedLead = "صندوق روی داده\u200cهای پوشهٔ «";
inline constexpr std::string_view kStoreDamagedMiddle = "» باز نشد: ";
// the main file is missing or empty while its key or its write-ahead log is there
inline constexpr std::string_view kStoreMainMissingText =
    "فایل اصلی پایگاه داده (pos.sqlite3) نیست یا خالی است، ولی کلید آن یا فایل تراکنش\u200cهای "
    "آن (pos.sqlite3-wal) هست و ممکن است فروش\u200cهای ثبت\u200cشده در آن باشد.";
// the main file is shorter than its header
inline constexpr std::string_view kStoreMainShortText =
    "فایل اصلی پایگاه داده (pos.sqlite3) از سرآیند خودش کوتاه\u200cتر است و بریده شده است.";
// the store was left open (its open note is there) and its write-ahead log is gone
inline constexpr std::string_view kStoreLogLostText =
    "فایل تراکنش\u200cهای پایگاه داده (pos.sqlite3-wal) نیست، ولی صندوق آخرین بار درست بسته "
    "نشده بود؛ آنچه پس از آخرین ذخیره در فایل اصلی (pos.sqlite3) ثبت شده بود در همان فایل "
    "تراکنش\u200cها بود.";
// the store was left open and its write-ahead log replays less than the note records it held
inline constexpr std::string_view kStoreLogDamagedText =
    "فایل تراکنش\u200cهای پایگاه داده (pos.sqlite3-wal) بریده یا آسیب\u200cدیده است و کمتر از "
    "آنچه صندوق در آن نوشته بود از آن خوانده می\u200cشود، ولی صندوق آخرین بار درست بسته نشده "
    "بود؛ آنچه پس از آخرین ذخیره در فایل اصلی (pos.sqlite3) ثبت شده بود در همان فایل "
    "تراکنش\u200cها بود.";
// the write-ahead log is of a use older than the one the main file holds: replayed, its older
// pages would be written over what the main file recorded after it
inline constexpr std::string_view kStoreLogOlderText =
    "فایل تراکنش\u200cهای پایگاه داده (pos.sqlite3-wal) قدیمی\u200cتر از فایل اصلی "
    "(pos.sqlite3) است؛ اگر خوانده شود، آنچه پس از آن در فایل اصلی ثبت شده بود از میان "
    "می\u200cرود.";
// the store was left open and its open note (pos.sqlite3-open) is gone or damaged, so nothing
// tells how far its write-ahead log reached
inline constexpr std::string_view kStoreNoteDamagedText =
    "نشانهٔ باز بودن پایگاه داده (pos.sqlite3-open) نیست یا آسیب دیده است و نمی\u200cتوان "
    "دانست فایل تراکنش\u200cهای پایگاه داده (pos.sqlite3-wal) همهٔ آنچه صندوق در آن نوشته بود "
    "را دارد، ولی صندوق آخرین بار درست بسته نشده بود؛ آنچه پس از آخرین ذخیره در فایل اصلی "
    "(pos.sqlite3) ثبت شده بود در همان فایل تراکنش\u200cها بود.";
// the main file holds no table while its key was already there: what was recorded was in the
// write-ahead log alone
inline constexpr std::string_view kStoreTablesMissingText =
    "فایل اصلی پایگاه داده (pos.sqlite3) هیچ جدولی ندارد، ولی کلید آن هست؛ آنچه ثبت شده بود "
    "در فایل تراکنش\u200cهای پایگاه داده (pos.sqlite3-wal) بود که اکنون نیست یا خوانده "
    "نمی\u200cشود.";
// the note that the store is open could not be made; the reason (file_failure_reason) and "."
// follow
inline constexpr std::string_view kStoreOpenNoteFailedText =
    "نشانهٔ باز بودن پایگاه داده در پوشهٔ داده نوشته نشد: ";
// going on with the main file alone was asked while the write-ahead log is not lost
inline constexpr std::string_view kStoreLogNotLostText =
    "فایل تراکنش\u200cهای پایگاه داده گم نشده است؛ ادامه با فایل اصلی به تنهایی لازم نیست.";
// the key does not open the main file or its log: the first page is damaged, or a file comes from
// another register (the engine's words are the error's detail)
inline constexpr std::string_view kStoreKeyMismatchText =
    "فایل\u200cهای پایگاه داده با کلید این صندوق (db.key) خوانده نمی\u200cشوند: صفحهٔ اول فایل "
    "اصلی (pos.sqlite3) آسیب دیده است، یا این فایل یا فایل تراکنش\u200cهای آن (pos.sqlite3-wal) از "
    "صندوق دیگری است.";
// the engine's quick check found a fault (its words are the error's detail)
inline constexpr std::string_view kStoreCheckFailedText =
    "بررسی سلامت پایگاه داده خطا یافت و بخشی از آن خوانده نمی\u200cشود.";
inline constexpr std::string_view kStoreDamagedAdvice =
    " صندوق چیزی روی این فایل\u200cها ننوشت و هیچ فایلی را تغییر نداد. پیش از هر کار دیگر "
    "از همهٔ فایل\u200cهای این پوشه رونوشت بگیرید و با پشتیبانی تماس بگیرید؛ تا آن زمان صندوق "
    "را با پوشهٔ تازه راه نیندازید.";
// the copy of a refused store's files could not be made; the reason (file_failure_reason) and
// "." follow
inline constexpr std::string_view kStoreCopyFailedText = "رونوشت فایل\u200cهای صندوق ساخته نشد: ";
// The engine found the store damaged while the register runs: new work is refused rather than
// written into it.
inline constexpr std::string_view kStoreDamagedWhileRunningText =
    "پایگاه دادهٔ محلی آسیب دیده است؛ برای اینکه چیزی روی داده\u200cهای آسیب\u200cدیده نوشته "
    "نشود، ثبت تازه پذیرفته نمی\u200cشود. صندوق را ببندید، از همهٔ فایل\u200cهای پوشهٔ داده "
    "رونوشت بگیرید و با پشتیبانی تماس بگیرید.";
// The text before the parser's message when a queued operation's stored payload is not JSON.
inline constexpr std::string_view kQueuedPayloadInvalidPrefix = "پیلود صف معتبر نیست: ";
}  // namespace zelkor
