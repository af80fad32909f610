// The panel fixture over real sockets: every path of the panel's request catalogue answers from
// the model, each description variant gives the controls the register computes from it, the main
// actions change the model as the panel's server would, and the control routes steer it.
#include <algorithm>
#include <cctype>
#include <map>
#include <set>

#include "core/operation_catalog.h"
#include "test_server_fixture.h"

namespace zelkor::test_support::fixture {
namespace {

// An empty subclass, so these tests run as their own suite with the PanelServerTest setup.
class PanelFixtureTest : public PanelServerTest {};

// Used as the counted and received amounts in the drawer close and confirm rows.
const json kMoney = {{"cash", 1000}, {"card", 0}, {"transfer", 0}};
// This is a std::string, so a body member set from it holds this JSON as text and not as a nested
// array. It has two lines: tea at 45000 with qty 2, and a custom line.
const std::string kCart =
    R"([{"name":"tea","price":45000,"qty":2},{"name":"x","price":500,"qty":1,"custom":true}])";

// The panel's request catalogue with a body each, in an order in which every action finds what it
// needs; `member` names a member of the answer, none for a list answer.
// A body text "$name" stands for the id that an earlier row kept under that name: `keep` names
// it and `pointer` says where in that row's answer it is.
struct CatalogueRow {
  // The relayed path, beginning after the service segment.
  std::string path;
  json body;
  // The status expected; for rows other than 200 only the status is checked.
  int status;
  std::string member;
  // The name under which the id at pointer is stored for later "$name" bodies; empty keeps
  // nothing. For example, the inventory save row keeps data "/id" as "item".
  std::string keep = {};
  std::string pointer = "/id";
};

// Rows run in this order, so a "$name" row must come after the row that keeps that name; for
// example "$invoice" is used only after the invoices save row.
std::vector<CatalogueRow> catalogue() {
  const json order = {{"order_id", 3001}};
  // update replaces keys that are already in base, so merged members win over the order id.
  auto with = [](json base, json more) {
    base.update(more);
    return base;
  };
  return {
      {"/print/settings", {}, 200, "can_edit"},
      {"/print/settings/save",
       {{"settings",
         {{"paper", "58mm"},
          {"copies", 2},
          {"auto_print", true},
          {"show_logo", false},
          {"footer_text", "thanks"}}}},
       200,
       "settings"},
      {"/orders/notification-poll", {}, 200, "has_new"},
      {"/orders", {{"status", "pending,confirmed,preparing,ready,awaiting_settlement"}}, 200, ""},
      {"/staff-order",
       {{"phone", ""}, {"table", "2"}, {"items", kCart}, {"is_takeaway", false}},
       200,
       "warnings"},
      {"/orders/3001/items", with(order, {{"items", kCart}, {"is_takeaway", true}}), 200,
       "warnings"},
      {"/orders/3001/discount", with(order, {{"discount_type", "percent"}, {"discount_value", 10}}),
       200, "total"},
      {"/orders/3001/items/0/discount",
       with(order, {{"item_index", 0}, {"discount_type", "amount"}, {"discount_value", 5000}}), 200,
       "total"},
      {"/orders/3001/discount/remove", order, 200, "total"},
      {"/orders/3001/items/0/discount/remove", with(order, {{"item_index", 0}}), 200, "total"},
      {"/credits/lookup", {{"phone", "09120000001"}}, 200, "balance"},
      {"/cashier-settings", {}, 200, "order_routing"},
      {"/orders/3001/auto-assign", order, 409, ""},
      {"/active-staff", order, 200, "staff"},
      {"/orders/3001/assign", with(order, {{"staff_id", 11}}), 200, "assigned_staff_id"},
      {"/orders/3001/status", with(order, {{"status", "ready"}}), 200, "status"},
      {"/orders/3001/send-new-items", order, 200, "items"},
      {"/orders/3001/pager", with(order, {{"pager_number", 7}}), 200, "pager_number"},
      {"/orders/3001/items/delete",
       with(order, {{"reason", "spilt"}, {"item_index", 1}, {"qty", 1}, {"line_id", "L2"}}), 200,
       "items"},
      {"/orders/3001/settle", with(order, {{"method", "card"}}), 200, "payment"},
      {"/orders/3001/trash",
       with(order, {{"reason", "wrong table"},
                    {"card_number", "6037991234567890"},
                    {"card_holder_first_name", "Sara"},
                    {"card_holder_last_name", "Karimi"}}),
       200, "status"},
      {"/settled-orders", {}, 200, ""},
      {"/menu", {}, 200, ""},
      {"/menu/manage", {{"customer_id", 42}}, 200, ""},
      {"/menu/toggle-active", {{"customer_id", 42}, {"index", 0}}, 200, "item"},
      {"/menu/add",
       {{"customer_id", 42},
        {"name", " latte "},
        {"price", 95000},
        {"category", "hot"},
        {"subcategory", "milk"},
        {"description", ""},
        {"unit", "cup"}},
       200,
       "id"},
      {"/menu/update",
       {{"customer_id", 42},
        {"index", 4},
        {"name", "latte"},
        {"price", 99000},
        {"category", "hot"},
        {"subcategory", ""},
        {"description", ""},
        {"remove_image", true}},
       200,
       "id"},
      {"/menu/delete", {{"customer_id", 42}, {"index", 4}}, 200, "id"},
      {"/expenses/list", {{"period", "today"}}, 200, ""},
      {"/expenses",
       {{"amount", 30000}, {"category", "cleaning"}, {"description", "soap"}},
       200,
       "id"},
      {"/expenses/update",
       {{"id", 4001}, {"amount", 60000}, {"category", "supplies"}, {"description", "cups"}},
       200,
       "id"},
      {"/expenses/delete", {{"id", 4001}}, 200, "deleted"},
      {"/cash-drawer/current", {}, 200, "pending_incoming"},
      {"/cash-drawer/open", {{"opening_amount", 0}}, 200, "opened_at"},
      {"/cash-drawer/close",
       {{"counted", kMoney}, {"receiver_user_id", 8}, {"shift_label", "morning"}, {"note", ""}},
       200,
       "handover"},
      {"/cash-drawer/confirm",
       {{"handover_id", 6001}, {"received", kMoney}, {"note", "ok"}},
       200,
       "received"},
      {"/work/panel", {}, 200, "available_roles"},
      {"/work/start", {{"role", "waiter"}}, 200, "session"},
      {"/work/heartbeat", {{"active", 1}}, 200, "session"},
      {"/work/pause", {}, 200, "session"},
      {"/work/resume", {}, 200, "session"},
      {"/work/end", {}, 200, "summary"},
      {"/notifications/unread", {}, 200, "unread_count"},
      {"/notifications/list", {{"limit", 30}}, 200, "items"},
      {"/notifications/read", {{"uuid", "n-1"}}, 200, "unread_count"},
      {"/notifications/read-all", {}, 200, "unread_count"},
      {"/notifications/preferences", {}, 200, "items"},
      {"/notifications/preferences/save", {{"channel", "sms"}, {"enabled", false}}, 200, "enabled"},
      {"/accounting/summary", {}, 200, "today"},
      {"/accounting/inventory/list", {{"search", ""}, {"category", ""}}, 200, "items"},
      {"/accounting/inventory/save",
       {{"id", 0},
        {"name", "Sugar"},
        {"unit", "kg"},
        {"category", "dry"},
        {"grams_per_unit", 1000},
        {"reorder_level", 2},
        {"notes", ""}},
       200,
       "id",
       "item"},
      {"/accounting/inventory/stock",
       {{"item_id", 7001}, {"mode", "in"}, {"amount", 3}, {"unit_price", 40000}, {"note", ""}},
       200,
       "amount"},
      {"/accounting/inventory/movements", {{"item_id", 7001}}, 200, "movements"},
      {"/accounting/waste/list", {{"reason", ""}, {"from", ""}, {"to", ""}}, 200, "reasons"},
      {"/accounting/waste/register",
       {{"item_id", 7001},
        {"qty", 1.5},
        {"reason", "spoiled"},
        {"date", "1404/10/01"},
        {"note", ""}},
       200,
       "id",
       "waste"},
      {"/accounting/suppliers/list", {{"search", ""}}, 200, "suppliers"},
      {"/accounting/suppliers/save",
       {{"id", 7101},
        {"name", "Dairy Farm"},
        {"company", "Dairy Co"},
        {"phone", "021"},
        {"description", "milk"}},
       200,
       "id"},
      {"/accounting/invoices/list", {{"status", ""}}, 200, "warehouses"},
      {"/accounting/invoices/save",
       {{"invoice_no", "P-1"},
        {"supplier_id", 7101},
        {"warehouse_id", 7201},
        {"invoice_date", "1404/10/01"},
        {"discount_amount", 0},
        {"note", ""},
        {"items", json::array({{{"inventory_item_id", 7001},
                                {"name", "Milk"},
                                {"unit", "l"},
                                {"grams_per_unit", 1000},
                                {"quantity", 10},
                                {"unit_price", 40000}}})}},
       200,
       "remaining",
       "invoice"},
      {"/accounting/invoices/get", {{"id", "$invoice"}}, 200, "methods"},
      {"/accounting/invoices/pay",
       {{"invoice_id", "$invoice"},
        {"amount", 100000},
        {"method", "cash"},
        {"date", "1404/10/01"},
        {"note", ""}},
       200,
       "payments",
       "payment",
       "/payments/0/id"},
      {"/accounting/invoices/payment-delete", {{"payment_id", "$payment"}}, 200, "payments"},
      {"/accounting/invoices/delete", {{"id", "$invoice"}}, 200, "deleted"},
      {"/accounting/pricing/data", {}, 200, "round_step"},
      {"/accounting/pricing/save",
       {{"menu_item_id", 102},
        {"auto_price", 1},
        {"profit_percent", 30.5},
        {"ingredients", json::array({{{"inventory_item_id", 7001}, {"grams", 150}}})}},
       200,
       "ingredients"},
      {"/accounting/payroll/board", {{"period", "1404-09"}}, 200, "rows"},
      {"/accounting/payroll/plan-save",
       {{"staff_id", 11}, {"base_salary", 1000}},
       200,
       "plan_salary"},
      {"/accounting/payroll/entry-save",
       {{"staff_id", 11},
        {"type", "advance"},
        {"amount", 400},
        {"date", "1404/09/10"},
        {"period", "1404-09"},
        {"note", ""}},
       200,
       "id",
       "entry"},
      {"/accounting/payroll/entry-delete", {{"id", "$entry"}}, 200, "deleted"},
      {"/accounting/payroll/apply-month", {{"period", "1404-09"}}, 200, "applied"},
      {"/accounting/report", {{"from", "1404/09/01"}, {"to", "1404/09/30"}}, 200, "from"},
      {"/accounting/inventory/delete", {{"id", "$item"}}, 200, "deleted"},
      {"/accounting/waste/delete", {{"movement_id", "$waste"}}, 200, "deleted"},
      {"/accounting/suppliers/delete", {{"id", 7101}}, 200, "deleted"},
      {"/cash-drawer/overview",
       {{"status", ""}, {"from", ""}, {"to", ""}, {"only_diff", 0}},
       200,
       "drawers"},
      {"/cash-drawer/detail", {{"drawer_id", 6100}}, 200, "drawer"},
      {"/cash-drawer/receivers", {}, 200, "receivers"},
      {"/cash-drawer/resolve", {{"handover_id", 6101}, {"note", "counted again"}}, 200, "handover"},
      {"/cash-drawer/reassign", {{"handover_id", 6101}, {"receiver_user_id", 8}}, 200, "handover"},
      {"/activity-log",
       {{"group", ""}, {"user_id", 0}, {"from", ""}, {"to", ""}, {"q", ""}, {"page", 2}},
       200,
       "pagination"},
  };
}

// "/orders/3001/items/0/discount" as the pattern "/orders/{id}/items/{index}/discount".
std::string pattern_of(const std::string& path) {
  // Digit segments become placeholders: one that follows "orders" becomes "{id}", and any other
  // becomes "{index}", so "/menu/5" becomes "/menu/{index}".
  std::string out;
  std::string previous;
  std::size_t start = 1;
  while (start <= path.size()) {
    // The last segment has no following "/", so end is clamped to the path size; start then moves
    // past it and ends the loop.
    const std::size_t end = std::min(path.find('/', start), path.size());
    std::string segment = path.substr(start, end - start);
    if (!segment.empty() && std::all_of(segment.begin(), segment.end(),
                                        [](unsigned char c) { return std::isdigit(c) != 0; })) {
      segment = previous == "orders" ? "{id}" : "{index}";
    }
    out += "/" + segment;
    // Here the placeholder, not the digits, becomes previous, so "/orders/3001/7" gives
    // "/orders/{id}/{index}".
    previous = segment;
    start = end + 1;
  }
  return out;
}

TEST_F(PanelFixtureTest, EveryCataloguePathAnswersFromTheModel) {
  // A handover waiting for this user, and a closed drawer with a handover for the overview.
  ASSERT_FALSE(server_->patch_panel_state(
      {{"drawer",
        {{"pending_incoming", json::array({{{"id", 6001}, {"status", "pending"}}})},
         {"recent", json::array({{{"id", 6100},
                                  {"status", "handed_over"},
                                  {"handover", {{"id", 6101}, {"status", "pending"}}}}})}}}}));
  // The patterns the rows reached are compared with the model's patterns after the loop.
  std::set<std::string> covered;
  std::map<std::string, json> kept;
  for (const CatalogueRow& row : catalogue()) {
    SCOPED_TRACE(row.path);
    covered.insert(pattern_of(row.path));
    json body = row.body;
    // Only top-level string members beginning with "$" are replaced; nested values are sent as
    // written.
    for (auto& [name, value] : body.items()) {
      if (value.is_string() && value.get<std::string>().starts_with("$")) {
        // A name that was never kept reads as null through operator[], which also inserts it.
        value = kept[value.get<std::string>().substr(1)];
      }
    }
    const RawHttpAnswer answer = relay(row.path, body);
    ASSERT_EQ(answer.status, row.status) << answer.body;
    if (row.status != 200) continue;
    const json data = answer.json()["data"];
    // An empty member means the data must be a JSON array.
    if (row.member.empty()) {
      EXPECT_TRUE(data.is_array()) << answer.body;
    } else {
      EXPECT_TRUE(data.is_object() && data.contains(row.member)) << answer.body;
    }
    // The pointer is read from data, so "/payments/0/id" takes the id of the first payment in the
    // pay answer.
    if (!row.keep.empty()) kept[row.keep] = data.at(json::json_pointer(row.pointer));
  }
  const auto served = PanelModel::patterns();
  // Equal sets mean that every pattern the model serves has a row and that no row hits a pattern
  // outside it.
  EXPECT_EQ(covered, std::set<std::string>(served.begin(), served.end()));

  // Each request reached the log with its relayed path and body.
  const auto logged = server_->requests_to(Endpoint::panel);
  // One logged request per row, so each relay reached the panel endpoint exactly once.
  ASSERT_EQ(logged.size(), catalogue().size());
  // The logged target carries the full root and the "cafe" service ahead of the relayed path.
  EXPECT_EQ(logged.front().request.target, "/api/v1/pos/panel/cafe/print/settings");
}

// What the register computes from each variant's description, online and from the stored copy.
TEST_F(PanelFixtureTest, EachVariantGivesTheControlsItIsNamedFor) {
  struct Case {
    PanelVariant variant;
    int status;
    bool object;
    // The classic description's dotted names and the empty list of settings_only both leave this
    // false.
    bool permitted;  // every permission of the catalogue is granted
  };
  const Case cases[] = {
      {PanelVariant::all_active, 200, true, true}, {PanelVariant::settings_only, 200, true, false},
      {PanelVariant::classic, 200, true, false},   {PanelVariant::stored_copy, 200, true, true},
      {PanelVariant::none, 503, false, false},     {PanelVariant::non_object, 200, false, false},
  };
  // stored_copy's first bootstrap in this loop is the one that serves it; the checks after the
  // loop switch to it again.
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(panel_variant_name(c.variant)));
    server_->set_panel_variant(c.variant);
    // The none variant answers 503 with code panel_unavailable, and non_object answers 200 with
    // data that is not an object.
    const RawHttpAnswer answer = call("GET", "/panel/cafe/bootstrap", std::nullopt, token_);
    ASSERT_EQ(answer.status, c.status) << answer.body;
    const json data = answer.json()["data"];
    if (c.status != 200) {
      EXPECT_EQ(data["code"], "panel_unavailable");
      continue;
    }
    ASSERT_EQ(data.is_object(), c.object) << answer.body;
    if (!c.object) continue;
    const auto permissions = data["permissions"].get<std::vector<std::string>>();
    const auto allowlist = data["offline"]["allowlist"].get<std::vector<std::string>>();
    const std::optional<std::string> profile = data["offline"]["profile"].get<std::string>();
    // Each description is checked twice, online and offline, against the same permissions,
    // allowlist and profile.
    for (const bool online : {true, false}) {
      for (const auto& control : operation_availability(online, permissions, allowlist, profile)) {
        SCOPED_TRACE(control.name + (online ? " online" : " offline"));
        // The rule is looked up by name in operation_catalog and is dereferenced directly.
        const OperationRule& rule =
            *std::find_if(operation_catalog().begin(), operation_catalog().end(),
                          [&](const OperationRule& r) { return r.name == control.name; });
        AvailabilityState expected = AvailabilityState::allowed;
        // The checks run in the same order of precedence: permission, then profile, then the
        // offline policy. A rule that fails on permission is not_permitted even when offline would
        // also block it.
        if (rule.permission && !c.permitted) {
          expected = AvailabilityState::not_permitted;
        } else if (rule.profile && *rule.profile != *profile) {
          expected = AvailabilityState::not_permitted;
        } else if (!online && rule.policy == OfflinePolicy::server_only) {
          expected = AvailabilityState::blocked_offline;
        } else if (!online && rule.policy == OfflinePolicy::allowlisted &&
                   std::find(allowlist.begin(), allowlist.end(), *rule.text) == allowlist.end()) {
          expected = AvailabilityState::blocked_offline;
        }
        EXPECT_EQ(control.state, expected);
      }
    }
  }
  // The stored copy is served once per switch to the variant, then refused.
  server_->set_panel_variant(PanelVariant::stored_copy);
  // Setting the variant again restarts it, so the first call is served even though the loop above
  // already used one bootstrap.
  EXPECT_EQ(call("GET", "/panel/cafe/bootstrap", std::nullopt, token_).status, 200);
  // Every later bootstrap is refused until the next switch.
  EXPECT_EQ(call("GET", "/panel/cafe/bootstrap", std::nullopt, token_).status, 503);
  EXPECT_EQ(call("GET", "/panel/cafe/bootstrap", std::nullopt, token_).status, 503);
}

TEST_F(PanelFixtureTest, ClassicEchoesWhatTheModelWouldAnswer) {
  server_->set_panel_variant(PanelVariant::classic);
  // Under classic the answer holds the relayed path and body instead of a modelled result.
  const json echo = ok("/orders", {{"status", "pending"}});
  EXPECT_EQ(echo["path"], "/orders");
  EXPECT_EQ(echo["body"], (json{{"status", "pending"}}));
  server_->set_panel_variant(PanelVariant::all_active);
  // The same request under all_active gets the model's answer, a list of orders.
  EXPECT_TRUE(ok("/orders", {{"status", "pending"}}).is_array());
  // A path outside the catalogue is echoed under every variant.
  EXPECT_EQ(ok("/no/such/path")["path"], "/no/such/path");
}

}  // namespace
}  // namespace zelkor::test_support::fixture
