#include "core/outbox_chain.h"

#include <cstdint>
#include <string_view>

#include "core/operation_catalog.h"

namespace zelkor {
namespace {

constexpr std::string_view kBaseVersionMember = "base_version";

const nlohmann::json* payload_member(const OutboxEntry& entry, std::string_view name) {
  if (!entry.payload.is_object()) return nullptr;
  const auto found = entry.payload.find(name);
  return found == entry.payload.end() ? nullptr : &*found;
}

}  // namespace

std::optional<std::string> outbox_record_key(const OutboxEntry& entry) {
  const std::optional<OfflineOperation> operation = offline_operation_from_name(entry.kind);
  if (!operation) return std::nullopt;
  switch (*operation) {
    case OfflineOperation::order_create:
      return "order:" + entry.client_uuid;
    case OfflineOperation::order_update:
    case OfflineOperation::order_settle:
    case OfflineOperation::order_status: {
      const nlohmann::json* local = payload_member(entry, "local_uuid");
      if (local == nullptr || !local->is_string()) return std::nullopt;
      return "order:" + local->get<std::string>();
    }
    case OfflineOperation::menu_toggle:
    case OfflineOperation::menu_price: {
      const nlohmann::json* item = payload_member(entry, "item_id");
      if (item == nullptr || !item->is_number_integer()) return std::nullopt;
      return "menu:" + std::to_string(item->get<std::int64_t>());
    }
    case OfflineOperation::invoice_create:
    case OfflineOperation::expense_create:
      return std::nullopt;
  }
  return std::nullopt;
}

std::optional<std::string> outbox_base_version(const OutboxEntry& entry) {
  if (entry.base_version) return entry.base_version;
  const nlohmann::json* base = payload_member(entry, kBaseVersionMember);
  if (base == nullptr || !base->is_string()) return std::nullopt;
  return base->get<std::string>();
}

void rebase_record_followers(std::span<OutboxEntry> entries, const OutboxEntry& accepted,
                             const std::optional<std::string>& pushed_base,
                             const std::optional<std::string>& server_version) {
  if (!server_version || server_version->empty()) return;
  const std::optional<std::string> record = outbox_record_key(accepted);
  if (!record) return;
  for (OutboxEntry& entry : entries) {
    // A failed change still goes out (at the next round), on the version the server now has.
    const bool unsent =
        entry.status == OutboxStatus::pending || entry.status == OutboxStatus::failed;
    if (!unsent || &entry == &accepted) continue;
    const std::optional<std::string> base = outbox_base_version(entry);
    // A change without a base stays so; after a change pushed on a base, only the changes on that
    // same base follow it. After one pushed without a base, every based change follows it: the
    // base it carries is a version the register knew before that change was applied.
    if (!base || (pushed_base && base != pushed_base)) continue;
    if (outbox_record_key(entry) != record) continue;
    if (entry.base_version) entry.base_version = *server_version;
    if (const nlohmann::json* member = payload_member(entry, kBaseVersionMember);
        member != nullptr && member->is_string()) {
      entry.payload[std::string(kBaseVersionMember)] = *server_version;
    }
  }
}

}  // namespace zelkor
