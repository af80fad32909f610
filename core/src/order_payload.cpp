/*
 * Converts an order's JSON payload to an OrderPayload with typed optional fields and back, and
 * digests a payload into a two-part revision text. read_order_payload copies every member it does
 * not know, or whose value has the wrong type, into other_members. order_payload_value writes
 * those members back, then the typed fields, so a payload read and written again keeps its
 * members. order_revision hashes the items and total apart from the other members, and
 * order_lines_differ compares only that first part.
 */
#include "core/order_payload.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "core/json_read.h"

namespace zelkor {
namespace {

// The member when the object has it; null otherwise.
const nlohmann::json* member(const nlohmann::json& object, std::string_view name) {
  const auto found = object.find(name);
  return found == object.end() ? nullptr : &*found;
}

// Takes the member into `field` when `read` accepts it; otherwise it stays an other member.
template <class T, class Read>
void take(const nlohmann::json& object, std::string_view name, std::optional<T>& field,
          nlohmann::json& others, Read read) {
  // A missing member leaves `field` as it was and adds nothing to `others`.
  const nlohmann::json* value = member(object, name);
  if (value == nullptr) return;
  // On a rejected value the field becomes empty and the raw value goes back under its own name, so
  // nothing from the input is lost.
  field = read(*value);
  if (!field) others[std::string(name)] = *value;
}

std::optional<std::string> text_value(const nlohmann::json& value) {
  if (!value.is_string()) return std::nullopt;
  return value.get<std::string>();
}

std::optional<bool> bool_value(const nlohmann::json& value) {
  if (!value.is_boolean()) return std::nullopt;
  return value.get<bool>();
}

std::optional<std::int64_t> integer_value(const nlohmann::json& value) {
  auto read = json_read::integer<std::int64_t>(value);
  if (!read) return std::nullopt;
  return *read;
}

// One element as an OrderLine, only when writing that line back gives the same text.
std::optional<OrderLine> line_value(const nlohmann::json& element) {
  // Exactly the six known members are required, so a line with any extra member is refused whole.
  if (!element.is_object() || element.size() != 6) return std::nullopt;
  const nlohmann::json* category = member(element, "category");
  const nlohmann::json* discount = member(element, "discount");
  const nlohmann::json* item = member(element, "menu_item_id");
  const nlohmann::json* name = member(element, "name");
  const nlohmann::json* price = member(element, "price");
  const nlohmann::json* qty = member(element, "qty");
  if (category == nullptr || discount == nullptr || item == nullptr || name == nullptr ||
      price == nullptr || qty == nullptr) {
    return std::nullopt;
  }
  const auto category_text = text_value(*category);
  const auto discount_value = integer_value(*discount);
  const auto item_id = integer_value(*item);
  const auto name_text = text_value(*name);
  const auto price_value = integer_value(*price);
  // A quantity must be a JSON real: qty 2 written as an integer is refused, while 2.0 is accepted.
  if (!category_text || !discount_value || !item_id || !name_text || !price_value ||
      !qty->is_number_float()) {
    return std::nullopt;
  }
  OrderLine line{*category_text, *discount_value, *item_id,
                 *name_text,     *price_value,    qty->get<double>()};
  // Both sides are dumped from nlohmann objects, which keep members sorted by name, so only values
  // decide this comparison.
  if (order_line_value(line).dump() != element.dump()) return std::nullopt;
  return line;
}

std::optional<std::vector<OrderLine>> lines_value(const nlohmann::json& value) {
  if (!value.is_array()) return std::nullopt;
  std::vector<OrderLine> lines;
  lines.reserve(value.size());
  for (const nlohmann::json& element : value) {
    auto line = line_value(element);
    // One refused element refuses the whole array, so take() keeps the original items array in
    // other_members untouched.
    if (!line) return std::nullopt;
    lines.push_back(std::move(*line));
  }
  return lines;
}

template <class T>
void put(nlohmann::json& object, std::string_view name, const std::optional<T>& field) {
  // An empty field writes nothing and leaves any member already under that name.
  if (field) object[std::string(name)] = *field;
}

}  // namespace

nlohmann::json order_line_value(const OrderLine& line) {
  nlohmann::json value = nlohmann::json::object();
  value["category"] = line.category;
  value["discount"] = line.discount;
  value["menu_item_id"] = line.menu_item_id;
  value["name"] = line.name;
  value["price"] = line.price;
  // Members are set in name order, the same order dump() gives, so line_value's comparison of
  // texts can match.
  value["qty"] = line.qty;  // a JSON real: a whole quantity is written as 2.0
  return value;
}

// A non-object input gives a default OrderPayload with every field empty.
OrderPayload read_order_payload(const nlohmann::json& value) {
  OrderPayload payload;
  if (!value.is_object()) return payload;
  payload.other_members = value;
  nlohmann::json& others = payload.other_members;
  // Every known member is taken out first; a member of another type is put back below.
  for (std::string_view name :
       {"base_version", "charged_total", "items", "local_number", "note", "payment_method",
        "pending_settlement", "settled", "status", "table", "total"}) {
    // Afterwards `others` holds only unknown members; for example {"total":"12","x":1} ends with
    // total empty and others {"total":"12","x":1}.
    others.erase(std::string(name));
  }
  take(value, "base_version", payload.base_version, others, text_value);
  take(value, "charged_total", payload.charged_total, others, integer_value);
  take(value, "items", payload.items, others, lines_value);
  take(value, "local_number", payload.local_number, others, text_value);
  take(value, "note", payload.note, others, text_value);
  take(value, "payment_method", payload.payment_method, others, text_value);
  take(value, "pending_settlement", payload.pending_settlement, others, bool_value);
  take(value, "settled", payload.settled, others, bool_value);
  take(value, "status", payload.status, others, text_value);
  take(value, "table", payload.table, others, text_value);
  take(value, "total", payload.total, others, integer_value);
  return payload;
}

nlohmann::json order_payload_value(const OrderPayload& payload) {
  // Typed fields are written over the kept members. A known name stays in other_members only when
  // its field is empty, so no member is written twice.
  nlohmann::json value =
      payload.other_members.is_object() ? payload.other_members : nlohmann::json::object();
  put(value, "base_version", payload.base_version);
  put(value, "charged_total", payload.charged_total);
  if (payload.items) {
    nlohmann::json items = nlohmann::json::array();
    for (const OrderLine& line : *payload.items) items.push_back(order_line_value(line));
    value["items"] = std::move(items);
  }
  put(value, "local_number", payload.local_number);
  put(value, "note", payload.note);
  put(value, "payment_method", payload.payment_method);
  put(value, "pending_settlement", payload.pending_settlement);
  put(value, "settled", payload.settled);
  put(value, "status", payload.status);
  put(value, "table", payload.table);
  put(value, "total", payload.total);
  return value;
}

std::optional<OrderStatus> order_status_of(const OrderPayload& payload) {
  // A payload without a status counts as pending. A status text that names no known status gives
  // no status.
  if (!payload.status) return OrderStatus::pending;
  return order_status_from_text(*payload.status);
}

// A missing "settled" member, or one that is not a boolean, reads as not settled.
bool order_is_settled(const OrderPayload& payload) { return payload.settled.value_or(false); }

namespace {

// 64-bit FNV-1a of the value's compact JSON text (members in byte order of their names), as 16
// hex digits.
std::string digest_of(const nlohmann::json& value) {
  // The result has 16 lowercase hex digits, with the most significant nibble first; the loop fills
  // positions 15 down to 0 from the low nibble.
  std::uint64_t hash = 14695981039346656037ULL;
  for (const char c : value.dump()) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 1099511628211ULL;
  }
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out(16, '0');
  for (int i = 15; i >= 0; --i, hash >>= 4) out[static_cast<std::size_t>(i)] = kHex[hash & 15U];
  return out;
}

// Length of one digest, which is the lines part at the front of a revision.
constexpr std::size_t kLinesPart = 16;

}  // namespace

// The result is "<lines digest>.<rest digest>", 33 characters. "items" and "total" go only into
// the first part, so a change to them alone changes only that part. A non-object payload hashes an
// empty object for the lines and itself for the rest.
std::string order_revision(const nlohmann::json& payload) {
  nlohmann::json lines = nlohmann::json::object();
  nlohmann::json rest = payload;
  if (payload.is_object()) {
    for (const char* name : {"items", "total"}) {
      if (const auto found = payload.find(name); found != payload.end()) {
        lines[name] = *found;
        rest.erase(name);
      }
    }
    // What only the register reads (the version an edit is based on, what it noted of the
    // server's copy) is no change a cashier sees.
    for (const char* name : {"base_version", "server_copy", "server_moved"}) rest.erase(name);
  }
  return digest_of(lines) + "." + digest_of(rest);
}

bool order_lines_differ(std::string_view revision, std::string_view other) {
  // substr does not throw at position 0 on shorter texts, so short or empty revisions are compared
  // as they are.
  return revision.substr(0, kLinesPart) != other.substr(0, kLinesPart);
}

}  // namespace zelkor
