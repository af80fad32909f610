// The fixed catalogue of the 32 operations the front end shows (header actions, orders, menu,
// expenses, drawer, accounting, printing, notifications) with their offline rules, and the
// availability of each for a situation: server reachable or not, the user's permissions, the
// offline permit's allowlist and offline profile.
// The catalogue is constant data with static storage; results own their texts.
// Thread contract: pure functions; safe from any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/core_texts.h"

namespace zelkor {

// What an operation may do without the server.
enum class OfflinePolicy : std::uint8_t {
  allowed = 0,      // allowed offline
  allowlisted = 1,  // allowed offline only when the permit's allowlist holds the row's entry
  server_only = 2,  // needs the server
};

struct OperationRule {
  OfflinePolicy policy;
  // allowlisted: the allowlist entry looked for (the operation's own name);
  // server_only: the Persian reason shown while offline; allowed: none.
  std::optional<std::string_view> text;
  std::string_view name;
  std::optional<std::string_view> permission;  // none: no permission needed
  std::optional<std::string_view> profile;     // none: any offline profile
};

// Shown by the panel as "active", "disabled" and "hidden".
enum class AvailabilityState : std::uint8_t {
  allowed = 0,
  blocked_offline = 1,  // comes with a reason
  not_permitted = 2,
};

struct OperationAvailability {
  std::string name;
  std::optional<std::string> reason;      // present only with blocked_offline
  std::optional<std::string> permission;  // the row's permission, whatever the state
  AvailabilityState state = AvailabilityState::allowed;

  bool operator==(const OperationAvailability&) const = default;
};

// The operations the register makes offline and queues in its outbox. Each one's name is its
// catalogue row's name (also its allowlist entry and the queued row's kind); operation_name is
// the one way from the value to that text.
enum class OfflineOperation : std::uint8_t {
  order_create,
  order_update,
  order_settle,
  order_status,
  invoice_create,
  expense_create,
  menu_price,
  menu_toggle,
};

// The catalogue row's name, e.g. "order.create".
std::string_view operation_name(OfflineOperation operation);
// The operation whose name has exactly these bytes; none for any other text.
std::optional<OfflineOperation> offline_operation_from_name(std::string_view name);

// The 32 rows in their fixed order, which is also the order of the results.
std::span<const OperationRule> operation_catalog();

// The first deciding step wins: a required profile not given or different (byte for byte) and
// a required permission missing from `permissions` both give not_permitted, online or not;
// online everything else is allowed; offline the row's policy decides.
OperationAvailability evaluate_operation(const OperationRule& rule, bool online,
                                         std::span<const std::string> permissions,
                                         std::span<const std::string> allowlist,
                                         const std::optional<std::string>& profile);

// evaluate_operation over the whole catalogue, in catalogue order.
std::vector<OperationAvailability> operation_availability(
    bool online, std::span<const std::string> permissions, std::span<const std::string> allowlist,
    const std::optional<std::string>& profile);

}  // namespace zelkor
