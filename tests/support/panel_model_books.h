// The accounting actions of the panel model, shared by its accounting sources: one request's
// view of the records, and the actions that panel_model_payroll.cpp defines for the route table
// of panel_model_accounting.cpp. Internal to the panel model's sources.
#pragma once

#include <cstdint>
#include <functional>
#include <nlohmann/json.hpp>
#include <string_view>

#include "panel_model.h"
#include "panel_model_support.h"

namespace zelkor::test_support::panel {

// One accounting request: the records, the body and a source of new ids.
struct Books {
  json& accounting;
  json& state;
  const json& body;
  const PanelCaller& caller;
  std::function<std::int64_t()> next_id;
};

using Action = PanelReply (*)(Books&);

// The first record of `list` whose `key` member equals `value`, or none.
json* find_in(json& list, std::string_view key, const json& value);

// The payroll records (staff rows with their plans, entry types, entries) and the report's
// sales, expenses and purchases as a fresh server starts with them.
json seed_payroll();
json seed_report();
PanelReply payroll_board(Books& books);
PanelReply payroll_entry_save(Books& books);
PanelReply payroll_plan_save(Books& books);
PanelReply payroll_entry_delete(Books& books);
PanelReply payroll_apply_month(Books& books);
PanelReply report(Books& books);

}  // namespace zelkor::test_support::panel
