/*
 * Checks pulled orders before a pull is applied and keeps a per-business list of the refused ones
 * in metadata. pulled_order_refusal walks an order's members in a fixed sequence: lines (through
 * read_lines), order discount, total against lines, version, status, then settled. It keeps the
 * first member that fails, together with its path and the value sent. take_readable_orders runs
 * this over a whole pull and returns the orders that read, with their versions turned into text.
 * It then rewrites the stored notes: notes of orders that now read or are refused again are
 * dropped, and new refusals are appended with the current time. refused_pulled_orders reads the
 * notes back.
 */
#include "service/pulled_order_reading.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <utility>

#include "core/json_text.h"
#include "core/line_amount.h"
#include "core/order_status.h"
#include "core/pulled_menu_item.h"
#include "core/text.h"
#include "service/operation_frame.h"
#include "service/payload_members.h"
#include "storage/session_store.h"

namespace zelkor {
namespace {

using json = nlohmann::json;

// A member holding JSON null counts as absent, so null takes the same fallback as a missing
// member.
const json* present(const json& object, std::string_view name) {
  const json* value = payload_member(object, name);
  return value == nullptr || value->is_null() ? nullptr : value;
}

// Negative numbers and values that are not whole numbers both give none.
std::optional<std::int64_t> not_negative(const json& value) {
  const std::optional<std::int64_t> number = whole_number_value(value);
  if (!number || *number < 0) return std::nullopt;
  return number;
}

// The sent text pairs the member path with the value written as JSON, such as "items[2].qty: 0",
// or "(missing)" when there is no value.
RefusedPulledOrder refusal(PulledOrderField field, std::string name, const json* value) {
  RefusedPulledOrder out;
  out.field = field;
  out.sent = std::move(name) + ": " +
             (value == nullptr ? std::string("(missing)") : write_json_text_replacing(*value));
  return out;
}

// The version as its decimal text when it is a whole number from 1 to kLargestExactReal; "" when
// none is given; none when it is anything else.
std::optional<std::string> version_text(const json* value) {
  // An absent version gives "", which callers treat as none given and accept.
  if (value == nullptr) return std::string();
  std::string digits;
  if (value->is_string()) {
    digits = value->get<std::string>();
    // An empty string passes as none given. The digit check refuses signs, spaces and decimal
    // points, so "-3" and "1.5" are both refused.
    if (digits.empty()) return digits;
    if (!std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
      return std::nullopt;
  } else if (value->is_number_integer()) {
    // A JSON integer is written as decimal text. A negative one keeps its leading minus, which the
    // unsigned parse below refuses.
    digits = value->dump();
  } else {
    return std::nullopt;
  }
  std::uint64_t number = 0;
  // The whole text must parse and fall within 1 to kLargestExactReal. "0" is refused, and a value
  // too large for 64 bits fails the parse. A string such as "007" passes and is returned with its
  // zeros.
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
  if (error != std::errc() || end != digits.data() + digits.size() || number < 1 ||
      number > static_cast<std::uint64_t>(kLargestExactReal)) {
    return std::nullopt;
  }
  return digits;
}

// The lines' amounts added up, or the refusal of the first line that does not read.
struct LinesReading {
  std::int64_t total = 0;
  std::optional<RefusedPulledOrder> refused;
};

// The first line that fails ends the walk. The running total then covers only the lines before it,
// and once a refusal is set nothing uses it.
LinesReading read_lines(const json& items) {
  LinesReading reading;
  if (!items.is_array()) {
    reading.refused = refusal(PulledOrderField::items, "items", &items);
    return reading;
  }
  for (std::size_t i = 0; i < items.size(); ++i) {
    const json& item = items[i];
    const std::string at = "items[" + std::to_string(i) + "]";
    if (!item.is_object()) {
      reading.refused = refusal(PulledOrderField::items, at, &item);
      return reading;
    }
    const json* qty_value = present(item, "qty");
    // A missing or null qty is 1. A present one is read with fallback 0, so a text "2" fails the
    // number check that follows.
    const double qty = qty_value == nullptr ? 1.0 : payload_real(item, "qty", 0.0);
    if (qty_value != nullptr && (!qty_value->is_number() || !std::isfinite(qty) || qty <= 0.0)) {
      reading.refused = refusal(PulledOrderField::quantity, at + ".qty", qty_value);
      return reading;
    }
    // "price" is chosen whenever that key exists, found by payload_member rather than present, so
    // a null "price" is not replaced by "unit_price".
    const char* price_name = payload_member(item, "price") != nullptr ? "price" : "unit_price";
    const json* price_value = payload_member(item, price_name);
    const std::optional<std::int64_t> price =
        price_value == nullptr ? std::nullopt : not_negative(*price_value);
    // A line with neither price member is refused with "(missing)".
    if (!price) {
      reading.refused = refusal(PulledOrderField::price, at + "." + price_name, price_value);
      return reading;
    }
    const json* discount_value = present(item, "discount");
    const std::optional<std::int64_t> discount =
        discount_value == nullptr ? std::optional<std::int64_t>(0) : not_negative(*discount_value);
    // A line's discount may not exceed its gross amount, which is line_amount with a zero
    // discount.
    if (!discount || *discount > line_amount(*price, qty, 0)) {
      reading.refused = refusal(PulledOrderField::discount, at + ".discount", discount_value);
      return reading;
    }
    // saturating_add keeps a sum of large lines from wrapping.
    reading.total = saturating_add(reading.total, line_amount(*price, qty, *discount));
  }
  return reading;
}

// Example: business 7 gives the key "order_refused_pulls:7".
std::string refused_key(std::int64_t business_id) {
  return std::string(kRefusedPulledOrdersKey) + std::to_string(business_id);
}

// Every field is listed, so any stored name written by pulled_order_field_name maps back when
// notes are read.
constexpr PulledOrderField kFields[] = {PulledOrderField::items,  PulledOrderField::quantity,
                                        PulledOrderField::price,  PulledOrderField::discount,
                                        PulledOrderField::total,  PulledOrderField::version,
                                        PulledOrderField::status, PulledOrderField::settled};

Result<void> write_notes(Storage& store, std::int64_t business_id,
                         const std::vector<RefusedPulledOrder>& notes) {
  // An empty list deletes the key instead of storing an empty array.
  if (notes.empty()) return delete_meta(store, refused_key(business_id));
  json array = json::array();
  for (const RefusedPulledOrder& note : notes) {
    json value = {{"client_uuid", note.client_uuid},
                  {"field", pulled_order_field_name(note.field)},
                  {"sent", note.sent},
                  {"at", note.at}};
    // A server id that did not read is written as null, so every note has the same five members.
    value["server_id"] = note.server_id ? json(*note.server_id) : json(nullptr);
    array.push_back(std::move(value));
  }
  return set_meta(store, refused_key(business_id), write_json_text_replacing(array));
}

}  // namespace

std::string_view pulled_order_field_name(PulledOrderField field) {
  switch (field) {
    case PulledOrderField::items:
      return "items";
    case PulledOrderField::quantity:
      return "qty";
    case PulledOrderField::price:
      return "price";
    case PulledOrderField::discount:
      return "discount";
    case PulledOrderField::total:
      return "total";
    case PulledOrderField::version:
      return "version";
    case PulledOrderField::status:
      return "status";
    case PulledOrderField::settled:
      return "settled";
  }
  // Reached only for a value outside the listed fields.
  return "total";
}

// The server spelling of each field is written into stored notes and matched back when they are
// read.
std::optional<RefusedPulledOrder> pulled_order_refusal(const json& order) {
  // A value that is not an object is not refused here.
  if (!order.is_object()) return std::nullopt;
  std::optional<RefusedPulledOrder> refused;
  std::optional<std::int64_t> lines_total;
  // With no items, or null items, no line total exists, and any non-negative total is accepted
  // further down.
  if (const json* items = present(order, "items"); items != nullptr) {
    LinesReading lines = read_lines(*items);
    refused = std::move(lines.refused);
    lines_total = lines.total;
  }
  const json* discount_value = present(order, "discount");
  const std::optional<std::int64_t> discount =
      discount_value == nullptr ? std::optional<std::int64_t>(0) : not_negative(*discount_value);
  // Each later step is guarded by !refused, so the first failing member in the sequence is the one
  // reported.
  if (!refused && !discount) {
    refused = refusal(PulledOrderField::discount, "discount", discount_value);
  }
  const json* total_value = present(order, "total");
  if (!refused && total_value != nullptr) {
    const std::optional<std::int64_t> total = not_negative(*total_value);
    // The lines less the order's discount make the total, or it is not the order they describe.
    if (!total || (lines_total && *lines_total - *discount != *total)) {
      refused = refusal(PulledOrderField::total, "total", total_value);
    }
  } else if (!refused && lines_total && *discount != 0) {
    refused = refusal(PulledOrderField::total, "total", nullptr);
  }
  const json* version_value = present(order, "version");
  // version_text(nullptr) gives "", so a missing version passes.
  if (!refused && !version_text(version_value)) {
    refused = refusal(PulledOrderField::version, "version", version_value);
  }
  const json* status_value = present(order, "status");
  if (!refused && status_value != nullptr &&
      (!status_value->is_string() || !order_status_from_text(status_value->get<std::string>()))) {
    refused = refusal(PulledOrderField::status, "status", status_value);
  }
  const json* settled_value = present(order, "settled");
  if (!refused && settled_value != nullptr && !settled_value->is_boolean()) {
    refused = refusal(PulledOrderField::settled, "settled", settled_value);
  }
  if (!refused) return std::nullopt;
  // The uuid and server id are filled in only on a refusal; an "id" that does not read leaves
  // server_id as none.
  refused->client_uuid = payload_string(order, "client_uuid");
  if (const json* id = payload_member(order, "id"); id != nullptr) {
    refused->server_id = whole_number_value(*id);
  }
  return refused;
}

Result<std::vector<json>> take_readable_orders(Storage& store, std::int64_t business_id,
                                               const std::vector<json>& orders) {
  std::vector<json> readable;
  std::vector<RefusedPulledOrder> refused;
  std::vector<std::string> taken;
  for (const json& order : orders) {
    const std::string uuid = payload_string(order, "client_uuid");
    // An order with a blank uuid skips the checks and is not counted as taken, so it clears no
    // note.
    if (trim_white_space(uuid).empty()) {
      readable.push_back(order);
      continue;
    }
    if (std::optional<RefusedPulledOrder> kept_out = pulled_order_refusal(order)) {
      refused.push_back(std::move(*kept_out));
      continue;
    }
    json taken_order = order;
    // pulled_order_refusal already accepted this version, so version_text cannot give none here.
    // An integer 42 becomes "42", and a text version is kept as it is.
    if (const json* version = present(order, "version"); version != nullptr) {
      taken_order["version"] = *version_text(version);
    }
    readable.push_back(std::move(taken_order));
    taken.push_back(uuid);
  }

  std::vector<RefusedPulledOrder> notes = ZELKOR_TRY(refused_pulled_orders(store, business_id));
  const std::size_t before = notes.size();
  // Notes of orders taken now are dropped. Notes of orders refused again are dropped too and
  // re-added below with the new time, so the refused-again note moves to the end.
  std::erase_if(notes, [&](const RefusedPulledOrder& note) {
    return std::find(taken.begin(), taken.end(), note.client_uuid) != taken.end() ||
           std::any_of(refused.begin(), refused.end(), [&](const RefusedPulledOrder& r) {
             return r.client_uuid == note.client_uuid;
           });
  });
  // When nothing was refused and no note dropped, the store is not written.
  if (refused.empty() && notes.size() == before) return readable;
  // All refusals from one pull share a single timestamp.
  const std::string now = store.now_text();
  for (RefusedPulledOrder& note : refused) {
    note.at = now;
    notes.push_back(std::move(note));
  }
  ZELKOR_TRY_VOID(write_notes(store, business_id, notes));
  return readable;
}

Result<std::vector<RefusedPulledOrder>> refused_pulled_orders(Storage& store,
                                                              std::int64_t business_id) {
  const std::optional<std::string> stored = ZELKOR_TRY(get_meta(store, refused_key(business_id)));
  std::vector<RefusedPulledOrder> notes;
  if (!stored) return notes;
  // Parsing without exceptions means a stored text that is not JSON, or JSON that is not an array,
  // gives an empty list instead of an error.
  const json parsed = json::parse(*stored, nullptr, false);
  if (!parsed.is_array()) return notes;
  for (const json& value : parsed) {
    RefusedPulledOrder note;
    note.client_uuid = payload_string(value, "client_uuid");
    // An entry without a client uuid is skipped.
    if (note.client_uuid.empty()) continue;
    if (const json* id = payload_member(value, "server_id"); id != nullptr) {
      note.server_id = whole_number_value(*id);
    }
    const std::string field = payload_string(value, "field");
    // A field name that matches no field leaves the default, total.
    for (const PulledOrderField f : kFields) {
      if (field == pulled_order_field_name(f)) note.field = f;
    }
    note.sent = payload_string(value, "sent");
    note.at = payload_string(value, "at");
    notes.push_back(std::move(note));
  }
  return notes;
}

}  // namespace zelkor
