#include "service/local_orders.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "offline_fixture.h"
#include "order_edits.h"
#include "service/local_expenses.h"
#include "service/service_texts.h"

namespace zelkor::offline_test {
namespace {

using service_test::edit_as_opened;
using service_test::settle_as_shown;

class OrdersTest : public OfflineTest {
 protected:
  void SetUp() override {
    OfflineTest::SetUp();
    seed_menu({item(1, "Tea", 1000, "drinks"), item(2, "Cake", 2500, "sweets")});
  }

  LocalDocument create(const std::vector<InvoiceLine>& lines = {{"Tea", 2.0, 0, 0}}) {
    auto r = create_local_order(state(), " 12 ", lines, "  no sugar ");
    EXPECT_TRUE(r) << (r ? "" : app_error_text(r.error()));
    return r ? *r : LocalDocument{};
  }
  std::string payload_of(const std::string& uuid) {
    return text("SELECT payload FROM local_documents WHERE client_uuid = '" + uuid + "'");
  }
  std::string last_outbox(const std::string& column) {
    return text("SELECT " + column + " FROM outbox ORDER BY rowid DESC LIMIT 1");
  }
  void set_payload(const std::string& uuid, const std::string& payload) {
    exec("UPDATE local_documents SET payload = '" + payload + "' WHERE client_uuid = '" + uuid +
         "'");
  }
  static void expect_refused(const Result<LocalDocument>& r, const std::string& text) {
    ASSERT_FALSE(r) << text;
    EXPECT_EQ(r.error().kind(), ErrorKind::validation);
    EXPECT_EQ(r.error().payload(), text);
  }
};

TEST_F(OrdersTest, CreateWritesTheOrderItsQueuedOperationAndAuditTogether) {
  const LocalDocument order = create({{" Tea ", 2.0, 1000, 100}, {"Cake", 0.5, 0, 50}});
  EXPECT_EQ(stored_kind_text(order), "order");
  EXPECT_EQ(order.local_number, "ORD-d3b07384-000001");
  EXPECT_EQ(order.total, 2000 - 100 + 1250 - 50);
  EXPECT_EQ(document_state_text(order.state), "pending");
  EXPECT_EQ(order.local_date, "2025-03-01");
  EXPECT_EQ(order.created_at, "2025-03-01T10:00:00Z");
  EXPECT_EQ(order.user_id, kCashier);
  EXPECT_EQ(order.payload,
            R"({"items":[{"category":"drinks","discount":100,"menu_item_id":1,"name":"Tea",)"
            R"("price":1000,"qty":2.0},{"category":"sweets","discount":50,"menu_item_id":2,)"
            R"("name":"Cake","price":2500,"qty":0.5}],"local_number":"ORD-d3b07384-000001",)"
            R"("note":"no sugar","settled":false,"status":"pending","table":"12","total":3100})");
  EXPECT_EQ(payload_of(order.client_uuid), order.payload);
  // The queued operation shares the document's uuid, payload and creation time.
  EXPECT_EQ(count("SELECT COUNT(*) FROM outbox WHERE client_uuid = '" + order.client_uuid +
                  "' AND kind = 'order.create' AND status = 'pending' AND attempts = 0 "
                  "AND base_version IS NULL AND client_created_at = '2025-03-01T10:00:00Z'"),
            1);
  EXPECT_EQ(last_outbox("payload"), order.payload);
  EXPECT_EQ(
      text("SELECT event || ' ' || payload FROM audit"),
      "offline_order {\"client_uuid\":\"" + order.client_uuid + "\",\"lines\":2,\"total\":3100}");
  EXPECT_EQ(state().sync_health().pending_operations, 1U);

  // Empty table and note are kept as empty texts; the second order takes the next number.
  auto second = create_local_order(state(), "", {{"Tea", 1.0, 0, 0}}, "");
  ASSERT_TRUE(second);
  EXPECT_EQ(second->local_number, "ORD-d3b07384-000002");
  EXPECT_NE(second->payload.find(R"("note":"")"), std::string::npos);
  EXPECT_NE(second->payload.find(R"("table":"")"), std::string::npos);
}

TEST_F(OrdersTest, LineLimitAndDailyLimitAreInclusive) {
  ts::PermitSettings settings = food_full_permit();
  settings.max_invoice_lines = 2;
  settings.max_daily_offline_amount = 3000;
  use_permit(settings);
  expect_refused(create_local_order(state(), "", {}, ""), "حداقل یک قلم برای سفارش لازم است.");
  expect_refused(
      create_local_order(state(), "", {{"Tea", 1, 0, 0}, {"Tea", 1, 0, 0}, {"Tea", 1, 0, 0}}, ""),
      "تعداد اقلام سفارش از سقف ۲ بیشتر است.");
  // An expense of today counts too: 500 used, so 2500 more is the most an order may add.
  ASSERT_TRUE(create_local_expense(state(), 500, "ice", ""));
  expect_refused(create_local_order(state(), "", {{"Tea", 2.0, 0, 0}, {"Cake", 0.201, 0, 0}}, ""),
                 "مبلغ سفارش از سقف روزانهٔ آفلاین بیشتر است.");
  EXPECT_EQ(count("SELECT COUNT(*) FROM local_documents WHERE kind = 'order'"), 0);
  auto equal = create_local_order(state(), "", {{"Tea", 2.0, 0, 0}, {"Cake", 0.2, 0, 0}}, "");
  ASSERT_TRUE(equal) << app_error_text(equal.error());
  EXPECT_EQ(equal->total, 2500);
}

// An order's table, note and line names are bounded as every typed text is; a refusal names
// the field and writes nothing; a table of invisible characters alone is refused, and a blank
// one or a note that draws nothing is kept as none.
TEST_F(OrdersTest, TableNoteAndLineNamesAreBounded) {
  const std::string nul("1\0", 2);
  const std::string ten_mb(10'000'000, 'x');
  struct Case {
    std::string table;
    std::string name;
    std::string note;
    std::string text;
  };
  const std::vector<Case> cases = {
      {std::string(51, '7'), "Tea", "", "شمارهٔ میز نباید بیش از ۵۰ نویسه باشد."},
      {nul, "Tea", "", std::string("شمارهٔ میز") + std::string(kTypedTextControlSuffix)},
      {"", "Tea", std::string(1001, 'n'), "یادداشت سفارش نباید بیش از ۱,۰۰۰ نویسه باشد."},
      {"", "Tea", std::string("a\0b", 3),
       std::string("یادداشت سفارش") + std::string(kTypedTextControlSuffix)},
      {"", ten_mb, "", "نام قلم نباید بیش از ۲۰۰ نویسه باشد."},
      {"", "\u200b\u200f", "", "نام قلم الزامی است."},
  };
  for (const Case& c : cases) {
    expect_refused(create_local_order(state(), c.table, {{c.name, 1.0, 0, 0}}, c.note), c.text);
  }
  EXPECT_EQ(written_rows(), 0);

  // A quantity the page would not read (1e-300 comes to nothing) is refused.
  expect_refused(create_local_order(state(), "", {{"Tea", 1e-300, 0, 0}}, ""),
                 "تعداد قلم حداکثر سه رقم اعشار دارد.");
  EXPECT_EQ(written_rows(), 0);

  // A table of characters that draw a blank or nothing would be recorded as one nobody can read
  // or find: refused, naming the field; an empty one is no table.
  for (const char* unseen : {"\u3164\u2800\u061c\u180e\U000E0020", "\u200c", "\u200b\u200f"}) {
    expect_refused(create_local_order(state(), unseen, {{"Tea", 1.0, 0, 0}}, ""),
                   std::string("شمارهٔ میز") + std::string(kTypedTextInvisibleSuffix));
  }
  EXPECT_EQ(written_rows(), 0);
  auto kept = create_local_order(state(), "  ", {{"Tea", 1.0, 0, 0}}, "two\nlines");
  ASSERT_TRUE(kept) << app_error_text(kept.error());
  EXPECT_NE(kept->payload.find(R"("note":"two\nlines")"), std::string::npos) << kept->payload;
  EXPECT_NE(kept->payload.find(R"("table":"")"), std::string::npos) << kept->payload;
}

TEST_F(OrdersTest, UpdateReplacesLinesAndCountsOnlyTheIncrease) {
  const LocalDocument order = create({{"Tea", 2.0, 0, 0}});  // 2000
  ts::PermitSettings settings = food_full_permit();
  settings.max_daily_offline_amount = 2500;
  use_permit(settings);

  // Same lines, or a lower total, count nothing against the limit.
  auto same = edit_as_opened(state(), order.client_uuid, {{"Tea", 2.0, 0, 0}});
  ASSERT_TRUE(same) << app_error_text(same.error());
  EXPECT_EQ(same->total, 2000);
  // The increase of 1000 would bring the day to 3000.
  expect_refused(edit_as_opened(state(), order.client_uuid, {{"Tea", 3.0, 0, 0}}),
                 "مبلغ سفارش از سقف روزانهٔ آفلاین بیشتر است.");
  auto raised = edit_as_opened(state(), order.client_uuid, {{"Cake", 1.0, 0, 0}});
  ASSERT_TRUE(raised) << app_error_text(raised.error());
  EXPECT_EQ(raised->total, 2500);
  EXPECT_EQ(document_state_text(raised->state), "pending");
  EXPECT_EQ(raised->local_number, order.local_number);
  EXPECT_EQ(count("SELECT total FROM local_documents"), 2500);

  // The queued edit has a uuid of its own, names the order, and sends unit prices only.
  EXPECT_NE(last_outbox("client_uuid"), order.client_uuid);
  EXPECT_EQ(last_outbox("kind"), "order.update");
  EXPECT_EQ(last_outbox("base_version"), "<null>");
  EXPECT_EQ(last_outbox("payload"),
            R"({"base_version":null,"items":[{"category":"sweets","name":"Cake","price":2500,)"
            R"("qty":1.0,"subcategory":""}],"local_uuid":")" +
                order.client_uuid + R"("})");
  EXPECT_EQ(text("SELECT payload FROM audit ORDER BY id DESC LIMIT 1"),
            R"({"local_uuid":")" + order.client_uuid + R"(","total":2500})");
}

// A line the cashier was shown at a price the menu no longer has is refused with the line and
// the menu's price, and nothing is written; a line without a shown price (0) takes the menu's.
// Among lines of one name the refused one is named by its row (from 1).
TEST_F(OrdersTest, ALineShownAtAnotherPriceThanTheMenusIsRefused) {
  expect_refused(
      create_local_order(state(), "", {{"Tea", 1.0, 1000, 0}, {"Cake", 1.0, 2400, 0}}, ""),
      "قیمت «Cake» در منو ۲,۵۰۰ تومان شده است؛ این قلم را حذف کنید و دوباره بیفزایید.");
  EXPECT_EQ(count("SELECT COUNT(*) FROM local_documents"), 0);
  EXPECT_EQ(count("SELECT COUNT(*) FROM outbox"), 0);
  expect_refused(
      create_local_order(state(), "", {{"Cake", 1.0, 0, 0}, {"Cake", 2.0, 2400, 0}}, ""),
      "قیمت «Cake» در ردیف ۲ در منو ۲,۵۰۰ تومان شده است؛ این قلم را حذف کنید و دوباره بیفزایید.");
  EXPECT_EQ(count("SELECT COUNT(*) FROM local_documents"), 0);
  const LocalDocument order = create({{"Cake", 1.0, 2500, 0}});
  expect_refused(
      edit_as_opened(state(), order.client_uuid,
                     {{" Cake ", 2.0, 2400, 0}, {"Tea", 1.0, 1000, 0}, {"Cake", 1.0, 2500, 0}}),
      "قیمت «Cake» در ردیف ۱ در منو ۲,۵۰۰ تومان شده است؛ این قلم را حذف کنید و دوباره بیفزایید.");
  EXPECT_EQ(payload_of(order.client_uuid), order.payload);
}

// An edit keeps every line the cashier left as it was at the price it was sold at, and sends it
// so; only the new line takes the menu's price. A line repeated beyond the sold ones is new.
TEST_F(OrdersTest, AnEditKeepsThePriceOfTheLinesItLeavesAsSold) {
  const LocalDocument order = create({{"Cake", 1.0, 2500, 0}, {"Tea", 0.5, 1000, 0}});
  ASSERT_EQ(order.total, 3000);
  seed_menu(
      {item(1, "Tea", 1200, "drinks", true, "4"), item(2, "Cake", 3000, "sweets", true, "4")});

  auto edited =
      edit_as_opened(state(), order.client_uuid,
                     {{"Cake", 1.0, 2500, 0}, {"Tea", 0.5, 1000, 0}, {"Tea", 1.0, 1200, 0}});
  ASSERT_TRUE(edited) << app_error_text(edited.error());
  EXPECT_EQ(edited->total, 2500 + 500 + 1200);
  EXPECT_NE(edited->payload.find(R"("name":"Cake","price":2500,"qty":1.0)"), std::string::npos);
  EXPECT_EQ(last_outbox("payload"),
            R"({"base_version":null,"items":[{"category":"sweets","name":"Cake","price":2500,)"
            R"("qty":1.0,"subcategory":""},{"category":"drinks","name":"Tea","price":1000,)"
            R"("qty":0.5,"subcategory":""},{"category":"drinks","name":"Tea","price":1200,)"
            R"("qty":1.0,"subcategory":""}],"local_uuid":")" +
                order.client_uuid + R"("})");

  // A second cake at the old price is not a sold line: the menu's price decides it.
  expect_refused(
      edit_as_opened(state(), order.client_uuid, {{"Cake", 1.0, 2500, 0}, {"Cake", 1.0, 2500, 0}}),
      "قیمت «Cake» در ردیف ۲ در منو ۳,۰۰۰ تومان شده است؛ این قلم را حذف کنید و دوباره بیفزایید.");
  // A sold line whose item left the menu is still kept as sold.
  seed_menu({item(2, "Cake", 3000, "sweets", false, "5")});
  auto kept = edit_as_opened(state(), order.client_uuid, {{"Cake", 1.0, 2500, 0}});
  ASSERT_TRUE(kept) << app_error_text(kept.error());
  EXPECT_EQ(kept->total, 2500);
}

TEST_F(OrdersTest, EditsCarryTheNewestServerVersion) {
  const LocalDocument order = create();
  // No accepted operation yet: the edit has no base version and the payload keeps none.
  ASSERT_TRUE(set_local_order_status(state(), order.client_uuid, "confirmed"));
  EXPECT_NE(last_outbox("payload").find(R"("base_version":null)"), std::string::npos);
  EXPECT_EQ(payload_of(order.client_uuid).find("base_version"), std::string::npos);

  exec("UPDATE outbox SET status = 'synced', server_version = '7' WHERE client_uuid = '" +
       order.client_uuid + "'");
  auto edited = edit_as_opened(state(), order.client_uuid, {{"Tea", 1.0, 0, 0}});
  ASSERT_TRUE(edited) << app_error_text(edited.error());
  EXPECT_NE(last_outbox("payload").find(R"("base_version":"7")"), std::string::npos);
  EXPECT_NE(edited->payload.find(R"("base_version":"7")"), std::string::npos);
  // The order can be edited after it was synced; the document goes back to pending.
  EXPECT_EQ(text("SELECT state FROM local_documents"), "pending");
}

TEST_F(OrdersTest, OnlyWaitingOrConfirmedUnsettledOrdersTakeNewLines) {
  const LocalDocument order = create();
  ASSERT_TRUE(set_local_order_status(state(), order.client_uuid, "confirmed"));
  EXPECT_TRUE(edit_as_opened(state(), order.client_uuid, {{"Tea", 1.0, 0, 0}}));
  for (const char* status : {"preparing", "ready", "completed"}) {
    ASSERT_TRUE(set_local_order_status(state(), order.client_uuid, status)) << status;
    expect_refused(edit_as_opened(state(), order.client_uuid, {{"Tea", 1.0, 0, 0}}),
                   "این سفارش قابل ویرایش یا تغییر وضعیت آفلاین نیست.");
  }
  // A payload without a status counts as waiting.
  set_payload(order.client_uuid, R"({"items":[],"settled":false})");
  EXPECT_TRUE(edit_as_opened(state(), order.client_uuid, {{"Tea", 1.0, 0, 0}}));
  // A settled order (a colleague's settlement, the server's) is refused for being settled, which
  // says why, also while online.
  set_payload(order.client_uuid, R"({"settled":true,"status":"pending"})");
  expect_refused(edit_as_opened(state(), order.client_uuid, {{"Tea", 1.0, 0, 0}}),
                 "این سفارش تسویه شده و تغییر آن مجاز نیست.");
}

TEST_F(OrdersTest, SettleMarksTheOrderPaidOnce) {
  const LocalDocument order = create();
  const std::int64_t rows = written_rows();
  expect_refused(settle_as_shown(state(), order.client_uuid, "Cash"), "روش تسویه معتبر نیست.");
  expect_refused(settle_as_shown(state(), order.client_uuid, " cash"), "روش تسویه معتبر نیست.");
  EXPECT_EQ(written_rows(), rows);

  ASSERT_TRUE(set_local_order_status(state(), order.client_uuid, "completed"));
  auto settled = settle_as_shown(state(), order.client_uuid, "transfer");
  ASSERT_TRUE(settled) << app_error_text(settled.error());
  EXPECT_EQ(settled->total, order.total);
  EXPECT_EQ(settled->payload,
            R"({"items":[{"category":"drinks","discount":0,"menu_item_id":1,"name":"Tea",)"
            R"("price":1000,"qty":2.0}],"local_number":"ORD-d3b07384-000001","note":"no sugar",)"
            R"("payment_method":"transfer","pending_settlement":true,"settled":true,)"
            R"("status":"completed","table":"12","total":2000})");
  EXPECT_EQ(last_outbox("payload"), R"({"base_version":null,"local_uuid":")" + order.client_uuid +
                                        R"(","payment_method":"transfer"})");
  EXPECT_EQ(text("SELECT payload FROM audit ORDER BY id DESC LIMIT 1"),
            R"({"local_uuid":")" + order.client_uuid + R"(","method":"transfer"})");

  for (const char* status : {"ready", "completed"}) {
    expect_refused(set_local_order_status(state(), order.client_uuid, status),
                   "این سفارش تسویه شده و تغییر آن مجاز نیست.");
  }
  expect_refused(settle_as_shown(state(), order.client_uuid, "cash"),
                 "این سفارش تسویه شده و تغییر آن مجاز نیست.");

  // An unsettled order the server trashed can still be settled here.
  const LocalDocument trashed = create();
  set_payload(trashed.client_uuid, R"({"settled":"yes","status":"trashed"})");
  EXPECT_TRUE(settle_as_shown(state(), trashed.client_uuid, "card"));
}

TEST_F(OrdersTest, StatusChangesFollowTheKitchenRules) {
  const LocalDocument order = create();
  const std::int64_t rows = written_rows();
  // Statuses the register may not set are refused before the order is even looked up.
  for (const char* status : {"pending", "trashed", "awaiting_settlement", "Ready", ""}) {
    expect_refused(set_local_order_status(state(), "no-such-order", status),
                   "وضعیت سفارش معتبر نیست.");
  }
  EXPECT_EQ(written_rows(), rows);
  for (const char* status : {"ready", "ready", "confirmed", "preparing"}) {
    auto r = set_local_order_status(state(), order.client_uuid, status);
    ASSERT_TRUE(r) << status << ": " << app_error_text(r.error());
    EXPECT_NE(r->payload.find(std::string(R"("status":")") + status + "\""), std::string::npos);
    EXPECT_EQ(last_outbox("payload"), R"({"base_version":null,"local_uuid":")" + order.client_uuid +
                                          R"(","status":")" + status + R"("})");
  }
  for (const char* final_status : {"completed", "trashed"}) {
    set_payload(order.client_uuid, std::string(R"({"status":")") + final_status + "\"}");
    expect_refused(set_local_order_status(state(), order.client_uuid, "ready"),
                   "این سفارش در وضعیت نهایی است و تغییر وضعیت آفلاین ندارد.");
  }
}

TEST_F(OrdersTest, EditsFindOnlyOrdersOfThisBusiness) {
  auto expense = create_local_expense(state(), 100, "ice", "");
  ASSERT_TRUE(expense);
  expect_refused(settle_as_shown(state(), expense->client_uuid, "cash"), "این سند سفارش نیست.");
  expect_refused(edit_as_opened(state(), "missing", {{"Tea", 1.0, 0, 0}}), "سفارش محلی یافت نشد.");
  const LocalDocument order = create();
  // The uuid is matched exactly.
  std::string upper = order.client_uuid;
  for (char& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  expect_refused(set_local_order_status(state(), upper, "ready"), "سفارش محلی یافت نشد.");

  set_payload(order.client_uuid, "not json");
  auto broken = set_local_order_status(state(), order.client_uuid, "ready");
  ASSERT_FALSE(broken);
  EXPECT_EQ(broken.error().kind(), ErrorKind::internal);
  EXPECT_EQ(app_error_text(broken.error()), "خطای داخلی: محتوای سند محلی معتبر نیست.");
}

TEST(OrderStatusLabelTest, SettledComesFirstThenTheStatusText) {
  struct Case {
    const char* status;
    bool settled;
    const char* label;
  };
  const Case cases[] = {
      {"ready", true, "تسویه\u200cشده"},
      {"pending", false, "در انتظار تأیید"},
      {"confirmed", false, "تأیید\u200cشده"},
      {"preparing", false, "در حال آماده\u200cسازی"},
      {"ready", false, "آماده"},
      {"completed", false, "تکمیل\u200cشده"},
      {"trashed", false, "حذف\u200cشده"},
      {"awaiting_settlement", false, "در انتظار تسویه"},
      {"Ready", false, "در انتظار تأیید"},
      {"", false, "در انتظار تأیید"},
  };
  for (const Case& c : cases) EXPECT_EQ(order_status_label(c.status, c.settled), c.label);
}

TEST(OrderUpdateItemsTest, TakesUnitPriceAndQuantityWithDefaults) {
  auto items = order_update_items(
      R"({"items":[{"name":"A","price":3.5,"qty":2,"discount":9,"menu_item_id":1},)"
      R"({"category":5,"price":18446744073709551615},"x"]})");
  ASSERT_TRUE(items);
  EXPECT_EQ(items->dump(), R"([{"category":"","name":"A","price":0,"qty":2.0,"subcategory":""},)"
                           R"({"category":"","name":"","price":0,"qty":1.0,"subcategory":""},)"
                           R"({"category":"","name":"","price":0,"qty":1.0,"subcategory":""}])");
  EXPECT_EQ(order_update_items(R"({"items":{}})")->dump(), "[]");
  EXPECT_FALSE(order_update_items("{"));
}

}  // namespace
}  // namespace zelkor::offline_test
