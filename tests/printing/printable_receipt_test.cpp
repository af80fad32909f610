// The printable receipt's JSON, the reading of a charges block and the text receipt input.
#include "printing/printable_receipt.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

namespace zelkor {
namespace {

using json = nlohmann::json;

// A pending receipt with order details but no server id or charges, so those two are written as
// null.
PrintableReceipt order_receipt() {
  PrintableReceipt r;
  r.local_number = "ORD-3f2a-000012";
  r.title = "سفارش میز 4";
  r.business_name = "کافه \"نارنج\"";
  r.cashier_name = "سارا";
  r.issued_at_local = "۱۴۰۳/۰۹/۲۳ ۱۰:۱۵";
  // Items are name, quantity, unit price and discount. Quantity is real, and prices are whole
  // integers.
  r.items = {{"قهوه", 2.0, 50000, 0}, {"کیک", 0.5, 120000, 5000}};
  r.pending_sync = true;
  r.table_number = "4";
  r.customer_phone = "09120000000";
  r.delivery_code = "D-9";
  r.pager_number = "17";
  r.is_takeaway = true;
  r.charged_note = "برای این سفارش ۲۹۰,۰۰۰ تومان دریافت شد";
  r.total = 155000;
  r.total_note = "مبلغ سرور";
  return r;
}

// The whole text is pinned: fixed member order, integral reals written with .0, Persian kept raw
// and quotes escaped.
TEST(PrintableReceiptJson, WritesEveryMemberInOrderWithNullsForAbsentValues) {
  EXPECT_EQ(printable_receipt_json(order_receipt()),
            "{\"local_number\":\"ORD-3f2a-000012\",\"title\":\"سفارش میز 4\","
            "\"business_name\":\"کافه \\\"نارنج\\\"\",\"cashier_name\":\"سارا\","
            "\"issued_at_local\":\"۱۴۰۳/۰۹/۲۳ ۱۰:۱۵\",\"items\":["
            "{\"name\":\"قهوه\",\"qty\":2.0,\"unit_price\":50000,\"discount\":0},"
            "{\"name\":\"کیک\",\"qty\":0.5,\"unit_price\":120000,\"discount\":5000}],"
            "\"pending_sync\":true,\"server_id\":null,\"charges\":null,\"table_number\":\"4\","
            "\"customer_phone\":\"09120000000\",\"delivery_code\":\"D-9\","
            "\"pager_number\":\"17\",\"is_takeaway\":true,"
            "\"charged_note\":\"برای این سفارش ۲۹۰,۰۰۰ تومان دریافت شد\","
            "\"total\":155000,\"total_note\":\"مبلغ سرور\"}");
  // The value form and the text form must give the same bytes.
  EXPECT_EQ(printable_receipt_value(order_receipt()).dump(),
            printable_receipt_json(order_receipt()));

  PrintableReceipt synced;
  // 9007199254740993 is 2^53 + 1, which a double cannot hold exactly, so this exact text shows the
  // id is written as a 64-bit integer.
  synced.server_id = -9007199254740993;
  // Charges are subtotal, service fee percent, service fee amount, discount, tax percent, tax
  // amount and total. Only the two percents are reals.
  synced.charges = PrintableCharges{100000, 10.0, 10000, 0, 9.5, 9900, 119900};
  const std::string text = printable_receipt_json(synced);
  EXPECT_NE(text.find("\"items\":[],\"pending_sync\":false,\"server_id\":-9007199254740993,"
                      "\"charges\":{\"subtotal\":100000,\"service_fee_percent\":10.0,"
                      "\"service_fee_amount\":10000,\"discount_amount\":0,\"tax_percent\":9.5,"
                      "\"tax_amount\":9900,\"total\":119900},"),
            std::string::npos)
      << text;
}

// Persian texts, every escape the writer makes, a text that is not valid UTF-8 and the
// integer and real extremes, in one receipt.
PrintableReceipt escaped_receipt() {
  PrintableReceipt r = order_receipt();
  r.business_name += "\\\t\n\b\f\r";
  r.cashier_name += "\x01\x1f\x7f";
  const std::string coffee = r.items[0].name;
  const std::string cake = r.items[1].name;
  const double nan = std::numeric_limits<double>::quiet_NaN();
  r.items = {{coffee + "\u200c" + cake, 2.0, 50000, 0},
             {cake + " \xC3\x28", 0.1, -120000, std::numeric_limits<std::int64_t>::max()},
             {"a", 1e21, std::numeric_limits<std::int64_t>::min(), 0},
             {"b", 1.5e-7, 1, 2},
             {"c", nan, 3, 4},
             {"d", 1e15, 5, 6},
             {"e", 0.0001, 7, 8},
             {"f", -0.0, 9, 10}};
  r.server_id = -9007199254740993;
  r.charges = PrintableCharges{100000, 12.5, 12500, -3, 1e-5, 9900, 119900};
  r.delivery_code = "\xE2\x82";
  r.is_takeaway = false;
  return r;
}

TEST(PrintableReceiptJson, PinsTheBytesOfPersianTextEscapesAndNumbers) {
  const std::string expected =
      "{\"local_number\":\"ORD-3f2a-000012\",\"title\":\"سفارش میز 4\","
      "\"business_name\":\"کافه \\\"نارنج\\\"\\\\\\t\\n\\b\\f\\r\","
      "\"cashier_name\":\"سارا\\u0001\\u001f\x7f\","
      "\"issued_at_local\":\"۱۴۰۳/۰۹/۲۳ ۱۰:۱۵\","
      "\"items\":[{\"name\":\"قهوه\u200cکیک\",\"qty\":2.0,\"unit_price\":50000,"
      "\"discount\":0},{\"name\":\"کیک \uFFFD(\",\"qty\":0.1,"
      "\"unit_price\":-120000,\"discount\":9223372036854775807},"
      "{\"name\":\"a\",\"qty\":1e+21,\"unit_price\":-9223372036854775808,"
      "\"discount\":0},{\"name\":\"b\",\"qty\":1.5e-07,\"unit_price\":1,"
      "\"discount\":2},{\"name\":\"c\",\"qty\":null,\"unit_price\":3,"
      "\"discount\":4},{\"name\":\"d\",\"qty\":1e+15,\"unit_price\":5,"
      "\"discount\":6},{\"name\":\"e\",\"qty\":1e-04,\"unit_price\":7,"
      "\"discount\":8},{\"name\":\"f\",\"qty\":-0.0,\"unit_price\":9,"
      "\"discount\":10}],\"pending_sync\":true,"
      "\"server_id\":-9007199254740993,\"charges\":{\"subtotal\":100000,"
      "\"service_fee_percent\":12.5,\"service_fee_amount\":12500,"
      "\"discount_amount\":-3,\"tax_percent\":1e-05,\"tax_amount\":9900,"
      "\"total\":119900},\"table_number\":\"4\","
      "\"customer_phone\":\"09120000000\",\"delivery_code\":\"\uFFFD\","
      "\"pager_number\":\"17\",\"is_takeaway\":false,"
      "\"charged_note\":\"برای این سفارش ۲۹۰,۰۰۰ تومان دریافت شد\","
      "\"total\":155000,\"total_note\":\"مبلغ سرور\"}";
  // Integer extremes are written exactly. Reals use exponent form with a signed two-digit exponent
  // (1e+21, 1e-04). NaN becomes null, and -0.0 keeps its sign.
  EXPECT_EQ(printable_receipt_json(escaped_receipt()), expected);
}

// Integral values get .0, and non-finite values become null. Every finite text reads back to
// exactly the same double.
TEST(PrintableReceiptJson, RealsAlwaysCarryAFractionOrExponent) {
  const double inf = std::numeric_limits<double>::infinity();
  const std::vector<std::pair<double, std::string>> cases = {
      {1.0, "1.0"},    {0.5, "0.5"},        {2.0, "2.0"},  {-3.0, "-3.0"},         {0.1, "0.1"},
      {1e21, "1e+21"}, {1.5e-7, "1.5e-07"}, {inf, "null"}, {std::nan(""), "null"},
  };
  for (const auto& [value, text] : cases) {
    EXPECT_EQ(json_real_text(value), text) << value;
    if (text != "null") {
      EXPECT_EQ(json::parse(text).get<double>(), value) << text;
    }
  }
  // The line writer uses the same rule, so an infinite quantity becomes null.
  EXPECT_EQ(printable_line_json({"x", -inf, 1, 0}),
            R"({"name":"x","qty":null,"unit_price":1,"discount":0})");
}

// Missing members read as zero, and keys are case-sensitive. Percents take integers or exponents
// (1e1 reads as 10.0), while amounts must be integers, so 1.5 and 2.0 are refused. 2^63 is refused
// because it exceeds the int64 range. An array holds up to seven positional values.
TEST(PrintableChargesReading, ObjectAndArrayForms) {
  struct Case {
    std::string text;
    std::optional<PrintableCharges> expected;
  };
  const std::vector<Case> cases = {
      {R"({"total":120000})", PrintableCharges{0, 0.0, 0, 0, 0.0, 0, 120000}},
      {R"({"service_fee_percent":10})", PrintableCharges{0, 10.0, 0, 0, 0.0, 0, 0}},
      {R"({"tax_percent":1e1,"subtotal":-5,"Total":"x"})",
       PrintableCharges{-5, 0.0, 0, 0, 10.0, 0, 0}},
      {"[100000, 10, 10000]", PrintableCharges{100000, 10.0, 10000, 0, 0.0, 0, 0}},
      {"[1, 2.5, 3, 4, 5, 6, 7]", PrintableCharges{1, 2.5, 3, 4, 5.0, 6, 7}},
      {"{}", PrintableCharges{}},
      {"[]", PrintableCharges{}},
      {R"({"total":"120000"})", std::nullopt},
      {R"({"subtotal":1.5})", std::nullopt},
      {R"({"subtotal":2.0})", std::nullopt},
      {R"({"total":null})", std::nullopt},
      {R"({"tax_percent":true})", std::nullopt},
      {R"({"total":9223372036854775808})", std::nullopt},
      {"[1, 2, 3, 4, 5, 6, 7, 8]", std::nullopt},
      {R"(["1"])", std::nullopt},
      {"null", std::nullopt},
      {"120000", std::nullopt},
      {R"("charges")", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(printable_charges_from_value(json::parse(c.text)), c.expected) << c.text;
  }
}

// The order's table, phone, delivery code, pager and takeaway details do not reach the text. Every
// member not set on expected must stay at its default.
TEST(PrintableReceiptText, KeepsThePrintedFieldsAndDropsTheOrderDetails) {
  PrintableReceipt receipt = order_receipt();
  receipt.server_id = 77;
  receipt.charges = PrintableCharges{1, 2.0, 3, 4, 5.0, 6, 7};
  // Copied before the move, because receipt is moved from.
  const PrintableReceipt original = receipt;
  const ReceiptText text = to_receipt_text(std::move(receipt));

  ReceiptText expected;
  expected.local_number = original.local_number;
  expected.title = original.title;  // still naming the table
  expected.business_name = original.business_name;
  expected.cashier_name = original.cashier_name;
  expected.issued_at_local = original.issued_at_local;
  expected.items = original.items;
  expected.pending_sync = true;
  expected.server_id = 77;
  expected.charges = original.charges;
  expected.charged_note = original.charged_note;
  expected.total_note = original.total_note;
  EXPECT_EQ(text, expected);
}

}  // namespace
}  // namespace zelkor
