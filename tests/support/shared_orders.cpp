#include "shared_orders.h"

#include <cmath>
#include <map>
#include <tuple>
#include <utility>
#include <vector>

#include "panel_model_support.h"

namespace zelkor::test_support {
namespace {

using nlohmann::json;

// A line as both stores agree on it: name, unit price, quantity.
using Line = std::tuple<std::string, std::int64_t, double>;

std::vector<Line> lines_of(const json& items) {
  std::vector<Line> lines;
  if (!items.is_array()) return lines;
  for (const json& item : items) {
    if (!item.is_object()) continue;
    const auto price =
        panel::whole(item, "price").value_or(panel::whole(item, "unit_price").value_or(0));
    lines.emplace_back(panel::text(item, "name").value_or(""), price,
                       panel::decimal(item, "qty").value_or(1.0));
  }
  return lines;
}

const json& items_of(const json& record) {
  static const json kNone = json::array();
  if (!record.is_object()) return kNone;
  const auto found = record.find("items");
  return found == record.end() ? kNone : *found;
}

// A discount the domain holds as a whole amount, as the panel holds one; none for 0.
json panel_discount(const json& record, const char* name) {
  const std::int64_t amount = record.is_object() ? panel::whole(record, name).value_or(0) : 0;
  if (amount <= 0) return nullptr;
  return {{"type", "amount"}, {"value", amount}};
}

// The domain order's lines as the panel lists an order's lines, each with its discount.
json panel_lines(const json& items) {
  json lines = json::array();
  std::int64_t n = 0;
  for (const json& item : items.is_array() ? items : json::array()) {
    if (!item.is_object()) continue;
    const auto [name, price, qty] = lines_of(json::array({item})).front();
    json line = {{"name", name},  {"price", price},
                 {"qty", qty},    {"discount", panel_discount(item, "discount")},
                 {"sent", false}, {"prepared", false}};
    line["line_id"] = "L" + std::to_string(++n);
    lines.push_back(std::move(line));
  }
  return lines;
}

// The panel's lines as the domain holds an order's lines: the update form, each line with the
// amount its discount takes off (as the panel reckons it), the order's own discount beside them.
struct DomainLines {
  json items = json::array();
  std::int64_t discount = 0;
};
DomainLines domain_lines(const json& record) {
  json reckoned = record;
  panel::refresh_order_totals(reckoned);
  std::map<std::int64_t, std::int64_t> cuts;  // line index to amount
  for (const json& cut : reckoned.value("item_discounts", json::array())) {
    cuts[panel::whole(cut, "item_index").value_or(-1)] = panel::whole(cut, "amount").value_or(0);
  }
  DomainLines out;
  std::int64_t index = 0;
  for (const auto& [name, price, qty] : lines_of(items_of(record))) {
    json item = {
        {"category", ""}, {"name", name}, {"price", price}, {"qty", qty}, {"subcategory", ""}};
    if (const auto cut = cuts.find(index++); cut != cuts.end() && cut->second > 0) {
      item["discount"] = cut->second;
    }
    out.items.push_back(std::move(item));
  }
  if (const json& discount = reckoned.value("discount", json()); discount.is_object()) {
    out.discount = panel::whole(discount, "amount").value_or(0);
  }
  return out;
}

json* record_of(json& orders, const std::string& uuid) {
  for (json& record : orders) {
    if (record.is_object() && record.value("client_uuid", "") == uuid) return &record;
  }
  return nullptr;
}

}  // namespace

void SharedOrders::to_panel(const ServerDomain& domain, PanelModel& panel) {
  json orders = panel.state().value("orders", json::array());
  if (!orders.is_array()) return;
  bool changed = false;
  for (const ServerOrder& order : domain.orders()) {
    if (const auto taken = taken_.find(order.client_uuid);
        taken != taken_.end() && taken->second == order.version) {
      continue;
    }
    json* record = record_of(orders, order.client_uuid);
    if (record == nullptr) {
      orders.push_back({{"id", order.id},
                        {"number", static_cast<std::int64_t>(orders.size()) + 1},
                        {"client_uuid", order.client_uuid},
                        {"customer_phone", ""},
                        {"table", order.payload.value("table", "")},
                        {"is_takeaway", false},
                        {"items", json::array()},
                        {"discount", nullptr},
                        {"pager_number", nullptr},
                        {"assigned_staff_id", nullptr},
                        {"created_at", ""},
                        {"payment", nullptr}});
      record = &orders.back();
    }
    // Lines the panel already holds as they are keep what only the panel knows of them.
    if (lines_of(items_of(*record)) != lines_of(items_of(order.payload))) {
      (*record)["items"] = panel_lines(items_of(order.payload));
    }
    (*record)["discount"] = panel_discount(order.payload, "discount");
    (*record)["status"] = order.status;
    (*record)["settled"] = order.settled;
    if (order.settled && (*record)["payment"].is_null()) {
      (*record)["payment"] = {{"method", order.payload.value("payment_method", "cash")}};
    }
    panel::refresh_order_totals(*record);
    // The order's total is the domain's (a register's discounts stay in it).
    (*record)["total"] = order.total;
    (*record)["total_price"] = order.total;
    taken_[order.client_uuid] = order.version;
    changed = true;
  }
  if (changed) (void)panel.patch_state({{"orders", std::move(orders)}});
}

void SharedOrders::to_domain(ServerDomain& domain, PanelModel& panel) {
  const json orders = panel.state().value("orders", json::array());
  if (!orders.is_array()) return;
  for (ServerOrder order : domain.orders()) {
    const json* record = nullptr;
    for (const json& candidate : orders) {
      if (candidate.is_object() && candidate.value("client_uuid", "") == order.client_uuid) {
        record = &candidate;
      }
    }
    if (record == nullptr) continue;
    const std::int64_t total = panel::whole(*record, "total").value_or(order.total);
    const std::string status = record->value("status", order.status);
    const bool settled = record->value("settled", false);
    if (lines_of(items_of(*record)) == lines_of(items_of(order.payload)) && total == order.total &&
        status == order.status && settled == order.settled) {
      continue;
    }
    // The lines and discounts go to the registers as the panel holds them.
    DomainLines lines = domain_lines(*record);
    order.payload["items"] = std::move(lines.items);
    if (lines.discount > 0) {
      order.payload["discount"] = lines.discount;
    } else {
      order.payload.erase("discount");
    }
    order.total = total;
    order.status = status;
    order.settled = settled;
    order.payload["total"] = total;
    order.payload["status"] = status;
    order.payload["settled"] = settled;
    const ServerOrder written = domain.put_order(std::move(order));
    taken_[written.client_uuid] = written.version;
  }
}

}  // namespace zelkor::test_support
