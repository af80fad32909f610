/*
 * Checks build_printable_receipt against documents made by the real order operations and against
 * rows written straight into local_documents, so payloads the operations would never produce can
 * be tried. Each test reads either the receipt's fields or a refusal's kind and text, showing
 * which payload members may be absent or mistyped and which problems refuse the print.
 */
#include "service/printable_receipt_builder.h"

#include <gtest/gtest.h>

#include <string>

#include "offline_fixture.h"
#include "service/local_expenses.h"
#include "service/local_orders.h"
#include "storage/cashier_session_store.h"

namespace zelkor::offline_test {
namespace {

class ReceiptTest : public OfflineTest {
 protected:
  void SetUp() override {
    OfflineTest::SetUp();
    // Tea at 1000 is the unit price the order tests expect on the receipt line, though they pass 0
    // when creating the order.
    seed_menu({item(1, "Tea", 1000)});
  }
  // A document written as given, for payloads the operations would not make themselves.
  void insert(const std::string& uuid, const std::string& kind, const std::string& payload,
              const std::string& state = "pending", std::int64_t business = kBusiness) {
    // Values are spliced into the SQL as they stand, so none may hold a single quote. Every row
    // gets server_id 812, total 0, user 7 and device 'd'.
    exec(
        "INSERT INTO local_documents (client_uuid, business_id, device_id, user_id, kind, "
        "local_number, payload, total, server_id, state, local_date, created_at) VALUES ('" +
        uuid + "', " + std::to_string(business) + ", 'd', 7, '" + kind + "', 'N-" + uuid + "', '" +
        payload + "', 0, 812, '" + state + "', '2025-03-01', '2025-03-01T10:00:00Z')");
  }
};

TEST_F(ReceiptTest, OrderReceiptShowsItsTableAndTheOnlineCashier) {
  auto order = create_local_order(state(), " 7 ", {{"Tea", 2.0, 0, 100}}, "");
  ASSERT_TRUE(order);
  // Puts the untrimmed ' 7 ' back into every document's table member, whatever create_local_order
  // stored, so the title keeps the raw text while table_number comes back trimmed.
  exec("UPDATE local_documents SET payload = json_set(payload, '$.table', ' 7 ')");
  // Another cashier unlocked since; the one who recorded the order has no PIN row here, so the
  // receipt names the cashier who signed in online.
  state().set_unlocked_user(CurrentUser{8, "Reza"});
  auto r = build_printable_receipt(state(), order->client_uuid);
  ASSERT_TRUE(r) << app_error_text(r.error());
  EXPECT_EQ(r->title, "سفارش میز  7 ");
  EXPECT_EQ(r->table_number, "7");
  EXPECT_EQ(r->cashier_name, "Sara");
  EXPECT_EQ(r->business_name, "زلکور");
  EXPECT_EQ(r->local_number, "ORD-d3b07384-000001");
  ASSERT_EQ(r->items.size(), 1U);
  // The unit price 1000 comes from the seeded menu, not the 0 passed in; the quantity and the last
  // field are carried from the order line.
  EXPECT_EQ(r->items[0], (PrintableLine{"Tea", 2.0, 1000, 100}));
  EXPECT_TRUE(r->pending_sync);
  EXPECT_FALSE(r->is_takeaway);
  EXPECT_EQ(r->customer_phone, "");
}

TEST_F(ReceiptTest, AReceiptNamesTheCashierWhoRecordedTheDocument) {
  // Two cashiers on one register: Sara signed in online, Reza unlocked with his own PIN and
  // recorded the order. Its receipt, printed by whoever, names Reza.
  ASSERT_TRUE(register_cashier_pin(store(), kBusiness, 8, "Reza", "hash", "2025-03-01T09:00:00Z"));
  state().set_unlocked_user(CurrentUser{8, "Reza"});
  auto order = create_local_order(state(), "3", {{"Tea", 1.0, 0, 0}}, "");
  ASSERT_TRUE(order) << app_error_text(order.error());
  state().set_unlocked_user(CurrentUser{7, "Sara"});
  auto r = build_printable_receipt(state(), order->client_uuid);
  ASSERT_TRUE(r) << app_error_text(r.error());
  EXPECT_EQ(r->cashier_name, "Reza");
}

TEST_F(ReceiptTest, PayloadMembersAreOptionalAndNeverFail) {
  insert("o1", "order",
         R"({"table":"  ","items":[{"name":"Soup","price":20000},{"price":5},)"
         R"({"name":"Pie","unit_price":"x","price":300,"qty":3,"discount":2.5},)"
         R"({"name":"Big","price":9223372036854775808,"qty":1.5}],)"
         R"("customer_phone":" 0912 ","delivery_code":7,"pager_number":"P4","is_takeaway":true,)"
         R"("charges":{"subtotal":100,"tax_percent":9,"total":109}})",
         "synced");
  auto r = build_printable_receipt(state(), "o1");
  ASSERT_TRUE(r) << app_error_text(r.error());
  EXPECT_EQ(r->title, "سفارش");
  EXPECT_EQ(r->table_number, "");
  ASSERT_EQ(r->items.size(), 3U);  // the nameless item is left out, the order kept
  // Soup has no qty and counts as 1.0; Pie's unreadable unit_price gives 0 despite price 300, and
  // its discount 2.5 shows as 0; Big's price 2^63 is past the signed 64-bit range and reads as 0
  // while qty 1.5 stays.
  EXPECT_EQ(r->items[0], (PrintableLine{"Soup", 1.0, 20000, 0}));
  EXPECT_EQ(r->items[1], (PrintableLine{"Pie", 3.0, 0, 0}));  // unit_price wins, even unreadable
  EXPECT_EQ(r->items[2], (PrintableLine{"Big", 1.5, 0, 0}));
  EXPECT_FALSE(r->pending_sync);
  EXPECT_EQ(r->server_id, 812);
  ASSERT_TRUE(r->charges);
  EXPECT_EQ(r->charges->total, 109);
  EXPECT_EQ(r->charges->tax_percent, 9.0);
  EXPECT_EQ(r->customer_phone, " 0912 ");
  EXPECT_EQ(r->delivery_code, "");
  EXPECT_EQ(r->pager_number, "P4");
  EXPECT_TRUE(r->is_takeaway);

  // 'conflict' still counts as pending sync; non-array items give no lines, string charges give
  // none, and a numeric table gives the bare title.
  insert("o2", "order", R"({"items":"none","charges":"bad","table":12})", "conflict");
  // A blank business_name falls back to the default name; a non-blank one is returned untrimmed.
  ASSERT_TRUE(set_meta(store(), "business_name", "   "));
  auto sparse = build_printable_receipt(state(), "o2");
  ASSERT_TRUE(sparse);
  EXPECT_TRUE(sparse->items.empty());
  EXPECT_FALSE(sparse->charges);
  EXPECT_TRUE(sparse->pending_sync);
  EXPECT_EQ(sparse->title, "سفارش");
  EXPECT_EQ(sparse->business_name, "زلکور");
  ASSERT_TRUE(set_meta(store(), "business_name", " Cafe "));
  EXPECT_EQ(build_printable_receipt(state(), "o2")->business_name, " Cafe ");
}

TEST_F(ReceiptTest, RefusalsNameTheirCause) {
  auto expense = create_local_expense(state(), 10, "ice", "");
  ASSERT_TRUE(expense);
  insert("broken", "invoice", "{not json");
  insert("elsewhere", "invoice", "{}", "pending", kBusiness + 1);
  struct Case {
    std::string uuid;
    ErrorKind kind;
    std::string text;
  };
  const Case cases[] = {
      {expense->client_uuid, ErrorKind::validation, "فقط فاکتور و سفارش قابل چاپ است."},
      {"missing", ErrorKind::validation, "سند محلی یافت نشد."},
      {"elsewhere", ErrorKind::validation, "سند محلی یافت نشد."},
      {"broken", ErrorKind::internal, "خطای داخلی: محتوای سند محلی معتبر نیست."},
  };
  for (const Case& c : cases) {
    auto r = build_printable_receipt(state(), c.uuid);
    ASSERT_FALSE(r) << c.uuid;
    EXPECT_EQ(r.error().kind(), c.kind) << c.uuid;
    EXPECT_EQ(app_error_text(r.error()), c.text) << c.uuid;
  }
  // With the session gone even the broken document gets the sign-in text, so the session is
  // checked before the document is read.
  exec("DELETE FROM device_session");
  auto no_session = build_printable_receipt(state(), "broken");
  ASSERT_FALSE(no_session);
  EXPECT_EQ(app_error_text(no_session.error()), "ابتدا یک\u200cبار آنلاین وارد شوید.");
}

}  // namespace
}  // namespace zelkor::offline_test
