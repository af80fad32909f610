// The panel model's payroll and financial report.
#include <algorithm>
#include <map>
#include <string>

#include "panel_model_books.h"

namespace zelkor::test_support::panel {

// The starting payroll state: the current month, a label per entry type, two staff rows and three
// entries. Two entries are for staff 12 in 1403/01 and one for staff 11 in 1402/12, so the 1403/01
// board shows staff 12 with 13000000 remaining and staff 11 with 0.
json seed_payroll() {
  return {{"period", "1403/01"},
          {"types",
           {{"base", "Base salary"},
            {"bonus", "Bonus"},
            {"deduction", "Deduction"},
            {"advance", "Advance"},
            {"on_account", "On account"},
            {"salary", "Salary payment"}}},
          {"rows", json::array({{{"staff_id", 11},
                                 {"display_name", "Kitchen Staff"},
                                 {"role_name", "Cook"},
                                 {"phone", "09120000011"},
                                 {"plan_salary", 20000000}},
                                {{"staff_id", 12},
                                 {"display_name", "Sara"},
                                 {"role_name", "Cashier"},
                                 {"phone", ""},
                                 {"plan_salary", 15000000},
                                 {"commission", 500000}}})},
          {"entries", json::array({{{"id", 7501},
                                    {"staff_id", 12},
                                    {"type", "base"},
                                    {"amount", 15000000},
                                    {"date", "1403/01/01"},
                                    {"period", "1403/01"},
                                    {"note", ""}},
                                   {{"id", 7502},
                                    {"staff_id", 12},
                                    {"type", "advance"},
                                    {"amount", 2000000},
                                    {"date", "1403/01/05"},
                                    {"period", "1403/01"},
                                    {"note", "Nowruz"}},
                                   {{"id", 7503},
                                    {"staff_id", 11},
                                    {"type", "salary"},
                                    {"amount", 18000000},
                                    {"date", "1402/12/28"},
                                    {"period", "1402/12"},
                                    {"note", ""}}})},
          {"applied", json::array()}};
}

// The starting report records. Dates are "YYYY/MM/DD HH:MM" text, which `report_flow` compares by
// their first ten characters.
json seed_report() {
  const auto sale = [](const char* date, const char* source, const char* status,
                       std::int64_t total) {
    return json{{"date", date}, {"source", source}, {"status", status}, {"total", total}};
  };
  const auto expense = [](const char* date, const char* category, const char* description,
                          std::int64_t amount) {
    return json{
        {"date", date}, {"category", category}, {"description", description}, {"amount", amount}};
  };
  const auto purchase = [](const char* date, const char* supplier, const char* number,
                           std::int64_t total) {
    return json{{"date", date}, {"supplier", supplier}, {"invoice_no", number}, {"total", total}};
  };
  // Sale status is not filtered by the report, so the "ready" sale counts too. For example, from
  // 1403/01/10 to 1403/01/10, sales come to 1650000 over 2 entries.
  return {{"sales", json::array({sale("1403/01/10 09:30", "Counter", "completed", 450000),
                                 sale("1403/01/10 13:10", "Table 4", "ready", 1200000),
                                 sale("1403/01/09 20:05", "Counter", "completed", 800000),
                                 sale("1403/01/02 11:00", "Delivery", "settled_late", 650000),
                                 sale("1402/12/20 18:45", "Counter", "completed", 990000)})},
          {"expenses", json::array({expense("1403/01/10 10:00", "Rent", "", 300000),
                                    expense("1403/01/08 16:20", "Supplies", "Cleaning", 120000)})},
          {"purchases", json::array({purchase("1403/01/10", "Dairy Farm", "A-17", 600000),
                                     purchase("1403/01/03", "Bean Roasters", "", 2500000)})}};
}

namespace {

// Entry types paid out of a month's salary; the others (base, bonus, deduction) make it up.
bool paid_out(const std::string& type) {
  return type == "advance" || type == "on_account" || type == "salary";
}

// A missing or non-numeric field counts as 0.
std::int64_t amount_of(const json& record, const char* name) {
  const json* value = member(record, name);
  return value != nullptr && value->is_number() ? value->get<std::int64_t>() : 0;
}

// The month an entry counts for: its own, else the board's month.
std::string entry_period(const json& entry, const std::string& fallback) {
  // An entry with no period, or an empty one, counts for the fallback month.
  const std::string own = entry.value("period", "");
  return own.empty() ? fallback : own;
}

// Falls back to the type's own name when there is no label for it or the label is not text.
std::string type_label(const json& payroll, const std::string& type) {
  const json* types = member(payroll, "types");
  if (types == nullptr || !types->is_object() || !types->contains(type)) return type;
  return (*types)[type].is_string() ? (*types)[type].get<std::string>() : type;
}

// The board of one month: per staff member the month's sums by type, the remaining amount
// ((base + bonus) − deduction − (advance + on account + salary)) and the month's entries, and
// the month's totals.
json board(json& payroll, const std::string& period) {
  // Entries without a period of their own count for the payroll's stored month.
  const std::string fallback = payroll.value("period", "");
  json rows = json::array();
  std::int64_t totals[6] = {0, 0, 0, 0, 0, 0};  // base, bonus, commission, deduction, given, left
  for (const json& staff : list_member(payroll, "rows")) {
    std::map<std::string, std::int64_t> sums;
    json entries = json::array();
    // Every entry is scanned for each row and kept only if it matches the staff id and the asked
    // month.
    for (const json& entry : list_member(payroll, "entries")) {
      if (entry.value("staff_id", json()) != staff.value("staff_id", json()) ||
          entry_period(entry, fallback) != period) {
        continue;
      }
      const std::string type = entry.value("type", "");
      // Unknown types are summed here but appear in neither the row nor the remaining amount.
      sums[type] += amount_of(entry, "amount");
      json shown = entry;
      shown["type_label"] = type_label(payroll, type);
      entries.push_back(std::move(shown));
    }
    json row = staff;
    for (const char* type : {"base", "bonus", "deduction", "advance", "on_account", "salary"}) {
      // A type with no entries shows 0, since a missing map key reads as 0.
      row[type] = sums[type];
    }
    // Commission comes from the staff row, not from entries. It is added to the totals but not to
    // the remaining amount.
    const std::int64_t commission = amount_of(staff, "commission");
    const std::int64_t given = sums["advance"] + sums["on_account"] + sums["salary"];
    // For example, staff 12 in 1403/01: 15000000 + 0 − 0 − 2000000 gives 13000000.
    const std::int64_t remaining = sums["base"] + sums["bonus"] - sums["deduction"] - given;
    row["commission"] = commission;
    row["remaining"] = remaining;
    row["entries"] = std::move(entries);
    const std::int64_t parts[6] = {sums["base"],      sums["bonus"], commission,
                                   sums["deduction"], given,         remaining};
    for (int i = 0; i < 6; ++i) totals[i] += parts[i];
    rows.push_back(std::move(row));
  }
  return {{"period", period},
          {"types", payroll.value("types", json::object())},
          {"rows", std::move(rows)},
          {"totals",
           {{"base", totals[0]},
            {"bonus", totals[1]},
            {"commission", totals[2]},
            {"deduction", totals[3]},
            {"given", totals[4]},
            {"remaining", totals[5]}}}};
}

// The body's month, else the month last asked for or worked on (which the body's month becomes).
std::string chosen_period(Books& books) {
  // A non-empty body period is written into the payroll state, so later calls without one use it.
  json& payroll = books.accounting["payroll"];
  if (const auto period = text(books.body, "period"); period && !period->empty()) {
    payroll["period"] = *period;
  }
  return payroll.value("period", "");
}

}  // namespace

PanelReply payroll_board(Books& books) {
  const std::string period = chosen_period(books);
  return PanelReply::ok(board(books.accounting["payroll"], period));
}

// The staff member must be a payroll row, checked before the amount, which must be above 0. An
// empty type becomes "advance", and the entry's month is the chosen one, which is also stored as
// the current month.
PanelReply payroll_entry_save(Books& books) {
  const auto staff_id = whole(books.body, "staff_id");
  const auto amount = whole(books.body, "amount");
  json& payroll = books.accounting["payroll"];
  json* row = staff_id ? find_in(list_member(payroll, "rows"), "staff_id", *staff_id) : nullptr;
  if (row == nullptr) return not_found("payroll row");
  if (!amount || *amount <= 0) return missing("amount");
  const std::string type = text(books.body, "type").value_or("");
  json entry = {{"id", books.next_id()},
                {"staff_id", *staff_id},
                {"amount", *amount},
                {"type", type.empty() ? "advance" : type},
                {"period", chosen_period(books)}};
  // A missing date or note is stored as empty text.
  for (const char* field : {"date", "note"}) entry[field] = text(books.body, field).value_or("");
  list_member(payroll, "entries").push_back(entry);
  return PanelReply::ok(entry);
}

// Sets a row's plan salary; 0 is accepted, and `payroll_apply_month` then books nothing for that
// row.
PanelReply payroll_plan_save(Books& books) {
  const auto staff_id = whole(books.body, "staff_id");
  const auto base = whole(books.body, "base_salary");
  json* row = staff_id
                  ? find_in(list_member(books.accounting["payroll"], "rows"), "staff_id", *staff_id)
                  : nullptr;
  if (row == nullptr) return not_found("payroll row");
  if (!base || *base < 0) return missing("base_salary");
  (*row)["plan_salary"] = *base;
  return PanelReply::ok(*row);
}

// Deletes only the first entry with the id; a missing id matches nothing and gives not found.
PanelReply payroll_entry_delete(Books& books) {
  json& entries = list_member(books.accounting["payroll"], "entries");
  const auto id = whole(books.body, "id");
  for (auto it = entries.begin(); it != entries.end(); ++it) {
    if (!id || it->value("id", json()) != *id) continue;
    entries.erase(it);
    return PanelReply::ok({{"deleted", *id}});
  }
  return not_found("payroll entry");
}

// Books each staff member's plan as the month's base salary: the month's base entry takes the
// plan's amount, or a new one is added; a plan of 0 books nothing.
PanelReply payroll_apply_month(Books& books) {
  // The body must name the month here, unlike the board, which falls back to the stored one.
  if (const auto period = text(books.body, "period"); !period || period->empty()) {
    return missing("period");
  }
  const std::string period = chosen_period(books);
  json& payroll = books.accounting["payroll"];
  json& entries = list_member(payroll, "entries");
  for (const json& row : list_member(payroll, "rows")) {
    const std::int64_t plan = amount_of(row, "plan_salary");
    if (plan <= 0) continue;
    // An entry without its own period counts as in the applied month.
    const auto same = [&](const json& entry) {
      return entry.value("staff_id", json()) == row.value("staff_id", json()) &&
             entry.value("type", "") == "base" && entry_period(entry, period) == period;
    };
    const auto found = std::find_if(entries.begin(), entries.end(), same);
    if (found != entries.end()) {
      (*found)["amount"] = plan;
      continue;
    }
    // A new base entry is dated on the month's first day: "1403/02" gives "1403/02/01".
    entries.push_back({{"id", books.next_id()},
                       {"staff_id", row.value("staff_id", json())},
                       {"type", "base"},
                       {"amount", plan},
                       {"date", period + "/01"},
                       {"period", period},
                       {"note", ""}});
  }
  // Each call appends the month again, so applying twice lists it twice.
  list_member(payroll, "applied").push_back(period);
  json out = board(payroll, period);
  out["applied"] = period;
  return PanelReply::ok(std::move(out));
}

namespace {

// A report flow from `from` to `to` (Jalali dates; an entry's date is compared by its first ten
// characters): the entries, their count and the sum of `amount_field`.
json report_flow(const json& entries, const std::string& from, const std::string& to,
                 const char* amount_field) {
  // An empty `from` or `to` leaves that end unbounded. Dates are compared as text, so "1403/01/10
  // 09:30" is taken as "1403/01/10".
  json list = json::array();
  std::int64_t total = 0;
  for (const json& entry : entries) {
    const std::string day = entry.value("date", "").substr(0, 10);
    if ((!from.empty() && day < from) || (!to.empty() && day > to)) continue;
    total += amount_of(entry, amount_field);
    list.push_back(entry);
  }
  const auto count = static_cast<std::int64_t>(list.size());
  return {{"total", total}, {"count", count}, {"list", std::move(list)}};
}

// The salaries paid (advances, payments on account, salary payments) as report entries.
json paid_salaries(json& payroll) {
  // Turns each paid-out entry into a report row. The staff name is empty when the entry's staff id
  // has no payroll row.
  json out = json::array();
  for (const json& entry : list_member(payroll, "entries")) {
    const std::string type = entry.value("type", "");
    if (!paid_out(type)) continue;
    const json* staff = find_in(list_member(payroll, "rows"), "staff_id", entry["staff_id"]);
    out.push_back({{"date", entry.value("date", "")},
                   {"staff_name", staff ? staff->value("display_name", "") : ""},
                   {"type_label", type_label(payroll, type)},
                   {"note", entry.value("note", "")},
                   {"amount", amount_of(entry, "amount")}});
  }
  return out;
}

}  // namespace

// The sales, expenses and purchases of the `report` records and the salaries paid, in the range.
PanelReply report(Books& books) {
  const std::string from = text(books.body, "from").value_or("");
  const std::string to = text(books.body, "to").value_or("");
  json& records = books.accounting["report"];
  json out = {{"from", from}, {"to", to}};
  out["sales"] = report_flow(list_member(records, "sales"), from, to, "total");
  out["expenses"] = report_flow(list_member(records, "expenses"), from, to, "amount");
  out["purchases"] = report_flow(list_member(records, "purchases"), from, to, "total");
  // Salary rows are filtered by their entry date, so an entry with an empty date drops out once
  // `from` is given.
  out["payroll"] = report_flow(paid_salaries(books.accounting["payroll"]), from, to, "amount");
  // For example, over the seed data with no range: expenses 420000 + purchases 3100000 + paid
  // salaries 20000000 make a cash_out of 23520000.
  const std::int64_t cash_out = out["expenses"]["total"].get<std::int64_t>() +
                                out["purchases"]["total"].get<std::int64_t>() +
                                out["payroll"]["total"].get<std::int64_t>();
  out["cash_out"] = cash_out;
  // Against sales of 4090000 this makes the net −19430000; net may be negative.
  out["net"] = out["sales"]["total"].get<std::int64_t>() - cash_out;
  return PanelReply::ok(std::move(out));
}

}  // namespace zelkor::test_support::panel
