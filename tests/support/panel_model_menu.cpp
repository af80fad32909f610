// The panel model's menu: items addressed by their position in the list, with categories and
// pictures.
#include <algorithm>
#include <utility>

#include "panel_model.h"
#include "panel_model_support.h"

namespace zelkor::test_support {

using nlohmann::json;
using namespace panel;

namespace {

// Another device reordering the menu between two of the register's requests: with
// `menu_reorder_after` {reads, order} in the records, once `reads` more list reads (/menu or
// /menu/manage) have been answered the items whose ids `order` names move to the front in that
// order (the others follow in theirs) and the member goes away.
void count_menu_read(json& state) {
  const auto hook = state.find("menu_reorder_after");
  if (hook == state.end() || !hook->is_object()) return;
  const std::int64_t left = hook->value("reads", std::int64_t{1}) - 1;
  if (left > 0) {
    (*hook)["reads"] = left;
    return;
  }
  json order = hook->value("order", json::array());
  state.erase(hook);
  if (!order.is_array()) return;
  const auto rank = [&order](const json& item) {
    const json id = item.is_object() ? item.value("id", json()) : json();
    return std::find(order.begin(), order.end(), id) - order.begin();
  };
  json& menu = list_member(state, "menu");
  std::stable_sort(menu.begin(), menu.end(),
                   [&rank](const json& a, const json& b) { return rank(a) < rank(b); });
}

}  // namespace

PanelReply PanelModel::menu(const Call&) {
  PanelReply reply = list_of("menu");
  count_menu_read(state_);
  return reply;
}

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

// A change that names its item (`item_id`, a number or, in a form, its decimal text) beside the
// position is refused when the position now holds another item (the list was reordered since
// the caller read it): nothing changes.
std::optional<PanelReply> moved_refusal(const json& item, const json& body) {
  if (member(body, "item_id") == nullptr) return std::nullopt;
  const auto named = whole(body, "item_id");
  const auto held = whole(item, "id");
  if (named && held && *named == *held) return std::nullopt;
  return PanelReply::refused(409, "conflict", "the item at this index is another item");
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
  PanelReply reply = list_of("menu");
  count_menu_read(state_);
  return reply;
}

PanelReply PanelModel::menu_toggle(const Call& call) {
  if (auto refusal = business_refusal(call.body, call.caller.business_id)) return *refusal;
  json* item = item_at(list_member(state_, "menu"), call.body);
  if (item == nullptr) return missing("index");
  if (auto refusal = moved_refusal(*item, call.body)) return *refusal;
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
  if (auto refusal = moved_refusal(*found, call.body)) return *refusal;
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
  if (auto refusal = moved_refusal(*item, call.body)) return *refusal;
  json removed = *item;
  menu.erase(menu.begin() + (item - &menu[0]));
  return PanelReply::ok(removed);
}

}  // namespace zelkor::test_support
