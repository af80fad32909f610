/*
 * Tests for build_daily_report on a real store. Invoices and expenses are created through the
 * service calls, and orders are written straight into local_documents. The report keeps only the
 * current day's rows for the session's business, lists them newest first, and reads each order's
 * JSON payload field by field, falling back to defaults where a field is missing or has the wrong
 * type. quantity_label is tested on its own at the end.
 */
#include "service/daily_report.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "offline_fixture.h"
#include "service/local_expenses.h"
#include "service/local_invoices.h"
#include "service/local_orders.h"

namespace zelkor::offline_test {
namespace {

class DailyReportTest : public OfflineTest {
 protected:
  // Orders, invoices and expenses all need writing here: a permit naming the expense and
  // invoice operations under "universal_min", and orders written through the store.
  ts::PermitSettings initial_permit() const override { return universal_permit(); }

  // The values are pasted into the SQL text between single quotes, so a payload passed here must
  // not contain a single quote. Every row gets device 'd', user 7 and the local number "N-" plus
  // the uuid.
  void insert(const std::string& uuid, const std::string& kind, std::int64_t total,
              const std::string& payload, const std::string& state, const std::string& day,
              const std::string& created_at, std::int64_t business = kBusiness) {
    exec(
        "INSERT INTO local_documents (client_uuid, business_id, device_id, user_id, kind, "
        "local_number, payload, total, state, local_date, created_at) VALUES ('" +
        uuid + "', " + std::to_string(business) + ", 'd', 7, '" + kind + "', 'N-" + uuid + "', '" +
        payload + "', " + std::to_string(total) + ", '" + state + "', '" + day + "', '" +
        created_at + "')");
  }
};

TEST_F(DailyReportTest, WithoutSessionEveryLabelIsEmpty) {
  // With no device session the report has no business to read, so it comes back as a default
  // DailyReport.
  exec("DELETE FROM device_session");
  auto r = build_daily_report(state());
  ASSERT_TRUE(r);
  EXPECT_EQ(*r, DailyReport{});
  EXPECT_EQ(r->invoice_total_label, "");
}

TEST_F(DailyReportTest, TalliesTodayOfThisBusinessNewestFirst) {
  auto invoice = create_local_invoice(state(), {{"Latte", 1.0, 10000, 0}}, "card");
  ASSERT_TRUE(invoice);
  // The minute's gap makes the expense newer than the invoice. The order inserted below, created
  // at 11:00Z, sorts ahead of both.
  clock_.advance(std::chrono::seconds(60));
  auto expense = create_local_expense(state(), 2500, "ice", "");
  ASSERT_TRUE(expense);
  insert("order-1", "order", 4000,
         R"({"table":" 5 ","status":"ready","settled":false,"pending_settlement":true,)"
         R"("items":[{"menu_item_id":3,"name":"Tea","price":2000,"qty":2.0,"discount":0},)"
         R"({"name":"Cake","unit_price":7,"discount":1}]})",
         "failed", "2025-03-01", "2025-03-01T11:00:00Z");
  // These rows are from another day and another business, so they must appear in neither the
  // counts nor the document list.
  insert("yesterday", "invoice", 999, "{}", "pending", "2025-02-28", "2025-02-28T10:00:00Z");
  insert("elsewhere", "invoice", 999, "{}", "pending", "2025-03-01", "2025-03-01T10:00:00Z",
         kBusiness + 1);

  auto r = build_daily_report(state());
  ASSERT_TRUE(r) << app_error_text(r.error());
  EXPECT_EQ(r->date_label, "۱۴۰۳/۱۲/۱۱");
  EXPECT_EQ(r->invoice_count, 1);
  EXPECT_EQ(r->invoice_total, 10000);
  EXPECT_EQ(r->invoice_total_label, "۱۰,۰۰۰ تومان");
  EXPECT_EQ(r->expense_count, 1);
  EXPECT_EQ(r->expense_total, 2500);
  EXPECT_EQ(r->expense_total_label, "۲,۵۰۰ تومان");
  // 10,000 from the invoice, plus 2,500 from the expense, plus 4,000 from the order, gives 16,500.
  EXPECT_EQ(r->offline_amount_label, "۱۶,۵۰۰ تومان");  // the order counts here only
  ASSERT_EQ(r->documents.size(), 3U);
  EXPECT_EQ(r->documents[0].client_uuid, "order-1");
  EXPECT_EQ(r->documents[1].client_uuid, expense->client_uuid);
  EXPECT_EQ(r->documents[2].client_uuid, invoice->document.client_uuid);

  const DocumentSummary& order = r->documents[0];
  // The payload's " 5 " is trimmed. The order's created_at of 11:00Z is shown as 14:30, three and
  // a half hours later.
  EXPECT_EQ(order.table_number, "5");
  EXPECT_EQ(order.status, "ready");
  EXPECT_EQ(order.status_label, "آماده");
  EXPECT_TRUE(order.pending_settlement);  // until the document is synced
  EXPECT_EQ(order.total_label, "۴,۰۰۰ تومان");
  EXPECT_EQ(order.time_label, "۱۴۰۳/۱۲/۱۱ ۱۴:۳۰");
  ASSERT_EQ(order.lines.size(), 2U);
  // The second item has no menu_item_id and no qty, so qty falls back to 1, and its unit_price of
  // 7 becomes the price.
  EXPECT_EQ(order.lines[0], (DocumentLineView{3, "Tea", 2.0, "۲", 2000, "۲,۰۰۰ تومان", 0}));
  EXPECT_EQ(order.lines[1], (DocumentLineView{std::nullopt, "Cake", 1.0, "۱", 7, "۷ تومان", 1}));

  const DocumentSummary& spent = r->documents[1];
  EXPECT_EQ(spent.table_number, std::nullopt);
  EXPECT_EQ(spent.status_label, "");
  EXPECT_TRUE(spent.lines.empty());

  // pending_settlement comes from the payload only while the row is not synced.
  exec("UPDATE local_documents SET state = 'synced' WHERE client_uuid = 'order-1'");
  EXPECT_FALSE(build_daily_report(state())->documents[0].pending_settlement);
}

TEST_F(DailyReportTest, UnreadablePayloadsShowDefaults) {
  // Payloads that are not JSON leave the status empty and give no lines. In the odd payload, a
  // numeric status, a settled given as text, a string qty and a fractional price each fall back to
  // their default. The non-object item 7 still produces a line.
  insert("bad", "order", 1, "not json", "pending", "2025-03-01", "2025-03-01T10:00:00Z");
  insert("odd", "order", 1, R"({"status":5,"settled":"yes","items":[7,{"qty":"2","price":1.0}]})",
         "pending", "2025-03-01", "2025-03-01T09:00:00Z");
  auto r = build_daily_report(state());
  ASSERT_TRUE(r);
  ASSERT_EQ(r->documents.size(), 2U);
  EXPECT_EQ(r->documents[0].status, "");
  EXPECT_EQ(r->documents[0].status_label, "در انتظار تأیید");
  EXPECT_TRUE(r->documents[0].lines.empty());
  EXPECT_FALSE(r->documents[1].settled);
  ASSERT_EQ(r->documents[1].lines.size(), 2U);
  EXPECT_EQ(r->documents[1].lines[1].qty, 1.0);
  EXPECT_EQ(r->documents[1].lines[1].price, 0);
}

// Whole numbers print with no decimal point. Very large and very small values are written out in
// full rather than in exponent form.
TEST(QuantityLabelTest, ShortestPlainDecimalInPersianDigits) {
  EXPECT_EQ(quantity_label(2.0), "۲");
  EXPECT_EQ(quantity_label(1.5), "۱.۵");
  EXPECT_EQ(quantity_label(0.1), "۰.۱");
  std::string big = "۱";
  for (int i = 0; i < 21; ++i) big += "۰";
  EXPECT_EQ(quantity_label(1e21), big);
  EXPECT_EQ(quantity_label(0.0000015), "۰.۰۰۰۰۰۱۵");
}

}  // namespace
}  // namespace zelkor::offline_test
