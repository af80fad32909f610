// The envelope reader on its own: where a refusal names its place, what data it keeps, and that
// its messages stay valid UTF-8 whatever bytes the body held.
#include "api/envelope.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/text.h"

namespace zelkor {
namespace {

using nlohmann::json;

TEST(Envelope, RefusalsNameLineAndColumn) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"", " at line 1 column 0"},
      {"{\n  \"data\": 1,\n  \"data\": 2,\n  \"success\": true\n}",
       "duplicate field `data` at line 3 column 8"},
      {"{\"data\":1}", "missing field `success` at line 1 column 10"},
      {"[\n]", "invalid length 0, expected struct Envelope with 2 elements at line 2 column 1"},
      {"\xEF\xBB\xBF[true,1]", "expected value at line 1 column 1"},
  };
  for (const auto& [body, ending] : cases) {
    auto got = read_envelope(body);
    ASSERT_FALSE(got) << body;
    EXPECT_TRUE(got.error().ends_with(ending)) << got.error();
  }
}

TEST(Envelope, KeepsDataWholeAndDropsNull) {
  auto object = read_envelope(R"({"success":false,"data":{"b":[1,2.5,"x"],"a":null}})");
  ASSERT_TRUE(object);
  EXPECT_FALSE(object->success);
  EXPECT_EQ(object->data, json::parse(R"({"a":null,"b":[1,2.5,"x"]})"));
  EXPECT_TRUE(object->data->at("b")[0].is_number_integer());

  auto array = read_envelope("[false,null]");
  ASSERT_TRUE(array);
  EXPECT_FALSE(array->data);

  // Inside the data, a repeated member keeps its last value, as the plain parser does.
  auto inner = read_envelope(R"({"success":true,"data":{"a":1,"a":2}})");
  ASSERT_TRUE(inner);
  EXPECT_EQ(inner->data, json({{"a", 2}}));
}

TEST(Envelope, MessagesStayValidUtf8) {
  for (const std::string& body : {std::string("{\"success\":\"\xff\"}"), std::string("\"\xc3\""),
                                  std::string("[tr\xe2\x82"), std::string("[1e400]")}) {
    auto got = read_envelope(body);
    ASSERT_FALSE(got);
    EXPECT_TRUE(is_valid_utf8(got.error())) << got.error();
  }
}

}  // namespace
}  // namespace zelkor
