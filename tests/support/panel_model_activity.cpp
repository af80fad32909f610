// The panel model's drawer overview and activity log. The overview lists the register user's own
// closed drawers (`drawer.recent`) and then the other drawers of the business
// (`accounting.drawers`); the activity log pages through `accounting.activity`, each entry joined
// with its group of `accounting.activity_groups`.
#include "panel_model_activity.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <string>
#include <utility>

namespace zelkor::test_support::panel {

namespace {

// The three payment methods that every per-method sum and difference in this file covers.
// money_sum ignores amounts under any other key, and a drawer's diff gets no entry for them.
constexpr std::array<const char*, 3> kMethods = {"cash", "card", "transfer"};
// Page size of the activity log. The reply reports it as per_page, and the page count is derived
// from it.
constexpr std::int64_t kActivityPerPage = 50;

// Adds the cash, card and transfer amounts of an object, counting a method for which whole yields
// nothing as 0. For example, money(1250000, 800000, 0) sums to 2050000.
std::int64_t money_sum(const json& amounts) {
  std::int64_t total = 0;
  for (const char* method : kMethods) total += whole(amounts, method).value_or(0);
  return total;
}

// Builds the per-method amount object that the seeds use for expected, counted and received.
json money(std::int64_t cash, std::int64_t card, std::int64_t transfer) {
  return {{"cash", cash}, {"card", card}, {"transfer", transfer}};
}

// A drawer of the business with its per-method differences and totals worked out.
json business_drawer(json drawer) {
  // Worked example: drawer 6201 counts 1250000 cash against 1200000 expected, so diff.cash is
  // 50000, card and transfer are 0, and total_diff is 50000.
  json diff = json::object();
  for (const char* method : kMethods) {
    diff[method] = whole(drawer["counted"], method).value_or(0) -
                   whole(drawer["expected"], method).value_or(0);
  }
  drawer["diff"] = diff;
  drawer["total_expected"] = money_sum(drawer["expected"]);
  drawer["total_counted"] = money_sum(drawer["counted"]);
  drawer["total_diff"] = money_sum(diff);
  // Compares what the receiver got with what the holder counted. Drawer 6202 received 1200000
  // against 1250000 counted, so its total_received_diff is -50000. A drawer without a handover
  // object, or whose handover lacks received, gets no such member.
  if (drawer["handover"].is_object() && drawer["handover"].contains("received")) {
    drawer["handover"]["total_received_diff"] =
        money_sum(drawer["handover"]["received"]) - money_sum(drawer["counted"]);
  }
  // Gives each built drawer an orders array, so drawers seeded without settlements still carry an
  // empty list.
  if (!drawer.contains("orders")) drawer["orders"] = json::array();
  return drawer;
}

// Every drawer the overview can show: the user's own, then the business's others.
std::vector<json*> all_drawers(Books& books) {
  // The user's own drawers from the state's drawer.recent come before the business's from
  // accounting.drawers, so the overview lists them first and lookups by id find them first. The
  // pointers address the records in place, so callers change the stored drawers, and they stay
  // valid only while neither list gains or loses elements.
  std::vector<json*> out;
  for (json& drawer : list_member(books.state["drawer"], "recent")) out.push_back(&drawer);
  for (json& drawer : list_member(books.accounting, "drawers")) out.push_back(&drawer);
  return out;
}

json* drawer_with_handover(Books& books) {
  // Without a handover_id in the body no drawer matches and the result is null, which callers
  // answer with not_found.
  const auto id = whole(books.body, "handover_id");
  for (json* drawer : all_drawers(books)) {
    // The contains check comes before the indexing so that a drawer without a handover does not
    // gain a null handover member through the non-const operator[].
    if (id && (*drawer).contains("handover") && (*drawer)["handover"].is_object() &&
        (*drawer)["handover"].value("id", json()) == *id) {
      return drawer;
    }
  }
  return nullptr;
}

// The overview's row of a drawer; one of the user's own takes its holder from its handover.
json overview_row(const json& drawer) {
  // Missing members fall back to empty text or 0, so a drawer record that lacks totals still
  // yields a complete row.
  json row = {{"id", drawer.value("id", json())},
              {"holder_name", drawer.value("holder_name", "")},
              {"shift_label", drawer.value("shift_label", "")},
              {"status", drawer.value("status", "")},
              {"total_expected", drawer.value("total_expected", json(0))},
              {"total_counted", drawer.value("total_counted", json(0))},
              {"total_diff", drawer.value("total_diff", json(0))},
              {"receiver_name", drawer.value("receiver_name", "")}};
  // Copied by value with null as the default, so for a drawer without a handover this is null and
  // the holder stays as it is.
  const json handover = drawer.value("handover", json());
  // Only an empty holder_name is replaced. For example, a drawer with no holder_name whose
  // handover has from_name Sara is listed with holder Sara.
  if (row["holder_name"] == "" && handover.is_object()) {
    row["holder_name"] = handover.value("from_name", "");
  }
  return row;
}

// Jalali day `day` of Dey 1404 and its Gregorian date and time on the clock in Tehran
// ("2025-12-22T09:30:00+03:30" for the first day at 09:30): the time carries Iran's offset, so a
// page that shows times in Iran shows it as it stands here.
std::pair<std::string, std::string> dey_1404(int day, int minutes) {
  const int gregorian = 21 + day;  // Dey 1 is December 22
  char jalali[32];
  char at[64];
  // Zero-padded Jalali text such as 1404/10/05, so that string comparison in in_range orders the
  // days correctly.
  std::snprintf(jalali, sizeof jalali, "1404/10/%02d", day);
  // Days 1 to 10 fall in December 22 to 31, and later days wrap into January: day 12 gives
  // gregorian 33, written 2026-01-02. The minutes split into hours and minutes, so 16 * 60 becomes
  // 16:00.
  std::snprintf(at, sizeof at, "%s-%02dT%02d:%02d:00+03:30",
                gregorian <= 31 ? "2025-12" : "2026-01",
                gregorian <= 31 ? gregorian : gregorian - 31, minutes / 60, minutes % 60);
  return {jalali, at};
}

// Compares Jalali text lexically, and an empty bound is open. The upper bound compares only as
// many leading characters of the date as `to` has. So `to` set to 1404/10 takes in every day of
// that month, and 1404/10/12 includes day 12 itself.
bool in_range(const std::string& date, const std::string& from, const std::string& to) {
  return (from.empty() || date >= from) && (to.empty() || date.substr(0, to.size()) <= to);
}

}  // namespace

json seed_business_drawers() {
  // Each pair holds a Jalali date and an opening time; closing and settlement times are built
  // inline from the same day.
  const auto [day12, opened12] = dey_1404(12, 8 * 60);
  const auto [day11, opened11] = dey_1404(11, 16 * 60);
  const auto [day5, opened5] = dey_1404(5, 8 * 60);
  const auto [day13, opened13] = dey_1404(13, 8 * 60);
  // Four drawers in the statuses pending, disputed, closed and open. Only the pending one carries
  // orders. The pending handover lacks received and the open drawer has no handover, so neither
  // gets a total_received_diff.
  return json::array({
      business_drawer({{"id", 6201},
                       {"user_id", 8},
                       {"holder_name", "Second Cashier"},
                       {"shift_label", "Morning"},
                       {"status", "pending"},
                       {"date", day12},
                       {"opened_at", opened12},
                       {"closed_at", dey_1404(12, 16 * 60).second},
                       {"expected", money(1200000, 800000, 0)},
                       {"counted", money(1250000, 800000, 0)},
                       {"receiver_name", "Sara"},
                       {"handover",
                        {{"id", 6301},
                         {"status", "pending"},
                         {"from_user_id", 8},
                         {"from_name", "Second Cashier"},
                         {"to_name", "Sara"},
                         {"to_user_id", 12},
                         {"sender_note", "one extra note in the till"},
                         {"receiver_note", ""},
                         {"manager_note", ""}}},
                       {"orders", json::array({{{"id", 3101},
                                                {"total_price", 450000},
                                                {"method", "cash"},
                                                {"details", json::object()},
                                                {"settled_at", dey_1404(12, 9 * 60).second}},
                                               {{"id", 3102},
                                                {"total_price", 600000},
                                                {"method", "mixed"},
                                                {"details", money(200000, 400000, 0)},
                                                {"settled_at", dey_1404(12, 11 * 60).second}}})}}),
      business_drawer({{"id", 6202},
                       {"user_id", 11},
                       {"holder_name", "Kitchen Staff"},
                       {"shift_label", "Evening"},
                       {"status", "disputed"},
                       {"date", day11},
                       {"opened_at", opened11},
                       {"closed_at", dey_1404(11, 23 * 60).second},
                       {"expected", money(1000000, 300000, 0)},
                       {"counted", money(950000, 300000, 0)},
                       {"receiver_name", "Sara"},
                       {"handover",
                        {{"id", 6302},
                         {"status", "disputed"},
                         {"from_user_id", 11},
                         {"from_name", "Kitchen Staff"},
                         {"to_name", "Sara"},
                         {"to_user_id", 12},
                         {"received", money(900000, 300000, 0)},
                         {"sender_note", "short of change"},
                         {"receiver_note", "one more note missing"},
                         {"manager_note", ""}}}}),
      business_drawer({{"id", 6203},
                       {"user_id", 12},
                       {"holder_name", "Sara"},
                       {"shift_label", ""},
                       {"status", "closed"},
                       {"date", day5},
                       {"opened_at", opened5},
                       {"closed_at", dey_1404(5, 15 * 60).second},
                       {"expected", money(500000, 0, 250000)},
                       {"counted", money(500000, 0, 250000)},
                       {"receiver_name", "Second Cashier"},
                       {"handover",
                        {{"id", 6303},
                         {"status", "confirmed"},
                         {"from_user_id", 12},
                         {"from_name", "Sara"},
                         {"to_name", "Second Cashier"},
                         {"to_user_id", 8},
                         {"received", money(500000, 0, 250000)},
                         {"sender_note", ""},
                         {"receiver_note", ""},
                         {"manager_note", ""}}}}),
      business_drawer({{"id", 6204},
                       {"user_id", 8},
                       {"holder_name", "Second Cashier"},
                       {"shift_label", "Night"},
                       {"status", "open"},
                       {"date", day13},
                       {"opened_at", opened13},
                       {"closed_at", nullptr},
                       {"expected", money(300000, 0, 0)},
                       {"counted", money(0, 0, 0)},
                       {"receiver_name", ""}}),
  });
}

json seed_activity_catalog() {
  // Entries name a group by its key here. activity_page copies the label and icon into each entry
  // shown that lacks them, and lists keys and labels as the catalog's groups.
  return json::array({
      {{"key", "order"}, {"label", "Orders"}, {"icon", "receipt"}},
      {{"key", "menu"}, {"label", "Menu"}, {"icon", "utensils"}},
      {{"key", "cash"}, {"label", "Cash drawer"}, {"icon", "wallet"}},
      {{"key", "inventory"}, {"label", "Inventory"}, {"icon", "package"}},
      {{"key", "staff"}, {"label", "Staff"}, {"icon", "users"}},
      {{"key", "auth"}, {"label", "Sign-in"}, {"icon", "log-in"}},
      // A group without an icon, and one whose icon the page's icon set lacks.
      {{"key", "system"}, {"label", "System"}, {"icon", ""}},
      {{"key", "sync"}, {"label", "Sync"}, {"icon", "robot"}},
  });
}

// 500 entries, newest first, 20 a day over the last 25 days of Dey 1404, across the groups and
// four users.
json seed_activity_log() {
  // Indexed in parallel with kSummaries, so the group chosen for an entry also picks its summary
  // format.
  static const std::array<const char*, 8> kGroups = {"order", "menu", "cash",   "inventory",
                                                     "staff", "auth", "system", "sync"};
  static const std::array<const char*, 8> kSummaries = {
      "order %d settled",         "menu item %d price changed", "drawer %d closed",
      "stock of item %d counted", "staff member %d started",    "signed in on register %d",
      "backup %d written",        "sync batch %d pushed"};
  static const std::array<std::pair<int, const char*>, 4> kActors = {
      std::pair{7, "Cashier"}, std::pair{8, "Second Cashier"}, std::pair{11, "Kitchen Staff"},
      std::pair{12, "Sara"}};
  // Runs in parallel with kActors, so the same index picks an actor and their role; Kitchen Staff
  // has an empty role label.
  static const std::array<const char*, 4> kRoles = {"Cashier", "Cashier", "", "Manager"};
  json log = json::array();
  for (int i = 0; i < 500; ++i) {
    // Adding i / 8 shifts the cycle of groups by one after every eight entries. For example, entry
    // 8 gets (8 + 1) % 8 = 1, menu rather than order.
    const std::size_t group = static_cast<std::size_t>(i + i / 8) % kGroups.size();
    // For example, entry 3 gets (21 + 1) % 4 = 2, Kitchen Staff.
    const std::size_t actor = static_cast<std::size_t>(i * 7 + i / 3) % kActors.size();
    // Entries 0 to 19 fall on day 30 and entries 480 to 499 on day 6. Within a day the time steps
    // back 70 minutes from 23:50, so i % 20 = 19 gives 1430 - 1330 = 100 minutes, 01:40, and the
    // minute count stays positive.
    const auto [date, at] = dey_1404(30 - i / 20, 23 * 60 + 50 - (i % 20) * 70);
    char summary[64];
    // Each format has one %d, filled with 1000 + i, so entry 0 reads "order 1000 settled".
    std::snprintf(summary, sizeof summary, kSummaries[group], 1000 + i);
    log.push_back({{"id", 80000 + i},
                   {"group", kGroups[group]},
                   {"summary", summary},
                   {"user_id", kActors[actor].first},
                   {"actor_name", kActors[actor].second},
                   {"actor_role_label", kRoles[actor]},
                   {"date", date},
                   {"at", at}});
  }
  return log;
}

// Drawers by `status` (empty or "all" for every one), by their Jalali `date` from `from` to
// `to`, and with `only_diff` those whose counted total differs from the expected one; with the
// totals of the drawers listed.
PanelReply overview_of_drawers(Books& books) {
  const std::string status = text(books.body, "status").value_or("");
  const std::string from = text(books.body, "from").value_or("");
  const std::string to = text(books.body, "to").value_or("");
  const bool only_diff = flag(books.body, "only_diff");
  json rows = json::array();
  std::int64_t expected = 0;
  std::int64_t counted = 0;
  std::int64_t diff = 0;
  int disputed = 0;
  for (const json* drawer : all_drawers(books)) {
    const json row = overview_row(*drawer);
    const std::int64_t row_diff = whole(row, "total_diff").value_or(0);
    // A row is skipped when any of these holds: its status differs from a requested status other
    // than all; its Jalali date falls outside from and to; or only_diff is set and its total_diff
    // is 0. The date is read from the drawer, since the row carries none.
    if ((!status.empty() && status != "all" && row["status"] != status) ||
        !in_range(drawer->value("date", ""), from, to) || (only_diff && row_diff == 0)) {
      continue;
    }
    // The totals cover only the listed rows, so filters narrow them too. The four seeded business
    // drawers alone give total_diff 50000 - 50000 + 0 - 300000 = -300000.
    expected += whole(row, "total_expected").value_or(0);
    counted += whole(row, "total_counted").value_or(0);
    diff += row_diff;
    // Counts disputed rows among the listed ones, so a status filter other than disputed or all
    // makes it 0.
    if (row["status"] == "disputed") ++disputed;
    rows.push_back(row);
  }
  return PanelReply::ok({{"totals",
                          {{"total_expected", expected},
                           {"total_counted", counted},
                           {"total_diff", diff},
                           {"disputed_count", disputed}}},
                         {"drawers", std::move(rows)}});
}

// The stored drawer with its settlements. A handover received without its difference gets it.
PanelReply detail_of_drawer(Books& books) {
  const auto id = whole(books.body, "drawer_id");
  for (json* drawer : all_drawers(books)) {
    // The first drawer with that id wins, so one of the user's own drawers shadows a business
    // drawer with the same id. A body without drawer_id matches nothing and gets not_found.
    if (!id || drawer->value("id", json()) != *id) continue;
    // Works on a copy, so the difference filled in below reaches only the reply and the stored
    // drawer stays as it was.
    json shown = *drawer;
    // operator[] on the copy inserts a null handover when there is none; it is erased again below
    // so that the reply carries no null handover.
    json& handover = shown["handover"];
    if (handover.is_object() && handover.contains("received") &&
        !handover.contains("total_received_diff")) {
      // Subtracts the counted amounts stored on the handover if it has them, else the drawer's,
      // else nothing. For example, received 1200000 against counted 1250000 gives -50000.
      handover["total_received_diff"] =
          money_sum(handover["received"]) -
          money_sum(handover.value("counted", shown.value("counted", json::object())));
    }
    if (handover.is_null()) shown.erase("handover");
    // orders falls back to an empty array for a drawer record without that member.
    return PanelReply::ok({{"drawer", shown}, {"orders", shown.value("orders", json::array())}});
  }
  return not_found("drawer");
}

PanelReply receivers_of_drawers(Books& books) {
  // Answers with the receivers kept in the state's drawer member, the same list reassign_handover
  // takes names from.
  return PanelReply::ok({{"receivers", list_member(books.state["drawer"], "receivers")}});
}

// The manager's review note on a handover: it is "resolved" with the note.
PanelReply resolve_handover(Books& books) {
  // Changes the handover in place in the records, so later overviews and detail views show it as
  // resolved. A body without note stores an empty note.
  json* drawer = drawer_with_handover(books);
  if (drawer == nullptr) return not_found("handover");
  (*drawer)["handover"]["status"] = "resolved";
  (*drawer)["handover"]["manager_note"] = text(books.body, "note").value_or("");
  // Answers with the whole drawer as now stored, including the changed handover.
  return PanelReply::ok(*drawer);
}

// A handover goes to another receiver, named after the one of `drawer.receivers` with that id.
PanelReply reassign_handover(Books& books) {
  // The handover is looked up before the receiver is checked, so a request with neither is
  // answered not_found, not missing.
  json* drawer = drawer_with_handover(books);
  const auto receiver = whole(books.body, "receiver_user_id");
  if (drawer == nullptr) return not_found("handover");
  if (!receiver) return missing("receiver_user_id");
  json& handover = (*drawer)["handover"];
  std::string name;
  // The last receiver with that id names it. An id that no receiver has leaves the name empty, and
  // the handover is still moved to it.
  for (const json& known : list_member(books.state["drawer"], "receivers")) {
    if (known.value("id", json()) == *receiver) name = known.value("name", "");
  }
  // Both receiver_user_id and to_user_id take the id, so seeded handovers, which hold only
  // to_user_id, gain the other member here.
  handover["receiver_user_id"] = *receiver;
  handover["to_user_id"] = *receiver;
  handover["to_name"] = name;
  (*drawer)["receiver_name"] = name;
  return PanelReply::ok(*drawer);
}

// One page of the log by `group`, `user_id` (0 for all), Jalali `from` and `to`, and `q` in the
// summary or the actor's name; the counts per group under the other filters.
PanelReply activity_page(Books& books) {
  const std::string group = text(books.body, "group").value_or("");
  const std::string query = text(books.body, "q").value_or("");
  const std::string from = text(books.body, "from").value_or("");
  const std::string to = text(books.body, "to").value_or("");
  // A missing user_id reads as 0, which matches every user.
  const std::int64_t user = whole(books.body, "user_id").value_or(0);
  const json& catalog = list_member(books.accounting, "activity_groups");
  json matching = json::array();
  json counts = json::object();
  json actors = json::array();
  // One pass builds three things: actors from every entry whatever the filters, per-group counts
  // under the user, date and text filters, and the matching entries that also pass the group
  // filter.
  for (const json& entry : list_member(books.accounting, "activity")) {
    const json user_id = entry.value("user_id", json());
    // A linear search keeps actors unique by user_id, in order of first appearance; with the seed,
    // that is newest first.
    if (std::none_of(actors.begin(), actors.end(),
                     [&](const json& actor) { return actor["user_id"] == user_id; })) {
      actors.push_back({{"user_id", user_id},
                        {"name", entry.value("actor_name", "")},
                        {"role_label", entry.value("actor_role_label", "")}});
    }
    const std::string summary = entry.value("summary", "");
    // q matches as a case-sensitive substring of the summary or of the actor's name.
    if ((user != 0 && user_id != user) || !in_range(entry.value("date", ""), from, to) ||
        (!query.empty() && summary.find(query) == std::string::npos &&
         entry.value("actor_name", "").find(query) == std::string::npos)) {
      continue;
    }
    const std::string own = entry.value("group", "");
    // Counts ignore the group filter, so they show what each group would give. A group with no
    // entry under the other filters has no member.
    counts[own] = counts.value(own, 0) + 1;
    if (group.empty() || own == group) matching.push_back(entry);
  }
  const std::int64_t total = static_cast<std::int64_t>(matching.size());
  // Ceiling division with at least one page: 500 entries give 10 pages, 501 give 11, and none
  // gives 1.
  const std::int64_t pages =
      std::max<std::int64_t>(1, (total + kActivityPerPage - 1) / kActivityPerPage);
  // An out-of-range page is clamped rather than refused: page 0 gives 1, and page 99 of 10 gives
  // 10.
  const std::int64_t page =
      std::clamp<std::int64_t>(whole(books.body, "page").value_or(1), 1, pages);
  json logs = json::array();
  // Page 2 covers indices 50 to 99, and on the last page the bound stops at total.
  for (std::int64_t i = (page - 1) * kActivityPerPage; i < std::min(total, page * kActivityPerPage);
       ++i) {
    // A copy, so the labels added below reach only the reply and not the stored log.
    json entry = matching[static_cast<std::size_t>(i)];
    for (const json& known : catalog) {
      if (known.value("key", json()) != entry.value("group", json())) continue;
      // An entry's own label or icon wins over the catalog's. An entry whose group the catalog
      // lacks gets neither member.
      if (!entry.contains("group_label")) entry["group_label"] = known.value("label", "");
      if (!entry.contains("group_icon")) entry["group_icon"] = known.value("icon", "");
    }
    logs.push_back(std::move(entry));
  }
  json groups = json::array();
  // The groups carry key and label only; icons reach the page solely through the entries.
  for (const json& known : catalog) {
    groups.push_back({{"key", known.value("key", "")}, {"label", known.value("label", "")}});
  }
  return PanelReply::ok(
      {{"catalog", {{"groups", std::move(groups)}}},
       {"actors", std::move(actors)},
       {"group_counts", std::move(counts)},
       {"pagination",
        {{"total", total}, {"page", page}, {"pages", pages}, {"per_page", kActivityPerPage}}},
       {"retention_days", books.accounting.value("activity_retention_days", 90)},
       {"logs", std::move(logs)}});
}

}  // namespace zelkor::test_support::panel
