// What the read-only reports share: the business they report on (the device session's, none
// before the first online login or after logout) and the walk over a query's rows.
// Thread contract: main thread. report_business reads the session under the store's lock for
// its one statement; for_each_row runs on a connection its caller already holds.
#pragma once

#include <cstdint>
#include <optional>
#include <utility>

#include "core/app_error.h"
#include "storage/statement.h"
#include "storage/storage.h"

namespace zelkor {

// The device session's business, or nothing when there is no session.
Result<std::optional<std::int64_t>> report_business(Storage& store);

// Steps `stmt` to its end and hands every row to `on_row` (DbResult<void>(const Statement&));
// the first failure, of a step or of `on_row`, stops the walk and is returned.
template <class OnRow>
DbResult<void> for_each_row(Statement& stmt, OnRow&& on_row) {
  for (;;) {
    auto row = stmt.step();
    if (!row) return fail(std::move(row.error()));
    if (!*row) return {};
    if (auto taken = on_row(static_cast<const Statement&>(stmt)); !taken) return taken;
  }
}

}  // namespace zelkor
