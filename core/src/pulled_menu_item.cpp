/*
 * Checks one pulled menu item, a JSON object, field by field into a PulledMenuItem. Instead of
 * stopping at the first bad field, it records each refused field with a shortened copy of what the
 * server sent, so one pass reports every problem. The id rule is also offered alone through
 * pulled_menu_item_id, which this parse reuses.
 */
#include "core/pulled_menu_item.h"

#include <cmath>
#include <string_view>

#include "core/json_read.h"
#include "core/text.h"

namespace zelkor {

namespace {

// The longest server value a refusal keeps for support.
constexpr std::size_t kSentTextLimit = 120;

std::string sent_text(const nlohmann::json* value) {
  if (value == nullptr) return {};
  // Compact dump (indent -1) that keeps non-ASCII as is and replaces invalid UTF-8 instead of
  // throwing.
  std::string text = value->dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  if (text.size() > kSentTextLimit) {
    // Cut on a character boundary, so the text stays UTF-8.
    std::size_t cut = kSentTextLimit;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
    text.resize(cut);
    text += "…";
  }
  return text;
}

const nlohmann::json* member(const nlohmann::json& item, const char* name) {
  const auto found = item.find(name);
  return found == item.end() ? nullptr : &*found;
}

std::optional<std::int64_t> read_price(const nlohmann::json* value) {
  if (value == nullptr) return std::nullopt;
  // Integers and whole floats are both taken, within 0..kLargestPrice: 1500 and 1500.0 give 1500,
  // while 12.5, -1 or the string "1500" are refused.
  if (value->is_number_integer()) {
    const auto price = json_read::integer<std::int64_t>(*value);
    if (price && *price >= 0 && *price <= kLargestPrice) return *price;
    return std::nullopt;
  }
  if (value->is_number_float()) {
    const double real = value->get<double>();
    if (!std::isfinite(real) || std::trunc(real) != real) return std::nullopt;
    if (real < 0 || real > static_cast<double>(kLargestPrice)) return std::nullopt;
    return static_cast<std::int64_t>(real);
  }
  return std::nullopt;
}

// A trimmed single-line text with no control character; empty only when `may_be_empty`.
std::optional<std::string> read_label(const nlohmann::json& value, bool may_be_empty) {
  if (!value.is_string()) return std::nullopt;
  const std::string text = trimmed(value.get_ref<const std::string&>());
  if (typed_text_fault(text, kPulledLabelMaxChars, false) != TypedTextFault::none) {
    return std::nullopt;
  }
  if (!has_visible_character(text)) {
    if (!may_be_empty) return std::nullopt;
    return std::string();
  }
  return text;
}

}  // namespace

std::optional<std::int64_t> pulled_menu_item_id(const nlohmann::json& item) {
  if (!item.is_object()) return std::nullopt;
  const nlohmann::json* id = member(item, "id");
  if (id == nullptr) return std::nullopt;
  // Only a JSON integer counts here, so 5.0 is refused as an id though it would pass as a price.
  if (!id->is_number_integer()) return std::nullopt;
  auto number = json_read::integer<std::int64_t>(*id);
  if (!number || *number < 1 || *number > kLargestExactReal) return std::nullopt;
  return *number;
}

std::optional<PulledMenuItem> pulled_menu_item_from_value(const nlohmann::json& item) {
  if (!item.is_object()) return std::nullopt;
  PulledMenuItem out;
  auto refuse = [&out](PulledItemField field, const nlohmann::json* value) {
    out.refusals.push_back(PulledItemRefusal{field, sent_text(value)});
  };
  const auto id = pulled_menu_item_id(item);
  // A refused id is stored as 0, a value the accepted range, from 1, never yields.
  out.id = id.value_or(0);
  if (!id) refuse(PulledItemField::id, member(item, "id"));

  const nlohmann::json* price = member(item, "price");
  out.price = read_price(price);
  if (!out.price) refuse(PulledItemField::price, price);

  const nlohmann::json* name = member(item, "name");
  if (name != nullptr) out.name = read_label(*name, false);
  if (!out.name) refuse(PulledItemField::name, name);

  const nlohmann::json* category = member(item, "category");
  // An absent or null category reads as empty; a whitespace-only one does too, since read_label is
  // told to allow it.
  if (category == nullptr || category->is_null()) {
    out.category = std::string();
  } else {
    out.category = read_label(*category, true);
    if (!out.category) refuse(PulledItemField::category, category);
  }

  const nlohmann::json* active = member(item, "is_active");
  if (active == nullptr) {
    out.is_active = true;
  } else if (active->is_boolean()) {
    out.is_active = active->get<bool>();
  } else {
    refuse(PulledItemField::is_active, active);
  }

  // A version that is missing or not a string is ignored without a refusal.
  if (const nlohmann::json* version = member(item, "version"); version && version->is_string()) {
    out.version = version->get<std::string>();
  }
  return out;
}

}  // namespace zelkor
