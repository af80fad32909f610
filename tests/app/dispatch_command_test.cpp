// The dispatch: exact name selection over the 47 commands, the refusal before setup, the refusal
// of a bad argument before the operation runs, the error object's form, and the page's argument
// text read strictly (a repeated member refused, the panel form's parts in the order given).
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "api/api_texts.h"
#include "app_fixture.h"
#include "storage/report_queries.h"

namespace zelkor::app_test {
namespace {

// Collects every table entry's name in table order, keeping any repeats so that the set comparison
// below can catch them.
std::vector<std::string> all_names() {
  std::vector<std::string> names;
  for (const CommandEntry& entry : command_table()) names.emplace_back(entry.name);
  return names;
}

TEST(CommandNames, FortySevenDistinctCommandsAreSelectedByExactName) {
  const auto names = all_names();
  EXPECT_EQ(names.size(), 47u);
  // A repeated name would make the set smaller than the vector, so both counts of 47 together
  // prove the names are distinct.
  EXPECT_EQ(std::set<std::string>(names.begin(), names.end()).size(), 47u);
  for (const std::string& name : names) {
    EXPECT_GE(name.size(), 4u) << name;
    EXPECT_LE(name.size(), 26u) << name;
    EXPECT_NE(find_command(name), nullptr) << name;
  }
  // Each near miss must find nothing: a changed case, a leading or trailing space, one letter
  // short or extra, an empty name, a truncated long name and an added digit. So lookup neither
  // trims, folds case nor matches a prefix.
  for (std::string_view other : {"Status", " status", "status ", "statu", "statuss", "STATUS", "",
                                 "set_backup_exit_preferenc", "print_raster2"}) {
    EXPECT_EQ(find_command(other), nullptr) << "'" << other << "'";
  }
  // This view is seven bytes: "status" and a trailing zero byte. It must not match, so names are
  // compared over the whole view length and not up to a terminator.
  EXPECT_EQ(find_command(std::string_view("status\0", 7)), nullptr);
}

TEST(CommandNames, BeforeSetupACommandIsRefusedWithTheShellsTextAndAnUnknownNameIsNotHandled) {
  StateRegistry empty;
  // With an empty registry, a wrongly cased name gives an empty optional (not handled). A known
  // name still gives an answer, but an unresolved one whose JSON is the state-missing string.
  EXPECT_FALSE(dispatch_command(empty, "Status", json::object()));
  auto answer = dispatch_command(empty, "status", json::object());
  ASSERT_TRUE(answer);
  EXPECT_FALSE(answer->resolved);
  EXPECT_EQ(json::parse(answer->json), json(state_missing_text("status")));
  EXPECT_NE(state_missing_text("status").find("`status`"), std::string::npos);
  EXPECT_EQ(unknown_command_text("nope"), "command nope not found");
}

class DispatchTest : public AppTest {
 protected:
  // A call whose arguments arrive as the page's JSON text.
  CommandAnswer call_text(std::string_view name, std::string_view args_json) {
    // On an empty optional the expectation records the failure and a placeholder refusal comes
    // back, so the test goes on without dereferencing nothing.
    auto answer = dispatch_command_text(registry_, name, args_json);
    EXPECT_TRUE(answer) << name << " was not handled";
    return answer ? *answer : CommandAnswer::reject_text("not handled");
  }
};

TEST_F(DispatchTest, MembersThatACommandDoesNotReadAreIgnored) {
  const json plain = ok("status");
  // The extra members "pin" and "x" leave the fields that status reports unchanged, and lock still
  // answers null with an unread member present.
  const json extra = ok("status", {{"pin", "1234"}, {"x", {1, 2}}});
  EXPECT_EQ(plain["unlocked"], extra["unlocked"]);
  EXPECT_EQ(plain["business_id"], extra["business_id"]);
  EXPECT_EQ(ok("lock", {{"anything", true}}), json(nullptr));
}

TEST_F(DispatchTest, ARefusedArgumentStopsTheCallBeforeTheOperationRuns) {
  // The test signs in first so that the refusal comes from argument reading and not from the
  // missing-state check.
  login();
  // amount is read, category is missing: nothing is written.
  const json refusal = rejected("create_expense", {{"amount", 500}, {"description", "x"}});
  EXPECT_EQ(refusal, json("invalid args `category` for command `create_expense`: missing field "
                          "`category`"));
  // The order's lines lack unit_price although orders are priced from the menu.
  const json menu = ok("menu");
  ASSERT_FALSE(menu.empty());
  // The line carries the first menu item's name, qty and discount but no unit_price. Only the
  // reason is matched, not the whole text.
  const json no_price = rejected(
      "create_order", {{"table", "3"},
                       {"items", {{{"name", menu[0]["name"]}, {"qty", 1}, {"discount", 0}}}},
                       {"note", ""}});
  ASSERT_TRUE(no_price.is_string());
  EXPECT_NE(no_price.get<std::string>().find("missing field `unit_price`"), std::string::npos);
  // The count of local documents is read through the store's connection. Zero shows that neither
  // refused call recorded anything.
  auto documents =
      state().store().with_connection([](Connection& conn) { return count_local_documents(conn); });
  ASSERT_TRUE(documents);
  EXPECT_EQ(*documents, 0);
}

TEST_F(DispatchTest, AFailedOperationAnswersTheErrorObjectWithItsCode) {
  EXPECT_EQ(rejected("unlock", {{"pin", "1234"}}),
            (json{{"code", "validation"}, {"message", kNoSessionText}}));
  // A wrong password comes back from the server as unauthorized.
  EXPECT_EQ(rejected("login", {{"username", "cashier"}, {"password", "wrong"}, {"pin", "1234"}}),
            (json{{"code", "unauthorized"}, {"message", "ورود نامعتبر است."}}));
}

TEST_F(DispatchTest, AServerCodedErrorKeepsItsOwnCodeAndMessageBesideTheOtherDetails) {
  login();
  // The scripted 409 refusal carries its own code and message, plus details that hold "shadow"
  // under the same keys. The checks below show the refusal's own pair wins over the details while
  // the other details are kept.
  server_->script(ts::EndpointScript::refusal(
      ts::Endpoint::panel, 409, "order_locked", "سفارش قفل است",
      {{"code", "shadow"}, {"message", "shadow"}, {"order_id", 12}, {"a_first", true}}));
  const CommandAnswer answer = call("panel_request", {{"method", "GET"}, {"path", "/orders"}});
  ASSERT_FALSE(answer.resolved);
  const json error = json::parse(answer.json);
  EXPECT_EQ(error["code"], "order_locked");
  EXPECT_EQ(error["message"], "سفارش قفل است");
  EXPECT_EQ(error["order_id"], 12);
  EXPECT_EQ(error["a_first"], true);
  // Members in the byte order of their names.
  EXPECT_LT(answer.json.find("\"a_first\""), answer.json.find("\"code\""));
  EXPECT_LT(answer.json.find("\"code\""), answer.json.find("\"message\""));
  EXPECT_LT(answer.json.find("\"message\""), answer.json.find("\"order_id\""));
}

TEST_F(DispatchTest, ArgumentTextWithARepeatedMemberIsRefusedBeforeTheOperationRuns) {
  login();
  const json before = ok("print_settings");
  struct Case {
    const char* name;
    const char* args;
    const char* refusal;
  };
  // The repetition sits in a nested object, at the top level and inside an array element. The
  // refusal names the top-level argument and the repeated member.
  const std::vector<Case> cases = {
      {"save_print_settings", R"({"settings":{"printer_name":"A","printer_name":"B"}})",
       "invalid args `settings` for command `save_print_settings`: duplicate field "
       "`printer_name`"},
      {"set_printer_name", R"({"name":"A","name":"B"})",
       "invalid args `name` for command `set_printer_name`: duplicate field `name`"},
      {"create_invoice",
       R"({"items":[{"name":"a","qty":1,"unit_price":5,"discount":0,"discount":1}],)"
       R"("paymentMethod":"cash"})",
       "invalid args `items` for command `create_invoice`: duplicate field `discount`"},
  };
  for (const Case& c : cases) {
    const CommandAnswer answer = call_text(c.name, c.args);
    EXPECT_FALSE(answer.resolved) << c.name;
    // Parsing with exceptions off turns text that isn't JSON into a discarded value, so the
    // comparison fails instead of throwing.
    EXPECT_EQ(json::parse(answer.json, nullptr, false), json(c.refusal)) << c.name;
  }
  // Unchanged print settings show that none of the three refused calls wrote anything.
  EXPECT_EQ(ok("print_settings"), before);
  auto documents =
      state().store().with_connection([](Connection& conn) { return count_local_documents(conn); });
  ASSERT_TRUE(documents);
  EXPECT_EQ(*documents, 0);
  // The same calls without the repetition are served.
  EXPECT_TRUE(call_text("set_printer_name", R"({"name":"B"})").resolved);
  EXPECT_EQ(ok("print_settings")["printer_name"], "B");
}

TEST_F(DispatchTest, PanelFormTextPartsGoOutInTheOrderTheyWereGiven) {
  login();
  const CommandAnswer answer =
      call_text("panel_form_request",
                R"({"path":"/menu/add","body":{"name":"چای","price":12000,"category_id":3,)"
                R"("available":true,"note":null,"extras":{"z":1,"a":2}},)"
                R"("imageBase64":"AAEC","imageName":"tea.png","imageMime":"image/png"})");
  ASSERT_TRUE(answer.resolved) << answer.json;
  const json echo = json::parse(answer.json);
  ASSERT_TRUE(echo.contains("parts")) << echo.dump();
  std::vector<std::string> names;
  for (const json& part : echo["parts"]) names.push_back(part["name"]);
  // The parts keep the body's order, not name order (available would sort before category_id). The
  // null "note" yields no part, and the three image fields become one last "image" part.
  EXPECT_EQ(names, (std::vector<std::string>{"name", "price", "category_id", "available", "extras",
                                             "image"}));
  // The number 12000 goes out as the text "12000".
  EXPECT_EQ(echo["parts"][1]["value"], "12000");
  // A value sent as JSON text is written as before: compact, members by name.
  EXPECT_EQ(echo["parts"][4]["value"], R"({"a":2,"z":1})");
}

}  // namespace
}  // namespace zelkor::app_test
