// Expenses recorded offline (money paid out): an amount of at least 1, a category, an optional
// description, within the permit's daily offline amount, written as an "expense" document with
// its "expense.create" operation in one transaction and audited. No offline-profile rule.
//
// The expense payload (members in byte order): amount, category (trimmed), description
// (trimmed), local_number.
// Thread contract: the command thread, one command at a time (see operation_frame.h).
#pragma once

#include <cstdint>
#include <string_view>

#include "core/app_error.h"
#include "service/app_state.h"
#include "storage/records.h"

namespace zelkor {

Result<LocalDocument> create_local_expense(AppState& state, std::int64_t amount,
                                           std::string_view category, std::string_view description);

}  // namespace zelkor
