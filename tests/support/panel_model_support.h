// Small readers shared by the panel model's actions: members of a relayed body read loosely (a
// whole number also from its decimal text, as multipart forms send every member as text) and
// the model's usual refusals. Internal to the panel model's sources.
#pragma once

#include <charconv>
#include <cmath>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "panel_model.h"

namespace zelkor::test_support::panel {

using nlohmann::json;

inline const json* member(const json& body, std::string_view name) {
  if (!body.is_object()) return nullptr;
  const auto found = body.find(name);
  return found == body.end() || found->is_null() ? nullptr : &*found;
}

// A whole number: a JSON integer, a number without a fraction, or the decimal text of one.
inline std::optional<std::int64_t> whole(const json& body, std::string_view name) {
  const json* value = member(body, name);
  if (value == nullptr) return std::nullopt;
  if (value->is_number_integer()) return value->get<std::int64_t>();
  if (value->is_number_float()) {
    const double number = value->get<double>();
    if (std::trunc(number) == number && std::fabs(number) < 9e15) {
      return static_cast<std::int64_t>(number);
    }
    return std::nullopt;
  }
  if (!value->is_string()) return std::nullopt;
  const std::string& text = value->get_ref<const std::string&>();
  std::int64_t out = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), out);
  if (error != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
  return out;
}

// A number, also from its decimal text.
inline std::optional<double> decimal(const json& body, std::string_view name) {
  const json* value = member(body, name);
  if (value == nullptr) return std::nullopt;
  if (value->is_number()) return value->get<double>();
  if (!value->is_string()) return std::nullopt;
  const json parsed = json::parse(value->get<std::string>(), nullptr, false);
  if (parsed.is_discarded() || !parsed.is_number()) return std::nullopt;
  return parsed.get<double>();
}

inline std::optional<std::string> text(const json& body, std::string_view name) {
  const json* value = member(body, name);
  if (value == nullptr || !value->is_string()) return std::nullopt;
  return value->get<std::string>();
}

inline std::string trimmed(std::string_view value) {
  const auto first = value.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos) return {};
  const auto last = value.find_last_not_of(" \t\r\n");
  return std::string(value.substr(first, last - first + 1));
}

// true, 1, "1" and "true" count as set.
inline bool flag(const json& body, std::string_view name) {
  const json* value = member(body, name);
  if (value == nullptr) return false;
  if (value->is_boolean()) return value->get<bool>();
  if (value->is_number()) return value->get<double>() != 0;
  return value->is_string() && (*value == "1" || *value == "true");
}

inline PanelReply missing(std::string_view name) {
  return PanelReply::refused(422, "validation_error",
                             "member \"" + std::string(name) + "\" is missing or of a wrong type");
}

inline PanelReply not_found(std::string_view what) {
  return PanelReply::refused(404, "not_found", std::string(what) + " not found");
}

inline PanelReply conflict(std::string message) {
  return PanelReply::refused(409, "conflict", std::move(message));
}

// Recomputes an order's `subtotal`, `discount_amount` and `total` from its lines and discounts,
// and the panel's names for them: `item_discounts` ({item_index, type, value, amount} per
// discounted line), the order discount's `amount`, `total_price` and `table_number`; a line
// without `prepared` gets false. With `keep_given` (a record a test adds) the panel's names it
// already carries stay as given.
void refresh_order_totals(json& order, bool keep_given = false);
// The accounting records as a fresh server starts with them, and the accounting paths served.
json seed_accounting();
const std::vector<std::string_view>& accounting_patterns();

inline json& list_member(json& state, std::string_view name) {
  json& list = state[std::string(name)];
  if (!list.is_array()) list = json::array();
  return list;
}

}  // namespace zelkor::test_support::panel
