/*
 * Exercises json_read's declarative readers. A RecordReader lists each member with a name, a field
 * pointer and a value reader, marked required or with_default. Its read accepts a JSON object,
 * matching exact member names, or a JSON array, matching positions in declaration order, and
 * returns a ReadResult holding the record or one error text. Value readers such as text, i64,
 * integer<T>, f64, boolean, optional, record, list_of and any_value compose, so a nested record
 * reuses its own reader through record(). Each reader is built once in a function-local static and
 * shared by the tests.
 */
#include "core/json_read.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <limits>
#include <optional>
#include <string>

namespace zelkor {
namespace {

using nlohmann::json;

// A small family of records shaped like a login answer: required and defaulted members, an
// optional nested record, required nested records and a raw JSON member.
struct Business {
  std::int64_t id = 0;
  std::string name;
};
struct Device {
  std::string uuid;
  std::int64_t business_id = 0;
};
struct Login {
  std::string token;
  // Empty when the member is absent or null, because the reader wraps record in optional.
  std::optional<Business> business;
  Device device;
  std::vector<std::string> tags;
  double ratio = 0;
  // Any JSON value, taken whole through any_value; being required, even null has to be present.
  json lease;
};

// Both members default, so an empty object or empty array reads as id 0 and an empty name.
const RecordReader<Business>& business_reader() {
  using namespace json_read;
  static const auto reader = RecordReader<Business>("Business")
                                 .with_default("id", &Business::id, i64)
                                 .with_default("name", &Business::name, text);
  return reader;
}

// Both members are required, so the array form needs exactly two elements.
const RecordReader<Device>& device_reader() {
  using namespace json_read;
  static const auto reader = RecordReader<Device>("Device")
                                 .required("uuid", &Device::uuid, text)
                                 .required("business_id", &Device::business_id, i64);
  return reader;
}

const RecordReader<Login>& login_reader() {
  using namespace json_read;
  // The order of these calls fixes the array positions, token at 0 through lease at 5, and decides
  // which missing required member is named first.
  static const auto reader =
      RecordReader<Login>("Login")
          .required("token", &Login::token, text)
          .with_default("business", &Login::business, optional(record(business_reader())))
          .required("device", &Login::device, record(device_reader()))
          .with_default("tags", &Login::tags, text_list)
          .with_default("ratio", &Login::ratio, f64)
          .required("lease", &Login::lease, any_value);
  return reader;
}

// json::parse throws on malformed text, so every input here must be valid JSON and only reading
// can fail.
ReadResult<Login> read_login(const char* text) { return login_reader().read(json::parse(text)); }

TEST(JsonReadTest, ObjectAndArrayFormsReadTheSameRecord) {
  // The object form also carries "Token" and an unknown member inside business, both ignored; in
  // the array form business is itself the array [0,"Cafe"].
  for (const char* text : {
           R"({"token":"t","device":{"uuid":"d","business_id":7},"lease":null,"Token":5,)"
           R"("business":{"name":"Cafe","other":[1]},"tags":["a","b"],"ratio":2})",
           R"(["t",[0,"Cafe"],["d",7],["a","b"],2,null])",
       }) {
    auto login = read_login(text);
    ASSERT_TRUE(login) << text << ": " << login.error();
    EXPECT_EQ(login->token, "t");
    ASSERT_TRUE(login->business);
    EXPECT_EQ(login->business->id, 0);  // a business without id: its absent value
    EXPECT_EQ(login->business->name, "Cafe");
    EXPECT_EQ(login->device.uuid, "d");
    EXPECT_EQ(login->device.business_id, 7);
    EXPECT_EQ(login->tags, (std::vector<std::string>{"a", "b"}));
    // ratio arrives as the integer 2 and f64 accepts it.
    EXPECT_EQ(login->ratio, 2.0);
    EXPECT_TRUE(login->lease.is_null());
  }
  // Absent and null optional members give none; absent defaulted members their defaults.
  auto bare = read_login(R"({"token":"","device":["d",1],"lease":{"x":1},"business":null})");
  ASSERT_TRUE(bare) << bare.error();
  EXPECT_FALSE(bare->business);
  EXPECT_TRUE(bare->tags.empty());
  EXPECT_EQ(bare->lease, json({{"x", 1}}));
}

TEST(JsonReadTest, FailureMessages) {
  // Integer messages tell kind from range: 9223372036854775808 fits the parser's unsigned integers
  // but not i64, so it is an invalid value, while 18446744073709551616 exceeds u64, arrives as a
  // floating point and prints through float_text; 1e3 is likewise a float, shown as 1000.0.
  const std::pair<const char*, const char*> cases[] = {
      // The record itself is neither object nor array.
      {"null", "invalid type: null, expected struct Login"},
      {"true", "invalid type: boolean `true`, expected struct Login"},
      {"-5", "invalid type: integer `-5`, expected struct Login"},
      {"1.5", "invalid type: floating point `1.5`, expected struct Login"},
      {R"("a\"b\\c\nd")", R"(invalid type: string "a\"b\\c\nd", expected struct Login)"},
      // The first required member in declaration order is named, not the first in the text.
      {"{}", "missing field `token`"},
      {R"({"token":"t","Device":{},"lease":1})", "missing field `device`"},
      // Members are taken in byte order of their names: "device" fails before "token".
      {R"({"token":5,"device":null})", "invalid type: null, expected struct Device"},
      {R"({"token":5,"device":{"uuid":"d","business_id":1}})",
       "invalid type: integer `5`, expected a string"},
      // A nested record's failure passes on unchanged.
      {R"({"token":"t","device":{"uuid":"d"},"lease":1})", "missing field `business_id`"},
      {R"({"token":"t","device":{"uuid":"d","business_id":12.0},"lease":1})",
       "invalid type: floating point `12.0`, expected i64"},
      {R"({"token":"t","device":{"uuid":"d","business_id":1e3},"lease":1})",
       "invalid type: floating point `1000.0`, expected i64"},
      {R"({"token":"t","device":{"uuid":"d","business_id":"12"},"lease":1})",
       R"(invalid type: string "12", expected i64)"},
      {R"({"token":"t","device":{"uuid":"d","business_id":9223372036854775808},"lease":1})",
       "invalid value: integer `9223372036854775808`, expected i64"},
      {R"({"token":"t","device":{"uuid":"d","business_id":18446744073709551616},"lease":1})",
       "invalid type: floating point `18446744073709552000.0`, expected i64"},
      {R"({"token":"t","device":["d",1],"lease":1,"business":7})",
       "invalid type: integer `7`, expected struct Business"},
      {R"({"token":"t","device":["d",1],"lease":1,"business":{"id":null}})",
       "invalid type: null, expected i64"},
      // Lists.
      {R"({"token":"t","device":["d",1],"lease":1,"tags":{}})",
       "invalid type: map, expected a sequence"},
      {R"({"token":"t","device":["d",1],"lease":1,"tags":null})",
       "invalid type: null, expected a sequence"},
      {R"({"token":"t","device":["d",1],"lease":1,"tags":["a",3]})",
       "invalid type: integer `3`, expected a string"},
      {R"({"token":"t","device":["d",1],"lease":1,"tags":[[]]})",
       "invalid type: sequence, expected a string"},
      {R"({"token":"t","device":["d",1],"lease":1,"ratio":false})",
       "invalid type: boolean `false`, expected f64"},
      // Array form: running short names the first required member's position.
      {R"(["t"])", "invalid length 2, expected struct Login with 6 elements"},
      {R"(["t",null,["d",1],[],0])", "invalid length 5, expected struct Login with 6 elements"},
      {R"(["t",null,["d"],[],0,1])", "invalid length 1, expected struct Device with 2 elements"},
      {R"(["t",null,["d",1],[],0,1,"x"])", "invalid length 7, expected fewer elements in array"},
      {"[]", "invalid length 0, expected struct Login with 6 elements"},
      // An element that fails comes before the count of extra elements.
      {R"([1,null,["d",1],[],0,1,"x"])", "invalid type: integer `1`, expected a string"},
  };
  // In the array cases the length given is the index of the first required member not reached:
  // ["t"] lacks device at index 2, so it reports 2 although one element was given, and [] reports
  // 0 for token.
  for (const auto& [text, message] : cases) {
    auto login = read_login(text);
    ASSERT_FALSE(login) << text;
    EXPECT_EQ(login.error(), message) << text;
  }
}

// A record with no required member and narrow integer types, shaped like device settings.
struct Settings {
  // These initializers are what an absent member reads as.
  std::string printer_name = "POS-80";
  // Read through integer<std::uint8_t>, which refuses values outside 0 to 255 with "expected u8".
  std::uint8_t copies = 1;
  bool show_logo = true;
  std::uint16_t port = 17817;
};

// No member is required, so {} and [] both read and an array may end after any leading part of the
// four positions.
const RecordReader<Settings>& settings_reader() {
  using namespace json_read;
  static const auto reader = RecordReader<Settings>("Settings")
                                 .with_default("printer_name", &Settings::printer_name, text)
                                 .with_default("copies", &Settings::copies, integer<std::uint8_t>)
                                 .with_default("show_logo", &Settings::show_logo, boolean)
                                 .with_default("port", &Settings::port, integer<std::uint16_t>);
  return reader;
}

TEST(JsonReadTest, AbsentMembersTakeTheRecordsOwnDefaults) {
  // Each row gives the input text and then the expected printer_name, copies, show_logo and port;
  // the unknown member "other" is ignored.
  const std::tuple<const char*, const char*, int, bool, int> good[] = {
      {"{}", "POS-80", 1, true, 17817},
      {"[]", "POS-80", 1, true, 17817},
      {R"(["A"])", "A", 1, true, 17817},
      {R"({"copies":0,"show_logo":false,"other":null})", "POS-80", 0, false, 17817},
      {R"(["B",5,false,65535])", "B", 5, false, 65535},
  };
  for (const auto& [text, printer, copies, logo, port] : good) {
    auto settings = settings_reader().read(json::parse(text));
    ASSERT_TRUE(settings) << text << ": " << settings.error();
    EXPECT_EQ(settings->printer_name, printer);
    EXPECT_EQ(settings->copies, copies);
    EXPECT_EQ(settings->show_logo, logo);
    EXPECT_EQ(settings->port, port);
  }
  // Refusals name the narrow target, u8 or u16, or the expected kind; a fifth element is one too
  // many for four members.
  const std::pair<const char*, const char*> bad[] = {
      {R"({"copies":300})", "invalid value: integer `300`, expected u8"},
      {R"({"copies":-1})", "invalid value: integer `-1`, expected u8"},
      {R"({"port":70000})", "invalid value: integer `70000`, expected u16"},
      {R"({"printer_name":null})", "invalid type: null, expected a string"},
      {R"({"show_logo":"yes"})", R"(invalid type: string "yes", expected a boolean)"},
      {R"(["A",1,true,1,"extra"])", "invalid length 5, expected fewer elements in array"},
      {"false", "invalid type: boolean `false`, expected struct Settings"},
  };
  for (const auto& [text, message] : bad) {
    auto settings = settings_reader().read(json::parse(text));
    ASSERT_FALSE(settings) << text;
    EXPECT_EQ(settings.error(), message);
  }
  // A list of records: every element must read, the first failure refuses the whole list.
  auto many = json_read::list_of(json_read::record(settings_reader()));
  json list = json::parse(R"([{}, ["C"]])");
  ASSERT_TRUE(many(list));
  json broken = json::parse(R"([{}, {"copies":1.5}, 3])");
  // The second element's failure is the one reported; the third element, 3, is not what the
  // message names.
  EXPECT_EQ(many(broken).error(), "invalid type: floating point `1.5`, expected u8");
  json not_a_list = json::parse("{}");
  EXPECT_EQ(many(not_a_list).error(), "invalid type: map, expected a sequence");
}

TEST(JsonReadTest, IntegersAreStrictWhateverTheStoredKind) {
  // Non-negative integers come out of the parser as unsigned, negative ones as signed; both
  // read wherever their value fits.
  EXPECT_EQ(json_read::i64(json::parse("5")).value(), 5);
  // A value stored as a signed int64 reads like the parsed, unsigned 5.
  EXPECT_EQ(json_read::i64(json(std::int64_t{5})).value(), 5);
  EXPECT_EQ(json_read::i64(json::parse("-9223372036854775808")).value(),
            std::numeric_limits<std::int64_t>::min());
  EXPECT_EQ(json_read::i64(json::parse("9223372036854775807")).value(),
            std::numeric_limits<std::int64_t>::max());
  EXPECT_EQ(json_read::u64(json::parse("18446744073709551615")).value(),
            std::numeric_limits<std::uint64_t>::max());
  // u64 takes a signed stored value when it is not negative.
  EXPECT_EQ(json_read::u64(json(std::int64_t{3})).value(), 3u);
  // -0 parses as integer zero, not as a float, so i64 takes it.
  EXPECT_EQ(json_read::i64(json::parse("-0")).value(), 0);

  // A negative value is a range failure, "invalid value", while 7.0 is a kind failure, "invalid
  // type", although its value is whole.
  const std::tuple<ReadResult<std::uint64_t>, const char*> unsigned_cases[] = {
      {json_read::u64(json::parse("-1")), "invalid value: integer `-1`, expected u64"},
      {json_read::u64(json::parse("7.0")), "invalid type: floating point `7.0`, expected u64"},
  };
  for (const auto& [got, message] : unsigned_cases) {
    ASSERT_FALSE(got);
    EXPECT_EQ(got.error(), message);
  }
  EXPECT_EQ(json_read::integer<std::uint8_t>(json::parse("255")).value(), 255);
  EXPECT_EQ(json_read::integer<std::uint8_t>(json::parse("300")).error(),
            "invalid value: integer `300`, expected u8");
  EXPECT_EQ(json_read::integer<std::uint8_t>(json::parse("-1")).error(),
            "invalid value: integer `-1`, expected u8");
  EXPECT_EQ(json_read::integer<std::uint16_t>(json::parse("70000")).error(),
            "invalid value: integer `70000`, expected u16");
  // One below the i32 minimum.
  EXPECT_EQ(json_read::integer<std::int32_t>(json::parse("-2147483649")).error(),
            "invalid value: integer `-2147483649`, expected i32");
  // boolean takes no integers, so 0 is not false.
  EXPECT_EQ(json_read::boolean(json::parse("0")).error(),
            "invalid type: integer `0`, expected a boolean");
  // f64 accepts integers, turning -3 into -3.0.
  EXPECT_EQ(json_read::f64(json::parse("-3")).value(), -3.0);
}

// float_text gives the shortest digits that read back to the same double, written in plain decimal
// without an exponent, with ".0" added to whole values and the sign of -0.0 kept.
TEST(JsonReadTest, FloatTextIsShortestPlainDecimalWithAFraction) {
  const std::pair<double, const char*> cases[] = {
      {12.0, "12.0"},
      {0.1, "0.1"},
      {-2.5, "-2.5"},
      {1e21, "1000000000000000000000.0"},
      {1e-7, "0.0000001"},
      {-0.0, "-0.0"},
      {1.0 / 3, "0.3333333333333333"},
      {18446744073709551616.0, "18446744073709552000.0"},
      {5e-324, nullptr},
  };
  // A null text, as for 5e-324, leaves only the round trip to be checked.
  for (const auto& [value, text] : cases) {
    if (text != nullptr) {
      EXPECT_EQ(json_read::float_text(value), text);
    }
    // Whatever the form, it reads back as the same number.
    EXPECT_EQ(std::strtod(json_read::float_text(value).c_str(), nullptr), value);
  }
}

TEST(JsonReadTest, DescriptionsOfStringsEscapeQuotesAndControls) {
  EXPECT_EQ(json_read::describe(json("tab\there\x01")), R"(string "tab\there\u{1}")");
  // Non-ASCII letters stay as their UTF-8 bytes, unescaped.
  EXPECT_EQ(json_read::describe(json("\u0633\u0644\u0627\u0645")),
            "string \"\u0633\u0644\u0627\u0645\"");
  // Containers are described by kind only, never by their contents.
  EXPECT_EQ(json_read::describe(json::array()), "sequence");
  EXPECT_EQ(json_read::describe(json::object()), "map");
}

// "Token" and "token " both differ from token, so token counts as missing even though "token "
// holds an object that text would refuse.
TEST(JsonReadTest, OnlyExactNamesMatch) {
  // A member differing in case only is another member: skipped unread, whatever it holds.
  auto login = read_login(R"({"Token":"x","token ":{},"device":["d",1],"lease":1})");
  ASSERT_FALSE(login);
  EXPECT_EQ(login.error(), "missing field `token`");
}

// The value is handed over as an rvalue; the checks are that the long token and the raw lease
// still arrive whole.
TEST(JsonReadTest, ReadingMovesTextsOutOfTheValue) {
  json value = json::parse(R"({"token":"a long token that does not fit small storage",
                               "device":["d",1],"lease":{"k":[1,2,3]}})");
  auto login = login_reader().read(std::move(value));
  ASSERT_TRUE(login);
  EXPECT_EQ(login->token, "a long token that does not fit small storage");
  EXPECT_EQ(login->lease, json::parse(R"({"k":[1,2,3]})"));
}

}  // namespace
}  // namespace zelkor
