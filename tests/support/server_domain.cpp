/*
 * Holds the test server's in-memory records and applies each pushed operation to them. apply
 * checks the operation's identity and answers duplicate for a client_uuid that already synced. It
 * routes order edits and menu changes to their helpers and turns everything else into a document.
 * Each order, menu and expense change appends to changes_, the log that pull pages through by a
 * numeric cursor. Server-side setters log the same way, and print jobs move from queued to claimed
 * to completed. Orders live in a vector reached through order_index_, and this code never removes
 * from it, so the stored positions stay valid.
 */
#include "server_domain.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <utility>

namespace zelkor::test_support {
namespace {

using nlohmann::json;

// Gives a member only when the value is an object and the member is a JSON string; numbers are not
// converted to text.
std::optional<std::string> string_member(const json& object, const char* name) {
  if (!object.is_object()) return std::nullopt;
  const auto it = object.find(name);
  if (it == object.end() || !it->is_string()) return std::nullopt;
  return it->get<std::string>();
}

// Accepts signed integers and unsigned ones up to INT64_MAX. Floats, texts and larger unsigned
// values give none, so 2.0 counts as missing.
std::optional<std::int64_t> integer_member(const json& object, const char* name) {
  if (!object.is_object()) return std::nullopt;
  const auto it = object.find(name);
  if (it == object.end()) return std::nullopt;
  if (it->is_number_integer() && !it->is_number_unsigned()) return it->get<std::int64_t>();
  if (it->is_number_unsigned() &&
      it->get<std::uint64_t>() <=
          static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
    return static_cast<std::int64_t>(it->get<std::uint64_t>());
  }
  return std::nullopt;
}

json result(const std::string& uuid, const char* status) {
  return {{"client_uuid", uuid}, {"status", status}};
}

// server_version goes out as text, so order version 2 answers "2".
json synced(const std::string& uuid, std::int64_t id, std::int64_t version) {
  json out = result(uuid, "synced");
  out["server_id"] = id;
  out["server_version"] = std::to_string(version);
  return out;
}

json failed(const std::string& uuid, std::string message) {
  json out = result(uuid, "failed");
  out["message"] = std::move(message);
  return out;
}

json conflict(const std::string& uuid, const char* type, std::string message) {
  json out = result(uuid, "conflict");
  out["conflict"] = {{"type", type}};
  out["message"] = std::move(message);
  return out;
}

// The version an edit says it is based on: the operation's own base_version, else the one its
// payload carries (order edits send it there).
std::optional<std::string> base_version_of(const json& operation) {
  // The operation's own base_version wins over the payload's. A missing or non-text base version
  // means no version check at all.
  if (auto own = string_member(operation, "base_version")) return own;
  if (operation.contains("payload")) return string_member(operation["payload"], "base_version");
  return std::nullopt;
}

// Sum of the update items, each its unit price times its quantity, rounded.
std::int64_t items_total(const json& items) {
  // Each line's quantity defaults to 1 and may be fractional. The price comes from "price", else
  // "unit_price", else 0, and each line is rounded before summing. For example, price 45000 at qty
  // 1.5 adds 67500, and a non-array gives 0.
  if (!items.is_array()) return 0;
  double total = 0;
  for (const auto& item : items) {
    const double qty = item.is_object() && item.contains("qty") && item["qty"].is_number()
                           ? item["qty"].get<double>()
                           : 1.0;
    const double price = static_cast<double>(
        integer_member(item, "price").value_or(integer_member(item, "unit_price").value_or(0)));
    total += std::round(price * qty);
  }
  return static_cast<std::int64_t>(total);
}

}  // namespace

json ServerOrder::to_json() const {
  // Payload members go in first, so the server's own fields overwrite any of the same name the
  // client put in the payload.
  json out = payload.is_object() ? payload : json::object();
  out["client_uuid"] = client_uuid;
  out["id"] = id;
  out["settled"] = settled;
  out["status"] = status;
  out["total"] = total;
  out["version"] = std::to_string(version);
  return out;
}

std::string ServerMenuItem::version_text() const {
  // Labels cover versions 1 to labels.size(). With labels {"a","b"}, version 2 reads "b" and
  // version 3 reads "3".
  if (version >= 1 && static_cast<std::size_t>(version) <= version_labels.size()) {
    return version_labels[static_cast<std::size_t>(version - 1)];
  }
  return std::to_string(version);
}

json ServerMenuItem::to_json() const {
  return {{"id", id},       {"name", name},           {"category", category},
          {"price", price}, {"is_active", is_active}, {"version", version_text()}};
}

json ServerDomain::apply(const json& operation) {
  const auto uuid = string_member(operation, "client_uuid");
  const auto type = string_member(operation, "type");
  // An empty client_uuid is refused here, so it never enters accepted_ or order_index_.
  if (!uuid || !type || uuid->empty()) {
    json out = {{"status", "failed"}, {"message", "operation needs client_uuid and type"}};
    if (uuid) out["client_uuid"] = *uuid;
    return out;
  }
  // Only synced results are remembered, so an operation that failed or conflicted can be retried
  // with the same client_uuid and take effect later.
  if (const auto seen = accepted_.find(*uuid); seen != accepted_.end()) {
    json out = result(*uuid, "duplicate");
    out["server_id"] = seen->second.server_id;
    out["server_version"] = seen->second.server_version;
    return out;
  }

  json answer;
  const json payload = operation.contains("payload") ? operation["payload"] : json();
  if (*type == "order.create") {
    if (!payload.is_object()) return failed(*uuid, "order payload must be an object");
    // An order already stored under this client_uuid conflicts instead of being replaced,
    // including one made by put_order.
    if (order_index_.count(*uuid)) return conflict(*uuid, "exists", "order already exists");
    ServerOrder order;
    order.id = next_order_id_++;
    order.client_uuid = *uuid;
    order.status = string_member(payload, "status").value_or("pending");
    // settled is true only for a JSON boolean true; any other value leaves the order unsettled.
    order.settled = payload.contains("settled") && payload["settled"].is_boolean() &&
                    payload["settled"].get<bool>();
    order.total = integer_member(payload, "total").value_or(0);
    order.payload = payload;
    // The index records the position before push_back, which is exactly where the order lands.
    order_index_[*uuid] = orders_.size();
    orders_.push_back(order);
    log_order(order);
    answer = synced(*uuid, order.id, order.version);
  } else if (*type == "order.update" || *type == "order.settle" || *type == "order.status") {
    answer = apply_order_edit(*uuid, *type, operation);
  } else if (*type == "menu.toggle" || *type == "menu.price") {
    answer = apply_menu_change(*uuid, *type, operation);
  } else {
    // Every other type, invoices included, becomes a document with version 1. Only expense.create
    // also enters the change log, so pulls carry expenses but no other documents.
    ServerDocument document{next_document_id_++, *uuid, *type, payload};
    if (*type == "expense.create") {
      json record = payload.is_object() ? payload : json::object();
      record["client_uuid"] = *uuid;
      record["id"] = document.id;
      changes_.push_back({ChangeKind::expense, *uuid, std::move(record)});
    }
    documents_.push_back(document);
    answer = synced(*uuid, document.id, 1);
  }
  // Recording only after a handler answered synced ties any later duplicate answer to the same
  // server_id and server_version.
  if (answer.value("status", "") == "synced") {
    accepted_[*uuid] = {answer["server_id"].get<std::int64_t>(),
                        answer["server_version"].get<std::string>()};
  }
  return answer;
}

json ServerDomain::apply_order_edit(const std::string& uuid, const std::string& type,
                                    const json& operation) {
  const json payload = operation.contains("payload") ? operation["payload"] : json();
  const auto local_uuid = string_member(payload, "local_uuid");
  if (!local_uuid) return failed(uuid, "order edit needs local_uuid");
  const auto found = order_index_.find(*local_uuid);
  if (found == order_index_.end()) return failed(uuid, "order not found");
  // The reference stays valid for this call because nothing below adds to orders_.
  ServerOrder& order = orders_[found->second];

  // Versions compare as decimal text, so a base of "02" does not match version 2 and conflicts.
  if (const auto base = base_version_of(operation);
      base && *base != std::to_string(order.version)) {
    return conflict(uuid, "version_mismatch",
                    "based on version " + *base + ", order is at " + std::to_string(order.version));
  }
  // The version check comes first, so a stale edit to a settled order reports version_mismatch,
  // not already_settled.
  if (order.settled) return conflict(uuid, "already_settled", "order is already settled");

  if (type == "order.update") {
    // An update replaces the whole item list. An update without items leaves an empty list and a
    // total of 0.
    order.payload["items"] = payload.contains("items") ? payload["items"] : json::array();
    // The update's lines carry no discounts: the edit's "discount" is every discount it keeps.
    const std::int64_t discount =
        std::max<std::int64_t>(0, integer_member(payload, "discount").value_or(0));
    // Items totalling 300000 with discount 50000 give 250000. A discount larger than the items
    // clamps the total at 0, and a negative discount counts as 0.
    order.total = std::max<std::int64_t>(0, items_total(order.payload["items"]) - discount);
    if (discount > 0) {
      order.payload["discount"] = discount;
    } else {
      order.payload.erase("discount");
    }
  } else if (type == "order.settle") {
    order.settled = true;
    order.status = "completed";
    // A missing payment method is stored as an empty text.
    order.payload["payment_method"] = string_member(payload, "payment_method").value_or("");
  } else {
    const auto status = string_member(payload, "status");
    // A status edit without a text status fails before anything on the order changes.
    if (!status) return failed(uuid, "order status must be a text");
    order.status = *status;
  }
  // The payload mirrors the order's own fields, so pulls, which serialize the payload, show the
  // current values.
  order.payload["status"] = order.status;
  order.payload["settled"] = order.settled;
  order.payload["total"] = order.total;
  // Each successful edit raises the version by one and logs the full order for pulls.
  ++order.version;
  log_order(order);
  return synced(uuid, order.id, order.version);
}

json ServerDomain::apply_menu_change(const std::string& uuid, const std::string& type,
                                     const json& operation) {
  const json payload = operation.contains("payload") ? operation["payload"] : json();
  const auto item_id = integer_member(payload, "item_id");
  if (!item_id) return failed(uuid, "menu change needs item_id");
  const auto found = menu_.find(*item_id);
  if (found == menu_.end()) return failed(uuid, "menu item not found");
  ServerMenuItem& item = found->second;
  // Menu versions compare through version_text, so an item with labels must be edited against its
  // label, not its number.
  if (const auto base = base_version_of(operation); base && *base != item.version_text()) {
    return conflict(uuid, "version_mismatch",
                    "based on version " + *base + ", item is at " + item.version_text());
  }
  if (type == "menu.toggle") {
    if (!payload.contains("is_active") || !payload["is_active"].is_boolean()) {
      return failed(uuid, "is_active must be a boolean");
    }
    item.is_active = payload["is_active"].get<bool>();
  } else {
    const auto price = integer_member(payload, "price");
    if (!price) return failed(uuid, "price must be an integer");
    item.price = *price;
  }
  ++item.version;
  // The log key is the item id as text, the same key put_menu_item uses, so a pull merges changes
  // from both paths into one entry.
  changes_.push_back({ChangeKind::menu, std::to_string(item.id), item.to_json()});
  json answer = synced(uuid, item.id, item.version);
  // Replaces the decimal text that synced wrote with the label, when the item has one.
  answer["server_version"] = item.version_text();
  return answer;
}

void ServerDomain::log_order(const ServerOrder& order) {
  changes_.push_back({ChangeKind::order, order.client_uuid, order.to_json()});
}

Expected<json, std::string> ServerDomain::pull(const std::string& cursor,
                                               std::size_t page_size) const {
  std::size_t from = 0;
  if (!cursor.empty()) {
    // The cursor must be all digits and at most the log length. A cursor like "3x", or one past
    // the end, fails, while 0 up to the log size is accepted.
    const auto [ptr, ec] = std::from_chars(cursor.data(), cursor.data() + cursor.size(), from);
    if (ec != std::errc() || ptr != cursor.data() + cursor.size() || from > changes_.size()) {
      return fail("unknown cursor: " + cursor);
    }
  }
  // With 6 changes, cursor "2" and page size 3 read changes 2 to 4 and answer cursor "5". Cursor
  // "6" gives empty lists and cursor "6".
  const std::size_t to = std::min(changes_.size(), from + page_size);
  // One entry per record, the newest state, in the order of first change within the page.
  json orders = json::array();
  json expenses = json::array();
  json menu = json::array();
  // Keyed by kind and key, so an order and an expense with the same client_uuid stay apart.
  std::map<std::pair<int, std::string>, std::size_t> position;
  for (std::size_t i = from; i < to; ++i) {
    const Change& change = changes_[i];
    json& list = change.kind == ChangeKind::order  ? orders
                 : change.kind == ChangeKind::menu ? menu
                                                   : expenses;
    const auto key = std::make_pair(static_cast<int>(change.kind), change.key);
    if (const auto at = position.find(key); at != position.end()) {
      // A later change to the same record overwrites it in place, so the entry keeps the slot of
      // its first appearance within the page.
      list[at->second] = change.record;
    } else {
      position[key] = list.size();
      list.push_back(change.record);
    }
  }
  // The returned cursor is the end of this page, even when the page was empty.
  return json{{"cursor", std::to_string(to)},
              {"orders", std::move(orders)},
              {"expenses", std::move(expenses)},
              {"menu", std::move(menu)}};
}

std::vector<json> ServerDomain::menu_json() const {
  std::vector<json> out;
  for (const auto& [id, item] : menu_) out.push_back(item.to_json());
  return out;
}

void ServerDomain::acknowledge(std::string device_uuid, std::string cursor) {
  // Acknowledgements are only recorded; pull does not consult them.
  acknowledgements_.push_back({std::move(device_uuid), std::move(cursor)});
}

void ServerDomain::put_menu_item(ServerMenuItem item) {
  if (const auto old = menu_.find(item.id); old != menu_.end()) {
    // Replacing an item keeps versions rising: an old version 3 with a new item at version 1
    // stores version 4. A new id keeps the version it was given.
    item.version = std::max(item.version, old->second.version + 1);
  }
  // The record is logged before the move, so the log holds its own copy.
  changes_.push_back({ChangeKind::menu, std::to_string(item.id), item.to_json()});
  menu_[item.id] = std::move(item);
}

void ServerDomain::seed_menu() {
  put_menu_item({101, "چای", "نوشیدنی", 45000, true, 1});
  put_menu_item({102, "قهوه", "نوشیدنی", 90000, true, 1});
  put_menu_item({201, "کیک", "دسر", 120000, true, 1});
  put_menu_item({301, "ساندویچ", "غذا", 250000, false, 1});
}

ServerOrder ServerDomain::put_order(ServerOrder order) {
  if (const auto found = order_index_.find(order.client_uuid); found != order_index_.end()) {
    ServerOrder& stored = orders_[found->second];
    // A replacement keeps the stored id unless the new order names one. Its version is one past
    // the stored one, whatever it carries, and the whole record, payload included, is overwritten.
    order.id = order.id ? order.id : stored.id;
    order.version = stored.version + 1;
    stored = order;
  } else {
    // A new order keeps a non-zero id it brings, and only id 0 draws from the counter.
    if (order.id == 0) order.id = next_order_id_++;
    order_index_[order.client_uuid] = orders_.size();
    orders_.push_back(order);
  }
  log_order(order);
  return order;
}

bool ServerDomain::set_order_status(const std::string& client_uuid, const std::string& status,
                                    bool settled) {
  const auto found = order_index_.find(client_uuid);
  if (found == order_index_.end()) return false;
  ServerOrder& order = orders_[found->second];
  order.status = status;
  order.settled = settled;
  // A payload that is not an object is left alone, while the order's own fields still change.
  if (order.payload.is_object()) {
    order.payload["status"] = status;
    order.payload["settled"] = settled;
  }
  ++order.version;
  log_order(order);
  return true;
}

std::int64_t ServerDomain::queue_print_job(std::string payload_base64) {
  PrintJob job;
  job.id = next_print_job_id_++;
  job.payload_base64 = std::move(payload_base64);
  print_jobs_.push_back(job);
  return job.id;
}

std::optional<PrintJob> ServerDomain::claim_print_job(const std::string& device_uuid) {
  for (auto& job : print_jobs_) {
    // Jobs are handed out in queue order, and the caller gets a copy, so changing it does not
    // reach the stored job.
    if (job.state != PrintJob::State::queued) continue;
    job.state = PrintJob::State::claimed;
    job.claimed_by = device_uuid;
    return job;
  }
  return std::nullopt;
}

bool ServerDomain::complete_print_job(std::int64_t id, std::string status,
                                      std::optional<std::string> error) {
  for (auto& job : print_jobs_) {
    // Completion matches by id only, whatever the job's state, and overwrites any earlier
    // completion.
    if (job.id != id) continue;
    job.state = PrintJob::State::completed;
    job.completion_status = std::move(status);
    job.completion_error = std::move(error);
    return true;
  }
  return false;
}

// Returns a copy, so callers see a snapshot that later changes do not reach.
std::vector<ServerOrder> ServerDomain::orders() const { return orders_; }

std::vector<ServerMenuItem> ServerDomain::menu() const {
  std::vector<ServerMenuItem> out;
  for (const auto& [id, item] : menu_) out.push_back(item);
  return out;
}

}  // namespace zelkor::test_support
