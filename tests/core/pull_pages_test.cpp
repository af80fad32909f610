#include "core/pull_pages.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zelkor {
namespace {

using nlohmann::json;

TEST(PullPagesTest, OrdersOnlyTwoCounters) {
  struct Case {
    const char* candidate;
    const char* held;
    bool older;
  };
  const Case cases[] = {
      {"96", "151", true},   // shorter counter, although "96" > "151" as text
      {"151", "96", false},  //
      {"7", "7", false},     // the same version is not older
      {"007", "8", true},    // leading zeros count for nothing
      {"8", "007", false},   //
      {"0", "", false},      // nothing held yet
      {"", "3", false},      // a record without a version is never called older
      {"v2", "v3", false},   // opaque texts say nothing about order
      {"2", "v3", false},    //
      {"-1", "2", false},    // not a counter
      {"99999999999999999999999", "100000000000000000000000", true},  // beyond 64 bits
  };
  for (const Case& c : cases) {
    EXPECT_EQ(version_is_older(c.candidate, c.held), c.older)
        << c.candidate << " against " << c.held;
  }
  EXPECT_EQ(newer_version("3", "12"), "12");
  EXPECT_EQ(newer_version("12", "3"), "12");
  EXPECT_EQ(newer_version("", "4"), "4");
  EXPECT_EQ(newer_version("a", "4"), "a");
}

TEST(PullPagesTest, ALaterPageReplacesRecordsByKeyAndKeepsTheirFirstPlace) {
  PullResponse gathered;
  gathered.cursor = "100";
  gathered.menu = {json{{"id", 101}, {"price", 1}}, json{{"id", 102}, {"price", 2}}};
  gathered.orders = {json{{"client_uuid", "a"}, {"settled", false}}, json{{"id", 9}}};
  gathered.expenses = {json{{"client_uuid", "e"}, {"amount", 1}}};
  gathered.profile = "food_full";

  PullResponse page;
  page.cursor = "154";
  page.menu = {json{{"id", 102}, {"price", 20}}, json{{"id", "102"}, {"price", 3}},
               json{{"id", 201}, {"price", 4}}};
  page.orders = {json{{"client_uuid", "b"}}, json{{"client_uuid", "a"}, {"settled", true}},
                 json{{"id", 9}}};
  page.expenses = {json{{"client_uuid", "e"}, {"amount", 2}}};
  fold_pull_page(gathered, std::move(page));

  EXPECT_EQ(gathered.cursor, "154");
  EXPECT_EQ(gathered.profile, "food_full");  // a page without one keeps the gathered one
  EXPECT_EQ(json(gathered.menu), json::parse(R"([{"id":101,"price":1},{"id":102,"price":20},
      {"id":"102","price":3},{"id":201,"price":4}])"));
  // Records without a key are kept apart, even when they read the same.
  EXPECT_EQ(json(gathered.orders), json::parse(R"([{"client_uuid":"a","settled":true},{"id":9},
      {"client_uuid":"b"},{"id":9}])"));
  EXPECT_EQ(json(gathered.expenses), json::parse(R"([{"client_uuid":"e","amount":2}])"));
}

TEST(PullPagesTest, APageIsLastWhenTheLogHasNothingMore) {
  PullResponse full;
  full.cursor = "200";
  full.menu = {json{{"id", 1}}};
  EXPECT_FALSE(pull_page_is_last(std::string("100"), full));
  EXPECT_FALSE(pull_page_is_last(std::nullopt, full));
  EXPECT_TRUE(pull_page_is_last(std::string("200"), full));  // the cursor did not move

  PullResponse empty;
  empty.cursor = "201";
  EXPECT_TRUE(pull_page_is_last(std::string("200"), empty));

  PullResponse no_cursor;
  no_cursor.orders = {json{{"client_uuid", "a"}}};
  EXPECT_TRUE(pull_page_is_last(std::string("200"), no_cursor));
}

}  // namespace
}  // namespace zelkor
