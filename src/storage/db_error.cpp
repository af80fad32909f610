#include "storage/db_error.h"

#include <utility>

#include "core/text.h"
#include "storage/storage_texts.h"

namespace zelkor {

AppError db_error_to_app_error(DbError error) {
  // The engine speaks English: the cashier reads that the local database failed, the engine's
  // words are the detail.
  if (reads_as_persian(error.message)) return AppError::storage(std::move(error.message));
  return AppError::storage(std::string(kDatabaseFailedText)).with_detail(std::move(error.message));
}

}  // namespace zelkor
