/*
 * Checks the frame that each of eight offline operations passes before it writes, and the shared
 * rules for lines and amounts. The frame tests run all eight through one table and tell the stages
 * apart by error kind: update_required for the version, offline_blocked for the permit,
 * not_allowed for profile and allowlist, unauthorized for a locked register, validation for a
 * missing session. The free-standing tests pin check_line_count, validate_order_lines, the
 * saturating helpers, line_amount and its other callers. The daily-limit test reads documents
 * written through insert_document_with_outbox.
 */
#include "service/operation_frame.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "core/line_amount.h"
#include "core/receipt_text.h"
#include "offline_fixture.h"
#include "order_edits.h"
#include "service/local_expenses.h"
#include "service/local_invoices.h"
#include "service/local_orders.h"
#include "service/menu_changes.h"
#include "service/refused_order_edits.h"
#include "storage/document_store.h"

namespace zelkor::offline_test {
namespace {

using service_test::edit_as_opened;
using service_test::settle_as_shown;

using Operation = std::function<Result<void>(AppState&)>;

// One call of each of the eight offline operations, with arguments that pass their own checks.
struct NamedOperation {
  // The name a permit's allowlist entry must match byte for byte to admit the operation.
  const char* name;
  Operation run;
};

// In the frame tests each call is refused before its arguments matter, so "no-such" uuids and a
// shown price of 0 on the tea line are enough; the menu calls name item 1, which FrameTest seeds.
std::vector<NamedOperation> eight_operations() {
  const std::vector<InvoiceLine> tea = {{"Tea", 1.0, 0, 0}};
  // Turns each operation's Result<T> into Result<void> and keeps the error, so eight different
  // return types fit one std::function.
  auto drop = [](auto r) -> Result<void> {
    if (!r) return fail(r.error());
    return {};
  };
  return {
      {"order.create", [=](AppState& s) { return drop(create_local_order(s, "5", tea, "")); }},
      {"order.update", [=](AppState& s) { return drop(edit_as_opened(s, "no-such", tea)); }},
      {"order.settle", [=](AppState& s) { return drop(settle_as_shown(s, "no-such", "cash")); }},
      {"order.status",
       [=](AppState& s) { return drop(set_local_order_status(s, "no-such", "ready")); }},
      {"invoice.create",
       [=](AppState& s) {
         return drop(create_local_invoice(s, {{"Cake", 1.0, 100, 0}}, "cash"));
       }},
      {"expense.create",
       [=](AppState& s) { return drop(create_local_expense(s, 500, "rent", "")); }},
      {"menu.toggle", [=](AppState& s) { return drop(set_menu_item_active(s, 1, false)); }},
      {"menu.price", [=](AppState& s) { return drop(set_menu_item_price(s, 1, 10)); }},
  };
}

class FrameTest : public OfflineTest {
 protected:
  void SetUp() override {
    OfflineTest::SetUp();
    // Item 1 is the one that menu.toggle and menu.price name.
    seed_menu({item(1, "Tea", 1000)});
  }
};

TEST_F(FrameTest, VersionIsComparedWithTheHeldMinimumFirst) {
  struct Case {
    const char* minimum;
    bool refused;
  };
  for (const Case& c : {Case{"1.0.10", false}, Case{"1.0.9", false}, Case{"1.0.11", true},
                        Case{"1.1", true}, Case{"1.0.10.1", true}}) {
    state().set_min_app_version(std::string(c.minimum));
    auto r = create_local_expense(state(), 1, "rent", "");
    if (c.refused) {
      ASSERT_FALSE(r) << c.minimum;
      EXPECT_EQ(r.error().kind(), ErrorKind::update_required) << c.minimum;
    } else {
      EXPECT_TRUE(r) << c.minimum << ": " << app_error_text(r.error());
    }
  }
  // An outdated register whose permit has also run out is told to update, not to go online.
  state().with_trusted_clock([](TrustedClock& c) { c.elapsed += 30 * 24 * 3600; });
  // Thirty days is well past the three-day permit, so getting update_required rather than
  // offline_blocked shows the version is checked before the permit.
  state().set_min_app_version(std::string("2.0"));
  auto r = create_local_expense(state(), 1, "rent", "");
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().kind(), ErrorKind::update_required);
}

TEST_F(FrameTest, PermitMustReadAndBeInForceOnTheTrustedClock) {
  // The deadline of the fixture's permit is three days after issue.
  state().with_trusted_clock([](TrustedClock& c) { c.elapsed += 3 * 24 * 3600; });
  EXPECT_TRUE(create_local_expense(state(), 1, "rent", ""));  // the deadline itself is in force
  state().with_trusted_clock([](TrustedClock& c) { c.elapsed += 1; });
  // Setting the wall clock back does not bring the permit back.
  clock_.set_wall(from_unix_seconds(kStartUnix - 24 * 3600));
  auto expired = create_local_expense(state(), 1, "rent", "");
  ASSERT_FALSE(expired);
  EXPECT_EQ(expired.error().kind(), ErrorKind::offline_blocked);

  // With elapsed back at 0 the deadline is not yet reached, so the next refusal comes only from a
  // session whose permit no longer reads, holding just a lease_id.
  state().with_trusted_clock([](TrustedClock& c) { c.elapsed = 0; });
  save_session(nlohmann::json{{"lease_id", "only this"}});
  auto unreadable = create_local_expense(state(), 1, "rent", "");
  ASSERT_FALSE(unreadable);
  EXPECT_EQ(unreadable.error().kind(), ErrorKind::offline_blocked);
  // An unreadable permit gets the same text as an expired one.
  EXPECT_EQ(app_error_text(unreadable.error()),
            "مجوز آفلاین منقضی شده است؛ برای ادامه آنلاین شوید.");
}

TEST_F(FrameTest, ProfileRuleAndAllowlistDecideBeforeTheCashier) {
  struct Case {
    const char* profile;
    std::vector<std::string> allowlist;
    std::vector<std::string> admitted;  // operations that pass the frame
  };
  // The first two cases give this allowlist to both profiles, so what they refuse there comes from
  // the profile rule alone.
  const std::vector<std::string> all = food_full_permit().offline_allowlist;
  const Case cases[] = {
      // A quick-sale permit never admits orders or menu changes, even when it names them.
      {"universal_min", all, {"invoice.create", "expense.create"}},
      // A food-service permit never admits invoices.
      {"food_full",
       all,
       {"order.create", "order.update", "order.settle", "order.status", "expense.create",
        "menu.toggle", "menu.price"}},
      // Entries match byte for byte.
      {"food_full", {"Order.create", "order.create ", "expense.create"}, {"expense.create"}},
  };
  state().set_unlocked_user(std::nullopt);  // past the allowlist the locked register refuses
  for (const Case& c : cases) {
    ts::PermitSettings settings;
    settings.offline_profile = c.profile;
    settings.offline_allowlist = c.allowlist;
    use_permit(settings);
    for (const NamedOperation& op : eight_operations()) {
      // An operation the profile and allowlist admit meets the locked register and fails
      // unauthorized; one they stop fails not_allowed, so the kind shows where the frame stopped.
      const bool admitted =
          std::find(c.admitted.begin(), c.admitted.end(), op.name) != c.admitted.end();
      auto r = op.run(state());
      ASSERT_FALSE(r) << op.name;
      EXPECT_EQ(r.error().kind(), admitted ? ErrorKind::unauthorized : ErrorKind::not_allowed)
          << c.profile << " " << op.name;
    }
  }
  // No operation reached a write in any case.
  EXPECT_EQ(written_rows(), 0);
}

TEST_F(FrameTest, SessionAndCashierAreRequiredByEveryOperation) {
  for (const NamedOperation& op : eight_operations()) {
    state().set_unlocked_user(std::nullopt);
    // Each operation gets a permit whose profile admits it (only the quick-sale one takes
    // invoices), so the locked register is what refuses it.
    use_permit(std::string(op.name) == "invoice.create" ? universal_permit() : food_full_permit());
    auto locked = op.run(state());
    ASSERT_FALSE(locked) << op.name;
    EXPECT_EQ(locked.error().kind(), ErrorKind::unauthorized) << op.name;
    EXPECT_EQ(app_error_text(locked.error()), "ورود نامعتبر است.");
  }
  // With the cashier unlocked but no session, every operation fails validation and asks for one
  // online login first.
  exec("DELETE FROM device_session");
  state().set_unlocked_user(CurrentUser{kCashier, "Sara"});
  for (const NamedOperation& op : eight_operations()) {
    auto r = op.run(state());
    ASSERT_FALSE(r) << op.name;
    EXPECT_EQ(r.error().kind(), ErrorKind::validation) << op.name;
    EXPECT_EQ(app_error_text(r.error()), "ابتدا یک\u200cبار آنلاین وارد شوید.") << op.name;
  }
  EXPECT_EQ(written_rows(), 0);
}

TEST(OrderLineCountTest, LimitIsInclusiveAndShownInPersianDigits) {
  // Arguments are count, limit, empty-list text, prefix and suffix. A refusal reads prefix, the
  // limit in Persian digits, then suffix, and one line against a limit of 0 is refused.
  auto refused = check_line_count(1, 0, "none", "limit ", " exceeded");
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().payload(), "limit ۰ exceeded");
  EXPECT_TRUE(check_line_count(3, 3, "none", "", ""));
  auto more = check_line_count(4, 3, "none", "limit ", "");
  ASSERT_FALSE(more);
  EXPECT_EQ(more.error().payload(), "limit ۳");
  // An empty list is refused with the third argument's text even when it is well under the limit.
  auto empty = check_line_count(0, 10, "none", "", "");
  ASSERT_FALSE(empty);
  EXPECT_EQ(empty.error().payload(), "none");
}

MenuItem menu_item(std::int64_t id, const std::string& name, std::int64_t price, bool active = true,
                   const std::string& category = "drinks") {
  return MenuItem{id, name, category, price, active, "1"};
}

TEST(ValidateOrderLinesTest, PricesFromTheMenuWithHalvesAwayFromZero) {
  const std::vector<MenuItem> menu = {menu_item(1, "Three", 3), menu_item(2, "Ten", 10),
                                      menu_item(3, "Seven", 7), menu_item(4, "Credit", -5)};
  struct Case {
    const char* name;
    double qty;
    std::int64_t discount;
    std::int64_t total;  // -1: refused with the discount text
  };
  // Gross is the menu price times quantity, rounded half away from zero: 3 × 0.5 = 1.5 gives 2, 10
  // × 0.25 = 2.5 gives 3, 7 × 0.1 gives 1. A discount may bring the gross to 0 but not below, and
  // Credit's gross of -5 is below even a discount of 0.
  const Case cases[] = {
      {"Three", 0.5, 0, 2},    // 1.5 goes up
      {"Ten", 0.25, 0, 3},     // 2.5 goes away from zero
      {"Seven", 0.1, 0, 1},    // 0.7
      {"Ten", 2.0, 20, 0},     // a discount equal to the gross amount leaves 0
      {"Ten", 2.0, 21, -1},    // one more is refused
      {"Ten", 1.0, -1, -1},    // a negative discount is refused
      {"Credit", 1.0, 0, -1},  // a negative price is exceeded by every discount
  };
  for (const Case& c : cases) {
    // No shown price (0): the menu's price is taken.
    auto r = validate_order_lines({{c.name, c.qty, 0, c.discount}}, menu);
    if (c.total < 0) {
      ASSERT_FALSE(r) << c.name << " " << c.qty;
      EXPECT_EQ(r.error().payload(), "تخفیف قلم معتبر نیست.");
      continue;
    }
    ASSERT_TRUE(r) << c.name << ": " << r.error().payload();
    EXPECT_EQ(r->total, c.total) << c.name << " " << c.qty;
    ASSERT_EQ(r->lines.size(), 1U);
  }
}

TEST(ValidateOrderLinesTest, NamesMatchTrimmedAndExactlyTheFirstBadLineDecides) {
  const std::vector<MenuItem> menu = {menu_item(1, "Tea", 100, true, "a-hot"),
                                      menu_item(2, " Tea ", 900, true, "b-cold"),
                                      menu_item(3, "Juice", 200, false)};
  // Surrounding spaces and tabs are trimmed from the asked name, but case is kept, as the refused
  // "tea" below shows; 2 × 100 less a discount of 10 gives 190.
  auto ok = validate_order_lines({{"  Tea\t", 2.0, 0, 10}}, menu);
  ASSERT_TRUE(ok);
  // The first of two items named alike (in category-then-name order) is used.
  EXPECT_EQ(ok->lines[0], (OrderLine{"a-hot", 10, 1, "Tea", 100, 2.0}));
  EXPECT_EQ(ok->total, 190);
  // Keys come out in alphabetical order, the order nlohmann::json keeps object keys in by default.
  EXPECT_EQ(
      order_line_value(ok->lines[0]).dump(),
      R"({"category":"a-hot","discount":10,"menu_item_id":1,"name":"Tea","price":100,"qty":2.0})");

  struct Case {
    std::vector<InvoiceLine> lines;
    std::string text;
  };
  const double nan = std::nan("");
  const double inf = std::numeric_limits<double>::infinity();
  // In the last case lines are checked in order: Cake, the second line, is reported even though
  // the third line's empty name is also bad.
  const Case cases[] = {
      {{{"tea", 1.0, 0, 0}}, "«tea» در منوی آفلاین نیست."},
      {{{"Juice", 1.0, 0, 0}}, "«Juice» غیرفعال است."},
      {{{"   ", 1.0, 0, 0}}, "نام قلم الزامی است."},
      {{{"Tea", 1.0, 0, 0}, {"Cake", 1.0, 0, 0}, {"", 1.0, 0, 0}}, "«Cake» در منوی آفلاین نیست."},
  };
  for (const Case& c : cases) {
    auto r = validate_order_lines(c.lines, menu);
    ASSERT_FALSE(r) << c.text;
    EXPECT_EQ(r.error().kind(), ErrorKind::validation);
    EXPECT_EQ(r.error().payload(), c.text);
  }
  // Negative zero, NaN and both infinities are refused along with 0 and negatives, so a quantity
  // must be finite and above 0.
  for (double qty : {0.0, -0.0, -1.0, nan, inf, -inf}) {
    auto r = validate_order_lines({{"Tea", qty, 0, 0}}, menu);
    ASSERT_FALSE(r) << qty;
    EXPECT_EQ(r.error().payload(), "تعداد قلم باید مثبت باشد.") << qty;
  }
}

TEST(SaturatingArithmeticTest, StopsAtTheEndsOfTheRange) {
  constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
  constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
  EXPECT_EQ(saturating_add(kMax - 1, 5), kMax);
  EXPECT_EQ(saturating_add(kMin + 1, -5), kMin);
  // A double past the range stops at the nearest end, NaN gives 0, and halves round away from
  // zero, so -2.5 gives -3.
  EXPECT_EQ(round_to_whole(1e300), kMax);
  EXPECT_EQ(round_to_whole(-1e300), kMin);
  EXPECT_EQ(round_to_whole(std::nan("")), 0);
  EXPECT_EQ(round_to_whole(-2.5), -3);
}

// Every place that adds up a line (a new order or invoice, a line kept as sold, the receipt, an
// order rolled back to the server's lines after a refused edit) takes the same amount: the
// rounded gross less the discount, never below 0.
TEST(LineAmountTest, EveryTotalTakesTheOneRule) {
  struct Case {
    std::int64_t price;
    double qty;
    std::int64_t discount;
    std::int64_t amount;
  };
  // 999 × 1.5 = 1498.5 rounds up to 1499; 1000 × 2 - 500 = 1500; a discount above the gross, as
  // 1500 on 1000, gives 0; 1 × 0.4 rounds down to 0.
  const std::vector<Case> cases = {
      {2500, 1.0, 0, 2500}, {999, 1.5, 0, 1499},    {3, 0.5, 0, 2}, {1000, 2.0, 500, 1500},
      {1000, 1.0, 1500, 0}, {45000, 0.5, 22500, 0}, {1, 0.4, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.price) + " x " + std::to_string(c.qty) + " - " +
                 std::to_string(c.discount));
    EXPECT_EQ(line_amount(c.price, c.qty, c.discount), c.amount);
    // checked_line_amount fails past the range where line_amount stops at the end, but inside the
    // range both must agree with the receipt and accepted-lines paths.
    auto checked = checked_line_amount(c.price, c.qty, c.discount);
    ASSERT_TRUE(checked);
    EXPECT_EQ(*checked, c.amount);
    EXPECT_EQ(receipt_line_amount(PrintableLine{"x", c.qty, c.price, c.discount}), c.amount);
    // The accepted form is an object whose items array holds name, price, qty and discount; with
    // one item its total is that line's amount.
    const nlohmann::json accepted = {
        {"items", {{{"name", "x"}, {"price", c.price}, {"qty", c.qty}, {"discount", c.discount}}}}};
    EXPECT_EQ(accepted_lines_of(accepted).total, c.amount);
  }
  // Past the signed range a recorded line is refused; a line read back stops at the end.
  EXPECT_FALSE(checked_line_amount(std::numeric_limits<std::int64_t>::max(), 4.0, 0));
  EXPECT_EQ(line_amount(std::numeric_limits<std::int64_t>::max(), 4.0, 0),
            std::numeric_limits<std::int64_t>::max());
  EXPECT_EQ(line_amount(5, std::nan(""), 0), 0);
}

TEST_F(FrameTest, DailyAmountCountsEveryStateOfTodayOnly) {
  auto document = [](const std::string& uuid, const std::string& kind, std::int64_t total,
                     const std::string& day) {
    LocalDocument d;
    d.client_uuid = uuid;
    d.business_id = kBusiness;
    d.device_id = kDevice;
    d.user_id = kCashier;
    set_stored_kind(d, kind);
    d.local_number = uuid;
    d.payload = "{}";
    d.total = total;
    d.local_date = day;
    d.created_at = "2025-03-01T10:00:00Z";
    return d;
  };
  // Two documents fall on the checked day, 500 and -400, and a third of 7000 on the day before,
  // which the check leaves out.
  ASSERT_TRUE(insert_document_with_outbox(store(), document("a", "invoice", 500, "2025-03-01")));
  ASSERT_TRUE(insert_document_with_outbox(store(), document("b", "expense", -400, "2025-03-01")));
  ASSERT_TRUE(insert_document_with_outbox(store(), document("c", "order", 7000, "2025-02-28")));
  // Putting b in conflict shows a document counts toward the day whatever its state.
  exec("UPDATE local_documents SET state = 'conflict' WHERE client_uuid = 'b'");

  const char* text = "over";
  // Arguments are limit, business, new amount, day and refusal text. The day has used 500 + 400 =
  // 900 by magnitude, so 100 more reaches the limit of 1000 exactly and passes, while 101 is
  // refused.
  EXPECT_TRUE(check_daily_offline_amount(state(), 1000, kBusiness, 100, "2025-03-01", text));
  auto refused = check_daily_offline_amount(state(), 1000, kBusiness, 101, "2025-03-01", text);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().payload(), "over");
  // Another business on the same day has used nothing.
  EXPECT_TRUE(check_daily_offline_amount(state(), 1000, kBusiness + 1, 1000, "2025-03-01", text));
  // A sum that would wrap around to a negative amount is refused, not let through.
  EXPECT_FALSE(check_daily_offline_amount(
      state(), 1000, kBusiness, std::numeric_limits<std::int64_t>::max(), "2025-03-01", text));
}

}  // namespace
}  // namespace zelkor::offline_test
