// The panel model's payroll, financial report, drawer overview with its handovers, and the
// activity log.
#include <algorithm>

#include "panel_model_books.h"

namespace zelkor::test_support::panel {

PanelReply payroll_board(Books& books) {
  json& payroll = books.accounting["payroll"];
  if (const auto period = text(books.body, "period"); period && !period->empty()) {
    payroll["period"] = *period;
  }
  return PanelReply::ok(payroll);
}

PanelReply payroll_entry_save(Books& books) {
  const auto staff_id = whole(books.body, "staff_id");
  const auto amount = whole(books.body, "amount");
  json& payroll = books.accounting["payroll"];
  json* row = staff_id ? find_in(list_member(payroll, "rows"), "staff_id", *staff_id) : nullptr;
  if (row == nullptr) return not_found("payroll row");
  if (!amount) return missing("amount");
  json entry = {{"id", books.next_id()}, {"staff_id", *staff_id}, {"amount", *amount}};
  for (const char* field : {"type", "date", "period", "note"}) {
    entry[field] = text(books.body, field).value_or("");
  }
  (*row)["remaining"] = row->value("remaining", std::int64_t{0}) - *amount;
  list_member(payroll, "entries").push_back(entry);
  return PanelReply::ok(entry);
}

PanelReply payroll_plan_save(Books& books) {
  const auto staff_id = whole(books.body, "staff_id");
  const auto base = whole(books.body, "base_salary");
  json* row = staff_id
                  ? find_in(list_member(books.accounting["payroll"], "rows"), "staff_id", *staff_id)
                  : nullptr;
  if (row == nullptr) return not_found("payroll row");
  if (!base || *base < 0) return missing("base_salary");
  (*row)["plan_salary"] = *base;
  (*row)["base"] = *base;
  return PanelReply::ok(*row);
}

PanelReply payroll_entry_delete(Books& books) {
  json& entries = list_member(books.accounting["payroll"], "entries");
  const auto id = whole(books.body, "id");
  for (auto it = entries.begin(); it != entries.end(); ++it) {
    if (!id || it->value("id", json()) != *id) continue;
    json* row = find_in(books.accounting["payroll"]["rows"], "staff_id", (*it)["staff_id"]);
    if (row)
      (*row)["remaining"] =
          row->value("remaining", std::int64_t{0}) + (*it)["amount"].get<std::int64_t>();
    entries.erase(it);
    return PanelReply::ok({{"deleted", *id}});
  }
  return not_found("payroll entry");
}

PanelReply payroll_apply_month(Books& books) {
  const auto period = text(books.body, "period");
  if (!period || period->empty()) return missing("period");
  json& payroll = books.accounting["payroll"];
  for (json& row : list_member(payroll, "rows")) {
    row["remaining"] =
        row.value("remaining", std::int64_t{0}) + row.value("plan_salary", std::int64_t{0});
  }
  list_member(payroll, "applied").push_back(*period);
  return PanelReply::ok(payroll);
}

PanelReply report(Books& books) {
  json out = books.accounting["report"];
  out["from"] = text(books.body, "from").value_or("");
  out["to"] = text(books.body, "to").value_or("");
  return PanelReply::ok(std::move(out));
}

PanelReply drawer_overview(Books& books) {
  const std::string status = text(books.body, "status").value_or("");
  json out = json::array();
  for (const json& drawer : list_member(books.state["drawer"], "recent")) {
    if (status.empty() || status == "all" || drawer.value("status", "") == status) {
      out.push_back(drawer);
    }
  }
  return PanelReply::ok({{"drawers", std::move(out)}});
}

namespace {

json* drawer_by_id(Books& books, const json& id) {
  return find_in(list_member(books.state["drawer"], "recent"), "id", id);
}

// The closed drawer whose handover has the body's `handover_id`.
json* handover_drawer(Books& books) {
  const auto id = whole(books.body, "handover_id");
  for (json& drawer : list_member(books.state["drawer"], "recent")) {
    if (id && drawer.contains("handover") && drawer["handover"].value("id", json()) == *id) {
      return &drawer;
    }
  }
  return nullptr;
}

}  // namespace

PanelReply drawer_detail(Books& books) {
  const auto id = whole(books.body, "drawer_id");
  json* drawer = id ? drawer_by_id(books, *id) : nullptr;
  if (drawer == nullptr) return not_found("drawer");
  return PanelReply::ok({{"drawer", *drawer}});
}

PanelReply drawer_receivers(Books& books) {
  return PanelReply::ok({{"receivers", list_member(books.state["drawer"], "receivers")}});
}

PanelReply drawer_resolve(Books& books) {
  json* drawer = handover_drawer(books);
  if (drawer == nullptr) return not_found("handover");
  (*drawer)["handover"]["status"] = "resolved";
  (*drawer)["handover"]["manager_note"] = text(books.body, "note").value_or("");
  return PanelReply::ok(*drawer);
}

PanelReply drawer_reassign(Books& books) {
  json* drawer = handover_drawer(books);
  const auto receiver = whole(books.body, "receiver_user_id");
  if (drawer == nullptr) return not_found("handover");
  if (!receiver) return missing("receiver_user_id");
  (*drawer)["handover"]["receiver_user_id"] = *receiver;
  return PanelReply::ok(*drawer);
}

PanelReply activity_log(Books& books) {
  const std::string group = text(books.body, "group").value_or("");
  const std::string query = text(books.body, "q").value_or("");
  const auto user = whole(books.body, "user_id");
  json items = json::array();
  for (const json& entry : list_member(books.accounting, "activity")) {
    if ((group.empty() || entry.value("group", "") == group) &&
        (!user || *user == 0 || entry.value("user_id", json()) == *user) &&
        (query.empty() || entry.value("message", "").find(query) != std::string::npos)) {
      items.push_back(entry);
    }
  }
  const std::int64_t page = std::max<std::int64_t>(1, whole(books.body, "page").value_or(1));
  return PanelReply::ok({{"items", std::move(items)},
                         {"pagination", {{"page", page}, {"pages", 1}, {"per_page", 50}}}});
}

}  // namespace zelkor::test_support::panel
