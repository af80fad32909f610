// The panel model's accounting records: inventory items with their stock movements and waste,
// suppliers, purchase invoices with payments, recipe pricing, payroll, the financial summary and
// report, the drawer overview with its handovers, and the activity log.
#include <algorithm>
#include <cmath>
#include <utility>

#include "panel_model_activity.h"
#include "panel_model_books.h"

namespace zelkor::test_support {

using nlohmann::json;
using namespace panel;

namespace panel {

// Returns the first object whose member equals value, comparing numbers by value; a record lacking
// the member reads as null, so a null value finds the first such record.
json* find_in(json& list, std::string_view key, const json& value) {
  for (json& record : list) {
    if (record.is_object() && record.value(key, json()) == value) return &record;
  }
  return nullptr;
}

}  // namespace panel

namespace {

// Creates (id missing or 0) or changes (by id) a record of `list` from the named body members.
PanelReply save_record(Books& books, std::string_view list_name,
                       std::initializer_list<const char*> fields) {
  json& list = list_member(books.accounting, list_name);
  const std::int64_t id = whole(books.body, "id").value_or(0);
  // An id of 0 skips the lookup and means create; any other id must name a stored record, so an
  // unknown id is refused rather than created.
  json* record = id == 0 ? nullptr : find_in(list, "id", id);
  if (id != 0 && record == nullptr) return not_found(list_name);
  // Works on a copy, so a refused name leaves the stored record untouched; a new record takes its
  // id here, before the name check, so a refused create still uses up one id.
  json changed = record ? *record : json{{"id", books.next_id()}};
  for (const char* field : fields) {
    if (const json* value = member(books.body, field)) {
      // Only the listed members are taken from the body; text is trimmed and other values are
      // stored as sent.
      changed[field] = value->is_string() ? json(trimmed(value->get<std::string>())) : *value;
    }
  }
  // The "-" default lets a record with no name member at all pass; only a name that trims to
  // empty, such as "  ", is refused.
  if (trimmed(changed.value("name", std::string("-"))).empty()) return missing("name");
  if (record) {
    *record = changed;
  } else {
    list.push_back(changed);
  }
  return PanelReply::ok(changed);
}

// Deletes the first record whose id equals the body member named body_key; a missing member or
// unknown id answers not_found. Returning right after erase keeps the loop from stepping the
// erased iterator.
PanelReply delete_record(Books& books, std::string_view list_name, std::string_view body_key) {
  json& list = list_member(books.accounting, list_name);
  const auto id = whole(books.body, body_key);
  for (auto it = list.begin(); it != list.end(); ++it) {
    if (id && it->value("id", json()) == *id) {
      list.erase(it);
      return PanelReply::ok({{"deleted", *id}});
    }
  }
  return not_found(list_name);
}

// A plain byte substring test, so it is case-sensitive; an empty search matches every record.
bool matches_search(const json& record, const std::string& search) {
  return search.empty() || record.value("name", "").find(search) != std::string::npos;
}

// An inventory item as the lists answer it: the stored record with its stock as `quantity`, its
// value at the average cost, whether it is low, and for a packaged item (grams per unit, not a
// weight unit) its whole packages and the grams of the open one.
json item_view(const json& item) {
  // Example: stock 12, unit_cost 60000, 1000 grams per unit and reorder level 5 show value 720000,
  // not low, 12 packages and 0 open grams; a stock of 2.25 would show 2 packages and 250 open
  // grams.
  json out = item;
  const double stock = item.value("stock", 0.0);
  const double cost = item.value("unit_cost", 0.0);
  const double grams = item.value("grams_per_unit", 0.0);
  const double reorder = item.value("reorder_level", 0.0);
  out["quantity"] = stock;
  out["unit_cost"] = cost;
  out["value"] = std::llround(stock * cost);
  // A reorder level of 0 or less never marks an item low; otherwise a stock equal to the level
  // already does.
  out["low"] = reorder > 0 && stock <= reorder;
  out["is_weight_unit"] = item.value("is_weight_unit", false);
  // Weight-unit items, items without grams per unit and negative stock show no packages.
  if (grams > 0 && !out["is_weight_unit"].get<bool>() && stock >= 0) {
    const double whole_packages = std::floor(stock);
    out["packages_count"] = whole_packages;
    out["open_grams"] = std::llround((stock - whole_packages) * grams);
  } else {
    out["packages_count"] = 0;
    out["open_grams"] = 0;
  }
  return out;
}

// Categories are gathered from every item whatever the filters, without repeats, in first-seen
// order; the search is trimmed but the category must match exactly. The totals cover only the
// items shown: the seeded three give 720000 + 8750000 + 585000 = 10055000.
PanelReply inventory_list(Books& books) {
  const std::string search = trimmed(text(books.body, "search").value_or(""));
  const std::string category = text(books.body, "category").value_or("");
  json items = json::array();
  json categories = json::array();
  std::int64_t total_value = 0;
  int low_count = 0;
  for (const json& item : list_member(books.accounting, "inventory")) {
    const std::string own = item.value("category", "");
    if (!own.empty() &&
        std::find(categories.begin(), categories.end(), json(own)) == categories.end()) {
      categories.push_back(own);
    }
    if (matches_search(item, search) && (category.empty() || own == category)) {
      json shown = item_view(item);
      total_value += shown["value"].get<std::int64_t>();
      if (shown["low"].get<bool>()) ++low_count;
      items.push_back(std::move(shown));
    }
  }
  return PanelReply::ok({{"items", std::move(items)},
                         {"categories", std::move(categories)},
                         {"total_value", total_value},
                         {"low_count", low_count}});
}

// Any movement of the item, waste included, blocks the delete with a conflict; a missing id passes
// this loop and delete_record then answers not_found.
PanelReply inventory_delete(Books& books) {
  const auto id = whole(books.body, "id");
  for (const json& movement : list_member(books.accounting, "movements")) {
    if (id && movement.value("item_id", json()) == *id) {
      return conflict("این قلم گردش انبار دارد و حذف نمی‌شود.");
    }
  }
  return delete_record(books, "inventory", "id");
}

// Every type other than in, out and adjust gets the waste label.
const char* movement_label(const std::string& type) {
  if (type == "in") return "Stock in";
  if (type == "out") return "Stock out";
  if (type == "adjust") return "Count";
  return "Waste";
}

// Records a stock movement of an item and changes its stock by `change`; the movement carries
// the change, the stock after it and the item's average cost at that time.
PanelReply move_stock(Books& books, std::int64_t item_id, std::string type, double change,
                      json extra) {
  // An unknown item is refused before anything changes. Stock has no lower bound, so an out or
  // waste larger than the stock leaves it negative.
  json* item = find_in(list_member(books.accounting, "inventory"), "id", item_id);
  if (item == nullptr) return not_found("inventory item");
  const double balance = item->value("stock", 0.0) + change;
  (*item)["stock"] = balance;
  const std::string label = movement_label(type);
  // update lets these members overwrite any of the same name in extra, so a caller cannot set the
  // id or quantities there; unit_cost is read after any cost change by the caller, so the movement
  // records the new average.
  extra.update(json{{"id", books.next_id()},
                    {"item_id", item_id},
                    {"type", std::move(type)},
                    {"type_label", label},
                    {"amount", change},
                    {"qty_change", change},
                    {"balance_after", balance},
                    {"unit_cost", item->value("unit_cost", 0.0)},
                    {"created_at", books.caller.now}});
  // A missing or empty date takes the caller's clock, so every stored movement has one.
  if (!extra.contains("date") || extra["date"] == "") extra["date"] = books.caller.now;
  list_member(books.accounting, "movements").push_back(extra);
  return PanelReply::ok(extra);
}

PanelReply inventory_stock(Books& books) {
  const auto item_id = whole(books.body, "item_id");
  const std::string mode = text(books.body, "mode").value_or("");
  const auto amount = decimal(books.body, "amount");
  if (!item_id) return missing("item_id");
  if (mode != "in" && mode != "out" && mode != "adjust") return missing("mode");
  // in and out need an amount above 0; adjust accepts 0, which counts the stock down to nothing.
  if (!amount || *amount < 0 || (mode != "adjust" && *amount == 0)) return missing("amount");
  json* item = find_in(list_member(books.accounting, "inventory"), "id", *item_id);
  const double stock = item ? item->value("stock", 0.0) : 0.0;
  // adjust turns the counted amount into a change against the current stock: stock 12 counted as
  // 10 gives -2. An unknown item reads as stock 0 here and is then refused in move_stock.
  const double change = mode == "in" ? *amount : mode == "out" ? -*amount : *amount - stock;
  // A priced entry moves the average cost: weighted by quantity for an entry, set by a count.
  const std::int64_t price = whole(books.body, "unit_price").value_or(0);
  // Example for an entry: stock 12 at 60000 plus 8 at 70000 gives (12 × 60000 + 8 × 70000) / 20 =
  // 64000. Negative stock weighs as 0; for a count, or when the sum is not above 0, the price
  // becomes the cost outright. An out leaves the cost alone.
  if (item && price > 0 && mode != "out") {
    const double cost = item->value("unit_cost", 0.0);
    (*item)["unit_cost"] =
        mode == "in" && stock + *amount > 0
            ? (std::max(stock, 0.0) * cost + *amount * price) / (std::max(stock, 0.0) + *amount)
            : static_cast<double>(price);
  }
  // The movement keeps the price given, 0 when none, with an empty reason.
  return move_stock(
      books, *item_id, mode, change,
      {{"unit_price", price}, {"reason", ""}, {"note", text(books.body, "note").value_or("")}});
}

// Answers every movement of the item, waste included, in stored order, with the item as the lists
// show it; a missing id or unknown item answers not_found.
PanelReply inventory_movements(Books& books) {
  const auto item_id = whole(books.body, "item_id");
  json* item =
      item_id ? find_in(list_member(books.accounting, "inventory"), "id", *item_id) : nullptr;
  if (item == nullptr) return not_found("inventory item");
  json movements = json::array();
  for (const json& movement : list_member(books.accounting, "movements")) {
    if (movement.value("item_id", json()) == *item_id) movements.push_back(movement);
  }
  return PanelReply::ok({{"item", item_view(*item)}, {"movements", std::move(movements)}});
}

// Waste records by `reason` (a key) and by their Jalali `date` between `from` and `to` (texts
// of one form, so they compare as texts), with their count, quantity and amount, per reason too.
PanelReply waste_list(Books& books) {
  const std::string reason = text(books.body, "reason").value_or("");
  const std::string from = text(books.body, "from").value_or("");
  const std::string to = text(books.body, "to").value_or("");
  const json& reasons = books.accounting["waste_reasons"];
  json items = json::array();
  double qty = 0;
  std::int64_t amount = 0;
  json totals = json::object();
  for (const json& movement : list_member(books.accounting, "movements")) {
    // A missing date reads as empty, which fails any from filter.
    const std::string date = movement.value("date", "");
    // The to bound compares only the date's first to.size() characters, so a bound that is a
    // prefix of the dates, such as a year and month, takes every day it covers.
    if (movement.value("type", "") != "waste" ||
        (!reason.empty() && movement.value("reason", "") != reason) ||
        (!from.empty() && date < from) || (!to.empty() && date.substr(0, to.size()) > to)) {
      continue;
    }
    items.push_back(movement);
    qty += movement.value("qty", 0.0);
    amount += movement.value("amount_value", std::int64_t{0});
    // Totals are keyed by reason in a JSON object, so reason_totals come out in key order, one
    // entry per reason, carrying the label of the last movement seen.
    json& total = totals[movement.value("reason", "")];
    total["label"] = movement.value("reason_label", "");
    total["amount"] =
        total.value("amount", std::int64_t{0}) + movement.value("amount_value", std::int64_t{0});
    total["count"] = total.value("count", 0) + 1;
  }
  json reason_totals = json::array();
  for (auto& [key, total] : totals.items()) reason_totals.push_back(total);
  // Only the answered copies change: amount becomes the money value, while stored movements keep
  // the negative quantity there. Unfiltered, the seed gives 2 records, qty 10.5 and amount 1250000
  // + 15000 = 1265000.
  for (json& entry : items) entry["amount"] = entry.value("amount_value", std::int64_t{0});
  return PanelReply::ok({{"reasons", reasons},
                         {"summary", {{"count", items.size()}, {"qty", qty}, {"amount", amount}}},
                         {"reason_totals", std::move(reason_totals)},
                         {"items", std::move(items)}});
}

// Checks run in the order item_id, qty, reason, item; the reason must be a key of waste_reasons,
// whose value becomes the label. The money value is fixed at the current cost, so 0.5 at 2500000
// gives 1250000; an empty date falls to the clock in move_stock.
PanelReply waste_register(Books& books) {
  const auto item_id = whole(books.body, "item_id");
  const auto qty = decimal(books.body, "qty");
  const std::string reason = text(books.body, "reason").value_or("");
  if (!item_id) return missing("item_id");
  if (!qty || *qty <= 0) return missing("qty");
  const json& reasons = books.accounting["waste_reasons"];
  if (!reasons.is_object() || !reasons.contains(reason)) return missing("reason");
  json* item = find_in(list_member(books.accounting, "inventory"), "id", *item_id);
  if (item == nullptr) return not_found("inventory item");
  const double cost = item->value("unit_cost", 0.0);
  return move_stock(books, *item_id, "waste", -*qty,
                    {{"reason", reason},
                     {"reason_label", reasons[reason]},
                     {"item_name", item->value("name", "")},
                     {"item_unit", item->value("unit", "")},
                     {"qty", *qty},
                     {"amount_value", std::llround(*qty * cost)},
                     {"date", text(books.body, "date").value_or("")},
                     {"note", text(books.body, "note").value_or("")}});
}

// Deletes a waste record and gives its quantity back to the item's stock.
PanelReply waste_delete(Books& books) {
  const auto id = whole(books.body, "movement_id");
  json& movements = list_member(books.accounting, "movements");
  for (auto it = movements.begin(); it != movements.end(); ++it) {
    // Only a waste movement can be deleted here; another type with that id answers not_found. The
    // stock gets back the stored qty, and the record is removed even when its item is gone.
    if (id && it->value("id", json()) == *id && it->value("type", "") == "waste") {
      json* item =
          find_in(list_member(books.accounting, "inventory"), "id", it->value("item_id", json()));
      if (item) (*item)["stock"] = item->value("stock", 0.0) + it->value("qty", 0.0);
      movements.erase(it);
      return PanelReply::ok({{"deleted", *id}});
    }
  }
  return not_found("waste record");
}

// Suppliers by `search`, each with what the business owes it: its own `payable` plus what its
// purchase invoices still lack.
PanelReply suppliers_list(Books& books) {
  const std::string search = trimmed(text(books.body, "search").value_or(""));
  json out = json::array();
  std::int64_t total = 0;
  for (const json& supplier : list_member(books.accounting, "suppliers")) {
    if (!matches_search(supplier, search)) continue;
    json shown = supplier;
    // In the seed the first supplier owes 0, its one invoice being fully paid, and the second owes
    // 1200000 from its own payable; the cash invoice has supplier 0, which no seeded supplier has.
    std::int64_t payable = supplier.value("payable", std::int64_t{0});
    for (const json& invoice : list_member(books.accounting, "invoices")) {
      if (invoice.value("supplier_id", json()) == supplier.value("id", json())) {
        payable += invoice.value("remaining", std::int64_t{0});
      }
    }
    shown["payable"] = payable;
    total += payable;
    out.push_back(std::move(shown));
  }
  return PanelReply::ok({{"suppliers", std::move(out)}, {"total_payable", total}});
}

// Whole money of a quantity at a unit price.
std::int64_t line_amount(const json& line) {
  // Rounds to whole money after multiplying, so 2.5 at 1500 gives 3750; a missing member counts as
  // 0.
  return std::llround(decimal(line, "quantity").value_or(0) *
                      whole(line, "unit_price").value_or(0));
}

// Recomputes an invoice's figures from its lines, discount and payments: `gross_amount` (the
// lines), `total_amount` (after the discount, also as `total`), `paid_amount` (also `paid`),
// `remaining`, `status` (unpaid, partial or paid) and `item_count`; each line gets its `amount`.
void refresh_invoice(json& invoice) {
  std::int64_t gross = 0;
  for (json& item : invoice["items"]) {
    item["amount"] = line_amount(item);
    gross += item["amount"].get<std::int64_t>();
  }
  const std::int64_t total = gross - invoice.value("discount_amount", std::int64_t{0});
  std::int64_t paid = 0;
  for (const json& payment : invoice["payments"]) paid += payment.value("amount", std::int64_t{0});
  invoice["gross_amount"] = gross;
  invoice["total"] = total;
  invoice["total_amount"] = total;
  invoice["paid"] = paid;
  invoice["paid_amount"] = paid;
  invoice["remaining"] = total - paid;
  invoice["item_count"] = invoice["items"].size();
  // A total of 0 with nothing paid still reads unpaid; paying more than the total reads paid with
  // a negative remaining. Seed: 5 × 60000 = 300000 fully paid, and 100 × 1500 − 5000 = 145000
  // unpaid.
  invoice["status"] = paid == 0 ? "unpaid" : paid >= total ? "paid" : "partial";
}

// Invoices by `status` (all when empty or "all") with their count and sums.
PanelReply invoices_list(Books& books) {
  const std::string status = text(books.body, "status").value_or("");
  json out = json::array();
  std::int64_t total = 0;
  std::int64_t paid = 0;
  std::int64_t remaining = 0;
  for (const json& invoice : list_member(books.accounting, "invoices")) {
    // Sums the stored figures without recomputing them, so they are as current as the last
    // refresh_invoice; the seed answers count 2, total 445000, paid 300000, remaining 145000.
    if (status.empty() || status == "all" || invoice.value("status", "") == status) {
      total += invoice.value("total_amount", std::int64_t{0});
      paid += invoice.value("paid_amount", std::int64_t{0});
      remaining += invoice.value("remaining", std::int64_t{0});
      out.push_back(invoice);
    }
  }
  json summary = {
      {"count", out.size()}, {"total", total}, {"paid", paid}, {"remaining", remaining}};
  return PanelReply::ok({{"summary", std::move(summary)},
                         {"invoices", std::move(out)},
                         {"warehouses", books.accounting["warehouses"]},
                         {"suppliers", books.accounting["suppliers"]}});
}

// Answers the invoice together with its lines and payments as separate members and the payment
// methods map; a missing id or unknown invoice answers not_found.
PanelReply invoices_get(Books& books) {
  const auto id = whole(books.body, "id");
  json* invoice = id ? find_in(list_member(books.accounting, "invoices"), "id", *id) : nullptr;
  if (invoice == nullptr) return not_found("invoice");
  return PanelReply::ok({{"invoice", *invoice},
                         {"items", (*invoice)["items"]},
                         {"payments", (*invoice)["payments"]},
                         {"methods", books.accounting["payment_methods"]}});
}

// Books a purchased line into stock: an entry of the quantity that moves the item's average
// cost, weighted by quantity, and remembers the invoice it came with.
void book_line(Books& books, std::int64_t item_id, const json& line, std::int64_t invoice_id) {
  // The item must exist, as it is dereferenced unchecked; invoices_save checks or creates each
  // line's item before booking it.
  json* item = find_in(list_member(books.accounting, "inventory"), "id", item_id);
  const double quantity = decimal(line, "quantity").value_or(0);
  const double price = static_cast<double>(whole(line, "unit_price").value_or(0));
  // Negative stock weighs as 0. Stock 12 at 60000 plus 8 bought at 70000 gives 64000; a new item
  // with stock 0 and cost 0 simply takes the line's price.
  const double stock = std::max(item->value("stock", 0.0), 0.0);
  if (stock + quantity > 0) {
    (*item)["unit_cost"] =
        (stock * item->value("unit_cost", 0.0) + quantity * price) / (stock + quantity);
  }
  // Runs after the cost change so the movement records the new average; its invoice_id is how
  // invoices_delete finds the stock to take back.
  move_stock(
      books, item_id, "in", quantity,
      {{"reason", "purchase"}, {"note", ""}, {"unit_price", price}, {"invoice_id", invoice_id}});
}

// A new purchase invoice. The supplier is optional (0: a cash purchase without one); each line
// needs a quantity above 0 and, when it names a stock item, a known one; the discount may not
// exceed the lines' sum. A line with a stock item enters its stock; a line with only a name
// makes a new stock item of that name first.
PanelReply invoices_save(Books& books) {
  const std::int64_t supplier_id = whole(books.body, "supplier_id").value_or(0);
  const json* items = member(books.body, "items");
  json* supplier = supplier_id == 0
                       ? nullptr
                       : find_in(list_member(books.accounting, "suppliers"), "id", supplier_id);
  // An unknown nonzero supplier is refused; 0 means a purchase without one.
  if (supplier_id != 0 && supplier == nullptr) return missing("supplier_id");
  if (items == nullptr || !items->is_array() || items->empty()) return missing("items");
  std::int64_t gross = 0;
  // Every line is checked before anything is created, so a refusal leaves the records and the id
  // counter unchanged.
  for (const json& line : *items) {
    if (!(decimal(line, "quantity").value_or(0) > 0)) return missing("items");
    const std::int64_t item_id = whole(line, "inventory_item_id").value_or(0);
    if (item_id != 0 && !find_in(list_member(books.accounting, "inventory"), "id", item_id)) {
      return not_found("inventory item");
    }
    gross += line_amount(line);
  }
  const std::int64_t discount = whole(books.body, "discount_amount").value_or(0);
  if (discount < 0 || discount > gross) return missing("discount_amount");
  const std::int64_t warehouse_id = whole(books.body, "warehouse_id").value_or(0);
  // An unknown or missing warehouse is accepted with an empty name.
  const json* warehouse = find_in(books.accounting["warehouses"], "id", warehouse_id);
  const std::string date = text(books.body, "invoice_date").value_or("");
  json invoice = {{"id", books.next_id()},
                  {"invoice_no", trimmed(text(books.body, "invoice_no").value_or(""))},
                  {"supplier_id", supplier_id},
                  {"supplier_name", supplier ? (*supplier)["name"] : json("")},
                  {"warehouse_id", warehouse_id},
                  {"warehouse_name", warehouse ? warehouse->value("name", "") : ""},
                  {"invoice_date", date},
                  {"date", date},
                  {"discount_amount", discount},
                  {"note", text(books.body, "note").value_or("")},
                  {"items", *items},
                  {"payments", json::array()}};
  const std::int64_t invoice_id = invoice["id"];
  // The invoice keeps the lines as sent, so a line that creates an item carries no
  // inventory_item_id on the invoice and only its movement links them. A line with neither an item
  // nor a name stays on the invoice but books no stock.
  for (const json& line : *items) {
    std::int64_t item_id = whole(line, "inventory_item_id").value_or(0);
    const std::string name = trimmed(text(line, "name").value_or(""));
    if (item_id == 0 && !name.empty()) {
      item_id = books.next_id();
      list_member(books.accounting, "inventory")
          .push_back({{"id", item_id},
                      {"name", name},
                      {"unit", trimmed(text(line, "unit").value_or(""))},
                      {"category", ""},
                      {"grams_per_unit", decimal(line, "grams_per_unit").value_or(0)},
                      {"is_weight_unit", false},
                      {"reorder_level", 0},
                      {"notes", ""},
                      {"unit_cost", 0},
                      {"stock", 0}});
    }
    if (item_id != 0) book_line(books, item_id, line, invoice_id);
  }
  // Figures are computed after the stock is booked; with no payments yet, paid is 0, so a new
  // invoice reads unpaid.
  refresh_invoice(invoice);
  list_member(books.accounting, "invoices").push_back(invoice);
  return PanelReply::ok(invoice);
}

// Deletes an invoice and takes back the stock its lines brought in.
PanelReply invoices_delete(Books& books) {
  const auto id = whole(books.body, "id");
  json& invoices = list_member(books.accounting, "invoices");
  json* invoice = id ? find_in(invoices, "id", *id) : nullptr;
  if (invoice == nullptr) return not_found("invoice");
  json& movements = list_member(books.accounting, "movements");
  // Each movement tied to the invoice is undone by its qty_change and removed; erase returns the
  // next iterator, so no movement is skipped.
  for (auto it = movements.begin(); it != movements.end();) {
    if (it->value("invoice_id", json()) != *id) {
      ++it;
      continue;
    }
    json* item =
        find_in(list_member(books.accounting, "inventory"), "id", it->value("item_id", json()));
    if (item) (*item)["stock"] = item->value("stock", 0.0) - it->value("qty_change", 0.0);
    it = movements.erase(it);
  }
  // The pointer still points into invoices, since only movements and inventory changed, so its
  // offset from the first element is the index to erase.
  invoices.erase(invoices.begin() + (invoice - &invoices[0]));
  return PanelReply::ok({{"deleted", *id}});
}

// The amount must be above 0 but has no cap: paying beyond the total reads paid with a negative
// remaining. The label comes from payment_methods, "card" giving "Card", or is the method text
// itself when unknown or empty.
PanelReply invoices_pay(Books& books) {
  const auto id = whole(books.body, "invoice_id");
  const auto amount = whole(books.body, "amount");
  json* invoice = id ? find_in(list_member(books.accounting, "invoices"), "id", *id) : nullptr;
  if (invoice == nullptr) return not_found("invoice");
  if (!amount || *amount <= 0) return missing("amount");
  const std::string method = text(books.body, "method").value_or("");
  const json& methods = books.accounting["payment_methods"];
  const json label =
      methods.is_object() && methods.contains(method) ? methods[method] : json(method);
  (*invoice)["payments"].push_back({{"id", books.next_id()},
                                    {"amount", *amount},
                                    {"method", method},
                                    {"method_label", label},
                                    {"date", text(books.body, "date").value_or("")},
                                    {"note", text(books.body, "note").value_or("")}});
  refresh_invoice(*invoice);
  return PanelReply::ok(*invoice);
}

// Searches every invoice for the payment id; the first match is removed and its invoice is
// recomputed and answered.
PanelReply invoices_payment_delete(Books& books) {
  const auto id = whole(books.body, "payment_id");
  for (json& invoice : list_member(books.accounting, "invoices")) {
    json& payments = invoice["payments"];
    for (auto it = payments.begin(); it != payments.end(); ++it) {
      if (id && it->value("id", json()) == *id) {
        payments.erase(it);
        refresh_invoice(invoice);
        return PanelReply::ok(invoice);
      }
    }
  }
  return not_found("payment");
}

// A menu item's pricing as the pricing page reads it: the menu item's own fields (those the
// recipe record gives win), its mode, profit and ingredients with their stock item names, the
// material cost of the complete ingredients (grams × unit cost ÷ grams per unit), the status
// ("ok", "incomplete" when a stock item lacks grams per unit or a cost, "no_recipe") and, for an
// automatic price with a cost, the cost price rounded up to the round step.
json priced_view(Books& books, const json& menu_item, const json& record) {
  // A record without a menu item, as pricing_data sends for records the menu lacks, takes its id
  // from the record.
  json out = {{"id", menu_item.value("id", record.value("id", json()))}};
  // Record members win member by member; one missing from both reads as "".
  for (const char* field : {"name", "category", "subcategory", "is_active", "price"}) {
    out[field] = record.contains(field) ? record[field] : menu_item.value(field, json(""));
  }
  const double profit = decimal(record, "profit_percent").value_or(0);
  out["auto_price"] = flag(record, "auto_price");
  out["profit_percent"] = profit;
  json ingredients = json::array();
  double cost = 0;
  bool complete = true;
  for (const json& entry : record.value("ingredients", json::array())) {
    const json* item =
        find_in(list_member(books.accounting, "inventory"), "id", entry.value("id", json()));
    const double grams = decimal(entry, "grams").value_or(0);
    const double unit_cost = item ? item->value("unit_cost", 0.0) : 0.0;
    const double per_unit = item ? item->value("grams_per_unit", 0.0) : 0.0;
    // An ingredient whose stock item is unknown or lacks a cost or grams per unit adds nothing to
    // the cost and marks the recipe incomplete, yet is still listed with its grams and, when
    // unknown, an empty name.
    if (unit_cost > 0 && per_unit > 0) {
      cost += grams * unit_cost / per_unit;
    } else {
      complete = false;
    }
    ingredients.push_back({{"id", entry.value("id", json())},
                           {"name", item ? item->value("name", "") : ""},
                           {"grams", grams}});
  }
  // Example: the seeded coffee recipe costs 18 × 2500000 / 1000 + 150 × 60000 / 1000 = 45000 +
  // 9000 = 54000 with status ok.
  out["status"] = ingredients.empty() ? "no_recipe" : complete ? "ok" : "incomplete";
  out["ingredients"] = std::move(ingredients);
  out["cost"] = std::llround(cost);
  // A step below 1 is raised to 1, and a missing one gives 1000.
  const std::int64_t step =
      std::max<std::int64_t>(whole(books.accounting["pricing"], "round_step").value_or(1000), 1);
  // With 30% profit 54000 × 130 / 100 = 70200, over 1000 is 70.2, rounded up to 71, so 71000. The
  // 1e-9 keeps an exact multiple from rising a step: 10000 at 0% stays 10000. A manual price or
  // zero cost gives null.
  out["cost_price"] =
      out["auto_price"].get<bool>() && cost > 0
          ? json(static_cast<std::int64_t>(std::ceil(cost * (100 + profit) / 100 / step - 1e-9)) *
                 step)
          : json(nullptr);
  return out;
}

// Every menu item with its recipe record (none: manual, no recipe), then the recipe records of
// items the menu lacks; the stock items and the round step.
PanelReply pricing_data(Books& books) {
  json& pricing = books.accounting["pricing"];
  json& records = list_member(pricing, "items");
  json items = json::array();
  // The menu comes from the model's own records, not the accounting ones, so a menu item added
  // through the menu paths appears here with status no_recipe until a recipe is saved.
  for (const json& menu_item : list_member(books.state, "menu")) {
    const json* record = find_in(records, "id", menu_item.value("id", json()));
    items.push_back(priced_view(books, menu_item, record ? *record : json::object()));
  }
  // Records the menu lacks follow, in stored order.
  for (const json& record : records) {
    if (!find_in(list_member(books.state, "menu"), "id", record.value("id", json()))) {
      items.push_back(priced_view(books, json::object(), record));
    }
  }
  // The round step is answered as stored, without the lower bound priced_view applies.
  return PanelReply::ok({{"items", std::move(items)},
                         {"inventory", books.accounting["inventory"]},
                         {"round_step", pricing.value("round_step", json(1000))}});
}

// Saves a menu item's recipe: its mode, profit and ingredients (each a known stock item with
// grams above 0); answers the item as the pricing page reads it.
PanelReply pricing_save(Books& books) {
  const auto id = whole(books.body, "menu_item_id");
  json& records = list_member(books.accounting["pricing"], "items");
  const json* menu_item = id ? find_in(list_member(books.state, "menu"), "id", *id) : nullptr;
  json* record = id ? find_in(records, "id", *id) : nullptr;
  // A recipe may be saved for an id the menu has or the records already hold; one with neither, or
  // a missing id, is not_found.
  if (menu_item == nullptr && record == nullptr) return not_found("priced menu item");
  json ingredients = json::array();
  // Every ingredient is checked before storing anything; an absent or non-list member clears the
  // recipe.
  if (const json* given = member(books.body, "ingredients"); given && given->is_array()) {
    for (const json& entry : *given) {
      const json item_id = entry.value("inventory_item_id", json());
      if (!find_in(list_member(books.accounting, "inventory"), "id", item_id)) {
        return not_found("inventory item");
      }
      if (!(decimal(entry, "grams").value_or(0) > 0)) return missing("grams");
      ingredients.push_back({{"id", item_id}, {"grams", entry.value("grams", json(0))}});
    }
  }
  // A new record is added only after validation; the records live apart from the menu, so
  // menu_item stays valid across the push_back.
  if (record == nullptr) {
    records.push_back({{"id", *id}});
    record = &records.back();
  }
  (*record)["auto_price"] = whole(books.body, "auto_price").value_or(0);
  (*record)["profit_percent"] = decimal(books.body, "profit_percent").value_or(0);
  (*record)["ingredients"] = std::move(ingredients);
  return PanelReply::ok(priced_view(books, menu_item ? *menu_item : json::object(), *record));
}

// The financial summary: the stored `summary` (today's and the month's totals, the month's
// `period` and `payroll_base`) with the stock and supplier accounts worked out from the books,
// unless the stored summary gives them itself.
PanelReply summary(Books& books) {
  // Works on a copy so the computed accounts are not stored.
  json out = books.accounting["summary"].is_object() ? books.accounting["summary"] : json::object();
  // The seed gives value 10055000, count 3 and 1 low item, the stock of 3.5 at reorder level 5.
  if (!out.contains("inventory")) {
    std::int64_t value = 0;
    int count = 0;
    int low_count = 0;
    for (const json& item : list_member(books.accounting, "inventory")) {
      const json shown = item_view(item);
      value += shown["value"].get<std::int64_t>();
      ++count;
      if (shown["low"].get<bool>()) ++low_count;
    }
    out["inventory"] = {{"value", value}, {"count", count}, {"low_count", low_count}};
  }
  if (!out.contains("suppliers")) {
    // suppliers_list reads this call's own body, so a search member there narrows these figures
    // too; the seed gives 2 suppliers owing 1200000.
    const json listed = suppliers_list(books).data;
    out["suppliers"] = {{"count", listed["suppliers"].size()},
                        {"payable", listed["total_payable"]}};
  }
  return PanelReply::ok(std::move(out));
}

// Maps each pattern to its action, matched by exact text in PanelModel::accounting; the same
// patterns, through accounting_patterns, are what routes() adds, and none has placeholders.
const std::vector<std::pair<std::string_view, Action>>& accounting_routes() {
  static const std::vector<std::pair<std::string_view, Action>> routes = {
      {"/accounting/summary", summary},
      {"/accounting/inventory/list", inventory_list},
      {"/accounting/inventory/save",
       [](Books& b) {
         // stock and unit_cost are not among the fields, so they change only through stock, waste
         // and invoice actions; a new item starts without them, which the views read as 0.
         return save_record(
             b, "inventory",
             {"name", "unit", "category", "grams_per_unit", "reorder_level", "notes"});
       }},
      {"/accounting/inventory/delete", inventory_delete},
      {"/accounting/inventory/stock", inventory_stock},
      {"/accounting/inventory/movements", inventory_movements},
      {"/accounting/waste/list", waste_list},
      {"/accounting/waste/register", waste_register},
      {"/accounting/waste/delete", waste_delete},
      {"/accounting/suppliers/list", suppliers_list},
      {"/accounting/suppliers/save",
       [](Books& b) {
         // payable is not among the fields, so a supplier's own payable keeps its stored value.
         return save_record(b, "suppliers", {"name", "company", "phone", "description"});
       }},
      {"/accounting/suppliers/delete",
       [](Books& b) { return delete_record(b, "suppliers", "id"); }},
      {"/accounting/invoices/list", invoices_list},
      {"/accounting/invoices/get", invoices_get},
      {"/accounting/invoices/save", invoices_save},
      {"/accounting/invoices/delete", invoices_delete},
      {"/accounting/invoices/pay", invoices_pay},
      {"/accounting/invoices/payment-delete", invoices_payment_delete},
      {"/accounting/pricing/data", pricing_data},
      {"/accounting/pricing/save", pricing_save},
      {"/accounting/payroll/board", payroll_board},
      {"/accounting/payroll/entry-save", payroll_entry_save},
      {"/accounting/payroll/plan-save", payroll_plan_save},
      {"/accounting/payroll/entry-delete", payroll_entry_delete},
      {"/accounting/payroll/apply-month", payroll_apply_month},
      {"/accounting/report", report},
      {"/cash-drawer/overview", overview_of_drawers},
      {"/cash-drawer/detail", detail_of_drawer},
      {"/cash-drawer/receivers", receivers_of_drawers},
      {"/cash-drawer/resolve", resolve_handover},
      {"/cash-drawer/reassign", reassign_handover},
      {"/activity-log", activity_page},
  };
  return routes;
}

}  // namespace

namespace panel {

// Two recorded purchase invoices that leave no supplier owing anything: one of Dairy Farm paid
// in full (7501), one cash purchase without a supplier not paid yet (7502).
json seed_invoices() {
  // 5 × 60000 = 300000, matched by one payment of the same amount. No movement carries either
  // seeded invoice id, so deleting a seeded invoice takes back no stock.
  json paid = {{"id", 7501},
               {"invoice_no", "F-100"},
               {"supplier_id", 7101},
               {"supplier_name", "Dairy Farm"},
               {"warehouse_id", 7201},
               {"warehouse_name", "Main"},
               {"invoice_date", "1404/10/02"},
               {"date", "1404/10/02"},
               {"discount_amount", 0},
               {"note", ""},
               {"items", json::array({{{"inventory_item_id", 7001},
                                       {"name", "Milk"},
                                       {"unit", "l"},
                                       {"grams_per_unit", 1000},
                                       {"quantity", 5},
                                       {"unit_price", 60000}}})},
               {"payments", json::array({{{"id", 7601},
                                          {"amount", 300000},
                                          {"method", "card"},
                                          {"method_label", "Card"},
                                          {"date", "1404/10/02"},
                                          {"note", ""}}})}};
  // 100 × 1500 = 150000 less the 5000 discount leaves 145000 remaining, status unpaid.
  json partial = {{"id", 7502},
                  {"invoice_no", ""},
                  {"supplier_id", 0},
                  {"supplier_name", ""},
                  {"warehouse_id", 7202},
                  {"warehouse_name", "Bar"},
                  {"invoice_date", "1404/10/04"},
                  {"date", "1404/10/04"},
                  {"discount_amount", 5000},
                  {"note", "market"},
                  {"items", json::array({{{"inventory_item_id", 7003},
                                          {"name", "Paper cups"},
                                          {"unit", "pcs"},
                                          {"grams_per_unit", 0},
                                          {"quantity", 100},
                                          {"unit_price", 1500}}})},
                  {"payments", json::array()}};
  // refresh_invoice fills the derived figures so the seeded invoices read like saved ones.
  refresh_invoice(paid);
  refresh_invoice(partial);
  return json::array({paid, partial});
}

// The recipe records of the menu: coffee priced from its recipe with 30% profit, cake priced by
// hand with a recipe, the inactive sandwich priced from a recipe whose paper cups have no grams
// per unit; tea has none.
json seed_pricing() {
  return {{"round_step", 1000},
          {"items", json::array({{{"id", 102},
                                  {"auto_price", 1},
                                  {"profit_percent", 30},
                                  {"ingredients", json::array({{{"id", 7002}, {"grams", 18}},
                                                               {{"id", 7001}, {"grams", 150}}})}},
                                 {{"id", 201},
                                  {"auto_price", 0},
                                  {"profit_percent", 0},
                                  {"ingredients", json::array({{{"id", 7001}, {"grams", 100}}})}},
                                 {{"id", 301},
                                  {"auto_price", 1},
                                  {"profit_percent", 20},
                                  {"ingredients", json::array({{{"id", 7003}, {"grams", 1}}})}}})}};
}

// The summary is answered as stored, except that inventory and suppliers are worked out since it
// lacks them. The stock agrees with the movements: an entry of 4 less waste of 0.5 leaves 3.5, and
// the cups' balance after waste is their stock of 390; the waste values are 0.5 × 2500000 and 10 ×
// 1500.
json seed_accounting() {
  return {
      {"summary",
       {{"today",
         {{"sales", {{"total", 1850000}}},
          {"expenses", {{"total", 240000}}},
          {"purchases", {{"total", 600000}}},
          {"payroll", {{"total", 0}}}}},
        {"month",
         {{"period", "1403/12"},
          {"sales", {{"total", 48200000}}},
          {"expenses", {{"total", 5300000}}},
          {"purchases", {{"total", 12750000}}},
          {"payroll", {{"total", 9000000}}},
          {"payroll_base", 18000000}}}}},
      {"inventory", json::array({{{"id", 7001},
                                  {"name", "Milk"},
                                  {"unit", "l"},
                                  {"category", "dairy"},
                                  {"grams_per_unit", 1000},
                                  {"is_weight_unit", false},
                                  {"reorder_level", 5},
                                  {"notes", ""},
                                  {"unit_cost", 60000},
                                  {"stock", 12}},
                                 {{"id", 7002},
                                  {"name", "Coffee beans"},
                                  {"unit", "kg"},
                                  {"category", "dry"},
                                  {"grams_per_unit", 1000},
                                  {"is_weight_unit", true},
                                  {"reorder_level", 5},
                                  {"notes", ""},
                                  {"unit_cost", 2500000},
                                  {"stock", 3.5}},
                                 {{"id", 7003},
                                  {"name", "Paper cups"},
                                  {"unit", "pcs"},
                                  {"category", "packaging"},
                                  {"grams_per_unit", 0},
                                  {"is_weight_unit", false},
                                  {"reorder_level", 100},
                                  {"notes", ""},
                                  {"unit_cost", 1500},
                                  {"stock", 390}}})},
      {"movements", json::array({{{"id", 7401},
                                  {"item_id", 7002},
                                  {"type", "in"},
                                  {"type_label", "Stock in"},
                                  {"reason", "purchase"},
                                  {"note", ""},
                                  {"amount", 4},
                                  {"qty_change", 4},
                                  {"balance_after", 4},
                                  {"unit_cost", 2500000},
                                  {"unit_price", 2500000},
                                  {"date", "2026-01-01T08:00:00Z"},
                                  {"created_at", "2026-01-01T08:00:00Z"}},
                                 {{"id", 7402},
                                  {"item_id", 7002},
                                  {"type", "waste"},
                                  {"type_label", "Waste"},
                                  {"reason", "expired"},
                                  {"reason_label", "Expired"},
                                  {"item_name", "Coffee beans"},
                                  {"item_unit", "kg"},
                                  {"note", "old batch"},
                                  {"qty", 0.5},
                                  {"amount", -0.5},
                                  {"amount_value", 1250000},
                                  {"qty_change", -0.5},
                                  {"balance_after", 3.5},
                                  {"unit_cost", 2500000},
                                  {"date", "1404/09/20"},
                                  {"created_at", "2026-01-02T08:00:00Z"}},
                                 {{"id", 7403},
                                  {"item_id", 7003},
                                  {"type", "waste"},
                                  {"type_label", "Waste"},
                                  {"reason", "broken"},
                                  {"reason_label", "Broken"},
                                  {"item_name", "Paper cups"},
                                  {"item_unit", "pcs"},
                                  {"note", ""},
                                  {"qty", 10},
                                  {"amount", -10},
                                  {"amount_value", 15000},
                                  {"qty_change", -10},
                                  {"balance_after", 390},
                                  {"unit_cost", 1500},
                                  {"date", "1404/10/05"},
                                  {"created_at", "2026-01-03T08:00:00Z"}}})},
      {"waste_reasons", {{"spoiled", "Spoiled"}, {"broken", "Broken"}, {"expired", "Expired"}}},
      {"suppliers", json::array({{{"id", 7101},
                                  {"name", "Dairy Farm"},
                                  {"company", "Dairy Co"},
                                  {"phone", "02100000000"},
                                  {"description", ""},
                                  {"payable", 0}},
                                 {{"id", 7102},
                                  {"name", "Bean Roasters"},
                                  {"company", ""},
                                  {"phone", ""},
                                  {"description", ""},
                                  {"payable", 1200000}}})},
      {"warehouses", json::array({{{"id", 7201}, {"name", "Main"}, {"is_default", true}},
                                  {{"id", 7202}, {"name", "Bar"}, {"is_default", false}}})},
      {"invoices", seed_invoices()},
      {"payment_methods", {{"cash", "Cash"}, {"card", "Card"}, {"transfer", "Transfer"}}},
      {"pricing", seed_pricing()},
      {"payroll", seed_payroll()},
      {"report", seed_report()},
      {"drawers", seed_business_drawers()},
      {"activity", seed_activity_log()},
      {"activity_groups", seed_activity_catalog()},
      {"activity_retention_days", 90},
  };
}

// Built once from the route table, in its order; the views refer to the table's literals.
const std::vector<std::string_view>& accounting_patterns() {
  static const std::vector<std::string_view> patterns = [] {
    std::vector<std::string_view> out;
    for (const auto& [pattern, action] : accounting_routes()) out.push_back(pattern);
    return out;
  }();
  return patterns;
}

}  // namespace panel

// Builds a Books view per call over the accounting member and the whole records; the next_id
// lambda shares the model's one counter, so accounting ids and other ids do not repeat each other.
PanelReply PanelModel::accounting(const Call& call) {
  Books books{state_["accounting"], state_, call.body, call.caller, [this] { return next_id(); }};
  for (const auto& [pattern, action] : accounting_routes()) {
    // The action is picked by the pattern routes() already matched, not by the path again; a
    // pattern absent from the table answers not_found.
    if (pattern == call.pattern) return action(books);
  }
  return not_found("accounting path");
}

}  // namespace zelkor::test_support
