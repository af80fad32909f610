// DbError: one failure of the database engine or of reading a row, carried as the engine's own
// text (or the column reader's description). A plain value; any thread may hold one.
// db_error_to_app_error turns it into the storage kind of AppError: a Persian text as it is, the
// engine's (English) words as the detail of a Persian text that names the cause when the engine
// or the system gave one (a full disk, a read-only disk or file, no permission), else of
// kDatabaseFailedText.
#pragma once

#include <string>

#include "core/app_error.h"

namespace zelkor {

struct DbError {
  std::string message;
  // The engine's extended result code and the system's errno behind it, when the engine gave
  // them (0 otherwise): what the cashier is told the cause was.
  int code = 0;
  int system_errno = 0;
  bool operator==(const DbError&) const = default;
};

template <class T>
using DbResult = Expected<T, DbError>;

AppError db_error_to_app_error(DbError error);

// Lifts a DbResult into a Result, mapping the error to the storage kind.
template <class T>
Result<T> to_result(DbResult<T>&& r) {
  if (!r) return fail(db_error_to_app_error(std::move(r.error())));
  if constexpr (std::is_void_v<T>) {
    return {};
  } else {
    return std::move(*r);
  }
}

}  // namespace zelkor
