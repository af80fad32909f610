#include "storage/db_error.h"

#include <sqlcipher/sqlite3.h>

#include <cerrno>
#include <utility>

#include "core/text.h"
#include "storage/storage_texts.h"

namespace zelkor {
namespace {

// The Persian text of the failure's cause, or the general one.
std::string_view cause_text(const DbError& error) {
  const int primary = error.code & 0xff;
  if (error.system_errno == ENOSPC || error.system_errno == EDQUOT || primary == SQLITE_FULL) {
    return kDatabaseDiskFullText;
  }
  if (error.system_errno == EROFS || primary == SQLITE_READONLY) return kDatabaseReadOnlyText;
  if (error.system_errno == EACCES || error.system_errno == EPERM || primary == SQLITE_PERM) {
    return kDatabaseNotPermittedText;
  }
  return kDatabaseFailedText;
}

}  // namespace

AppError db_error_to_app_error(DbError error) {
  // The engine speaks English: the cashier reads what failed and why, the engine's words are the
  // detail.
  if (reads_as_persian(error.message)) return AppError::storage(std::move(error.message));
  return AppError::storage(std::string(cause_text(error))).with_detail(std::move(error.message));
}

}  // namespace zelkor
