#include "service/local_invoices.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "offline_fixture.h"
#include "service/daily_report.h"
#include "service/local_expenses.h"
#include "service/local_orders.h"
#include "service/printable_receipt_builder.h"
#include "service/service_texts.h"
#include "storage/document_store.h"

namespace zelkor::offline_test {
namespace {

class InvoicesTest : public OfflineTest {
 protected:
  ts::PermitSettings initial_permit() const override { return universal_permit(); }

  static void expect_refused(const auto& r, const std::string& text) {
    ASSERT_FALSE(r) << text;
    EXPECT_EQ(r.error().kind(), ErrorKind::validation);
    EXPECT_EQ(r.error().payload(), text);
  }
};

TEST_F(InvoicesTest, InvoiceIsWrittenQueuedAuditedAndReturnedWithItsReceipt) {
  ASSERT_TRUE(set_meta(store(), "business_name", "Cafe Sara"));
  auto r =
      create_local_invoice(state(), {{"  Latte ", 2.0, 45000, 5000}, {"Water", 0.5, 3, 0}}, "cash");
  ASSERT_TRUE(r) << app_error_text(r.error());
  const LocalDocument& doc = r->document;
  EXPECT_EQ(stored_kind_text(doc), "invoice");
  EXPECT_EQ(doc.local_number, "INV-d3b07384-000001");
  EXPECT_EQ(doc.total, 90000 - 5000 + 2);  // 1.5 rounds up to 2
  EXPECT_EQ(doc.payload,
            R"({"items":[{"discount":5000,"name":"Latte","qty":2.0,"unit_price":45000},)"
            R"({"discount":0,"name":"Water","qty":0.5,"unit_price":3}],)"
            R"("local_number":"INV-d3b07384-000001","payment_method":"cash","total":85002})");
  EXPECT_EQ(document_state_text(doc.state), "pending");
  EXPECT_EQ(doc.local_date, "2025-03-01");
  EXPECT_EQ(count("SELECT COUNT(*) FROM local_documents WHERE client_uuid = '" + doc.client_uuid +
                  "' AND payload = '" + doc.payload + "'"),
            1);
  EXPECT_EQ(count("SELECT COUNT(*) FROM outbox WHERE client_uuid = '" + doc.client_uuid +
                  "' AND kind = 'invoice.create' AND payload = '" + doc.payload +
                  "' AND client_created_at = '" + doc.created_at + "' AND status = 'pending'"),
            1);
  EXPECT_EQ(text("SELECT event || ' ' || payload FROM audit"),
            "offline_invoice {\"client_uuid\":\"" + doc.client_uuid + "\",\"total\":85002}");
  EXPECT_EQ(state().sync_health().pending_operations, 1U);

  const PrintableReceipt& receipt = r->receipt;
  EXPECT_EQ(receipt.local_number, doc.local_number);
  EXPECT_EQ(receipt.title, "فاکتور فروش");
  EXPECT_EQ(receipt.business_name, "Cafe Sara");
  EXPECT_EQ(receipt.cashier_name, "Sara");
  EXPECT_EQ(receipt.issued_at_local, "۱۴۰۳/۱۲/۱۱ ۱۳:۳۰");
  ASSERT_EQ(receipt.items.size(), 2U);
  EXPECT_EQ(receipt.items[0], (PrintableLine{"Latte", 2.0, 45000, 5000}));
  EXPECT_TRUE(receipt.pending_sync);
  EXPECT_FALSE(receipt.server_id);
  EXPECT_FALSE(receipt.charges);
}

// The refusal of the price or discount of the line "A" in the first row.
constexpr const char* kPriceRefusedA = "قیمت یا تخفیف قلم «A» در ردیف ۱ معتبر نیست.";

TEST_F(InvoicesTest, LineRulesDecideInOrder) {
  struct Case {
    InvoiceLine line;
    const char* refusal;  // null: accepted
    std::int64_t amount;
  };
  const double nan = std::nan("");
  const Case cases[] = {
      {{"A", 0.5, 1000, 1000}, nullptr, 0},  // bound is 1000 x 1; 500 - 1000 floors at 0
      {{"A", 0.5, 1000, 1001}, kPriceRefusedA, 0},
      {{"A", 2.5, 3, 0}, nullptr, 8},  // 7.5 rounds away from zero
      {{"A", 2.5, 3, 6}, nullptr, 2},  // the bound is 3 x 2
      {{"A", 2.5, 3, 7}, kPriceRefusedA, 0},
      {{"A", 1.0, -1, 0}, kPriceRefusedA, 0},
      {{"A", 1.0, 5, -1}, kPriceRefusedA, 0},
      {{" \t ", 1.0, 5, 0}, "نام قلم الزامی است.", 0},
      {{"A", 0.0, 5, 0}, "تعداد قلم باید مثبت باشد.", 0},
      {{"A", -0.0, 5, 0}, "تعداد قلم باید مثبت باشد.", 0},
      {{"A", nan, 5, 0}, "تعداد قلم باید مثبت باشد.", 0},
      {{"A", std::numeric_limits<double>::infinity(), 5, 0}, "تعداد قلم باید مثبت باشد.", 0},
      // A quantity the page would not read: more than three decimals, down to 1e-300, whose
      // line comes to nothing.
      {{"A", 1e-300, 45000, 0}, "تعداد قلم حداکثر سه رقم اعشار دارد.", 0},
      {{"A", 0.0001, 45000, 0}, "تعداد قلم حداکثر سه رقم اعشار دارد.", 0},
      {{"A", 1.2345, 1000, 0}, "تعداد قلم حداکثر سه رقم اعشار دارد.", 0},
      {{"A", 1e16, 1, 0}, "تعداد قلم حداکثر سه رقم اعشار دارد.", 0},
      {{"A", 0.001, 45000, 0}, nullptr, 45},
      {{"A", 0.1, 3, 0}, nullptr, 0},
      {{"A", 2.125, 1000, 0}, nullptr, 2125},
      // A product past the signed range is refused, never stored short of what it is.
      {{"A", 1e12, std::numeric_limits<std::int64_t>::max(), 7},
       "این مبلغ از بزرگ\u200cترین مبلغی که صندوق ثبت می\u200cکند بیشتر است.",
       0},
      {{"A", 2.0, 4'000'000'000'000'000'000, 0}, nullptr, 8'000'000'000'000'000'000},
  };
  for (const Case& c : cases) {
    auto r = price_invoice_lines({c.line});
    if (c.refusal != nullptr) {
      expect_refused(r, c.refusal);
      continue;
    }
    ASSERT_TRUE(r) << c.line.qty << " " << r.error().payload();
    EXPECT_EQ(r->total, c.amount) << c.line.qty << " " << c.line.discount;
  }
  // A total past the top of the range is refused; one just under it is taken.
  const std::int64_t big = std::int64_t{1} << 62;
  expect_refused(price_invoice_lines({{"A", 1.0, big, 0}, {"B", 1.0, big, 0}}),
                 "این مبلغ از بزرگ\u200cترین مبلغی که صندوق ثبت می\u200cکند بیشتر است.");
  auto total = price_invoice_lines({{"A", 1.0, big, 0}, {"B", 1.0, big - 1024, 0}});
  ASSERT_TRUE(total);
  EXPECT_EQ(total->total, big + (big - 1024));
}

// A daily limit at the top of the signed range: the day's totals are kept whole up to the top
// and a document that would pass it is refused as past the limit, so every later document of the
// day is still answered as such (never as a store that is not available) and the ledger shows
// the true sum.
TEST_F(InvoicesTest, ADailyLimitAtTheTopOfTheRangeNeverSaturates) {
  constexpr std::int64_t kTop = std::numeric_limits<std::int64_t>::max();
  ts::PermitSettings settings = universal_permit();
  settings.max_daily_offline_amount = kTop;
  use_permit(settings);
  const std::int64_t first = 7'000'000'000'000'000'000;
  ASSERT_TRUE(create_local_invoice(state(), {{"A", 1.0, first, 0}}, "cash"));
  const std::string past_limit = "مبلغ فاکتور از سقف روزانهٔ آفلاین بیشتر است.";
  const std::string expense_past_limit = "مبلغ هزینه از سقف روزانهٔ آفلاین بیشتر است.";
  expect_refused(create_local_invoice(state(), {{"B", 1.0, first, 0}}, "cash"), past_limit);
  expect_refused(create_local_expense(state(), first, "ice", ""), expense_past_limit);
  ASSERT_TRUE(create_local_expense(state(), kTop - first, "ice", ""));
  expect_refused(create_local_invoice(state(), {{"D", 1.0, 1, 0}}, "cash"), past_limit);
  expect_refused(create_local_expense(state(), 1, "ice", ""), expense_past_limit);
  EXPECT_EQ(count("SELECT COUNT(*) FROM local_documents"), 2);

  auto ledger = build_daily_report(state());
  ASSERT_TRUE(ledger) << app_error_text(ledger.error());
  EXPECT_EQ(ledger->invoice_total, first);
  EXPECT_EQ(ledger->expense_total, kTop - first);

  // A day an older register let pass the range reads as full: the next document is refused as
  // past the limit, not failed by the store.
  exec(
      "INSERT INTO local_documents (client_uuid, business_id, device_id, user_id, kind, "
      "local_number, payload, total, state, local_date, created_at) VALUES ('o', 42, 'd', 7, "
      "'order', 'ORD-x', '{}', -9223372036854775808, 'synced', '2025-03-01', "
      "'2025-03-01T09:00:00Z')");
  expect_refused(create_local_expense(state(), 1, "ice", ""),
                 "مبلغ هزینه از سقف روزانهٔ آفلاین بیشتر است.");
}

// The texts a cashier types are bounded: past its length, holding a control character, or (where
// one is needed) drawing nothing, a text is refused naming its field, and nothing is stored.
TEST_F(InvoicesTest, TypedTextsAreBoundedAndNothingIsStoredPastThem) {
  const std::string ten_mb(10'000'000, 'n');
  const std::string nul("Te\0a", 4);
  const std::string invisible = "\u200b\u200f";
  struct Case {
    const char* label;
    std::function<Result<LocalDocument>()> call;
    std::string text;
  };
  auto invoice = [this](std::string name, std::string method) {
    return [this, name, method]() -> Result<LocalDocument> {
      auto r = create_local_invoice(state(), {{name, 1.0, 10, 0}}, method);
      if (!r) return fail(r.error());
      return r->document;
    };
  };
  auto expense = [this](std::string category, std::string description) {
    return [this, category, description] {
      return create_local_expense(state(), 10, category, description);
    };
  };
  const std::vector<Case> cases = {
      {"name past 200", invoice(std::string(201, 'n'), "cash"),
       "نام قلم نباید بیش از ۲۰۰ نویسه باشد."},
      {"name of 10 MB", invoice(ten_mb, "cash"), "نام قلم نباید بیش از ۲۰۰ نویسه باشد."},
      {"name with NUL", invoice(nul, "cash"),
       std::string("نام قلم") + std::string(kTypedTextControlSuffix)},
      {"name drawing nothing", invoice(invisible, "cash"), "نام قلم الزامی است."},
      // Only an offered method is recorded, so no other can be long or hold a NUL.
      {"method past 50", invoice("Tea", std::string(51, 'm')), "روش تسویه معتبر نیست."},
      {"method of 10 MB", invoice("Tea", ten_mb), "روش تسویه معتبر نیست."},
      {"method with NUL", invoice("Tea", nul), "روش تسویه معتبر نیست."},
      {"category past 100", expense(std::string(101, 'c'), ""),
       "دستهٔ هزینه نباید بیش از ۱۰۰ نویسه باشد."},
      {"category of 10 MB", expense(ten_mb, ""), "دستهٔ هزینه نباید بیش از ۱۰۰ نویسه باشد."},
      {"category with NUL", expense(nul, ""),
       std::string("دستهٔ هزینه") + std::string(kTypedTextControlSuffix)},
      {"category drawing nothing", expense(invisible, ""), "دستهٔ هزینه الزامی است."},
      {"description past 1000", expense("ice", std::string(1001, 'd')),
       "شرح هزینه نباید بیش از ۱,۰۰۰ نویسه باشد."},
      {"description with NUL", expense("ice", nul),
       std::string("شرح هزینه") + std::string(kTypedTextControlSuffix)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    expect_refused(c.call(), c.text);
  }
  EXPECT_EQ(written_rows(), 0);

  // At their bounds (in characters, not bytes) they are taken; a description keeps its lines,
  // and one that draws nothing is kept as none.
  const std::string persian_name = [] {
    std::string n;
    for (int i = 0; i < 200; ++i) n += "چ";
    return n;
  }();
  ASSERT_TRUE(invoice(persian_name, "transfer")());
  auto kept = create_local_expense(state(), 10, std::string(100, 'c'), "line one\nline two");
  ASSERT_TRUE(kept) << app_error_text(kept.error());
  EXPECT_NE(kept->payload.find(R"("description":"line one\nline two")"), std::string::npos);
  auto blank = create_local_expense(state(), 10, "ice", invisible);
  ASSERT_TRUE(blank) << app_error_text(blank.error());
  EXPECT_NE(blank->payload.find(R"("description":"")"), std::string::npos) << blank->payload;
}

TEST_F(InvoicesTest, OnlyAnOfferedPaymentMethodIsRecorded) {
  // The page offers cash, card and transfer: a blank or other method is refused, not stored.
  for (const char* method : {"", "  ", "\u3164", "Cash", "cash ", "cheque"}) {
    expect_refused(create_local_invoice(state(), {{"Latte", 1.0, 45000, 0}}, method),
                   "روش تسویه معتبر نیست.");
  }
  EXPECT_EQ(count("SELECT COUNT(*) FROM local_documents"), 0);
  for (const char* method : {"cash", "card", "transfer"}) {
    auto r = create_local_invoice(state(), {{"Latte", 1.0, 45000, 0}}, method);
    ASSERT_TRUE(r) << method << " " << app_error_text(r.error());
    EXPECT_NE(r->document.payload.find(std::string(R"("payment_method":")") + method + "\""),
              std::string::npos);
  }
}

TEST_F(InvoicesTest, RefusedPriceOrDiscountNamesItsLine) {
  // The bad line is the third; its name is written as the cashier typed it, trimmed.
  auto r = price_invoice_lines(
      {{"Latte", 1.0, 45000, 0}, {"Cake", 2.0, 30000, 60000}, {"  چای  ", 1.0, 5000, 5001}});
  expect_refused(r, "قیمت یا تخفیف قلم «چای» در ردیف ۳ معتبر نیست.");
  auto negative =
      create_local_invoice(state(), {{"Latte", 1.0, 45000, 0}, {"آب", 1.0, -1, 0}}, "cash");
  expect_refused(negative, "قیمت یا تخفیف قلم «آب» در ردیف ۲ معتبر نیست.");
}

TEST_F(InvoicesTest, AnItemTheMenuHoldsOnlyAsInactiveIsNotSoldEvenWithATypedPrice) {
  seed_menu({item(1, "چای", 30000, "drinks", false), item(2, "کیک", 90000, "cakes", false),
             item(3, "کیک", 95000, "cakes", true)});
  auto refused =
      create_local_invoice(state(), {{"Latte", 1.0, 45000, 0}, {" چای ", 1.0, 7000, 0}}, "cash");
  expect_refused(refused, "«چای» غیرفعال است.");
  EXPECT_EQ(written_rows(), 0);
  // An item that is also offered active, and a name the menu does not hold, are sold.
  auto sold =
      create_local_invoice(state(), {{"کیک", 1.0, 95000, 0}, {"Latte", 1.0, 45000, 0}}, "cash");
  ASSERT_TRUE(sold) << sold.error().payload();
  EXPECT_EQ(sold->document.total, 140000);
}

// A line the cashier left to the menu's price is checked by the record itself against the menu
// it is written over: one the menu sells at another price by now is refused, naming the line
// (by its row when another line bears its name) and the price now, and nothing is written. A
// line with a typed price, an inactive or an unknown name, and a row past the lines are not
// checked against the menu's price.
TEST_F(InvoicesTest, AMenuPricedLineIsRecordedOnlyAtThePriceTheMenuHolds) {
  seed_menu({item(1, "قهوه", 120000), item(2, "چای", 30000), item(3, "کیک", 90000, "cakes", false),
             item(4, "کیک", 95000, "cakes", true)});
  struct Case {
    std::vector<InvoiceLine> lines;
    std::vector<std::size_t> menu_priced;
    const char* refusal;  // null: recorded
  };
  const std::vector<Case> cases = {
      {{{"قهوه", 1.0, 110000, 0}},
       {0},
       "قیمت «قهوه» در منو ۱۲۰,۰۰۰ تومان شده است؛ این قلم را حذف کنید و دوباره بیفزایید."},
      {{{"قهوه", 2.0, 120000, 0}, {"چای", 1.0, 30000, 0}, {" قهوه ", 1.0, 110000, 0}},
       {0, 1, 2},
       "قیمت «قهوه» در ردیف ۳ در منو ۱۲۰,۰۰۰ تومان شده است؛ این قلم را حذف کنید و دوباره "
       "بیفزایید."},
      // the same line with its price typed by the cashier
      {{{"قهوه", 1.0, 110000, 0}}, {}, nullptr},
      {{{"قهوه", 1.0, 120000, 0}, {"Latte", 1.0, 45000, 0}}, {0, 1, 7}, nullptr},
      // the active one of two items of that name
      {{{"کیک", 1.0, 95000, 0}}, {0}, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lines.size());
    const std::int64_t rows = written_rows();
    auto r = create_local_invoice(state(), c.lines, "cash", c.menu_priced);
    if (c.refusal != nullptr) {
      expect_refused(r, c.refusal);
      EXPECT_EQ(written_rows(), rows);
    } else {
      ASSERT_TRUE(r) << r.error().payload();
    }
  }
}

TEST_F(InvoicesTest, CountAndDailyLimitsAreInclusiveAndCountEveryKind) {
  ts::PermitSettings settings = universal_permit();
  settings.max_invoice_lines = 0;
  use_permit(settings);
  expect_refused(create_local_invoice(state(), {{"A", 1.0, 1, 0}}, "cash"),
                 "تعداد اقلام فاکتور از سقف ۰ بیشتر است.");
  settings.max_invoice_lines = 2;
  settings.max_daily_offline_amount = 10000;
  use_permit(settings);
  expect_refused(create_local_invoice(state(), {}, "cash"), "حداقل یک قلم برای فاکتور لازم است.");
  // A synced order of today (as the server may have sent it) counts by its absolute total.
  exec(
      "INSERT INTO local_documents (client_uuid, business_id, device_id, user_id, kind, "
      "local_number, payload, total, state, local_date, created_at) VALUES ('o', 42, 'd', 7, "
      "'order', 'ORD-x', '{}', -3000, 'synced', '2025-03-01', '2025-03-01T09:00:00Z')");
  ASSERT_TRUE(create_local_expense(state(), 2000, "ice", ""));
  expect_refused(create_local_invoice(state(), {{"A", 1.0, 5001, 0}}, "cash"),
                 "مبلغ فاکتور از سقف روزانهٔ آفلاین بیشتر است.");
  EXPECT_TRUE(create_local_invoice(state(), {{"A", 1.0, 5000, 0}, {"B", 1.0, 5, 5}}, "cash"));
  expect_refused(create_local_expense(state(), 1, "ice", ""),
                 "مبلغ هزینه از سقف روزانهٔ آفلاین بیشتر است.");
  // Tomorrow the day starts again (20:30 UTC is past midnight at +03:30).
  clock_.set_wall(from_unix_seconds(kStartUnix + 10 * 3600 + 30 * 60));
  auto next_day = create_local_expense(state(), 10000, "ice", "");
  ASSERT_TRUE(next_day) << app_error_text(next_day.error());
  EXPECT_EQ(next_day->local_date, "2025-03-02");
}

TEST_F(InvoicesTest, FoodServicePermitRefusesInvoicesButNotExpenses) {
  use_permit(food_full_permit());
  auto invoice = create_local_invoice(state(), {{"A", 1.0, 1, 0}}, "cash");
  ASSERT_FALSE(invoice);
  EXPECT_EQ(invoice.error().kind(), ErrorKind::not_allowed);
  EXPECT_TRUE(create_local_expense(state(), 10, "ice", ""));
}

TEST_F(InvoicesTest, ExpenseIsWrittenWithTrimmedTexts) {
  expect_refused(create_local_expense(state(), 0, "", ""), "مبلغ هزینه باید مثبت باشد.");
  expect_refused(create_local_expense(state(), -5, "ice", ""), "مبلغ هزینه باید مثبت باشد.");
  expect_refused(create_local_expense(state(), 5, " \u3000", "x"), "دستهٔ هزینه الزامی است.");
  // A category of characters that draw a blank or nothing has nothing visible: it is empty.
  for (const char* blank : {"\u3164", "\u2800", "\u061c", "\u180e", "\U000E0020"}) {
    expect_refused(create_local_expense(state(), 5, blank, "x"), "دستهٔ هزینه الزامی است.");
  }
  EXPECT_EQ(written_rows(), 0);

  auto r = create_local_expense(state(), 2500, " rent ", "   ");
  ASSERT_TRUE(r) << app_error_text(r.error());
  EXPECT_EQ(stored_kind_text(*r), "expense");
  EXPECT_EQ(r->local_number, "EXP-d3b07384-000001");
  EXPECT_EQ(r->total, 2500);
  EXPECT_EQ(
      r->payload,
      R"({"amount":2500,"category":"rent","description":"","local_number":"EXP-d3b07384-000001"})");
  EXPECT_EQ(count("SELECT COUNT(*) FROM outbox WHERE kind = 'expense.create' AND client_uuid = '" +
                  r->client_uuid + "'"),
            1);
  EXPECT_EQ(text("SELECT event || ' ' || payload FROM audit"),
            "offline_expense {\"amount\":2500,\"client_uuid\":\"" + r->client_uuid + "\"}");
}

// The document and receipt answered are the ones the store gives for the new invoice afterwards:
// the operation answers from what it wrote without reading it back.
TEST_F(InvoicesTest, TheAnswerIsWhatTheStoreHoldsForTheNewInvoice) {
  ASSERT_TRUE(set_meta(store(), "business_name", "Cafe Sara"));
  auto r = create_local_invoice(state(), {{"Latte", 2.0, 45000, 5000}}, "card");
  ASSERT_TRUE(r) << app_error_text(r.error());
  auto loaded = load_local_document(store(), r->document.business_id, r->document.client_uuid);
  ASSERT_TRUE(loaded && loaded->has_value());
  EXPECT_EQ(**loaded, r->document);
  auto receipt = build_printable_receipt(state(), r->document.client_uuid);
  ASSERT_TRUE(receipt) << app_error_text(receipt.error());
  EXPECT_EQ(*receipt, r->receipt);
}

TEST_F(InvoicesTest, FailedAuditRowLeavesTheDocumentAndReportsTheError) {
  exec(
      "CREATE TRIGGER refuse_audit BEFORE INSERT ON audit BEGIN "
      "SELECT RAISE(ABORT, 'audit refused'); END");
  auto r = create_local_expense(state(), 10, "ice", "");
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().kind(), ErrorKind::storage);
  EXPECT_NE(r.error().detail().find("audit refused"), std::string::npos);
  EXPECT_EQ(count("SELECT COUNT(*) FROM local_documents"), 1);
  EXPECT_EQ(count("SELECT COUNT(*) FROM outbox"), 1);
}

}  // namespace
}  // namespace zelkor::offline_test
