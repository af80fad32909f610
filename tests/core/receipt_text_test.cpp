/*
 * Checks render_escpos_receipt, which turns a ReceiptText into ESC/POS bytes. The order is: a
 * centred header, a rule, one line per item, a rule, then either a plain total or a charges block
 * with a grand total, an optional bold note, a sync marker and server number, and a closing cut
 * and drawer pulse. Expected bytes are rebuilt from the label and command constants and helpers
 * below, so a change to any of them must be mirrored there. Also covers receipt_line_amount,
 * removal of control bytes from record texts, and wrapping to 32 printed columns.
 */
#include "core/receipt_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "core/text.h"

namespace zelkor {
namespace {

using namespace std::string_literals;

// Each label must match the renderer byte for byte, including the trailing space or percent sign
// that comes before the printed value.
const std::string kLocalNumber = "شمارهٔ محلی: ";
const std::string kCashier = "صندوقدار: ";
const std::string kToman = " تومان";
const std::string kItemsTotal = "جمع اقلام: ";
const std::string kServiceOpen = "حق سرویس (";
const std::string kPercentClose = "٪): ";
const std::string kDiscount = "تخفیف: ";
const std::string kTaxOpen = "ارزش افزوده (";
const std::string kGrandTotal = "جمع کل: ";
const std::string kTotal = "جمع: ";
const std::string kAwaitingSync = "[ در انتظار سينک سرور ]";
const std::string kServerNumber = "شمارهٔ سرور: ";

// ESC @ resets the printer, ESC a 1 centres the text and ESC E 1 turns bold on, so the business
// name prints centred and bold.
const std::string kStart = "\x1B\x40\x1B\x61\x01\x1B\x45\x01"s;
const std::string kBoldOn = "\x1B\x45\x01"s;
const std::string kBoldOff = "\x1B\x45\x00"s;
const std::string kLeft = "\x1B\x61\x00"s;
const std::string kCentre = "\x1B\x61\x01"s;
// The closing sequence centres, feeds one line, cuts with GS V 0 and then sends the ESC p drawer
// pulse.
const std::string kEnd = "\x1B\x61\x01\x0A\x1D\x56\x00\x1B\x70\x00\x19\xFA"s;
// Thirty-two dashes: the line width to which printed_columns holds every item line and note line.
const std::string kRule = "--------------------------------\n";

std::string bytes_of(const ReceiptText& receipt) {
  const auto bytes = render_escpos_receipt(receipt);
  return std::string(bytes.begin(), bytes.end());
}

ReceiptText cafe_receipt() {
  ReceiptText r;
  r.business_name = "\u06a9\u0627\u0641\u0647 \u0632\u0644\u06a9\u0648\u0631";
  r.title = "\u0641\u0627\u06a9\u062a\u0648\u0631 \u0641\u0631\u0648\u0634";
  r.local_number = "INV-3f2a-000007";
  r.cashier_name = "\u0633\u0627\u0631\u0627";
  r.issued_at_local =
      "\u06f1\u06f4\u06f0\u06f5/\u06f0\u06f9/\u06f2\u06f2 \u06f1\u06f2:\u06f3\u06f0";
  // These line amounts add up to 30000 + 1499 + 2 + 0 = 31501, the total the tests expect.
  r.items = {
      {"\u0686\u0627\u06cc", 2, 15000, 0},  // 30000
      {"\u06a9\u06cc\u06a9", 1.5, 999, 0},  // 1498.5 rounds away from zero: 1499
      {"\u0622\u0628", 0.5, 3, 0},          // 1.5 -> 2
      {"\u0646\u0627\u0646", 1, 100, 500},  // discount above the product: 0
  };
  return r;
}

// Covers everything before the first item. Only the business name is bold; alignment stays centred
// until it switches to left just before the rule.
std::string head(const ReceiptText& r) {
  return kStart + r.business_name + "\n" + kBoldOff + r.title + "\n" + kLocalNumber +
         r.local_number + "\n" + kCashier + r.cashier_name + "\n" + r.issued_at_local + "\n" +
         kLeft + kRule;
}

std::string cafe_items(const ReceiptText& r) {
  // Each item prints as the name, two spaces, "x" and the quantity in receipt-decimal form, two
  // spaces, then the line amount.
  return r.items[0].name + "  x2  30000\n" + r.items[1].name + "  x1.5  1499\n" + r.items[2].name +
         "  x0.5  2\n" + r.items[3].name + "  x1  0\n";
}

TEST(TextReceipt, PlainTotalWithoutCharges) {
  const ReceiptText r = cafe_receipt();
  // Without charges the summary is a single bold line using the short total label.
  const std::string expected = head(r) + cafe_items(r) + kRule + kBoldOn + kTotal + "31501" +
                               kToman + "\n" + kBoldOff + kEnd;
  EXPECT_EQ(bytes_of(r), expected);
}

TEST(TextReceipt, ChargesBlockWithSyncMarkerAndServerNumber) {
  ReceiptText r = cafe_receipt();
  // With charges set, four lines come before a second rule and the bold grand total: items total,
  // service, discount and tax. The service line prints even though its amount is 0, since the
  // percent is 10. The sync marker is centred because pending_sync is set.
  r.charges = PrintableCharges{.subtotal = 31501,
                               .service_fee_percent = 10,
                               .service_fee_amount = 0,
                               .discount_amount = -500,
                               .tax_percent = 9.5,
                               .tax_amount = 2993,
                               .total = 99999};  // printed as given, never recomputed
  r.pending_sync = true;
  r.server_id = -42;
  const std::string expected =
      head(r) + cafe_items(r) + kRule + kItemsTotal + "31501" + kToman + "\n" + kServiceOpen +
      "10" + kPercentClose + "0" + kToman + "\n" + kDiscount + "-500" + kToman + "\n" + kTaxOpen +
      "9.5" + kPercentClose + "2993" + kToman + "\n" + kRule + kBoldOn + kGrandTotal + "99999" +
      kToman + "\n" + kBoldOff + kCentre + kAwaitingSync + "\n" + kServerNumber + "-42\n" + kEnd;
  EXPECT_EQ(bytes_of(r), expected);
}

TEST(TextReceipt, ZeroChargesAndEmptyItemsPrintOnlyTotals) {
  ReceiptText r = cafe_receipt();
  r.items.clear();
  // A zero discount and a zero tax print no line here.
  r.charges = PrintableCharges{.subtotal = 0,
                               .service_fee_percent = -5,  // not above 0, amount 0: no line
                               .service_fee_amount = 0,
                               .discount_amount = 0,
                               .tax_percent = 0,
                               .tax_amount = 0,
                               .total = 0};
  r.server_id = 9001;  // left-aligned: no sync marker before it
  const std::string expected = head(r) + kRule + kItemsTotal + "0" + kToman + "\n" + kRule +
                               kBoldOn + kGrandTotal + "0" + kToman + "\n" + kBoldOff +
                               kServerNumber + "9001\n" + kEnd;
  EXPECT_EQ(bytes_of(r), expected);

  // Once the charges are reset, the plain total label is used again, even with no items.
  r.charges.reset();
  EXPECT_EQ(bytes_of(r), head(r) + kRule + kBoldOn + kTotal + "0" + kToman + "\n" + kBoldOff +
                             kServerNumber + "9001\n" + kEnd);
}

TEST(TextReceipt, RecordTextsCannotCarryPrinterCommands) {
  const ReceiptText clean = cafe_receipt();
  ReceiptText dirty = clean;
  // Control bytes are spliced in before, inside and after each text, so stripping must cover every
  // position. The first two bytes are one whole Persian letter or two ASCII characters, never half
  // a character.
  const auto with_controls = [](const std::string& text) {
    // drawer pulse, cut, NUL, DEL, tab, newline and a DLE real-time command spliced in
    return "\x1B\x70\x00\x19\xFA"s + text.substr(0, 2) + "\x1D\x56\x00\x7F\t\n\x10\x14"s +
           text.substr(2) + "\x1F\x01"s;
  };
  dirty.business_name = with_controls(clean.business_name);
  dirty.title = with_controls(clean.title);
  dirty.local_number = with_controls(clean.local_number);
  dirty.cashier_name = with_controls(clean.cashier_name);
  dirty.issued_at_local = with_controls(clean.issued_at_local);
  for (auto& item : dirty.items) item.name = with_controls(item.name);

  // Only the control bytes go; the printable rest of each command ("p", 0xFA, "V") stays as
  // plain characters, which no printer reads as a command without the ESC or GS before them.
  ReceiptText expected = clean;
  const auto kept = [](const std::string& text) {
    return "p\xFA"s + text.substr(0, 2) + "V" + text.substr(2);
  };
  expected.business_name = kept(clean.business_name);
  expected.title = kept(clean.title);
  expected.local_number = kept(clean.local_number);
  expected.cashier_name = kept(clean.cashier_name);
  expected.issued_at_local = kept(clean.issued_at_local);
  for (auto& item : expected.items) item.name = kept(item.name);
  // Both receipts go through the same renderer, so this compares only the stripping, not a
  // hand-built layout. The lone 0xFA byte is kept as it is.
  EXPECT_EQ(bytes_of(dirty), bytes_of(expected));

  // Multi-byte characters such as the zero-width non-joiner pass unchanged.
  ReceiptText joined = clean;
  // U+200C is encoded as three bytes, none below 0x20 and none equal to 0x7F, so stripping leaves
  // it alone.
  joined.items = {{"\u0646\u0627\u0646\u200c\u0647\u0627", 1, 10, 0}};
  EXPECT_NE(bytes_of(joined).find("\u0646\u0627\u0646\u200c\u0647\u0627  x1  10\n"),
            std::string::npos);
}

// The columns a printed line takes: joiners and marks take none.
std::size_t printed_columns(std::string_view line) {
  // Counts one column per decoded character, except the zero-width non-joiner and the Arabic marks
  // U+064B to U+065F, which count as none. A byte that does not decode counts as one column and is
  // skipped alone. For example, three letters joined by two non-joiners count as 3.
  std::size_t n = 0;
  while (!line.empty()) {
    const auto c = decode_utf8(line);
    const std::size_t length = c ? c->length : 1;
    if (!c || !(c->code == 0x200C || (c->code >= 0x064B && c->code <= 0x065F))) ++n;
    line.remove_prefix(length);
  }
  return n;
}

std::string item_block(const ReceiptText& r) {
  const std::string bytes = bytes_of(r);
  // Relies on the header ending in a rule and the items being followed by another rule, so the
  // slice between the two is exactly the item lines.
  const std::size_t start = bytes.find(kRule) + kRule.size();
  return bytes.substr(start, bytes.find(kRule, start) - start);
}

std::vector<std::string> lines_of(const std::string& block) {
  std::vector<std::string> lines;
  std::size_t from = 0;
  // Only text that ends in a newline becomes a line. Item lines each end in one, so nothing is
  // lost.
  for (std::size_t at = block.find('\n'); at != std::string::npos; at = block.find('\n', from)) {
    lines.push_back(block.substr(from, at - from));
    from = at + 1;
  }
  return lines;
}

TEST(TextReceipt, LongNamesWrapWithinTheirColumnAndNeverRunIntoTheNumbers) {
  const std::string zwnj = "\u200c";
  // A Persian compound joined by non-joiners, one word of 38 letters.
  const std::string compound = "\u0633\u06cc\u0628\u200c\u0632\u0645\u06cc\u0646\u06cc" + zwnj +
                               "\u0633\u0631\u062e\u200c\u06a9\u0631\u062f\u0647" + zwnj +
                               "\u0628\u0627\u0633\u0633\u200c\u0645\u062e\u0635" +
                               "\u0648\u0635\u200c\u0633\u0631\u0622\u0634\u067e\u0632" + zwnj +
                               "\u0648\u06cc\u0698\u0647";
  const std::string latin(45, 'M');  // no seam at all: cut at the column's edge
  struct Case {
    std::string name;
    double qty;
    std::int64_t price;
    std::string numbers;
  };
  // "  x2  240000" takes 12 columns, which leaves 20 for the name. The last case's numbers take 25
  // columns, leaving only 7, so the name is wrapped onto whole lines instead.
  const Case cases[] = {
      {compound, 2, 120000, "  x2  240000"},
      {latin, 1.5, 1000, "  x1.5  1500"},
      {"\u0686\u0627\u06cc \u0633\u0628\u0632 " + compound, 1, 5, "  x1  5"},
      // numbers that leave less than eight columns: the name takes whole lines
      {compound, 1, 1000000000000000000, "  x1  1000000000000000000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ReceiptText r = cafe_receipt();
    r.items = {{c.name, c.qty, c.price, 0}};
    const std::vector<std::string> lines = lines_of(item_block(r));
    ASSERT_GE(lines.size(), 2u);
    std::string letters;
    bool numbers_seen = false;
    for (const std::string& line : lines) {
      EXPECT_LE(printed_columns(line), 32u) << line;
      std::string name_part = line;
      // The numbers suffix must end exactly one line, so the amount is never split or repeated.
      if (line.size() >= c.numbers.size() &&
          line.compare(line.size() - c.numbers.size(), c.numbers.size(), c.numbers) == 0) {
        EXPECT_FALSE(numbers_seen);
        numbers_seen = true;
        name_part = line.substr(0, line.size() - c.numbers.size());
      }
      for (const char ch : name_part) {
        if (ch != ' ') letters.push_back(ch);
      }
    }
    EXPECT_TRUE(numbers_seen);
    std::string expected_letters;
    for (const char ch : c.name) {
      if (ch != ' ') expected_letters.push_back(ch);
    }
    // Spaces are ignored on both sides because wrapping may turn a space into a line break. Every
    // other byte must appear once and in order.
    EXPECT_EQ(letters, expected_letters) << "nothing of the name is lost or doubled";
  }

  // The compound is cut at its seams, never inside a part that fits.
  ReceiptText r = cafe_receipt();
  r.items = {{compound, 2, 120000, 0}};
  for (const std::string& line : lines_of(item_block(r))) {
    // Each piece must end in a non-joiner, that is at a seam, or be the compound's final part. A
    // line without numbers keeps its whole text, because find then gives npos.
    const std::string part = line.substr(0, line.find("  x"));
    EXPECT_TRUE(part.size() >= zwnj.size() &&
                (part.compare(part.size() - zwnj.size(), zwnj.size(), zwnj) == 0 ||
                 compound.ends_with(part)))
        << part;
  }
}

// An order settled here at 290,000 whose later edit the server refused at 90,000.
TEST(TextReceipt, ChargedNoteFollowsTheTotalInBoldOnWholeLines) {
  const std::string sentence =
      "\u0628\u0631\u0627\u06cc \u0627\u06cc\u0646 \u0633\u0641\u0627\u0631\u0634 "
      "\u06f2\u06f9\u06f0,\u06f0\u06f0\u06f0 \u062a\u0648\u0645\u0627\u0646 "
      "\u062f\u0631\u06cc\u0627\u0641\u062a \u0634\u062f\u061b \u0633\u0631\u0648\u0631 "
      "\u0622\u0646 \u0631\u0627 \u0628\u0627 \u0645\u0628\u0644\u063a "
      "\u06f9\u06f0,\u06f0\u06f0\u06f0 \u062a\u0648\u0645\u0627\u0646 \u0646\u06af\u0647 "
      "\u0645\u06cc\u200c\u062f\u0627\u0631\u062f.";
  const std::string short_note =
      "\u06f2\u06f9\u06f0,\u06f0\u06f0\u06f0 \u062a\u0648\u0645\u0627\u0646";
  const std::string long_word(40, 'M');
  struct Case {
    std::string what;
    std::string note;
    std::vector<std::string> lines;  // none: the receipt is the one without a note
  };
  // The sentence breaks only at spaces, and each break drops its space. The 40-letter word is cut
  // after 32 columns, and its last 8 letters share a line with the short note. Control bytes are
  // removed and the ends are trimmed, including a no-break space. A note with nothing left prints
  // nothing at all.
  const Case cases[] = {
      {"a short note on one line", short_note, {short_note}},
      {"the sentence wraps between words",
       sentence,
       {"\u0628\u0631\u0627\u06cc \u0627\u06cc\u0646 \u0633\u0641\u0627\u0631\u0634 "
        "\u06f2\u06f9\u06f0,\u06f0\u06f0\u06f0 \u062a\u0648\u0645\u0627\u0646",
        "\u062f\u0631\u06cc\u0627\u0641\u062a \u0634\u062f\u061b \u0633\u0631\u0648\u0631 "
        "\u0622\u0646 \u0631\u0627 \u0628\u0627 \u0645\u0628\u0644\u063a",
        "\u06f9\u06f0,\u06f0\u06f0\u06f0 \u062a\u0648\u0645\u0627\u0646 \u0646\u06af\u0647 "
        "\u0645\u06cc\u200c\u062f\u0627\u0631\u062f."}},
      {"a word wider than the line is cut at its edge",
       long_word + " " + short_note,
       {std::string(32, 'M'), std::string(8, 'M') + " " + short_note}},
      {"control bytes go and the ends are trimmed",
       " \t\x1B\x1D\x00"s + short_note + "\r\n\x10 ",
       {short_note}},
      {"empty", "", {}},
      {"only white space", " \t\u00a0 ", {}},
      {"only control bytes", "\x1B\n\x00\x7F"s, {}},
  };
  ReceiptText plain = cafe_receipt();
  plain.charges = PrintableCharges{.subtotal = 290000,
                                   .service_fee_percent = 0,
                                   .service_fee_amount = 0,
                                   .discount_amount = 0,
                                   .tax_percent = 0,
                                   .tax_amount = 0,
                                   .total = 90000};
  plain.pending_sync = true;
  plain.server_id = 18;
  // The note goes after the bold-off that follows the grand total and before the centred sync
  // marker, with its own bold on and off around it.
  const std::string before = head(plain) + cafe_items(plain) + kRule + kItemsTotal + "290000" +
                             kToman + "\n" + kRule + kBoldOn + kGrandTotal + "90000" + kToman +
                             "\n" + kBoldOff;
  const std::string after = kCentre + kAwaitingSync + "\n" + kServerNumber + "18\n" + kEnd;
  // Fixes the receipt without a note, so in each case the only difference is the note.
  ASSERT_EQ(bytes_of(plain), before + after);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ReceiptText r = plain;
    r.charged_note = c.note;
    std::string note;
    if (!c.lines.empty()) {
      note = kBoldOn;
      for (const std::string& line : c.lines) {
        EXPECT_LE(printed_columns(line), 32u) << line;
        note += line + "\n";
      }
      note += kBoldOff;
    }
    EXPECT_EQ(bytes_of(r), before + note + after);
  }
}

TEST(TextReceipt, LineAmounts) {
  constexpr auto kMax = std::numeric_limits<std::int64_t>::max();
  constexpr auto kMin = std::numeric_limits<std::int64_t>::min();
  struct Case {
    double qty;
    std::int64_t unit_price;
    std::int64_t discount;
    std::int64_t amount;
  };
  // The amount is quantity times unit price minus discount, rounded half away from zero (2.5 x 1
  // gives 3), and kept between 0 and the int64 maximum. A negative discount adds to the amount,
  // and a negative or NaN quantity gives 0. Subtracting the int64 minimum saturates at the
  // maximum.
  const Case cases[] = {
      {2, 15000, 0, 30000},  {1.5, 999, 0, 1499}, {0.5, 3, 0, 2},       {2.5, 1, 0, 3},
      {1, 100, 30, 70},      {1, 100, 500, 0},    {1, 100, -50, 150},   {-2, 100, 0, 0},
      {1, kMax, -10, kMax},  // saturates instead of overflowing
      {1e30, 1000, 0, kMax}, {-1e30, 1000, 5, 0}, {1, 100, kMin, kMax}, {std::nan(""), 100, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.qty << " x " << c.unit_price << " - " << c.discount);
    EXPECT_EQ(receipt_line_amount(PrintableLine{"item", c.qty, c.unit_price, c.discount}),
              c.amount);
  }

  // The plain total saturates too.
  ReceiptText r = cafe_receipt();
  r.items = {{"a", 1, kMax, 0}, {"b", 1, kMax, 0}};
  // Two lines of the int64 maximum sum to the maximum, not to a wrapped negative.
  EXPECT_NE(bytes_of(r).find(kTotal + std::to_string(kMax) + kToman), std::string::npos);
}

}  // namespace
}  // namespace zelkor
