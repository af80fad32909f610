// The panel model's orders: the open list, new orders and their lines, discounts, settlement,
// removal, assignment to staff, preparation status, pagers, credits and the new-order alert.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <set>
#include <utility>

#include "panel_model.h"
#include "panel_model_support.h"

namespace zelkor::test_support {

using nlohmann::json;
using namespace panel;

namespace panel {

namespace {

// Gives the amount a discount object takes off `base`. A "percent" type takes `value`% of the base
// and any other type takes `value` itself; the result is rounded and clamped to between 0 and the
// base. For example, 10 percent of 12500 is 1250, and an amount of 20000 on a base of 15000 gives
// 15000. A non-object discount, such as null, gives 0.
std::int64_t discount_of(const json& discount, std::int64_t base) {
  if (!discount.is_object()) return 0;
  const double value = discount.value("value", 0.0);
  const double cut = discount.value("type", "") == "percent" ? base * value / 100.0 : value;
  return std::clamp<std::int64_t>(std::llround(cut), 0, std::max<std::int64_t>(base, 0));
}

}  // namespace

// Recomputes an order's money from its lines. Each line's gross is price × qty, less its own
// discount; the order-level discount then applies to what is left. For example, 30000×2 with 10%
// off (6000) plus 15000×1.5 gives a subtotal of 82500 and 76500 after lines. An order discount of
// 5000 then makes the total 71500, with a discount_amount of 11000.
void refresh_order_totals(json& order, bool keep_given) {
  std::int64_t subtotal = 0;
  std::int64_t line_discounts = 0;
  json item_discounts = json::array();
  if (order.contains("items") && order["items"].is_array()) {
    // The index also counts non-object entries, so each `item_index` stays the line's position in
    // `items`.
    std::int64_t index = 0;
    for (json& line : order["items"]) {
      if (!line.is_object()) {
        ++index;
        continue;
      }
      // Only a missing flag is set to false, so a `prepared` already set to true by a status
      // change survives later refreshes.
      if (!line.contains("prepared")) line["prepared"] = false;
      // The quantity may be fractional, so the product is rounded: 15000 × 1.5 gives 22500.
      const auto gross =
          std::llround(whole(line, "price").value_or(0) * decimal(line, "qty").value_or(0));
      const json& discount = line.value("discount", json());
      const std::int64_t cut = discount_of(discount, gross);
      subtotal += gross;
      line_discounts += cut;
      // Only lines that carry a discount object are listed, each with the amount it actually took
      // off.
      if (discount.is_object()) {
        item_discounts.push_back({{"item_index", index},
                                  {"type", discount.value("type", "")},
                                  {"value", discount.value("value", json())},
                                  {"amount", cut}});
      }
      ++index;
    }
  }
  // The order discount is computed on the amount after line discounts, not on the gross subtotal.
  const std::int64_t after_lines = subtotal - line_discounts;
  const std::int64_t order_discount = discount_of(order.value("discount", json()), after_lines);
  order["subtotal"] = subtotal;
  order["discount_amount"] = line_discounts + order_discount;
  // The total never goes below 0, even if discounts exceed the subtotal.
  order["total"] = std::max<std::int64_t>(0, after_lines - order_discount);
  // The total and the discounts under the names the panel's order lists read (the charges block
  // stays the record's own); a record that arrives with its own keeps them.
  const auto put = [&](json& target, const char* name, json value) {
    // With `keep_given`, a field the record already has is left untouched; otherwise it is
    // overwritten.
    if (!keep_given || !target.contains(name)) target[name] = std::move(value);
  };
  if (order.contains("discount") && order["discount"].is_object()) {
    // The order's own discount object records only the order-level cut, not the line discounts.
    put(order["discount"], "amount", order_discount);
  }
  put(order, "item_discounts", std::move(item_discounts));
  put(order, "total_price", order["total"]);
  if (order.contains("table")) put(order, "table_number", order["table"]);
}

}  // namespace panel

namespace {

// These are the statuses `orders_open` lists when the call gives no status filter.
const std::set<std::string, std::less<>> kOpenStatuses = {"pending", "confirmed", "preparing",
                                                          "ready", "awaiting_settlement"};

// The cart lines of an `items` text: {name, price, qty, custom?} each.
std::optional<json> cart_lines(const json& body) {
  // The cart arrives as JSON text. It is parsed without exceptions, so malformed text yields a
  // discarded value, fails the array check and refuses the cart.
  const auto items_text = text(body, "items");
  if (!items_text) return std::nullopt;
  const json items = json::parse(*items_text, nullptr, false);
  if (!items.is_array() || items.empty()) return std::nullopt;
  json lines = json::array();
  for (const json& item : items) {
    const auto name = text(item, "name");
    const auto price = whole(item, "price");
    const auto qty = decimal(item, "qty");
    // One bad item refuses the whole cart: each item needs a name, a price of at least 0 and a
    // quantity above 0.
    if (!name || !price || !qty || *qty <= 0 || *price < 0) return std::nullopt;
    // The quantity is copied as given, so an integer stays an integer. New lines start with no
    // discount and not sent.
    json line = {{"name", *name},
                 {"price", *price},
                 {"qty", item["qty"]},
                 {"discount", nullptr},
                 {"sent", false}};
    if (flag(item, "custom")) line["custom"] = true;
    lines.push_back(std::move(line));
  }
  return lines;
}

// Line ids follow position (L1, L2, …) and are reassigned whenever this runs.
void number_lines(json& lines) {
  std::int64_t n = 0;
  for (json& line : lines) line["line_id"] = "L" + std::to_string(++n);
}

}  // namespace

// Resolves the path's order and returns a pointer into `state_`. A body `order_id` that differs
// from the path is refused with 422. With `open` set, a settled or trashed order is refused as a
// conflict.
Expected<json*, PanelReply> PanelModel::order_target(const Call& call, bool open) {
  json* order = find_order(call);
  if (order == nullptr) return fail(not_found("order " + std::to_string(call.id)));
  if (const auto named = whole(call.body, "order_id"); named && *named != call.id) {
    return fail(PanelReply::refused(422, "validation_error", "order_id differs from the path"));
  }
  if (open && (order->value("settled", false) || (*order)["status"] == "trashed")) {
    return fail(conflict("order " + std::to_string(call.id) + " is closed"));
  }
  return order;
}

// A comma-separated `status` replaces the default set entirely, each piece trimmed. For example,
// "ready, preparing" gives {"ready", "preparing"}.
PanelReply PanelModel::orders_open(const Call& call) {
  std::set<std::string, std::less<>> wanted = kOpenStatuses;
  if (const auto statuses = text(call.body, "status")) {
    wanted.clear();
    std::string_view rest = *statuses;
    while (!rest.empty()) {
      // Once no comma is left, `find` gives npos and the piece is the whole remainder.
      const std::string_view one = rest.substr(0, rest.find(','));
      wanted.insert(trimmed(one));
      // Removing the piece plus its comma, capped at the remaining size, empties `rest` after the
      // last piece and ends the loop.
      rest.remove_prefix(std::min(rest.size(), one.size() + 1));
    }
  }
  json out = json::array();
  for (const json& order : list_member(state_, "orders")) {
    // Settled orders are left out even when their status was asked for.
    if (!order.value("settled", false) && wanted.contains(order.value("status", ""))) {
      out.push_back(order);
    }
  }
  return PanelReply::ok(std::move(out));
}

// Reports the new-order flag and clears it in the same call, so a second poll answers false unless
// the flag has been set again in between.
PanelReply PanelModel::orders_poll(const Call&) {
  json& alert = state_["alert"];
  const bool has_new = alert.value("has_new", false);
  alert["has_new"] = false;
  return PanelReply::ok({{"has_new", has_new}});
}

PanelReply PanelModel::staff_order(const Call& call) {
  auto lines = cart_lines(call.body);
  if (!lines) return missing("items");
  number_lines(*lines);
  const std::int64_t id = next_id();
  // The display number is the count of stored orders plus one: with 3 orders stored, the new one
  // gets number 4.
  json order = {{"id", id},
                {"number", static_cast<std::int64_t>(list_member(state_, "orders").size()) + 1},
                {"status", "pending"},
                {"customer_phone", text(call.body, "phone").value_or("")},
                {"table", text(call.body, "table").value_or("")},
                {"is_takeaway", flag(call.body, "is_takeaway")},
                {"items", std::move(*lines)},
                {"discount", nullptr},
                {"pager_number", nullptr},
                {"assigned_staff_id", nullptr},
                {"created_at", call.caller.now},
                {"created_by", call.caller.user_id},
                {"settled", false},
                {"payment", nullptr}};
  // Totals are computed before the order is stored, so the stored record and the reply both carry
  // them.
  refresh_order_totals(order);
  state_["orders"].push_back(order);
  return PanelReply::ok({{"order_id", id},
                         {"order", order},
                         {"warnings", state_.value("order_warnings", json::array())}});
}

// Replaces or extends an open order's lines from a cart. Lines unchanged at their position keep
// their discount and sent flag, and the totals are recomputed.
PanelReply PanelModel::order_items(const Call& call) {
  auto found = order_target(call, true);
  if (!found) return found.error();
  json* order = *found;
  auto lines = cart_lines(call.body);
  if (!lines) return missing("items");
  // An edit that names the status it was made against is refused, nothing changed, once the order
  // has moved on from it: the cart it carries was meant for the order as it was then.
  if (const auto expected = text(call.body, "expected_status");
      expected && *expected != (*order).value("status", "")) {
    // This refusal comes before any change, so the order stays as it was.
    return conflict("the order is no longer " + *expected);
  }
  // An order the kitchen has (no longer pending) takes the cart as lines added to it: the panel
  // sends only the new ones. A pending order takes the cart as its whole list of lines.
  if ((*order).value("status", "") != "pending") {
    // The existing lines come first and the cart's lines are appended after them, so old lines
    // keep their positions and match themselves in the loop below.
    json added = (*order)["items"].is_array() ? (*order)["items"] : json::array();
    for (json& line : *lines) added.push_back(std::move(line));
    *lines = std::move(added);
  }
  // `before` still refers to the order's current lines, because they are replaced only after this
  // loop.
  const json& before = (*order)["items"];
  // Lines are matched by position on name, price and qty. For example, a pending order [A×1
  // discounted, B×2] given the cart [A×1, B×3] keeps A's discount, while B×3 starts with no
  // discount and unsent.
  for (std::size_t i = 0; i < lines->size(); ++i) {
    json& line = (*lines)[i];
    // A line that stays as it was keeps its discount and whether it went to preparation.
    if (i < before.size() && before[i].value("name", "") == line["name"] &&
        before[i].value("price", json()) == line["price"] && before[i]["qty"] == line["qty"]) {
      line["discount"] = before[i].value("discount", json());
      line["sent"] = before[i].value("sent", false);
    }
  }
  // Renumbering after the merge makes line ids follow the new positions.
  number_lines(*lines);
  (*order)["items"] = std::move(*lines);
  // `is_takeaway` changes only when the body carries the member, so omitting it keeps the order's
  // value.
  if (member(call.body, "is_takeaway")) (*order)["is_takeaway"] = flag(call.body, "is_takeaway");
  refresh_order_totals(*order);
  return PanelReply::ok({{"order_id", call.id},
                         {"order", *order},
                         {"warnings", state_.value("order_warnings", json::array())}});
}

namespace {

// Accepts a "percent" type from 0 to 100 or an "amount" type of at least 0. Anything else, or a
// missing value, gives nullopt.
std::optional<json> discount_from(const json& body) {
  const auto type = text(body, "discount_type");
  const auto value = decimal(body, "discount_value");
  if (!type || (*type != "percent" && *type != "amount") || !value || *value < 0 ||
      (*type == "percent" && *value > 100)) {
    return std::nullopt;
  }
  return json{{"type", *type}, {"value", *value}};
}

}  // namespace

// An order's or (with the path's index) one line's discount, given or removed.
PanelReply PanelModel::discount(const Call& call) {
  auto found = order_target(call, true);
  if (!found) return found.error();
  json* order = *found;
  json* target = order;
  // A path pattern with `{index}` targets that line instead of the whole order. An index at or
  // past the line count is refused as not found.
  if (call.pattern.find("{index}") != std::string_view::npos) {
    json& lines = (*order)["items"];
    if (call.index >= static_cast<std::int64_t>(lines.size())) return not_found("order line");
    target = &lines[call.index];
  }
  json discount = nullptr;
  // A path ending in "/remove" clears the discount and ignores the body. Any other path needs a
  // valid discount in the body.
  if (!call.pattern.ends_with("/remove")) {
    auto given = discount_from(call.body);
    if (!given) return missing("discount_value");
    discount = std::move(*given);
  }
  (*target)["discount"] = std::move(discount);
  // The whole order is refreshed because a line discount also changes the base for the order
  // discount.
  refresh_order_totals(*order);
  return PanelReply::ok(*order);
}

// Reports a balance of 0 when no credits object exists or the phone is absent; a missing phone
// looks up the empty key.
PanelReply PanelModel::credits_lookup(const Call& call) {
  const std::string phone = text(call.body, "phone").value_or("");
  const json& credits = state_["credits"];
  const auto found = credits.is_object() ? credits.find(phone) : credits.end();
  return PanelReply::ok({{"phone", phone}, {"balance", found != credits.end() ? *found : json(0)}});
}

// The customer's credit (by the order's phone) pays first, up to the total; the methods pay the
// rest: a single method all of it, a mixed payment exactly it in its three amounts.
PanelReply PanelModel::order_settle(const Call& call) {
  auto found = order_target(call, true);
  if (!found) return found.error();
  json* order = *found;
  const std::string method = text(call.body, "method").value_or("");
  static const std::set<std::string, std::less<>> kMethods = {"cash", "card", "transfer", "mixed"};
  if (!kMethods.contains(method)) return missing("method");
  // An order patched in by a test may carry no total (or one of another type): it counts as 0.
  const json& total_value = order->contains("total") ? (*order)["total"] : json();
  // Only a numeric total counts, read as an integer; anything else is 0.
  const std::int64_t total = total_value.is_number() ? total_value.get<std::int64_t>() : 0;
  // A settlement that names the total it was shown is refused, nothing changed, at another.
  if (const auto shown = whole(call.body, "shown_total"); shown && *shown != total) {
    return conflict("the order's total is now " + std::to_string(total));
  }
  json& credits = state_["credits"];
  const std::string phone = order->value("customer_phone", "");
  std::int64_t credit = 0;
  if (credits.is_object() && credits.contains(phone) && credits[phone].is_number()) {
    // The credit used is clamped between 0 and the total. For example, a total of 71500 with a
    // balance of 100000 uses 71500, leaves 0 payable and later leaves 28500 on the balance.
    credit = std::clamp<std::int64_t>(credits[phone].get<std::int64_t>(), 0, total);
  }
  const std::int64_t payable = total - credit;
  json payment = {{"method", method}};
  std::int64_t paid = 0;
  // A single method puts the whole payable amount on its channel and 0 on the others, so it always
  // adds up. "mixed" requires all three amounts, each at least 0.
  for (const char* channel : {"cash", "card", "transfer"}) {
    const auto amount = whole(call.body, channel);
    if (method == "mixed" && (!amount || *amount < 0)) return missing(channel);
    payment[channel] = method == "mixed" ? *amount : (method == channel ? payable : 0);
    paid += payment[channel].get<std::int64_t>();
  }
  // For example, with 50000 payable, mixed cash 20000 and card 30000 with transfer 0 passes, while
  // any other sum is refused with 422.
  if (paid != payable) {
    return PanelReply::refused(422, "validation_error",
                               "the amounts must make " + std::to_string(payable));
  }
  // The credit is deducted only after the amounts pass, so a refused settlement spends nothing.
  if (credit > 0) {
    payment["credit"] = credit;
    credits[phone] = credits[phone].get<std::int64_t>() - credit;
  }
  (*order)["settled"] = true;
  (*order)["status"] = "completed";
  (*order)["settled_at"] = call.caller.now;
  // How it was paid, as the panel's order cards read it.
  (*order)["settlement"] = {
      {"method", method},
      {"details",
       {{"cash", payment["cash"]}, {"card", payment["card"]}, {"transfer", payment["transfer"]}}}};
  (*order)["payment"] = std::move(payment);
  return PanelReply::ok(*order);
}

namespace {

// A removal's reason (always for a whole order; for a line only when the order is settled or the
// line prepared), and for a settled order the refund card: the refusal when one is missing.
std::optional<PanelReply> removal_refusal(const json& order, const json& body,
                                          bool reason_needed = true) {
  // A reason that is only whitespace counts as missing. Settled orders always need one, whatever
  // `reason_needed` says.
  if ((reason_needed || order.value("settled", false)) &&
      trimmed(text(body, "reason").value_or("")).empty()) {
    return missing("reason");
  }
  // Only settled orders need refund card details.
  if (!order.value("settled", false)) return std::nullopt;
  // The card number must be exactly 16 characters, all digits.
  const std::string card = text(body, "card_number").value_or("");
  if (card.size() != 16 || !std::all_of(card.begin(), card.end(),
                                        [](unsigned char c) { return std::isdigit(c) != 0; })) {
    return missing("card_number");
  }
  // The checks run in order: reason, card number, first name, last name. The first one missing is
  // the one reported.
  for (const char* name : {"card_holder_first_name", "card_holder_last_name"}) {
    if (trimmed(text(body, name).value_or("")).empty()) return missing(name);
  }
  return std::nullopt;
}

}  // namespace

// This uses `order_target` without the open check, so a settled order can be trashed, which then
// calls for the refund card.
PanelReply PanelModel::order_trash(const Call& call) {
  auto found = order_target(call, false);
  if (!found) return found.error();
  json* order = *found;
  if ((*order)["status"] == "trashed") return conflict("the order was removed before");
  if (auto refusal = removal_refusal(*order, call.body)) return *refusal;
  (*order)["status"] = "trashed";
  (*order)["trash_reason"] = trimmed(text(call.body, "reason").value_or(""));
  return PanelReply::ok(*order);
}

// Takes `qty` off the line at `item_index`, removing the line when nothing is left. A reason is
// required only when the line is prepared or the order is settled.
PanelReply PanelModel::line_delete(const Call& call) {
  auto found = order_target(call, false);
  if (!found) return found.error();
  json* order = *found;
  if ((*order)["status"] == "trashed") return conflict("the order was removed before");
  json& lines = (*order)["items"];
  const auto index = whole(call.body, "item_index");
  const auto qty = decimal(call.body, "qty");
  // The index is validated before the quantity, so a body missing both reports `item_index`.
  if (!index || *index < 0 || *index >= static_cast<std::int64_t>(lines.size())) {
    return missing("item_index");
  }
  if (!qty || *qty <= 0) return missing("qty");
  json& line = lines[*index];
  if (auto refusal = removal_refusal(*order, call.body, line.value("prepared", false))) {
    return *refusal;
  }
  // `line_id` is optional; when given, it must name the line at the index, which guards against
  // positions having shifted.
  if (const auto line_id = text(call.body, "line_id"); line_id && line["line_id"] != *line_id) {
    return conflict("line_id does not name that line");
  }
  // For example, qty 3 minus 1 stores the integer 2, qty 2.5 minus 1 stores 1.5, and qty 3 minus 5
  // erases the line.
  const double left = decimal(line, "qty").value_or(0) - *qty;
  if (left <= 0) {
    lines.erase(lines.begin() + *index);
  } else {
    line["qty"] = std::trunc(left) == left ? json(static_cast<std::int64_t>(left)) : json(left);
  }
  // An erased line leaves later ids unchanged, since lines are not renumbered here.
  refresh_order_totals(*order);
  return PanelReply::ok(*order);
}

// Works only when the cashier's order routing mode is "auto". It gives the order to the first
// active staff member in list order, sets it to "preparing" whatever its status, and marks every
// line sent.
PanelReply PanelModel::order_auto_assign(const Call& call) {
  auto found = order_target(call, true);
  if (!found) return found.error();
  json* order = *found;
  const json routing = state_["cashier_settings"].value("order_routing", json::object());
  if (routing.value("mode", "") != "auto") return conflict("automatic assignment is off");
  for (const json& staff : list_member(state_, "staff")) {
    if (!staff.value("active", false)) continue;
    (*order)["assigned_staff_id"] = staff["user_id"];
    (*order)["status"] = "preparing";
    for (json& line : (*order)["items"]) line["sent"] = true;
    return PanelReply::ok({{"order_id", call.id}, {"staff", staff}});
  }
  // Reached when no staff entry is active, including when the list is empty.
  return conflict("no staff is at work");
}

PanelReply PanelModel::active_staff(const Call&) {
  json out = json::array();
  for (const json& staff : list_member(state_, "staff")) {
    if (staff.value("active", false)) out.push_back(staff);
  }
  return PanelReply::ok({{"staff", std::move(out)}});
}

// The staff member must exist but need not be active. Only a pending or confirmed order moves to
// "preparing", and every line is marked sent.
PanelReply PanelModel::order_assign(const Call& call) {
  auto found = order_target(call, true);
  if (!found) return found.error();
  json* order = *found;
  const auto staff_id = whole(call.body, "staff_id");
  if (!staff_id) return missing("staff_id");
  if (find_by("staff", "user_id", *staff_id) == nullptr) return not_found("staff member");
  (*order)["assigned_staff_id"] = *staff_id;
  if ((*order)["status"] == "pending" || (*order)["status"] == "confirmed") {
    (*order)["status"] = "preparing";
  }
  for (json& line : (*order)["items"]) line["sent"] = true;
  return PanelReply::ok(*order);
}

PanelReply PanelModel::order_status(const Call& call) {
  auto found = order_target(call, true);
  if (!found) return found.error();
  json* order = *found;
  const std::string status = text(call.body, "status").value_or("");
  // Only these three statuses are accepted; any other value or a missing one is refused as
  // missing.
  if (status != "preparing" && status != "ready" && status != "completed") return missing("status");
  (*order)["status"] = status;
  // The kitchen is done with every line of a ready or completed order.
  if (status != "preparing") {
    // "preparing" leaves the lines' `prepared` flags as they were.
    for (json& line : (*order)["items"]) line["prepared"] = true;
  }
  return PanelReply::ok(*order);
}

// Marks every line as sent, including lines already sent.
PanelReply PanelModel::order_send_new_items(const Call& call) {
  auto found = order_target(call, true);
  if (!found) return found.error();
  json* order = *found;
  for (json& line : (*order)["items"]) line["sent"] = true;
  return PanelReply::ok(*order);
}

PanelReply PanelModel::order_pager(const Call& call) {
  auto found = order_target(call, true);
  if (!found) return found.error();
  json* order = *found;
  // The member must be present. An explicit null clears the pager; any other value must be a whole
  // number from 1 to 99.
  if (!call.body.contains("pager_number")) return missing("pager_number");
  const json& given = call.body["pager_number"];
  const auto number = whole(call.body, "pager_number");
  if (!given.is_null() && (!number || *number < 1 || *number > 99)) return missing("pager_number");
  (*order)["pager_number"] = given.is_null() ? json() : json(*number);
  return PanelReply::ok(*order);
}

// Lists only settled orders, leaving out settled orders that were later trashed.
PanelReply PanelModel::settled_orders(const Call&) {
  json out = json::array();
  for (const json& order : list_member(state_, "orders")) {
    if (order.value("settled", false) && order.value("status", "") != "trashed") {
      out.push_back(order);
    }
  }
  return PanelReply::ok(std::move(out));
}

}  // namespace zelkor::test_support
