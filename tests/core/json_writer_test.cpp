// The ordered record writer: its two ways with a text that is not valid UTF-8 and its two real
// forms, each against the same record.
#include "core/json_writer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace zelkor {
namespace {

// One object with a nested list, texts needing escapes and a real.
void write_record(JsonWriter& out, const std::string& name, double qty) {
  // Members come out in call order, unsorted; each member's callback writes its value into the
  // same writer, which is why the lambdas capture out by reference.
  out.begin_object();
  out.member("name", [&] { out.text(name); });
  out.member("qty", [&] { out.real(qty); });
  out.member("tags", [&] { out.text_list({"a\"b", "c\\d\n"}); });
  // An empty optional integer is written as null, not skipped.
  out.member("id", [&] { out.optional_integer(std::nullopt); });
  out.end_object();
}

TEST(JsonWriter, RealsInPlainOrShortestForm) {
  struct Case {
    double value;
    std::string plain;
    std::string shortest;
  };
  // Infinity and NaN have no JSON number form, so both forms write null.
  const double inf = std::numeric_limits<double>::infinity();
  const std::vector<Case> cases = {
      {2.0, "2.0", "2.0"},
      {0.5, "0.5", "0.5"},
      {-3.0, "-3.0", "-3.0"},
      {1e21, "1000000000000000000000.0", "1e+21"},
      {0.0001, "0.0001", "1e-04"},
      {inf, "null", "null"},
      {std::nan(""), "null", "null"},
  };
  for (const Case& c : cases) {
    JsonWriter plain;
    write_record(plain, "x", c.value);
    // The shortest form switches to exponent notation for very large or small values, as with
    // 1e+21 and 1e-04, while plain always spells the digits out with a fraction.
    JsonWriter shortest(JsonWriter::BadText::refuse, JsonWriter::RealForm::shortest);
    write_record(shortest, "x", c.value);
    const std::string rest = R"(,"tags":["a\"b","c\\d\n"],"id":null})";
    EXPECT_EQ(*std::move(plain).finish(), R"({"name":"x","qty":)" + c.plain + rest) << c.plain;
    EXPECT_EQ(*std::move(shortest).finish(), R"({"name":"x","qty":)" + c.shortest + rest)
        << c.shortest;
    // The free function must agree with the writer's shortest form.
    EXPECT_EQ(shortest_real_text(c.value), c.shortest);
  }
}

TEST(JsonWriter, ABadTextIsRefusedOrReplaced) {
  const std::string bad = "a\xC3\x28z\xE2\x82";
  JsonWriter refusing;
  write_record(refusing, bad, 1.0);
  // A refused text shows up only at finish, as an internal AppError naming the member.
  const Result<std::string> refused = std::move(refusing).finish();
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error(), AppError::internal("the text of member `name` is not valid UTF-8"));

  JsonWriter replacing(JsonWriter::BadText::replace, JsonWriter::RealForm::plain);
  write_record(replacing, bad, 1.0);
  // Each broken sequence becomes one U+FFFD, and the "(" after the first is kept as it is.
  EXPECT_EQ(std::move(replacing).take(),
            "{\"name\":\"a\uFFFD(z\uFFFD\",\"qty\":1.0,\"tags\":[\"a\\\"b\",\"c\\\\d\\n\"],"
            "\"id\":null}");
}

}  // namespace
}  // namespace zelkor
