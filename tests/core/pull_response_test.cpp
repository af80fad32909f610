/*
 * Checks that pull_response_from_value reads a nlohmann::json value into a PullResponse, either
 * from an object keyed by member name or from an array that takes the members by position, and
 * that a bad value gives an exact error text. Each text is parsed to JSON first, so only the
 * conversion is under test. The result converts to true on success and otherwise gives error().
 */
#include "core/pull_response.h"

#include <gtest/gtest.h>

namespace zelkor {
namespace {

using nlohmann::json;

TEST(PullResponseTest, ReadsEveryMemberInBothForms) {
  const char* object = R"({"profile":"food_full","allowlist":["order.create"],"cursor":"c-9",
      "server_time":"2026-03-20T12:00:00Z","orders":[{"id":1},2,null],"expenses":[],
      "menu":[{"id":3}],"limits":{"max_invoice_lines":5},"unknown":{"deep":[1]}})";
  // The array holds the same members by position: profile, allowlist, cursor, server_time, orders,
  // expenses, menu, limits. The object form's extra "unknown" member is passed over without an
  // error.
  const char* array = R"(["food_full",["order.create"],"c-9","2026-03-20T12:00:00Z",
      [{"id":1},2,null],[],[{"id":3}],{"max_invoice_lines":5}])";
  for (const char* text : {object, array}) {
    auto pull = pull_response_from_value(json::parse(text));
    ASSERT_TRUE(pull) << pull.error();
    EXPECT_EQ(pull->profile, "food_full");
    EXPECT_EQ(pull->allowlist, std::vector<std::string>{"order.create"});
    EXPECT_EQ(pull->cursor, "c-9");
    EXPECT_EQ(pull->server_time, "2026-03-20T12:00:00Z");
    ASSERT_EQ(pull->orders.size(), 3u);
    EXPECT_EQ(pull->orders[0], json({{"id", 1}}));
    // Record lists keep each element as given, so the bare number 2 and the null stay as entries
    // rather than being dropped or refused.
    EXPECT_TRUE(pull->orders[2].is_null());
    EXPECT_TRUE(pull->expenses.empty());
    EXPECT_EQ(pull->menu.size(), 1u);
    EXPECT_EQ(pull->limits, json({{"max_invoice_lines", 5}}));
  }
}

TEST(PullResponseTest, EmptyAnswersAndNullOptionalsReadAsNothing) {
  for (const char* text : {"{}", "[]", R"({"profile":null,"cursor":null,"server_time":null,
                                          "limits":null})"}) {
    auto pull = pull_response_from_value(json::parse(text));
    ASSERT_TRUE(pull) << text;
    // An explicit null for an optional member reads the same as leaving it out.
    EXPECT_FALSE(pull->profile || pull->cursor || pull->server_time || pull->limits) << text;
    EXPECT_TRUE(pull->allowlist.empty() && pull->orders.empty() && pull->expenses.empty() &&
                pull->menu.empty());
  }
  // A shorter array leaves the later members at their absent values.
  auto short_array = pull_response_from_value(json::parse(R"([null,[],"c"])"));
  ASSERT_TRUE(short_array);
  EXPECT_EQ(short_array->cursor, "c");
}

TEST(PullResponseTest, Failures) {
  // The messages are compared word for word, so any change in wording fails here. An array may
  // hold at most eight elements.
  const std::pair<const char*, const char*> cases[] = {
      {"null", "invalid type: null, expected struct PullResponse"},
      {R"("x")", R"(invalid type: string "x", expected struct PullResponse)"},
      {R"({"orders":null})", "invalid type: null, expected a sequence"},
      {R"({"menu":{}})", "invalid type: map, expected a sequence"},
      {R"({"allowlist":null})", "invalid type: null, expected a sequence"},
      {R"({"allowlist":["a",7]})", "invalid type: integer `7`, expected a string"},
      {R"({"cursor":12})", "invalid type: integer `12`, expected a string"},
      // Members are taken in byte order of their names: "allowlist" before "cursor".
      {R"({"cursor":1,"allowlist":2})", "invalid type: integer `2`, expected a sequence"},
      {"[null,[],null,null,[],[],[],null,0]", "invalid length 9, expected fewer elements in array"},
  };
  for (const auto& [text, message] : cases) {
    auto pull = pull_response_from_value(json::parse(text));
    ASSERT_FALSE(pull) << text;
    EXPECT_EQ(pull.error(), message) << text;
  }
}

}  // namespace
}  // namespace zelkor
