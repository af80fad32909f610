// The printer list's order and JSON, and the fake printer other areas test with.
#include <gtest/gtest.h>

#include "testing/fake_raw_printer.h"

namespace zelkor {
namespace {

// Names are compared byte by byte, so upper-case "POS-80" sorts before "b" and "pos-80", and the
// two-byte UTF-8 name sorts last. Blank names are dropped, including one made only of an
// ideographic space and a tab. The padded name keeps its spaces, and the repeated "POS-80" appears
// once.
TEST(PrinterList, SortsByBytesDropsBlanksAndRepeats) {
  const std::vector<std::string> names = {"b",      "POS-80", " padded ", "   ",   "",
                                          "pos-80", "POS-80", "\u3000\t", "POS-8", "\xD8\xA7"};
  EXPECT_EQ(sorted_printer_names(names),
            (std::vector<std::string>{" padded ", "POS-8", "POS-80", "b", "pos-80", "\xD8\xA7"}));
}

TEST(PrinterList, JsonFormKeepsOrderAndNullDefault) {
  EXPECT_EQ(printer_list_json({}), R"({"printers":[],"default":null})");
  EXPECT_EQ(printer_list_json({{"POS-80", "چاپگر"}, "other"}),
            R"({"printers":["POS-80","چاپگر"],"default":"other"})");
}

// Each accepted call is recorded as one document, with its parts joined and its part count kept
// even when a part is empty. The refused call records nothing, so two documents remain.
TEST(FakeRawPrinter, RecordsJoinedPartsAndRefusesOnRequest) {
  FakeRawPrinter printer;
  const std::vector<std::uint8_t> a = {1, 2}, b = {}, c = {3};
  const ByteView parts[] = {a, b, c};
  ASSERT_TRUE(printer.print_parts("P", parts));
  printer.fail_with(AppError::validation("refused"));
  EXPECT_FALSE(printer.print_raw("P", a));
  printer.fail_with(std::nullopt);
  ASSERT_TRUE(printer.print_raw("Q", {}));

  const auto documents = printer.documents();
  ASSERT_EQ(documents.size(), 2u);
  EXPECT_EQ(documents[0].printer, "P");
  EXPECT_EQ(documents[0].bytes, (std::vector<std::uint8_t>{1, 2, 3}));
  EXPECT_EQ(documents[0].parts, 3u);
  EXPECT_TRUE(documents[1].bytes.empty());
}

}  // namespace
}  // namespace zelkor
