#include "storage/db_error.h"

namespace zelkor {

AppError db_error_to_app_error(DbError error) {
  return AppError::storage(std::move(error.message));
}

}  // namespace zelkor
