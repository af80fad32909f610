// The panel model's menu (items addressed by their position in the list, with categories and
// pictures), today's expenses and the shift drawer with its handovers.
#include <algorithm>
#include <utility>

#include "panel_model.h"
#include "panel_model_support.h"

namespace zelkor::test_support {

using nlohmann::json;
using namespace panel;

namespace {

// A money object {cash, card, transfer}, each a whole number not below 0.
std::optional<json> money(const json& body, std::string_view name) {
  const json* value = member(body, name);
  if (value == nullptr || !value->is_object()) return std::nullopt;
  json out = json::object();
  for (const char* channel : {"cash", "card", "transfer"}) {
    const auto amount = whole(*value, channel);
    if (!amount || *amount < 0) return std::nullopt;
    out[channel] = *amount;
  }
  return out;
}

}  // namespace

PanelReply PanelModel::menu(const Call&) { return list_of("menu"); }

namespace {

std::optional<PanelReply> business_refusal(const json& body, std::int64_t business_id) {
  const auto customer = whole(body, "customer_id");
  if (!customer) return missing("customer_id");
  if (*customer != business_id) return PanelReply::refused(403, "forbidden", "another business");
  return std::nullopt;
}

// The item at the body's `index` of the menu list, or none.
json* item_at(json& menu, const json& body) {
  const auto index = whole(body, "index");
  if (!index || *index < 0 || *index >= static_cast<std::int64_t>(menu.size())) return nullptr;
  return &menu[*index];
}

// Fills an item from an add or update body; the refusal when a required member is missing.
std::optional<PanelReply> fill_item(json& item, const json& body, json& categories) {
  const std::string name = trimmed(text(body, "name").value_or(""));
  const auto price = whole(body, "price");
  if (name.empty()) return missing("name");
  if (!price || *price < 0) return missing("price");
  item["name"] = name;
  item["price"] = *price;
  for (const char* field : {"category", "subcategory", "description"}) {
    item[field] = trimmed(text(body, field).value_or(""));
  }
  for (const char* field : {"unit", "pack_quantity", "carton_packs"}) {
    if (const auto value = text(body, field)) item[field] = *value;
  }
  if (flag(body, "remove_image")) item["image_url"] = "";
  if (const json* image = member(body, "image"); image != nullptr && image->is_object()) {
    item["image_url"] = "data:" + image->value("content_type", std::string("image/jpeg")) +
                        ";base64," + image->value("data_base64", std::string());
  }
  const std::string category = item["category"];
  if (!category.empty()) {
    json* known = nullptr;
    for (json& entry : categories) {
      if (entry.value("name", "") == category) known = &entry;
    }
    if (known == nullptr) {
      categories.push_back({{"name", category}, {"subcategories", json::array()}});
      known = &categories.back();
    }
    const std::string sub = item["subcategory"];
    json& subs = (*known)["subcategories"];
    if (!sub.empty() && std::find(subs.begin(), subs.end(), sub) == subs.end()) {
      subs.push_back(sub);
    }
  }
  return std::nullopt;
}

}  // namespace

PanelReply PanelModel::menu_manage(const Call& call) {
  if (auto refusal = business_refusal(call.body, call.caller.business_id)) return *refusal;
  return list_of("menu");
}

PanelReply PanelModel::menu_toggle(const Call& call) {
  if (auto refusal = business_refusal(call.body, call.caller.business_id)) return *refusal;
  json* item = item_at(list_member(state_, "menu"), call.body);
  if (item == nullptr) return missing("index");
  (*item)["is_active"] = !item->value("is_active", true);
  return PanelReply::ok(
      {{"message", state_.value("menu_toggle_message", json())}, {"item", *item}});
}

PanelReply PanelModel::menu_add(const Call& call) {
  if (auto refusal = business_refusal(call.body, call.caller.business_id)) return *refusal;
  json item = {
      {"id", next_id()}, {"unit", ""},        {"pack_quantity", ""}, {"carton_packs", ""},
      {"image_url", ""}, {"is_active", true}, {"available", true},   {"shortages", json::array()}};
  if (auto refusal = fill_item(item, call.body, list_member(state_, "categories"))) {
    return *refusal;
  }
  list_member(state_, "menu").push_back(item);
  return PanelReply::ok(item);
}

PanelReply PanelModel::menu_update(const Call& call) {
  if (auto refusal = business_refusal(call.body, call.caller.business_id)) return *refusal;
  json* found = item_at(list_member(state_, "menu"), call.body);
  if (found == nullptr) return missing("index");
  json item = *found;
  if (auto refusal = fill_item(item, call.body, list_member(state_, "categories"))) {
    return *refusal;
  }
  *found = item;
  return PanelReply::ok(item);
}

PanelReply PanelModel::menu_delete(const Call& call) {
  if (auto refusal = business_refusal(call.body, call.caller.business_id)) return *refusal;
  json& menu = list_member(state_, "menu");
  json* item = item_at(menu, call.body);
  if (item == nullptr) return missing("index");
  json removed = *item;
  menu.erase(menu.begin() + (item - &menu[0]));
  return PanelReply::ok(removed);
}

PanelReply PanelModel::expenses_list(const Call&) { return list_of("expenses"); }

namespace {

std::optional<PanelReply> fill_expense(json& expense, const json& body) {
  const auto amount = whole(body, "amount");
  if (!amount || *amount <= 0) return missing("amount");
  expense["amount"] = *amount;
  expense["category"] = text(body, "category").value_or("");
  expense["description"] = text(body, "description").value_or("");
  return std::nullopt;
}

}  // namespace

PanelReply PanelModel::expense_add(const Call& call) {
  json expense = {{"id", 0}, {"created_at", call.caller.now}, {"user_id", call.caller.user_id}};
  if (auto refusal = fill_expense(expense, call.body)) return *refusal;
  expense["id"] = next_id();
  list_member(state_, "expenses").push_back(expense);
  return PanelReply::ok(expense);
}

PanelReply PanelModel::expense_update(const Call& call) {
  const auto id = whole(call.body, "id");
  json* expense = id ? find_by("expenses", "id", *id) : nullptr;
  if (expense == nullptr) return not_found("expense");
  json changed = *expense;
  if (auto refusal = fill_expense(changed, call.body)) return *refusal;
  *expense = changed;
  return PanelReply::ok(changed);
}

PanelReply PanelModel::expense_delete(const Call& call) {
  const auto id = whole(call.body, "id");
  json& list = list_member(state_, "expenses");
  for (auto it = list.begin(); it != list.end(); ++it) {
    if (id && (*it)["id"] == *id) {
      list.erase(it);
      return PanelReply::ok({{"deleted", *id}});
    }
  }
  return not_found("expense");
}

PanelReply PanelModel::drawer_current(const Call&) {
  const json& drawer = state_["drawer"];
  return PanelReply::ok({{"open", drawer.value("open", json())},
                         {"pending_incoming", drawer.value("pending_incoming", json::array())},
                         {"recent", drawer.value("recent", json::array())}});
}

PanelReply PanelModel::drawer_open(const Call& call) {
  json& drawer = state_["drawer"];
  if (!drawer.value("open", json()).is_null()) return conflict("a drawer is open already");
  const auto opening = whole(call.body, "opening_amount");
  if (!opening || *opening < 0) return missing("opening_amount");
  drawer["open"] = {{"id", next_id()},
                    {"user_id", call.caller.user_id},
                    {"status", "open"},
                    {"opened_at", call.caller.now},
                    {"opening_amount", *opening},
                    {"expected", {{"cash", *opening}, {"card", 0}, {"transfer", 0}}}};
  return PanelReply::ok(drawer["open"]);
}

PanelReply PanelModel::drawer_close(const Call& call) {
  json& drawer = state_["drawer"];
  if (drawer.value("open", json()).is_null()) return conflict("no drawer is open");
  const auto counted = money(call.body, "counted");
  if (!counted) return missing("counted");
  const auto receiver = whole(call.body, "receiver_user_id");
  if (!receiver) return missing("receiver_user_id");
  bool known = false;
  for (const json& entry : list_member(drawer, "receivers")) known |= entry["id"] == *receiver;
  if (!known) return not_found("receiver");
  json closed = drawer["open"];
  closed["status"] = "handed_over";
  closed["closed_at"] = call.caller.now;
  closed["counted"] = *counted;
  closed["shift_label"] = text(call.body, "shift_label").value_or("");
  closed["note"] = text(call.body, "note").value_or("");
  closed["handover"] = {{"id", next_id()},
                        {"status", "pending"},
                        {"receiver_user_id", *receiver},
                        {"from_user_id", call.caller.user_id},
                        {"amounts", *counted},
                        {"manager_note", ""}};
  list_member(drawer, "recent").insert(drawer["recent"].begin(), closed);
  if (*receiver == call.caller.user_id) {
    list_member(drawer, "pending_incoming").push_back(closed["handover"]);
  }
  drawer["open"] = nullptr;
  return PanelReply::ok(closed);
}

PanelReply PanelModel::drawer_confirm(const Call& call) {
  json& drawer = state_["drawer"];
  const auto handover = whole(call.body, "handover_id");
  const auto received = money(call.body, "received");
  if (!handover) return missing("handover_id");
  if (!received) return missing("received");
  json& incoming = list_member(drawer, "pending_incoming");
  for (auto it = incoming.begin(); it != incoming.end(); ++it) {
    if ((*it)["id"] != *handover) continue;
    json confirmed = *it;
    confirmed["status"] = "confirmed";
    confirmed["received"] = *received;
    confirmed["note"] = text(call.body, "note").value_or("");
    incoming.erase(it);
    list_member(drawer, "confirmed").push_back(confirmed);
    return PanelReply::ok(confirmed);
  }
  return not_found("handover");
}

}  // namespace zelkor::test_support
