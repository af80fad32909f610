// The argument reader of the command routines: every argument read as a plain value, and the
// refusal always that of the first refused argument in reading order, the later ones unread.
#include "surface/argument_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zelkor {
namespace {

// Reads the three arguments of a sale-like routine in order: a text, the lines, an integer.
struct Read {
  std::string method;
  std::size_t lines = 0;
  std::int64_t amount = 0;
  std::string refusal;
};

Read read_three(std::string_view args_json) {
  CommandArguments args = CommandArguments::from_text("create_invoice", args_json);
  ArgumentReader read(args);
  Read out;
  out.method = read.text("paymentMethod");
  out.lines = read.invoice_lines("items").size();
  out.amount = read.integer("amount");
  if (read.refused()) out.refusal = read.refusal();
  return out;
}

TEST(ArgumentReader, ValuesWhenAllAreGoodElseTheFirstRefusalOnly) {
  struct Case {
    const char* args;
    Read expected;
  };
  const std::vector<Case> cases = {
      {R"({"paymentMethod":"cash","items":[["a",1,2,0]],"amount":5})", {"cash", 1, 5, ""}},
      // The first argument refused: the two after it are not read, and give empty values.
      {R"({"paymentMethod":7,"items":"x","amount":1.5})",
       {"", 0, 0,
        "invalid args `paymentMethod` for command `create_invoice`: invalid type: integer `7`, "
        "expected a string"}},
      // The second refused: the first keeps its value, the third is not read.
      {R"({"paymentMethod":"card","items":"x","amount":"y"})",
       {"card", 0, 0,
        "invalid args `items` for command `create_invoice`: invalid type: string \"x\", expected "
        "a sequence"}},
      {R"({"paymentMethod":"card","items":[]})",
       {"card", 0, 0, "invalid args `amount` for command `create_invoice`: missing field `amount`"}},
  };
  for (const Case& c : cases) {
    const Read got = read_three(c.args);
    EXPECT_EQ(got.method, c.expected.method) << c.args;
    EXPECT_EQ(got.lines, c.expected.lines) << c.args;
    EXPECT_EQ(got.amount, c.expected.amount) << c.args;
    EXPECT_EQ(got.refusal, c.expected.refusal) << c.args;
  }
}

}  // namespace
}  // namespace zelkor
