#include "canonical_json.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

namespace zelkor::test_support {
namespace {

using nlohmann::json;

// The golden string pins every rule at once: member order by unsigned bytes at every depth
// (upper case before lower case, a prefix before its extensions, non-ASCII names last), the
// short escapes, \u00xx in lower-case hex for other controls, and "/", U+007F and Persian text
// written as plain UTF-8.
TEST(CanonicalJson, GoldenBytesWithEscapesAndPersianText) {
  json value = json::parse(R"({
    "z": "a\"b\\c/d\u0001\u001b\n\t\b\f\r\u007f",
    "ab": {"y": [3, -2, true, null, "x"], "b": {}, "a": []},
    "a": "\u0633\u0644\u0627\u0645 \u0645\u0646\u0648",
    "B": false,
    "\u00e9": 1
  })");
  const std::string expected =
      "{\"B\":false,\"a\":\"\xd8\xb3\xd9\x84\xd8\xa7\xd9\x85 \xd9\x85\xd9\x86\xd9\x88\","
      "\"ab\":{\"a\":[],\"b\":{},\"y\":[3,-2,true,null,\"x\"]},"
      "\"z\":\"a\\\"b\\\\c/d\\u0001\\u001b\\n\\t\\b\\f\\r\x7f\","
      "\"\xc3\xa9\":1}";
  EXPECT_EQ(canonical_json(value), expected);
}

TEST(CanonicalJson, NumbersAndScalars) {
  struct Case {
    json value;
    const char* text;
  };
  const Case cases[] = {
      {json(std::numeric_limits<std::int64_t>::min()), "-9223372036854775808"},
      {json(std::numeric_limits<std::uint64_t>::max()), "18446744073709551615"},
      {json(0), "0"},
      {json(0.1), "0.1"},
      {json(1e3), "1000"},
      {json(-2.5), "-2.5"},
      {json(std::nan("")), "null"},
      {json(std::numeric_limits<double>::infinity()), "null"},
      {json(nullptr), "null"},
      {json::object(), "{}"},
      {json::array(), "[]"},
      {json(std::string("\0", 1)), "\"\\u0000\""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(canonical_json(c.value), c.text) << c.value.dump();
  }
}

TEST(CanonicalJson, IgnoresTheFormOfTheReceivedText) {
  const json spaced = json::parse("{ \"b\" : \"\\/x\\u00e9\" ,\n \"a\" : [ 1 , 2 ] }");
  const json compact = json::parse("{\"a\":[1,2],\"b\":\"/x\xc3\xa9\"}");
  EXPECT_EQ(canonical_json(spaced), canonical_json(compact));
  EXPECT_EQ(canonical_json(spaced), "{\"a\":[1,2],\"b\":\"/x\xc3\xa9\"}");
}

}  // namespace
}  // namespace zelkor::test_support
