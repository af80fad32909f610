// The argument rules of every kind, as raw JSON the page could send: integers against reals and
// texts, ranges, null against absent, byte arrays, lines without `unit_price`; a member name given
// twice at any depth, text that is not JSON, and the order of an object's members kept. Each
// refusal must name the key, the command and the reader's reason.
#include "surface/command_arguments.h"

#include <gtest/gtest.h>

#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace zelkor::app_test {
namespace {

using nlohmann::json;

// What a read gives, as JSON for comparison: the value, or {"refused": text}.
using Reader = std::function<json(CommandArguments&)>;

// Adapts a typed read that returns a value or an error into JSON: the value itself, or {"refused":
// text}, so every kind compares alike.
template <class T, class F>
Reader reader(F read) {
  return [read](CommandArguments& args) -> json {
    auto got = read(args);
    if (!got) return json{{"refused", got.error()}};
    return json(*got);
  };
}

// Writes each line in the array form's member order, so expected lines can be written as compact
// arrays.
json lines_json(const std::vector<InvoiceLine>& lines) {
  json out = json::array();
  for (const auto& l : lines) out.push_back({l.name, l.qty, l.unit_price, l.discount});
  return out;
}

// One row: a kind name, the raw JSON put under "k" (none leaves "k" out), the accepted value if
// any, and a fragment the refusal must contain.
struct Case {
  const char* kind;
  std::optional<const char*> raw;  // the member's JSON text; none: the key is absent
  std::optional<json> value;       // the accepted value; none: refused
  const char* reason = "";         // part of the refusal's reason
};

// Maps each kind name to its reader; a name that matches none of the checks, such as "settings",
// falls to the print settings reader at 778.
Reader reader_for(std::string_view kind) {
  if (kind == "text") return reader<std::string>([](auto& a) { return a.text("k"); });
  if (kind == "integer") return reader<std::int64_t>([](auto& a) { return a.integer("k"); });
  if (kind == "u16") return reader<std::uint16_t>([](auto& a) { return a.u16("k"); });
  if (kind == "u8") return reader<std::uint8_t>([](auto& a) { return a.u8("k"); });
  if (kind == "boolean") return reader<bool>([](auto& a) { return a.boolean("k"); });
  // Optional kinds give a nested result: the outer one refuses, the inner one is empty for both
  // absent and null, shown here as JSON null.
  if (kind == "optional integer") {
    return [](CommandArguments& a) -> json {
      auto got = a.optional_integer("k");
      if (!got) return json{{"refused", got.error()}};
      return *got ? json(**got) : json(nullptr);
    };
  }
  if (kind == "optional text") {
    return [](CommandArguments& a) -> json {
      auto got = a.optional_text("k");
      if (!got) return json{{"refused", got.error()}};
      return *got ? json(**got) : json(nullptr);
    };
  }
  // Absent or null maps to "none" and a present value to {"some": v}, so a present false stays
  // distinct from no value.
  if (kind == "optional value") {
    return [](CommandArguments& a) -> json {
      auto got = a.optional_value("k");
      if (!got) return json{{"refused", got.error()}};
      return *got ? json{{"some", **got}} : json("none");
    };
  }
  if (kind == "bytes") {
    return reader<std::vector<std::uint8_t>>([](auto& a) { return a.bytes("k"); });
  }
  if (kind == "lines") {
    return [](CommandArguments& a) -> json {
      auto got = a.invoice_lines("k");
      if (!got) return json{{"refused", got.error()}};
      return lines_json(*got);
    };
  }
  return [](CommandArguments& a) -> json {
    auto got = a.print_settings("k");
    if (!got) return json{{"refused", got.error()}};
    // Settings as [printer_name, copies, local_print_port]; the first settings case shows
    // local_print_port coming back as 17817 when not sent.
    return json{got->printer_name, got->copies, got->local_print_port};
  };
}

// Built once on first call and kept for the test's life.
const std::vector<Case>& cases() {
  // Integers reach exactly the i64 limits, and 3.0 or 1e3 count as floating point though integral;
  // u16 and u8 refuse one past their maximum and any negative; booleans refuse 0 and 1; bytes need
  // an array of u8.
  static const std::vector<Case> all = {
      {"text", "\"a b \"", json("a b "), ""},  // nothing trimmed
      {"text", "\"\"", json(""), ""},
      {"text", "3", std::nullopt, "invalid type: integer `3`"},
      {"text", "null", std::nullopt, "invalid type: null"},
      {"text", std::nullopt, std::nullopt, "missing field `k`"},
      {"integer", "3", json(3), ""},
      {"integer", "-9223372036854775808", json(INT64_MIN), ""},
      {"integer", "9223372036854775807", json(INT64_MAX), ""},
      {"integer", "9223372036854775808", std::nullopt, "invalid value"},
      {"integer", "3.0", std::nullopt, "floating point"},
      {"integer", "1e3", std::nullopt, "floating point"},
      {"integer", "2.5", std::nullopt, "floating point"},
      {"integer", "\"3\"", std::nullopt, "invalid type: string"},
      {"integer", "true", std::nullopt, "invalid type: boolean"},
      {"integer", "null", std::nullopt, "invalid type: null"},
      {"integer", std::nullopt, std::nullopt, "missing field `k`"},
      {"u16", "0", json(0), ""},
      {"u16", "65535", json(65535), ""},
      {"u16", "65536", std::nullopt, "invalid value: integer `65536`, expected u16"},
      {"u16", "70000", std::nullopt, "expected u16"},
      {"u16", "-1", std::nullopt, "invalid value: integer `-1`, expected u16"},
      {"u16", "48.0", std::nullopt, "floating point"},
      {"u8", "255", json(255), ""},
      {"u8", "256", std::nullopt, "expected u8"},
      {"u8", "-1", std::nullopt, "expected u8"},
      {"boolean", "true", json(true), ""},
      {"boolean", "false", json(false), ""},
      {"boolean", "1", std::nullopt, "invalid type: integer `1`"},
      {"boolean", "0", std::nullopt, "invalid type"},
      {"boolean", "\"true\"", std::nullopt, "invalid type: string"},
      {"boolean", "null", std::nullopt, "invalid type: null"},
      {"optional integer", std::nullopt, json(nullptr), ""},
      {"optional integer", "null", json(nullptr), ""},
      {"optional integer", "42", json(42), ""},
      {"optional integer", "42.0", std::nullopt, "floating point"},
      {"optional integer", "\"42\"", std::nullopt, "invalid type: string"},
      {"optional text", std::nullopt, json(nullptr), ""},
      {"optional text", "null", json(nullptr), ""},
      {"optional text", "\"x\"", json("x"), ""},
      {"optional text", "7", std::nullopt, "invalid type: integer"},
      {"optional value", std::nullopt, json("none"), ""},
      {"optional value", "null", json("none"), ""},
      {"optional value", "{}", json{{"some", json::object()}}, ""},
      {"optional value", "[1,\"a\"]", json{{"some", {1, "a"}}}, ""},
      {"optional value", "false", json{{"some", false}}, ""},
      {"bytes", "[]", json::array(), ""},
      {"bytes", "[0,1,255]", json{0, 1, 255}, ""},
      {"bytes", "[0,256]", std::nullopt, "invalid value: integer `256`, expected u8"},
      {"bytes", "[1.5]", std::nullopt, "floating point"},
      {"bytes", "[-1]", std::nullopt, "expected u8"},
      {"bytes", "\"AAEC\"", std::nullopt, "expected a sequence"},
      {"bytes", "null", std::nullopt, "expected a sequence"},
      {"lines", "[]", json::array(), ""},
      {"lines", R"([{"name":"چای","qty":1.5,"unit_price":100,"discount":0,"x":1}])",
       json{{"چای", 1.5, 100, 0}}, ""},
      {"lines", R"([{"name":"a","qty":2,"unit_price":0,"discount":0}])", json{{"a", 2.0, 0, 0}},
       ""},
      {"lines", R"([{"name":"a","qty":1,"discount":0}])", std::nullopt,
       "missing field `unit_price`"},
      {"lines", R"([{"name":"a","qty":1,"unit_price":1.5,"discount":0}])", std::nullopt,
       "floating point"},
      {"lines", R"([{"name":"a","qty":"1","unit_price":1,"discount":0}])", std::nullopt,
       "invalid type: string"},
      {"lines", R"([{"name":"a","qty":1,"unit_price":1,"discount":0}, 5])", std::nullopt,
       "struct InvoiceLine"},
      {"lines", "{}", std::nullopt, "expected a sequence"},
      {"settings", R"({"printer_name":"P","copies":3})", json{"P", 3, 17817}, ""},
      {"settings", R"({"copies":300})", std::nullopt, "copies is not an integer"},
      {"settings", R"({"local_print_port":70000})", std::nullopt, "local_print_port"},
      {"settings", "\"x\"", std::nullopt, "neither an object nor an array"},
      {"settings", std::nullopt, std::nullopt, "missing field `k`"},
  };
  return all;
}

// Every case is read twice, from the page's text and from the same object parsed in advance, and
// both must agree before the expected value or refusal is checked.
TEST(CommandArguments, EachKindTakesOnlyItsOwnJsonForm) {
  for (const Case& c : cases()) {
    // For example raw "3" gives {"k":3}, and no raw gives {} so the key is absent.
    const std::string raw = c.raw ? std::string(R"({"k":)") + *c.raw + "}" : "{}";
    // The page's text, and the same object already parsed, read alike.
    CommandArguments from_text = CommandArguments::from_text("cmd", raw);
    CommandArguments parsed("cmd", json::parse(raw));
    const json got = reader_for(c.kind)(from_text);
    const std::string label = std::string(c.kind) + " " + raw;
    EXPECT_EQ(reader_for(c.kind)(parsed), got) << label;
    if (c.value) {
      EXPECT_EQ(got, *c.value) << label;
      continue;
    }
    ASSERT_TRUE(got.is_object() && got.contains("refused")) << label << " gave " << got;
    const std::string text = got["refused"];
    // rfind with start 0 returns 0 only when the text begins with the prefix naming key and
    // command.
    EXPECT_EQ(text.rfind("invalid args `k` for command `cmd`: ", 0), 0u) << label << ": " << text;
    EXPECT_NE(text.find(c.reason), std::string::npos) << label << ": " << text;
  }
}

// A member name given twice is refused wherever it stands, when the member holding it is read;
// a member no one reads stays ignored.
TEST(CommandArguments, ARepeatedMemberNameIsRefusedNotSettledByTheLastOne) {
  // One row: the argument text as sent, the kind read under "k", the accepted value if any, and
  // the expected reason fragment.
  struct Strict {
    const char* text;  // the whole argument object as the page sent it
    const char* kind;  // read as this kind under the key "k"
    std::optional<json> value;
    const char* reason = "";
  };
  // Only text input is used here; a repeated name must be refused when its holder is read,
  // whatever the depth; unread members and equal names in separate objects pass; malformed text
  // refuses every read, optional ones included.
  const std::vector<Strict> table = {
      {R"({"k":"a","k":"b"})", "text", std::nullopt, "duplicate field `k`"},
      {R"({"k":null,"k":7})", "optional integer", std::nullopt, "duplicate field `k`"},
      {R"({"k":{"printer_name":"A","copies":2,"printer_name":"B"}})", "settings", std::nullopt,
       "duplicate field `printer_name`"},
      {R"({"k":[{"name":"a","qty":1,"unit_price":1,"discount":0,"qty":2}]})", "lines", std::nullopt,
       "duplicate field `qty`"},
      {R"({"k":{"a":[{"x":{"y":1,"y":1}}]}})", "optional value", std::nullopt,
       "duplicate field `y`"},
      // Not read, so not refused; the same name in two objects is no repetition.
      {R"({"other":{"x":1,"x":2},"k":"v"})", "text", json("v")},
      {R"({"k":{"a":{"x":1},"b":{"x":2}}})", "optional value",
       json{{"some", {{"a", {{"x", 1}}}, {"b", {{"x", 2}}}}}}},
      // Text that is not JSON refuses every key read, optional ones too.
      {R"({"k":"a")", "optional text", std::nullopt, "unexpected end of input"},
      {R"({"k":"a"} x)", "text", std::nullopt, "syntax error"},
      {"{\"k\":\"\xff\"}", "text", std::nullopt, "invalid string"},
  };
  // Each row reads from the sent text, since a name repeated there can only be seen before
  // parsing.
  for (const Strict& c : table) {
    CommandArguments args = CommandArguments::from_text("save_print_settings", c.text);
    const json got = reader_for(c.kind)(args);
    if (c.value) {
      EXPECT_EQ(got, *c.value) << c.text;
      continue;
    }
    ASSERT_TRUE(got.is_object() && got.contains("refused")) << c.text << " gave " << got;
    const std::string text = got["refused"];
    EXPECT_EQ(text.rfind("invalid args `k` for command `save_print_settings`: ", 0), 0u) << text;
    EXPECT_NE(text.find(c.reason), std::string::npos) << c.text << ": " << text;
  }
}

// The ordered read keeps members as sent: z, a, m, k, and inside m, b before a, where a plain
// nlohmann::json object would list its keys sorted.
TEST(CommandArguments, ObjectMembersKeepTheOrderTheyWereSentIn) {
  CommandArguments args = CommandArguments::from_text(
      "panel_form_request", R"({"body":{"z":1,"a":"x","m":{"b":null,"a":[2,1]},"k":true}})");
  // The outer result holds refusals; the inner one is empty for absent or null.
  auto body = args.optional_ordered_value("body");
  ASSERT_TRUE(body) << body.error();
  ASSERT_TRUE(*body);
  EXPECT_EQ((*body)->dump(), R"({"z":1,"a":"x","m":{"b":null,"a":[2,1]},"k":true})");
  // Absent and null are none, as for every optional kind.
  CommandArguments none = CommandArguments::from_text("panel_form_request", R"({"body":null})");
  auto nothing = none.optional_ordered_value("body");
  ASSERT_TRUE(nothing);
  EXPECT_FALSE(*nothing);
}

TEST(CommandArguments, NestingBeyondTheLimitIsRefused) {
  // 200 nested arrays pass the nesting limit and are refused with "recursion limit exceeded",
  // while 100 at 943 read; the limit lies between.
  const std::string deep = R"({"k":)" + std::string(200, '[') + std::string(200, ']') + "}";
  CommandArguments args = CommandArguments::from_text("cmd", deep);
  auto got = args.optional_value("k");
  ASSERT_FALSE(got);
  EXPECT_EQ(got.error(), "invalid args `k` for command `cmd`: recursion limit exceeded");
  const std::string fine = R"({"k":)" + std::string(100, '[') + std::string(100, ']') + "}";
  CommandArguments shallow = CommandArguments::from_text("cmd", fine);
  EXPECT_TRUE(shallow.optional_value("k"));
}

// Any top-level text other than an object acts as an empty argument set: required reads miss their
// key, optional reads find none.
TEST(CommandArguments, AnythingButAnObjectCountsAsNoArguments) {
  for (const char* raw : {"null", "[]", "[\"x\"]", "\"k\"", "3"}) {
    // Both constructors are tried, each args a copy taken by value from the list.
    for (CommandArguments args :
         {CommandArguments("cmd", json::parse(raw)), CommandArguments::from_text("cmd", raw)}) {
      auto text = args.text("k");
      ASSERT_FALSE(text) << raw;
      EXPECT_NE(text.error().find("missing field `k`"), std::string::npos);
      auto optional = args.optional_text("k");
      ASSERT_TRUE(optional);
      EXPECT_FALSE(*optional);
    }
  }
}

}  // namespace
}  // namespace zelkor::app_test
