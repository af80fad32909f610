/*
 * Checks the operation catalog and the availability evaluator against fixed expectations. It
 * covers the catalog's rows in their set order, with the text rule that goes with each offline
 * policy, and the Persian reason texts keeping their zero-width non-joiner. A table of situations
 * crosses online state, permissions, allowlist and profile, and a further test checks that a
 * missing permission hides a row while its result still names that permission. The helpers read a
 * row's reason, gather each permission the catalog names, and pick one operation's result out of a
 * full evaluation.
 */
#include "core/operation_catalog.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "core/core_texts.h"

namespace zelkor {
namespace {

using Strings = std::vector<std::string>;
using State = AvailabilityState;

// Returns the first row with this name that has a text, as an owned copy, or nullopt. The table
// below uses it as the expected reason for rows blocked by their own text.
std::optional<std::string> reason_of(std::string_view name) {
  for (const OperationRule& rule : operation_catalog()) {
    if (rule.name == name && rule.text) return std::string(*rule.text);
  }
  return std::nullopt;
}

Strings every_permission() {
  // The set drops repeats and sorts by bytes, so the list holds each permission the catalog names
  // exactly once.
  std::set<std::string> names;
  for (const OperationRule& rule : operation_catalog()) {
    if (rule.permission) names.emplace(*rule.permission);
  }
  return {names.begin(), names.end()};
}

// Evaluates the whole catalog and returns the result for one name. If no name matches, it records
// a non-fatal failure and returns a default value, so the caller's own checks still run and report
// as well.
OperationAvailability availability_of(std::string_view name, bool online, const Strings& perms,
                                      const Strings& allowlist,
                                      const std::optional<std::string>& profile) {
  for (const OperationAvailability& a : operation_availability(online, perms, allowlist, profile)) {
    if (a.name == name) return a;
  }
  ADD_FAILURE() << "no operation " << name;
  return {};
}

TEST(OperationCatalogTest, HoldsTheThirtyTwoOperationsInTheirFixedOrder) {
  const Strings expected = {
      "header.logout", "header.account", "work_session",   "order.create",   "order.view",
      "order.update",  "order.status",   "order.settle",   "order.discount", "order.assign",
      "order.delete",  "order.pager",    "order.deliver",  "menu.view",      "menu.price",
      "menu.toggle",   "menu.add",       "menu.structure", "menu.delete",    "expense.create",
      "expense.view",  "expense.update", "expense.delete", "settled.view",   "drawer.view",
      "drawer.open",   "drawer.close",   "drawer.receive", "accounting",     "receipt.print",
      "notification",  "invoice.create",
  };
  Strings names;
  for (const OperationRule& rule : operation_catalog()) {
    names.emplace_back(rule.name);
    // Each offline policy has its own text rule: allowed rows carry no text, allowlisted rows
    // carry their own name, and server_only rows need a non-empty text.
    switch (rule.policy) {
      case OfflinePolicy::allowed:
        EXPECT_FALSE(rule.text) << rule.name;
        break;
      case OfflinePolicy::allowlisted:
        EXPECT_EQ(rule.text, rule.name);
        break;
      case OfflinePolicy::server_only:
        // ASSERT stops the test before the dereference below when a server_only row has no text.
        ASSERT_TRUE(rule.text) << rule.name;
        EXPECT_FALSE(rule.text->empty());
        break;
    }
  }
  EXPECT_EQ(names, expected);
  // Results come back in the same order, one per row.
  Strings result_names;
  // Only names and order are checked here, so no permissions and no profile are enough.
  for (const auto& a : operation_availability(true, {}, {}, std::nullopt)) {
    result_names.push_back(a.name);
  }
  EXPECT_EQ(result_names, expected);
}

TEST(OperationCatalogTest, PersianCompoundsKeepTheirZeroWidthNonJoiner) {
  const std::pair<const char*, const char*> compounds[] = {
      {"order.discount", "می\u200cشود"},     {"order.assign", "آماده\u200cسازی"},
      {"drawer.receive", "تحویل\u200cگیری"}, {"accounting", "گزارش\u200cها"},
      {"notification", "اعلان\u200cها"},
  };
  // find is a plain byte search, so a reason whose joiner was dropped or turned into a space fails
  // for that name.
  for (const auto& [name, word] : compounds) {
    const auto reason = reason_of(name);
    ASSERT_TRUE(reason) << name;
    EXPECT_NE(reason->find(word), std::string::npos) << name;
  }
}

TEST(OperationCatalogTest, EvaluatesTheSituationTable) {
  // Copied into a std::string so it fits the optional<std::string> reason field of Case.
  const std::string not_in_permit(kNotInPermitReason);
  struct Case {
    const char* what;
    const char* name;
    bool online;
    Strings perms;
    Strings allowlist;
    std::optional<std::string> profile;
    State state;
    std::optional<std::string> reason;
  };
  // The rows pin down several rules. invoice.create needs the exact profile "universal_min", and a
  // trailing space fails. Permission names and allowlist entries must match byte for byte. A
  // not_permitted result never carries a reason. An allowlisted-policy row missing from the
  // allowlist is blocked with kNotInPermitReason. A server_only row stays blocked offline with its
  // own text even when allowlisted. Rows like header.logout and menu.view pass offline with an
  // empty allowlist.
  const Case cases[] = {
      {"other profile hides it online",
       "invoice.create",
       true,
       {"order_create"},
       {},
       "food_full",
       State::not_permitted,
       std::nullopt},
      {"no profile hides it",
       "invoice.create",
       true,
       {"order_create"},
       {},
       std::nullopt,
       State::not_permitted,
       std::nullopt},
      {"profile compared byte for byte",
       "invoice.create",
       true,
       {"order_create"},
       {},
       "universal_min ",
       State::not_permitted,
       std::nullopt},
      {"profile checked before permission",
       "invoice.create",
       false,
       {},
       {"invoice.create"},
       "universal_min",
       State::not_permitted,
       std::nullopt},
      {"allowlisted and permitted",
       "invoice.create",
       false,
       {"order_create"},
       {"invoice.create"},
       "universal_min",
       State::allowed,
       std::nullopt},
      {"not in the allowlist",
       "order.create",
       false,
       {"order_create"},
       {"invoice.create"},
       "universal_min",
       State::blocked_offline,
       not_in_permit},
      {"allowlist compared byte for byte",
       "order.create",
       false,
       {"order_create"},
       {"Order.Create", "order.create "},
       std::nullopt,
       State::blocked_offline,
       not_in_permit},
      {"server only despite the allowlist",
       "order.discount",
       false,
       {"order_settle"},
       {"order.discount"},
       std::nullopt,
       State::blocked_offline,
       reason_of("order.discount")},
      {"server only is fine online",
       "order.discount",
       true,
       {"order_settle"},
       {},
       std::nullopt,
       State::allowed,
       std::nullopt},
      {"permission in another case",
       "order.create",
       true,
       {"Order_Create"},
       {},
       std::nullopt,
       State::not_permitted,
       std::nullopt},
      {"no permission needed online",
       "receipt.print",
       true,
       {},
       {},
       std::nullopt,
       State::allowed,
       std::nullopt},
      {"no permission needed, allowlisted",
       "receipt.print",
       false,
       {},
       {"receipt.print"},
       std::nullopt,
       State::allowed,
       std::nullopt},
      {"no permission needed, not allowlisted",
       "receipt.print",
       false,
       {},
       {},
       std::nullopt,
       State::blocked_offline,
       not_in_permit},
      {"notification offline",
       "notification",
       false,
       {},
       {"notification"},
       std::nullopt,
       State::blocked_offline,
       reason_of("notification")},
      {"allowed offline with nothing",
       "header.logout",
       false,
       {},
       {},
       std::nullopt,
       State::allowed,
       std::nullopt},
      {"view allowed offline",
       "menu.view",
       false,
       {"menu_view"},
       {},
       std::nullopt,
       State::allowed,
       std::nullopt},
  };
  // c.what is streamed into each failure so the failing row can be found in the table.
  for (const Case& c : cases) {
    const auto got = availability_of(c.name, c.online, c.perms, c.allowlist, c.profile);
    EXPECT_EQ(got.state, c.state) << c.what;
    EXPECT_EQ(got.reason, c.reason) << c.what;
  }
}

TEST(OperationCatalogTest, EveryPermissionAndUniversalProfileOnlineAllowsEverything) {
  // Online, with every permission and the one profile the table accepts, no row may be held back
  // or carry a reason.
  for (const auto& a : operation_availability(true, every_permission(), {}, "universal_min")) {
    EXPECT_EQ(a.state, State::allowed) << a.name;
    EXPECT_FALSE(a.reason) << a.name;
  }
}

TEST(OperationCatalogTest, MissingPermissionHidesOnlineAndOfflineButKeepsThePermission) {
  Strings without_order_view;
  for (const std::string& p : every_permission()) {
    if (p != "order_view") without_order_view.push_back(p);
  }
  // The allowlist is deliberately partial, because rows needing order_view must be not_permitted
  // whatever the online state or allowlist. Rows that don't need order_view are not checked here.
  const Strings everything_allowlisted = {"order.status", "work_session", "order.view"};
  for (bool online : {true, false}) {
    for (const auto& a : operation_availability(online, without_order_view, everything_allowlisted,
                                                "universal_min")) {
      // The result's own permission field decides which rows to check, so this also relies on
      // results carrying the permission.
      const bool needs_view = a.permission == std::optional<std::string>("order_view");
      if (needs_view) {
        EXPECT_EQ(a.state, State::not_permitted) << a.name;
        EXPECT_FALSE(a.reason) << a.name;
      }
    }
    EXPECT_EQ(availability_of("settled.view", online, without_order_view, {}, std::nullopt).state,
              State::not_permitted);
  }

  // No permissions at all: every row naming one is hidden and still carries it.
  for (bool online : {true, false}) {
    std::size_t hidden = 0;
    // Results are compared with catalog rows by index, which works because results keep catalog
    // order. The size ASSERT guards that indexing.
    const auto results = operation_availability(online, {}, {}, "universal_min");
    const auto rules = operation_catalog();
    ASSERT_EQ(results.size(), rules.size());
    for (std::size_t i = 0; i < rules.size(); ++i) {
      if (!rules[i].permission) {
        EXPECT_FALSE(results[i].permission);
        continue;
      }
      ++hidden;
      EXPECT_EQ(results[i].state, State::not_permitted) << results[i].name;
      EXPECT_EQ(results[i].permission, std::string(*rules[i].permission));
    }
    // Of the 32 rows, 28 name a permission, so four need none; header.logout and receipt.print are
    // among them, as the situation table shows.
    EXPECT_EQ(hidden, 28u);
  }
}

}  // namespace
}  // namespace zelkor
