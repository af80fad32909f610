// Statements of the sign-in, the device bootstrap, the logout, the clock anchor and the print
// settings on the small tables: a cashier's PIN row registered at an online sign-in, the PIN
// lock state of every cashier of a business, the removal of the device session, and several
// meta keys written together (also with the audit row of the change). Free functions on the shared
// Storage; each takes the store's lock for its one statement or transaction (a failure inside a
// transaction rolls it back).
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/app_error.h"
#include "storage/storage.h"

namespace zelkor {

// Creates the cashier's PIN row, or replaces its name and hash; either way with no failures,
// no lock and updated_at = now_text.
Result<void> register_cashier_pin(Storage& storage, std::int64_t business_id, std::int64_t user_id,
                                  std::string_view user_name, std::string_view pin_hash,
                                  std::string_view now_text);

// A cashier's PIN row as the sign-in list reads it (no hash).
struct CashierPinState {
  std::int64_t user_id = 0;
  std::string user_name;
  std::uint32_t failures = 0;
  std::optional<std::int64_t> locked_until;  // Unix seconds
};
// Every PIN row of the business, ordered by user_name (byte order).
Result<std::vector<CashierPinState>> list_cashier_pin_states(Storage& storage,
                                                             std::int64_t business_id);

// Removes the device session row (id 1); nothing to remove is no failure.
Result<void> delete_device_session(Storage& storage);

// Creates or replaces each meta key's value, in the given order, in one transaction.
Result<void> set_meta_values(Storage& storage,
                             std::span<const std::pair<std::string_view, std::string_view>> values);

// The same writes, followed in the same transaction by an audit row of the device session's
// business and cashier (event, payload text as given, created_at) when there is a session.
Result<void> set_meta_values_with_session_audit(
    Storage& storage, std::span<const std::pair<std::string_view, std::string_view>> values,
    std::string_view event, std::string_view payload_text, std::string_view created_at);

}  // namespace zelkor
