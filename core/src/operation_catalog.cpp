/*
 * Holds a fixed catalogue of user-facing operations and decides whether each one is allowed, not
 * permitted or blocked offline. The decision depends on the online state, permissions, offline
 * allowlist and profile. Each row gives the offline policy, a text, the operation name, the
 * permission needed and an optional required profile. The text is the allowlist entry for
 * allowlisted rows and the refusal reason for server-only rows. kOfflineRows ties the
 * OfflineOperation values to their rows at compile time, so name lookups in both directions share
 * the table.
 */
#include "core/operation_catalog.h"

#include <algorithm>
#include <array>

#include "core/core_texts.h"

namespace zelkor {
namespace {

// clang-format off
constexpr std::array<OperationRule, 32> kCatalog = {{
    {OfflinePolicy::allowed, std::nullopt, "header.logout", std::nullopt, std::nullopt},
    {OfflinePolicy::allowed, std::nullopt, "header.account", std::nullopt, std::nullopt},
    {OfflinePolicy::server_only, kWorkSessionServerOnlyReason, "work_session", "order_view", std::nullopt},
    {OfflinePolicy::allowlisted, "order.create", "order.create", "order_create", std::nullopt},
    {OfflinePolicy::allowed, std::nullopt, "order.view", "order_view", std::nullopt},
    {OfflinePolicy::allowlisted, "order.update", "order.update", "order_create", std::nullopt},
    {OfflinePolicy::allowlisted, "order.status", "order.status", "order_view", std::nullopt},
    {OfflinePolicy::allowlisted, "order.settle", "order.settle", "order_settle", std::nullopt},
    {OfflinePolicy::server_only, kOrderDiscountServerOnlyReason, "order.discount", "order_settle", std::nullopt},
    {OfflinePolicy::server_only, kOrderAssignServerOnlyReason, "order.assign", "order_assign", std::nullopt},
    {OfflinePolicy::server_only, kOrderDeleteServerOnlyReason, "order.delete", "order_delete", std::nullopt},
    {OfflinePolicy::server_only, kOrderPagerServerOnlyReason, "order.pager", "order_assign", std::nullopt},
    {OfflinePolicy::server_only, kOrderDeliverServerOnlyReason, "order.deliver", "order_assign", std::nullopt},
    {OfflinePolicy::allowed, std::nullopt, "menu.view", "menu_view", std::nullopt},
    {OfflinePolicy::allowlisted, "menu.price", "menu.price", "menu_manage", std::nullopt},
    {OfflinePolicy::allowlisted, "menu.toggle", "menu.toggle", "menu_manage", std::nullopt},
    {OfflinePolicy::server_only, kMenuAddServerOnlyReason, "menu.add", "menu_manage", std::nullopt},
    {OfflinePolicy::server_only, kMenuStructureServerOnlyReason, "menu.structure", "menu_manage", std::nullopt},
    {OfflinePolicy::server_only, kMenuDeleteServerOnlyReason, "menu.delete", "menu_manage", std::nullopt},
    {OfflinePolicy::allowlisted, "expense.create", "expense.create", "expense_manage", std::nullopt},
    {OfflinePolicy::allowed, std::nullopt, "expense.view", "expense_view", std::nullopt},
    {OfflinePolicy::server_only, kExpenseUpdateServerOnlyReason, "expense.update", "expense_manage", std::nullopt},
    {OfflinePolicy::server_only, kExpenseDeleteServerOnlyReason, "expense.delete", "expense_manage", std::nullopt},
    {OfflinePolicy::allowed, std::nullopt, "settled.view", "order_view", std::nullopt},
    {OfflinePolicy::allowed, std::nullopt, "drawer.view", "drawer_use", std::nullopt},
    {OfflinePolicy::allowlisted, "drawer.open", "drawer.open", "drawer_use", std::nullopt},
    {OfflinePolicy::server_only, kDrawerCloseServerOnlyReason, "drawer.close", "drawer_use", std::nullopt},
    {OfflinePolicy::server_only, kDrawerReceiveServerOnlyReason, "drawer.receive", "drawer_receive", std::nullopt},
    {OfflinePolicy::server_only, kAccountingServerOnlyReason, "accounting", "report_view", std::nullopt},
    {OfflinePolicy::allowlisted, "receipt.print", "receipt.print", std::nullopt, std::nullopt},
    {OfflinePolicy::server_only, kNotificationServerOnlyReason, "notification", std::nullopt, std::nullopt},
    {OfflinePolicy::allowlisted, "invoice.create", "invoice.create", "order_create", "universal_min"},
}};
// clang-format on

// The catalogue row of a name; the catalogue's size when no row has it.
constexpr std::size_t row_named(std::string_view name) {
  // A linear scan; being constexpr, it runs at compile time when building kOfflineRows.
  for (std::size_t row = 0; row < kCatalog.size(); ++row) {
    if (kCatalog[row].name == name) return row;
  }
  return kCatalog.size();
}

// The catalogue rows of the offline operations, in the order of OfflineOperation.
constexpr std::array<std::size_t, 8> kOfflineRows = {
    row_named("order.create"), row_named("order.update"),   row_named("order.settle"),
    row_named("order.status"), row_named("invoice.create"), row_named("expense.create"),
    row_named("menu.price"),   row_named("menu.toggle"),
};
// Compilation fails if a name in kOfflineRows is misspelled or its row removed, because row_named
// would then return the catalogue size.
static_assert(std::all_of(kOfflineRows.begin(), kOfflineRows.end(),
                          [](std::size_t row) { return row < kCatalog.size(); }),
              "every offline operation has its catalogue row");

// Exact match; an empty list holds nothing.
bool holds(std::span<const std::string> list, std::string_view wanted) {
  return std::any_of(list.begin(), list.end(),
                     [&](const std::string& item) { return item == wanted; });
}

// Copies a view into an owned string, keeping an absent value absent.
std::optional<std::string> copy(std::optional<std::string_view> text) {
  if (!text) return std::nullopt;
  return std::string(*text);
}

}  // namespace

// The span views static storage, so it stays valid for the whole program.
std::span<const OperationRule> operation_catalog() { return kCatalog; }

std::string_view operation_name(OfflineOperation operation) {
  const auto index = static_cast<std::size_t>(operation);
  // An out-of-range operation value falls back to the first offline row, order.create.
  return kCatalog[kOfflineRows[index < kOfflineRows.size() ? index : 0]].name;
}

std::optional<OfflineOperation> offline_operation_from_name(std::string_view name) {
  for (std::size_t index = 0; index < kOfflineRows.size(); ++index) {
    // The returned value's code is the index into kOfflineRows, which follows the OfflineOperation
    // order.
    if (kCatalog[kOfflineRows[index]].name == name) return static_cast<OfflineOperation>(index);
  }
  return std::nullopt;
}

OperationAvailability evaluate_operation(const OperationRule& rule, bool online,
                                         std::span<const std::string> permissions,
                                         std::span<const std::string> allowlist,
                                         const std::optional<std::string>& profile) {
  OperationAvailability result;
  result.name = std::string(rule.name);
  result.permission = copy(rule.permission);
  // Each call sets the state and reason and returns a copy of the result, whose name and
  // permission are already filled in.
  const auto decide = [&](AvailabilityState state, std::optional<std::string_view> reason) {
    result.state = state;
    result.reason = copy(reason);
    return result;
  };

  // The profile and permission gates apply online and offline alike: invoice.create with profile
  // food_full, or with no profile, is not permitted.
  if (rule.profile && (!profile || *profile != *rule.profile)) {
    return decide(AvailabilityState::not_permitted, std::nullopt);
  }
  // Rows without a permission, such as receipt.print, skip this gate.
  if (rule.permission && !holds(permissions, *rule.permission)) {
    return decide(AvailabilityState::not_permitted, std::nullopt);
  }
  // Online, every row that passed the gates is allowed, server-only rows included.
  if (online) return decide(AvailabilityState::allowed, std::nullopt);
  switch (rule.policy) {
    case OfflinePolicy::allowed:
      return decide(AvailabilityState::allowed, std::nullopt);
    case OfflinePolicy::allowlisted:
      // Offline, an allowlisted row needs its own text in the allowlist: order.settle passes only
      // when "order.settle" is listed, and is otherwise blocked with the not-in-permit reason.
      if (rule.text && holds(allowlist, *rule.text)) {
        return decide(AvailabilityState::allowed, std::nullopt);
      }
      return decide(AvailabilityState::blocked_offline, kNotInPermitReason);
    case OfflinePolicy::server_only:
      // Server-only rows are blocked offline with the reason stored in their text column.
      return decide(AvailabilityState::blocked_offline, rule.text.value_or(std::string_view{}));
  }
  // Reached only for a policy value outside the listed cases.
  return decide(AvailabilityState::not_permitted, std::nullopt);
}

std::vector<OperationAvailability> operation_availability(
    bool online, std::span<const std::string> permissions, std::span<const std::string> allowlist,
    const std::optional<std::string>& profile) {
  std::vector<OperationAvailability> results;
  results.reserve(kCatalog.size());
  // One entry per catalogue row, in catalogue order, whether the operation is allowed or not.
  for (const OperationRule& rule : kCatalog) {
    results.push_back(evaluate_operation(rule, online, permissions, allowlist, profile));
  }
  return results;
}

}  // namespace zelkor
