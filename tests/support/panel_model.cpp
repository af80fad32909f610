// The panel model's records, their seed, the test's changes to them and the table of served
// paths; the actions themselves are in panel_model_*.cpp.
#include "panel_model.h"

#include <utility>

#include "panel_model_support.h"

namespace zelkor::test_support {

using nlohmann::json;
using namespace panel;

// Builds a success: status keeps its default of 200 and code stays empty, so refusal() reads
// false.
PanelReply PanelReply::ok(json data) {
  PanelReply reply;
  reply.data = std::move(data);
  return reply;
}

// Builds a refusal from the given status, code and message; refusal() is only true for a status of
// 400 or more, so a lower status here gives a reply that reads as success with empty data.
PanelReply PanelReply::refused(int status, std::string code, std::string message) {
  PanelReply reply;
  reply.status = status;
  reply.code = std::move(code);
  reply.message = std::move(message);
  return reply;
}

namespace {

// Builds one menu record in the full shape the menu answers carry: only id, name, price, category
// and is_active vary, the text fields start empty, and every item is available with an empty
// shortages list.
json menu_item(std::int64_t id, std::string name, std::string category, std::int64_t price,
               bool active) {
  return {{"id", id},
          {"name", std::move(name)},
          {"price", price},
          {"category", std::move(category)},
          {"subcategory", ""},
          {"description", ""},
          {"unit", ""},
          {"pack_quantity", ""},
          {"carton_packs", ""},
          {"image_url", ""},
          {"is_active", active},
          {"available", true},
          {"shortages", json::array()}};
}

// Copies the name and price out of the menu record at seed time, so the line keeps its own price
// even if the menu item changes later; each seeded line has no discount and has sent set to true.
json order_line(std::string line_id, const json& item, std::int64_t qty) {
  return {{"line_id", std::move(line_id)}, {"name", item["name"]},
          {"price", item["price"]},        {"qty", qty},
          {"discount", nullptr},           {"sent", true}};
}

// Builds the records a fresh model starts from: four menu items (301 inactive), an open dine-in
// order 3001 with two lines, a settled takeaway order 3002 whose cash payment of 90000 equals its
// one line at 90000, one staff member, one customer credit keyed by the open order's phone, one
// expense, a closed drawer, three notifications of which one is read, and the accounting records.
json seed_state() {
  const json tea = menu_item(101, "چای", "نوشیدنی", 45000, true);
  const json coffee = menu_item(102, "قهوه", "نوشیدنی", 90000, true);
  const json cake = menu_item(201, "کیک", "دسر", 120000, true);
  const json sandwich = menu_item(301, "ساندویچ", "غذا", 250000, false);
  json pending = {{"id", 3001},
                  {"number", 1},
                  {"status", "pending"},
                  {"customer_phone", "09120000001"},
                  {"table", "4"},
                  {"is_takeaway", false},
                  {"items", json::array({order_line("L1", tea, 2), order_line("L2", cake, 1)})},
                  {"discount", nullptr},
                  {"pager_number", nullptr},
                  {"assigned_staff_id", nullptr},
                  {"created_at", "2026-01-01T08:00:00Z"},
                  {"settled", false},
                  {"payment", nullptr}};
  json settled = {{"id", 3002},
                  {"number", 2},
                  {"status", "completed"},
                  {"customer_phone", ""},
                  {"table", ""},
                  {"is_takeaway", true},
                  {"items", json::array({order_line("L1", coffee, 1)})},
                  {"discount", nullptr},
                  {"pager_number", nullptr},
                  {"assigned_staff_id", nullptr},
                  {"created_at", "2026-01-01T07:30:00Z"},
                  {"settled", true},
                  {"payment", {{"method", "cash"}, {"cash", 90000}, {"card", 0}, {"transfer", 0}}}};
  // The totals are filled in only after both orders hold their lines, so the figures
  // refresh_order_totals writes agree with those lines.
  refresh_order_totals(pending);
  refresh_order_totals(settled);
  // next_id starts at 9001, above every id written out in this file, so fresh ids do not collide
  // with them; the top-level member names are the list names that append and find_by address.
  return {
      {"next_id", 9001},
      {"alert", {{"has_new", false}}},
      {"print_settings",
       {{"settings",
         {{"paper", "80mm"},
          {"copies", 1},
          {"auto_print", false},
          {"show_logo", true},
          {"footer_text", ""}}},
        {"device", {{"platform", "Windows 11"}, {"online", true}, {"app_version", "1.0.10"}}},
        {"can_edit", true}}},
      {"cashier_settings",
       {{"order_routing", {{"mode", "manual"}}},
        {"routing_stations", json::array({{{"value", "kitchen"}, {"label", "Kitchen"}}})}}},
      {"menu", json::array({tea, coffee, cake, sandwich})},
      {"categories", json::array({{{"name", "نوشیدنی"}, {"subcategories", json::array()}},
                                  {{"name", "دسر"}, {"subcategories", json::array()}},
                                  {{"name", "غذا"}, {"subcategories", json::array()}}})},
      {"orders", json::array({pending, settled})},
      {"staff", json::array({{{"user_id", 11},
                              {"display_name", "Kitchen Staff"},
                              {"role_name", "kitchen"},
                              {"active", true}}})},
      {"credits", {{"09120000001", 25000}}},
      {"expenses", json::array({{{"id", 4001},
                                 {"amount", 50000},
                                 {"category", "supplies"},
                                 {"description", "cups"},
                                 {"created_at", "2026-01-01T08:10:00Z"}}})},
      {"drawer",
       {{"open", nullptr},
        {"pending_incoming", json::array()},
        {"recent", json::array()},
        {"receivers", json::array({{{"id", 8}, {"name", "Second Cashier"}}})}}},
      {"notifications", json::array({{{"uuid", "n-1"},
                                      {"title", "New order"},
                                      {"label", "order"},
                                      {"body", "Order 1 is waiting"},
                                      {"priority", "normal"},
                                      {"read", false},
                                      {"created_label", "5 min"}},
                                     {{"uuid", "n-2"},
                                      {"title", "Drawer difference"},
                                      {"label", "drawer"},
                                      {"body", "The last drawer closed with a difference"},
                                      {"priority", "critical"},
                                      {"read", false},
                                      {"created_label", "1 h"}},
                                     {{"uuid", "n-3"},
                                      {"title", ""},
                                      {"label", "Stock"},
                                      {"body", "Milk is running low"},
                                      {"priority", "normal"},
                                      {"read", true},
                                      {"created_label", "yesterday"}}})},
      {"notification_preferences",
       json::array(
           {{{"channel", "inapp"},
             {"label", "In the app"},
             {"enabled", true},
             {"critical_bypass", false}},
            {{"channel", "sms"}, {"label", "SMS"}, {"enabled", true}, {"critical_bypass", true}},
            {{"channel", "email"},
             {"label", "Email"},
             {"enabled", false},
             {"critical_bypass", false}}})},
      {"work",
       {{"session", nullptr},
        {"available_roles", json::array({{{"value", "cashier"}, {"label", "Cashier"}},
                                         {{"value", "waiter"}, {"label", "Waiter"}}})},
        {"attendance_config",
         {{"heartbeat_seconds", 60},
          {"idle_warn_seconds", 28800},
          {"idle_countdown_seconds", 300}}},
        {"presence_gps_required", false},
        {"presence_confirmed_today", false},
        {"wallet_warning", nullptr},
        {"idle_seconds", 0},
        {"should_pause", false},
        {"warn", nullptr},
        {"heartbeats", json::array()},
        {"positions", json::array()},
        {"ended", json::array()}}},
      {"accounting", seed_accounting()},
  };
}

// "/orders/{id}/items" against "/orders/12/items": the numbers of the placeholders.
bool path_matches(std::string_view pattern, std::string_view path, std::int64_t& id,
                  std::int64_t& index) {
  // Walks both texts one segment at a time: each pass strips a leading slash from each, compares
  // the segment up to the next slash, then strips that segment. The match holds only when both run
  // out together; "/orders/{id}/items" against "/orders/12/items" matches "orders", reads 12 into
  // id, matches "items" and ends with both empty.
  while (!pattern.empty() || !path.empty()) {
    // Either text running out first, or a segment not starting with a slash, ends the match:
    // "/orders/12" against "/orders/{id}/items" runs the path out early, and a trailing slash
    // leaves the path longer than the pattern.
    if (pattern.empty() || path.empty() || pattern[0] != '/' || path[0] != '/') return false;
    pattern.remove_prefix(1);
    path.remove_prefix(1);
    // find gives npos when no slash follows, and substr then takes the rest, so the last segment
    // needs no trailing slash.
    const std::string_view want = pattern.substr(0, pattern.find('/'));
    const std::string_view have = path.substr(0, path.find('/'));
    if (want == "{id}" || want == "{index}") {
      std::int64_t number = 0;
      // from_chars reads decimal digits and reports where it stopped; it would accept a leading
      // '-', hence the checks below.
      const auto [end, error] = std::from_chars(have.data(), have.data() + have.size(), number);
      // Refuses an empty segment, more than 15 characters (keeping the number well inside int64),
      // text after the digits such as "12a", and any sign; leading zeros pass, so "007" reads as
      // 7. The empty check comes first so have[0] is read only on a non-empty segment.
      if (have.empty() || have.size() > 15 || error != std::errc() ||
          end != have.data() + have.size() || have[0] == '-' || have[0] == '+') {
        return false;
      }
      (want == "{id}" ? id : index) = number;
    } else if (want != have) {
      return false;
    }
    // Drops the segment just compared from both, so the next pass starts at a slash or at the end.
    pattern.remove_prefix(want.size());
    path.remove_prefix(have.size());
  }
  return true;
}

}  // namespace

// Replaces every record, next_id included, so ids count again from 9001 after a reset.
void PanelModel::reset() { state_ = seed_state(); }

// The whole records are the patch target, so a patch can replace a list outright or remove
// next_id, after which next_id falls back to 9001.
std::optional<std::string> PanelModel::patch_state(const json& patch) {
  if (!patch.is_object()) return "the patch must be a JSON object";
  state_.merge_patch(patch);
  return std::nullopt;
}

// A first pass checks every member before any record is touched, which is what lets a failure
// change nothing; the second pass appends.
std::optional<std::string> PanelModel::append(const json& lists) {
  if (!lists.is_object()) return "the lists must be a JSON object";
  for (const auto& [name, records] : lists.items()) {
    if (!records.is_array()) return "\"" + name + "\" must be a list";
    if (!state_.contains(name) || !state_[name].is_array()) {
      return "the records have no list \"" + name + "\"";
    }
  }
  for (const auto& [name, records] : lists.items()) {
    // Each record is copied so a missing id can be added without changing the caller's JSON;
    // members that are not objects are appended as they are, with no id.
    for (json record : records) {
      const char* key = name == "notifications" ? "uuid" : "id";
      if (record.is_object() && !record.contains(key)) {
        // Fresh ids come from the shared counter; a notification gets it as text, so a counter at
        // 9001 gives uuid "n-9001".
        const std::int64_t id = next_id();
        record[key] = name == "notifications" ? json("n-" + std::to_string(id)) : json(id);
      }
      // Only object records count as orders here, and each one raises the alert, even one that
      // brought its own id.
      if (name == "orders" && record.is_object()) {
        refresh_order_totals(record, true);
        state_["alert"]["has_new"] = true;
      }
      state_[name].push_back(std::move(record));
    }
  }
  return std::nullopt;
}

// Hands out the stored counter and stores the next value; with the member missing it starts from
// 9001, so that call returns 9001 and stores 9002.
std::int64_t PanelModel::next_id() {
  const std::int64_t id = state_.value("next_id", std::int64_t{9001});
  state_["next_id"] = id + 1;
  return id;
}

// Returns the first object of the list whose member equals value, or null. The pointer points into
// the records and holds only until that list changes, since a push_back to it can move its
// elements.
json* PanelModel::find_by(std::string_view list, std::string_view key, const json& value) {
  for (json& record : list_member(state_, list)) {
    // contains is checked first so operator[] reads an existing member and never adds one.
    if (record.is_object() && record.contains(key) && record[std::string(key)] == value) {
      return &record;
    }
  }
  return nullptr;
}

// Matches the path's id against each order's id by JSON equality, which compares numbers by value.
json* PanelModel::find_order(const Call& call) { return find_by("orders", "id", call.id); }

// Answers a copy of the named list, or an empty list when the member is missing or is not a list.
PanelReply PanelModel::list_of(std::string_view name) const {
  const auto found = state_.find(name);
  return PanelReply::ok(found != state_.end() && found->is_array() ? *found : json::array());
}

// The first matching pattern wins in answer. The four discount paths share one handler, which
// tells them apart by Call::pattern; "/orders/notification-poll" cannot reach an "{id}" route
// because its segment is not digits and it has too few segments.
const std::vector<PanelModel::Route>& PanelModel::routes() {
  static const std::vector<Route> table = {
      {"/print/settings", &PanelModel::print_settings},
      {"/print/settings/save", &PanelModel::print_settings_save},
      {"/cashier-settings", &PanelModel::cashier_settings},
      {"/orders", &PanelModel::orders_open},
      {"/orders/notification-poll", &PanelModel::orders_poll},
      {"/staff-order", &PanelModel::staff_order},
      {"/orders/{id}/items", &PanelModel::order_items},
      {"/orders/{id}/discount", &PanelModel::discount},
      {"/orders/{id}/items/{index}/discount", &PanelModel::discount},
      {"/orders/{id}/discount/remove", &PanelModel::discount},
      {"/orders/{id}/items/{index}/discount/remove", &PanelModel::discount},
      {"/credits/lookup", &PanelModel::credits_lookup},
      {"/orders/{id}/settle", &PanelModel::order_settle},
      {"/orders/{id}/trash", &PanelModel::order_trash},
      {"/orders/{id}/items/delete", &PanelModel::line_delete},
      {"/orders/{id}/auto-assign", &PanelModel::order_auto_assign},
      {"/active-staff", &PanelModel::active_staff},
      {"/orders/{id}/assign", &PanelModel::order_assign},
      {"/orders/{id}/status", &PanelModel::order_status},
      {"/orders/{id}/send-new-items", &PanelModel::order_send_new_items},
      {"/orders/{id}/pager", &PanelModel::order_pager},
      {"/settled-orders", &PanelModel::settled_orders},
      {"/menu", &PanelModel::menu},
      {"/menu/manage", &PanelModel::menu_manage},
      {"/menu/toggle-active", &PanelModel::menu_toggle},
      {"/menu/add", &PanelModel::menu_add},
      {"/menu/update", &PanelModel::menu_update},
      {"/menu/delete", &PanelModel::menu_delete},
      {"/expenses/list", &PanelModel::expenses_list},
      {"/expenses", &PanelModel::expense_add},
      {"/expenses/update", &PanelModel::expense_update},
      {"/expenses/delete", &PanelModel::expense_delete},
      {"/cash-drawer/current", &PanelModel::drawer_current},
      {"/cash-drawer/open", &PanelModel::drawer_open},
      {"/cash-drawer/close", &PanelModel::drawer_close},
      {"/cash-drawer/confirm", &PanelModel::drawer_confirm},
      {"/work/panel", &PanelModel::work_panel},
      {"/work/heartbeat", &PanelModel::work_heartbeat},
      {"/work/start", &PanelModel::work_start},
      {"/work/pause", &PanelModel::work_pause},
      {"/work/resume", &PanelModel::work_resume},
      {"/work/end", &PanelModel::work_end},
      {"/notifications/unread", &PanelModel::notifications_unread},
      {"/notifications/list", &PanelModel::notifications_list},
      {"/notifications/read", &PanelModel::notifications_read},
      {"/notifications/read-all", &PanelModel::notifications_read_all},
      {"/notifications/preferences", &PanelModel::notification_preferences},
      {"/notifications/preferences/save", &PanelModel::notification_preferences_save},
  };
  // Built on the first call: the local table first, then each accounting pattern routed to
  // PanelModel::accounting, which looks the pattern up again in its own table.
  static const std::vector<Route> all = [] {
    std::vector<Route> out = table;
    for (const std::string_view pattern : accounting_patterns()) {
      out.push_back({pattern, &PanelModel::accounting});
    }
    return out;
  }();
  return all;
}

// Lists the patterns in routing order, local ones before accounting ones; the views refer to
// string literals, so they stay valid.
std::vector<std::string_view> PanelModel::patterns() {
  std::vector<std::string_view> out;
  for (const Route& route : routes()) out.push_back(route.pattern);
  return out;
}

std::optional<PanelReply> PanelModel::answer(std::string_view path, const json& body,
                                             const PanelCaller& caller) {
  // A static empty object gives a non-object body something lasting for the Call's reference to
  // bind to.
  static const json kEmpty = json::object();
  const json& object = body.is_object() ? body : kEmpty;
  for (const Route& route : routes()) {
    // id and index restart at 0 for each route, since a failed match may already have written a
    // number from an earlier segment.
    std::int64_t id = 0;
    std::int64_t index = 0;
    if (!path_matches(route.pattern, path, id, index)) continue;
    // Calls the route's member handler on this model; the Call holds references to object and
    // caller, so it lives only for this call.
    return (this->*route.handler)(Call{object, id, index, caller, route.pattern});
  }
  // No route matched, so there is no reply at all rather than a refusal.
  return std::nullopt;
}

// Answers the whole stored object, device and can_edit included.
PanelReply PanelModel::print_settings(const Call&) {
  return PanelReply::ok(state_["print_settings"]);
}

// A missing or non-object settings member is refused before can_edit is read. Only the inner
// settings are merged, so device and can_edit cannot change here: {"settings": {"copies": 2}}
// changes copies alone, and a null member removes a setting.
PanelReply PanelModel::print_settings_save(const Call& call) {
  const json* settings = member(call.body, "settings");
  if (settings == nullptr || !settings->is_object()) return missing("settings");
  json& stored = state_["print_settings"];
  if (!stored.value("can_edit", false)) {
    return PanelReply::refused(403, "forbidden", "print settings are read-only for this user");
  }
  stored["settings"].merge_patch(*settings);
  return PanelReply::ok(stored);
}

// Answers the stored cashier settings as they are; none of the paths here change them.
PanelReply PanelModel::cashier_settings(const Call&) {
  return PanelReply::ok(state_["cashier_settings"]);
}

}  // namespace zelkor::test_support
