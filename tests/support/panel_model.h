// PanelModel: the test server's small stateful model of the management panel's server. It keeps
// the business's records as one JSON object (orders with their lines, the menu with its
// categories, expenses, the shift drawer and its handovers, notifications and channel
// preferences, work sessions with roles and presence, printer and cashier settings, staff,
// customer credits and the accounting records) and answers every relayed panel path from it,
// changing the records as the server would for each action. Bodies are read loosely: members the
// action needs are checked, everything else is ignored (the request log keeps the whole body).
// A test reads the records whole with state(), changes them with a JSON merge patch
// (patch_state) or appends records to lists (append).
// Ownership: the model owns its records. Thread contract: none of its own; its owner
// (TestServer) guards every call with its mutex.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.h"

namespace zelkor::test_support {

// The model's answer to one relayed request: the envelope's data, or a refusal.
struct PanelReply {
  int status = 200;
  nlohmann::json data;
  std::optional<std::string> code;  // refusals only
  std::string message;              // refusals only

  static PanelReply ok(nlohmann::json data);
  static PanelReply refused(int status, std::string code, std::string message);
  bool refusal() const { return status >= 400; }
};

// Who sends a relayed request, and when.
struct PanelCaller {
  std::int64_t business_id = 0;
  std::int64_t user_id = 0;
  std::string user_name;
  std::string now;  // RFC 3339 text of the server clock
};

class PanelModel {
 public:
  PanelModel() { reset(); }

  // The records as a fresh server starts with them.
  void reset();
  const nlohmann::json& state() const { return state_; }
  // Merges a JSON merge patch (RFC 7396: objects merge member by member, null removes a
  // member, any other value replaces) into the records. Fails when the patch is not an object.
  std::optional<std::string> patch_state(const nlohmann::json& patch);
  // Appends each list of `lists` ({"orders": [...], "notifications": [...], ...}) to the list of
  // the same name; records without an "id" (or "uuid" for notifications) get a fresh one. An
  // appended order also raises the new-order alert. Fails, changing nothing, when a member is no
  // list or names no list of the records.
  std::optional<std::string> append(const nlohmann::json& lists);

  // The answer to a relayed path (after the business service, without its query) and its body
  // (an object; anything else counts as {}); none when the path is not one the model serves.
  std::optional<PanelReply> answer(std::string_view path, const nlohmann::json& body,
                                   const PanelCaller& caller);

  // Each path pattern the model serves, "{id}" and "{index}" standing for decimal numbers.
  static std::vector<std::string_view> patterns();

 private:
  struct Call {
    const nlohmann::json& body;
    std::int64_t id = 0;     // the order id of the path
    std::int64_t index = 0;  // the line index of the path
    const PanelCaller& caller;
    std::string_view pattern;  // the route's pattern, for actions that serve several
  };
  using Handler = PanelReply (PanelModel::*)(const Call&);
  struct Route {
    std::string_view pattern;
    Handler handler;
  };
  static const std::vector<Route>& routes();

  std::int64_t next_id();
  nlohmann::json* find_by(std::string_view list, std::string_view key, const nlohmann::json& value);
  nlohmann::json* find_order(const Call& call);
  // The order of the path, or the refusal: unknown, a body `order_id` naming another order, or
  // (when `open` is asked) an order that is settled or removed.
  Expected<nlohmann::json*, PanelReply> order_target(const Call& call, bool open);
  PanelReply list_of(std::string_view name) const;

  // Printer and cashier settings.
  PanelReply print_settings(const Call& call);
  PanelReply print_settings_save(const Call& call);
  PanelReply cashier_settings(const Call& call);
  // Orders (panel_model_orders.cpp).
  PanelReply orders_open(const Call& call);
  PanelReply orders_poll(const Call& call);
  PanelReply staff_order(const Call& call);
  PanelReply order_items(const Call& call);
  PanelReply discount(const Call& call);
  PanelReply credits_lookup(const Call& call);
  PanelReply order_settle(const Call& call);
  PanelReply order_trash(const Call& call);
  PanelReply line_delete(const Call& call);
  PanelReply order_auto_assign(const Call& call);
  PanelReply active_staff(const Call& call);
  PanelReply order_assign(const Call& call);
  PanelReply order_status(const Call& call);
  PanelReply order_send_new_items(const Call& call);
  PanelReply order_pager(const Call& call);
  PanelReply settled_orders(const Call& call);
  // Menu (panel_model_menu.cpp).
  PanelReply menu(const Call& call);
  PanelReply menu_manage(const Call& call);
  PanelReply menu_toggle(const Call& call);
  PanelReply menu_add(const Call& call);
  PanelReply menu_update(const Call& call);
  PanelReply menu_delete(const Call& call);
  // Expenses and the shift drawer (panel_model_money.cpp).
  PanelReply expenses_list(const Call& call);
  PanelReply expense_add(const Call& call);
  PanelReply expense_update(const Call& call);
  PanelReply expense_delete(const Call& call);
  PanelReply drawer_current(const Call& call);
  PanelReply drawer_open(const Call& call);
  PanelReply drawer_close(const Call& call);
  PanelReply drawer_confirm(const Call& call);
  // Attendance and notifications (panel_model_work.cpp).
  PanelReply work_panel(const Call& call);
  PanelReply work_heartbeat(const Call& call);
  PanelReply work_start(const Call& call);
  PanelReply work_pause(const Call& call);
  PanelReply work_resume(const Call& call);
  PanelReply work_end(const Call& call);
  PanelReply notifications_unread(const Call& call);
  PanelReply notifications_list(const Call& call);
  PanelReply notifications_read(const Call& call);
  PanelReply notifications_read_all(const Call& call);
  PanelReply notification_preferences(const Call& call);
  PanelReply notification_preferences_save(const Call& call);
  // Accounting (panel_model_accounting.cpp).
  PanelReply accounting(const Call& call);

  nlohmann::json state_;
};

}  // namespace zelkor::test_support
