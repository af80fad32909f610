// A hostile pull page from the test server: catalogue items whose price, name or flag is not what
// it must be. A whole price written as a real is that price; any other value keeps what the
// register holds (an item it never held is not taken) and is told as a sync issue naming the
// item, so nothing is sold at a price the server did not set.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "service/local_orders.h"
#include "service/sync_issues.h"
#include "service/sync_run.h"
#include "sync_fixture.h"

namespace zelkor::sync_test {
namespace {

class PulledMenuTest : public SyncTest {
 protected:
  void pull_menu(const std::string& items) {
    server_->script(ts::EndpointScript::respond(
        ts::Endpoint::sync_pull, 200,
        R"({"success":true,"data":{"cursor":"c-1","menu":[)" + items + "]}}"));
    auto view = run_sync(*state_);
    ASSERT_TRUE(view) << app_error_text(view.error());
  }
  std::int64_t price_of(std::int64_t id) {
    return count("SELECT price FROM menu_items WHERE business_id = 42 AND id = " +
                 std::to_string(id));
  }
  std::int64_t items_with_id(std::int64_t id) {
    return count("SELECT COUNT(*) FROM menu_items WHERE business_id = 42 AND id = " +
                 std::to_string(id));
  }
  std::vector<SyncIssue> pulled_issues() {
    auto issues = list_sync_issues(*state_);
    EXPECT_TRUE(issues);
    std::vector<SyncIssue> out;
    if (!issues) return out;
    for (SyncIssue& issue : *issues) {
      if (issue.kind == "menu.item") out.push_back(std::move(issue));
    }
    return out;
  }
};

TEST_F(PulledMenuTest, PricesThatAreNoWholeNumberKeepTheHeldPriceAndAreTold) {
  login();
  ASSERT_EQ(price_of(101), 45000);
  ASSERT_EQ(price_of(102), 90000);
  pull_menu(
      // 101: a whole price written as a real.
      R"({"id":101,"name":"چای","category":"نوشیدنی","price":45000.0,"is_active":true,"version":"2"},)"
      // 102: a price sent as a string.
      R"({"id":102,"name":"قهوه","category":"نوشیدنی","price":"45000","is_active":true,"version":"2"},)"
      // New items the register never held: a fraction, 2^63, a negative price, no price.
      R"({"id":901,"name":"کیک","price":45000.5,"version":"1"},)"
      R"({"id":902,"name":"کیک ۲","price":9223372036854775808,"version":"1"},)"
      R"({"id":903,"name":"کیک ۳","price":-1,"version":"1"},)"
      R"({"id":904,"name":"کیک ۴","version":"1"},)"
      // A price the server set at 0 is the server's own.
      R"({"id":905,"name":"آب","price":0,"version":"1"})");

  EXPECT_EQ(price_of(101), 45000);
  EXPECT_EQ(text("SELECT version FROM menu_items WHERE id = 101"), "2");
  EXPECT_EQ(price_of(102), 90000);
  for (const std::int64_t id : {901, 902, 903, 904}) EXPECT_EQ(items_with_id(id), 0) << id;
  EXPECT_EQ(price_of(905), 0);

  const std::vector<SyncIssue> issues = pulled_issues();
  ASSERT_EQ(issues.size(), 5u);
  EXPECT_EQ(issues[0].subject, "«قهوه»");
  EXPECT_EQ(issues[0].status, "refused");
  EXPECT_EQ(issues[0].detail, R"(price: "45000")");
  EXPECT_NE(issues[0].message.find("مقدار پیشین"), std::string::npos);
  EXPECT_NE(issues[0].now_holds.find("۹۰,۰۰۰"), std::string::npos) << issues[0].now_holds;
  EXPECT_EQ(issues[1].subject, "«کیک»");
  EXPECT_EQ(issues[1].detail, "price: 45000.5");
  EXPECT_NE(issues[1].message.find("افزوده نمی"), std::string::npos);
  EXPECT_EQ(issues[2].detail, "price: 9223372036854775808");
  EXPECT_EQ(issues[3].detail, "price: -1");
  EXPECT_EQ(issues[4].detail, "price: (missing)");

  // Two of the item whose price came as a string are sold at the price held, not at 0.
  auto order = create_local_order(*state_, "3", {{"قهوه", 2.0, 0, 0}}, "");
  ASSERT_TRUE(order) << app_error_text(order.error());
  EXPECT_EQ(order->total, 180000);

  // The server sends the item right: it is taken and its issue goes.
  pull_menu(R"({"id":102,"name":"قهوه","price":46000,"version":"3"})");
  EXPECT_EQ(price_of(102), 46000);
  const std::vector<SyncIssue> after = pulled_issues();
  ASSERT_EQ(after.size(), 4u);
  for (const SyncIssue& issue : after) EXPECT_NE(issue.subject, "«قهوه»");
}

// The page holds whole numbers exactly up to 2^53 - 1: a price past it, integer or real, would
// be shown and sold as another number, so it is refused like any price that is not one, and the
// held price stays and sells.
TEST_F(PulledMenuTest, PricesPastWhatThePageHoldsExactlyKeepTheHeldPrice) {
  login();
  struct Case {
    std::int64_t id;
    std::string sent;                    // the price as the server writes it
    std::optional<std::int64_t> stored;  // the price held after the pull; none: never taken
    std::string told;                    // the sync issue's detail; empty when taken
  };
  const std::vector<Case> cases = {
      // Held items keep their price.
      {101, "9007199254740992", 45000, "price: 9007199254740992"},
      {102, "9223372036854775807", 90000, "price: 9223372036854775807"},
      // New items: the largest price is taken, written either way; one past it is not.
      {911, "9007199254740991", 9007199254740991, ""},
      {912, "9007199254740991.0", 9007199254740991, ""},
      {913, "9007199254740992", std::nullopt, "price: 9007199254740992"},
      {914, "9007199254740992.0", std::nullopt, "price: 9.007199254740992e+15"},
  };
  std::string items;
  for (const Case& c : cases) {
    if (!items.empty()) items += ",";
    items += R"({"id":)" + std::to_string(c.id) + R"(,"name":"کیک )" + std::to_string(c.id) +
             R"(","price":)" + c.sent + R"(,"version":"5"})";
  }
  pull_menu(items);

  std::vector<std::string> refused;
  for (const Case& c : cases) {
    if (c.stored) {
      EXPECT_EQ(price_of(c.id), *c.stored) << c.id;
    } else {
      EXPECT_EQ(items_with_id(c.id), 0) << c.id;
    }
    if (!c.told.empty()) refused.push_back(c.told);
  }
  std::vector<std::string> told;
  for (const SyncIssue& issue : pulled_issues()) told.push_back(issue.detail);
  EXPECT_EQ(told, refused);

  // The item whose price was refused sells at the price held.
  auto order = create_local_order(*state_, "3", {{"کیک 101", 2.0, 0, 0}}, "");
  ASSERT_TRUE(order) << app_error_text(order.error());
  EXPECT_EQ(order->total, 90000);
}

TEST_F(PulledMenuTest, NamesAndFlagsAreReadForWhatTheyAre) {
  login();
  pull_menu(
      // Held items: a name with a line break, an empty name, a flag written as a string.
      R"({"id":101,"name":"چای\nسبز","price":50000,"version":"2"},)"
      R"({"id":102,"name":"  ","price":50000,"is_active":"yes","version":"2"},)"
      // New items: a name with NUL, a flag as a number, and one trimmed name that reads.
      R"({"id":951,"name":"Tea\u0000","price":1000,"version":"1"},)"
      R"({"id":952,"name":"Juice","price":1000,"is_active":1,"version":"1"},)"
      R"({"id":953,"name":"  Water \u00a0","price":1000,"is_active":false,"version":"1"})");

  // A refused member keeps the held value; the members that read are taken.
  EXPECT_EQ(text("SELECT name FROM menu_items WHERE id = 101"), "چای");
  EXPECT_EQ(price_of(101), 50000);
  EXPECT_EQ(text("SELECT name FROM menu_items WHERE id = 102"), "قهوه");
  EXPECT_EQ(count("SELECT is_active FROM menu_items WHERE id = 102"), 1);
  EXPECT_EQ(items_with_id(951), 0);
  EXPECT_EQ(items_with_id(952), 0);
  EXPECT_EQ(text("SELECT name FROM menu_items WHERE id = 953"), "Water");
  EXPECT_EQ(count("SELECT is_active FROM menu_items WHERE id = 953"), 0);

  const std::vector<SyncIssue> issues = pulled_issues();
  ASSERT_EQ(issues.size(), 4u);
  EXPECT_EQ(issues[0].subject, "«چای»");
  EXPECT_EQ(issues[0].detail, R"(name: "چای\nسبز")");
  EXPECT_EQ(issues[1].subject, "«قهوه»");
  EXPECT_EQ(issues[1].detail, R"(name: "  ", is_active: "yes")");
  EXPECT_EQ(issues[2].subject, "آیتم منو شمارهٔ ۹۵۱");
  EXPECT_EQ(issues[3].subject, "«Juice»");
  EXPECT_EQ(issues[3].detail, "is_active: 1");
}

}  // namespace
}  // namespace zelkor::sync_test
