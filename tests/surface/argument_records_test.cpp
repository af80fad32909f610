// The strict reading of the sales lines the `items` argument carries: both forms, strict member
// types, the array form's counts, and a list refused whole for one bad line.
#include "surface/argument_records.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zelkor {
namespace {

using nlohmann::json;

// An object line has named members and ignores extras such as menu_item_id; an array line is
// [name, qty, unit_price, discount]. qty takes any number but not text; unit_price needs an
// integer that fits i64, so 1000.0 and 2^63 are refused.
TEST(InvoiceLines, ReadStrictlyInEitherForm) {
  struct ReadCase {
    std::string input;    // JSON text
    std::string message;  // "" when the line reads
  };
  const std::vector<ReadCase> cases = {
      {R"({"name":"چای","qty":2,"unit_price":1000,"discount":0,"menu_item_id":4})", ""},
      {R"(["چای",1.5,1000,0])", ""},
      {R"({"name":"a","qty":1,"unit_price":1000.0,"discount":0})",
       "invalid type: floating point `1000.0`, expected i64"},
      {R"({"name":"a","qty":1,"unit_price":9223372036854775808,"discount":0})",
       "invalid value: integer `9223372036854775808`, expected i64"},
      {R"({"name":"a","qty":1,"unit_price":1000})", "missing field `discount`"},
      {R"({"name":"a","qty":"1","unit_price":1,"discount":0})",
       "invalid type: string \"1\", expected f64"},
      {R"({"name":null,"qty":1,"unit_price":1,"discount":0})",
       "invalid type: null, expected a string"},
      {R"(["a",1,1000])", "invalid length 3, expected struct InvoiceLine with 4 elements"},
      {R"(["a",1,1000,0,5])", "invalid length 5, expected fewer elements in array"},
      {R"("a")", "invalid type: string \"a\", expected struct InvoiceLine"},
  };
  for (const ReadCase& c : cases) {
    SCOPED_TRACE(c.input);
    // Each case yields either an empty text when the line reads or the reader's message.
    auto line = read_invoice_line(json::parse(c.input));
    EXPECT_EQ(line ? std::string() : line.error(), c.message);
  }

  auto whole =
      read_invoice_line(json::parse(R"({"name":"a","qty":2,"unit_price":-5,"discount":1})"));
  ASSERT_TRUE(whole);
  EXPECT_EQ(*whole, (InvoiceLine{"a", 2.0, -5, 1}));

  // Both forms can mix in one list; an integer qty of 1 reads as 1.0.
  auto lines = read_invoice_lines(
      json::parse(R"([["a",1,10,0],{"name":"b","qty":0.5,"unit_price":20,"discount":2}])"));
  ASSERT_TRUE(lines);
  EXPECT_EQ(*lines, (std::vector<InvoiceLine>{{"a", 1.0, 10, 0}, {"b", 0.5, 20, 2}}));
  // An empty list reads as no lines, not as a refusal.
  EXPECT_TRUE(read_invoice_lines(json::array()));

  // One bad line refuses the whole list with that line's own message.
  auto one_bad = read_invoice_lines(json::parse(R"([["a",1,10,0],["b",1,10]])"));
  ASSERT_FALSE(one_bad);
  EXPECT_EQ(one_bad.error(), "invalid length 3, expected struct InvoiceLine with 4 elements");
  auto not_list = read_invoice_lines(json::object());
  ASSERT_FALSE(not_list);
  // An object where a list belongs gives the map-versus-sequence message.
  EXPECT_EQ(not_list.error(), "invalid type: map, expected a sequence");
}

}  // namespace
}  // namespace zelkor
