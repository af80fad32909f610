#include "service/audit_labels.h"

#include <array>
#include <nlohmann/json.hpp>
#include <optional>
#include <utility>

#include "core/json_text.h"
#include "core/order_status.h"
#include "core/text.h"
#include "service/local_orders.h"
#include "service/payload_members.h"
#include "service/service_texts.h"
#include "time_util/time_util.h"

namespace zelkor {
namespace {

constexpr std::array<std::pair<std::string_view, std::string_view>, 18> kEventLabels = {{
    {"sync", kAuditLabelSync},
    {"logout", kAuditLabelLogout},
    {"pin_failed", kAuditLabelPinFailed},
    {"pin_locked", kAuditLabelPinLocked},
    {"menu.price", kAuditLabelMenuPrice},
    {"menu.toggle", kAuditLabelMenuToggle},
    {"online_login", kAuditLabelOnlineLogin},
    {"offline_order", kAuditLabelOfflineOrder},
    {"offline_unlock", kAuditLabelOfflineUnlock},
    {"offline_invoice", kAuditLabelOfflineInvoice},
    {"offline_expense", kAuditLabelOfflineExpense},
    {"clock_backwards", kAuditLabelClockBackwards},
    {"printer_changed", kAuditLabelPrinterChanged},
    {"offline_order_update", kAuditLabelOfflineOrderUpdate},
    {"offline_order_status", kAuditLabelOfflineOrderStatus},
    {"offline_order_settle", kAuditLabelOfflineOrderSettle},
    {"backup_created", kAuditLabelBackupCreated},
    {"print_settings_changed", kAuditLabelPrintSettingsChanged},
}};

// The reference and the amount are separated by a space, a middle dot and a space.
constexpr std::string_view kReferenceSeparator = " \u00b7 ";

// The first `count` characters of a text (whole UTF-8 characters; an ill-formed byte ends it).
std::string_view leading_characters(std::string_view text, std::size_t count) {
  std::size_t end = 0;
  for (std::size_t taken = 0; taken < count && end < text.size(); ++taken) {
    const auto c = decode_utf8(text.substr(end));
    if (!c) break;
    end += c->length;
  }
  return text.substr(0, end);
}

// The member that is present, `first` before `second`.
const nlohmann::json* first_present(const nlohmann::json& payload, std::string_view first,
                                    std::string_view second) {
  const nlohmann::json* value = payload_member(payload, first);
  return value != nullptr ? value : payload_member(payload, second);
}

std::optional<std::string> amount_detail(const nlohmann::json& payload,
                                         const AuditReferences& references) {
  const nlohmann::json* amount = first_present(payload, "total", "amount");
  if (amount == nullptr) return std::nullopt;
  const std::optional<std::int64_t> n = whole_number_value(*amount);
  if (!n) return std::nullopt;
  const nlohmann::json* reference = first_present(payload, "local_uuid", "client_uuid");
  if (reference != nullptr && reference->is_string() &&
      !reference->get_ref<const std::string&>().empty()) {
    // The reference is the document's local number as its receipt and the ledger show it, or
    // the head of its uuid when the register holds no such document: drawn as written, like
    // every code, and isolated so that the amount after it keeps its place in the Persian line.
    const std::string& uuid = reference->get_ref<const std::string&>();
    const auto number = references.local_numbers.find(uuid);
    std::string detail = isolate_left_to_right(number != references.local_numbers.end()
                                                   ? std::string_view(number->second)
                                                   : leading_characters(uuid, 8));
    detail += kReferenceSeparator;
    detail += money_label(*n);
    return detail;
  }
  return money_label(*n);
}

// The Persian label of a stored code, by the member it came from; a code without a label is
// shown as stored. The order statuses are labelled as the orders list labels them.
constexpr std::array<std::pair<std::string_view, std::string_view>, 6> kCodeLabels = {{
    {"settled", kStatusLabelSettled},
    {"cash", kAuditMethodCash},
    {"card", kAuditMethodCard},
    {"transfer", kAuditMethodTransfer},
    {"food_full", kAuditProfileFoodFull},
    {"universal_min", kAuditProfileUniversalMin},
}};

std::string code_label(std::string_view member, const std::string& stored) {
  if (member == "name") return stored;
  const std::string_view code_text = trim_white_space(stored);
  if (const std::optional<OrderStatus> status = order_status_from_text(code_text)) {
    return std::string(order_status_label(*status));
  }
  for (const auto& [code, label] : kCodeLabels) {
    if (code == code_text) return std::string(label);
  }
  return stored;
}

}  // namespace

std::optional<std::string> audit_document_reference(std::string_view payload_text) {
  const Result<nlohmann::json> payload = read_json_text(payload_text);
  if (!payload) return std::nullopt;
  const nlohmann::json* reference = first_present(*payload, "local_uuid", "client_uuid");
  if (reference == nullptr || !reference->is_string()) return std::nullopt;
  const auto& uuid = reference->get_ref<const std::string&>();
  if (uuid.empty()) return std::nullopt;
  return uuid;
}

std::string_view audit_event_label(std::string_view event) {
  for (const auto& [name, label] : kEventLabels) {
    if (name == event) return label;
  }
  return kAuditLabelOther;
}

std::string audit_detail_text(std::string_view payload_text, const AuditReferences& references) {
  const Result<nlohmann::json> payload = read_json_text(payload_text);
  if (!payload) return {};
  if (auto amount = amount_detail(*payload, references)) return std::move(*amount);
  for (std::string_view name : {"status", "name", "method", "profile"}) {
    const nlohmann::json* value = payload_member(*payload, name);
    if (value == nullptr || !value->is_string()) continue;
    const auto& text = value->get_ref<const std::string&>();
    if (!trim_white_space(text).empty()) return code_label(name, text);
  }
  if (auto item = payload_whole_number(*payload, "item_id")) {
    // The item by its name while the menu has it (isolated, in whatever script it is written),
    // else by its id.
    const auto name = references.item_names.find(*item);
    if (name != references.item_names.end() && !trim_white_space(name->second).empty()) {
      return std::string(kAuditItemPrefix) + "\u2068" + name->second + "\u2069";
    }
    return std::string(kAuditItemPrefix) + to_persian_digits(std::to_string(*item));
  }
  if (auto failures = payload_whole_number(*payload, "failures")) {
    std::string detail;
    // The cashier whose PIN was refused, isolated in whatever script her name is written.
    const nlohmann::json* user = payload_member(*payload, "user_name");
    if (user != nullptr && user->is_string() &&
        !trim_white_space(user->get_ref<const std::string&>()).empty()) {
      detail = "\u2068" + user->get<std::string>() + "\u2069" + std::string(kReferenceSeparator);
    }
    return detail + std::string(kAuditFailuresPrefix) +
           to_persian_digits(std::to_string(*failures));
  }
  return {};
}

std::vector<AuditEntryView> audit_entry_views(const std::vector<AuditRecord>& rows,
                                              const AuditReferences& references) {
  std::vector<AuditEntryView> views;
  views.reserve(rows.size());
  for (const AuditRecord& row : rows) {
    views.push_back(AuditEntryView{row.event, std::string(audit_event_label(row.event)),
                                   audit_detail_text(row.payload, references),
                                   jalali_datetime_label(row.created_at)});
  }
  return views;
}

}  // namespace zelkor
