#include "service/menu_changes.h"

#include <gtest/gtest.h>

#include <string>

#include "offline_fixture.h"
#include "storage/menu_store.h"

namespace zelkor::offline_test {
namespace {

class MenuChangesTest : public OfflineTest {
 protected:
  void SetUp() override {
    OfflineTest::SetUp();
    seed_menu({item(1, "Tea", 1000, "drinks", true, " 5 "), item(2, "Cake", 2500, "sweets"),
               item(3, "New", 10, "sweets", true, "  ")});
    seed_menu({item(9, "Other", 1, "x")}, kBusiness + 1);
  }
  MenuItem stored(std::int64_t id) {
    auto items = list_menu_items(store(), kBusiness);
    EXPECT_TRUE(items);
    for (const MenuItem& i : *items) {
      if (i.id == id) return i;
    }
    ADD_FAILURE() << "no item " << id;
    return {};
  }
};

TEST_F(MenuChangesTest, ToggleQueuesTheChangeAndUpdatesTheLocalMenu) {
  auto r = set_menu_item_active(state(), 1, false);
  ASSERT_TRUE(r) << app_error_text(r.error());
  // The result is the item as found with the new flag; its version stays the old one.
  EXPECT_EQ(*r, (MenuItem{1, "Tea", "drinks", 1000, false, " 5 "}));
  EXPECT_EQ(stored(1), *r);
  const std::string uuid = text("SELECT client_uuid FROM outbox");
  EXPECT_EQ(count("SELECT COUNT(*) FROM outbox WHERE kind = 'menu.toggle' AND status = 'pending' "
                  "AND base_version = ' 5 ' AND user_id = 7 AND device_id = '" +
                  std::string(kDevice) + "' AND client_created_at = '2025-03-01T10:00:00Z'"),
            1);
  // The version is sent untrimmed.
  EXPECT_EQ(text("SELECT payload FROM outbox"),
            R"({"base_version":" 5 ","is_active":false,"item_id":1})");
  EXPECT_EQ(text("SELECT event || ' ' || payload FROM audit"),
            "menu.toggle {\"client_uuid\":\"" + uuid + "\",\"item_id\":1}");
  EXPECT_EQ(state().sync_health().pending_operations, 1U);

  // Switching it off again queues another change all the same.
  ASSERT_TRUE(set_menu_item_active(state(), 1, false));
  EXPECT_EQ(count("SELECT COUNT(*) FROM outbox WHERE kind = 'menu.toggle'"), 2);
}

TEST_F(MenuChangesTest, PriceChangeRefusesZeroAndNegativePrices) {
  // A price below zero could never be ordered (each line would read as a bad discount), and a
  // price of zero sells the item for nothing: the page refuses both, and so does the change,
  // with the page's words. Nothing is queued or changed.
  for (const std::int64_t price : {std::int64_t{-1000}, std::int64_t{-1}, std::int64_t{0}}) {
    auto refused = set_menu_item_price(state(), 2, price);
    ASSERT_FALSE(refused) << price;
    EXPECT_EQ(refused.error(), AppError::validation("قیمت باید بیشتر از صفر باشد.")) << price;
  }
  EXPECT_EQ(written_rows(), 0);
  EXPECT_EQ(stored(2).price, 2500);
  // Past 2^53 - 1 the page would show and send another number.
  for (const std::int64_t price : {std::int64_t{1} << 53, (std::int64_t{1} << 53) + 1, INT64_MAX}) {
    auto refused = set_menu_item_price(state(), 2, price);
    ASSERT_FALSE(refused) << price;
    EXPECT_EQ(refused.error().kind(), ErrorKind::validation) << price;
  }
  EXPECT_EQ(written_rows(), 0);

  auto r = set_menu_item_price(state(), 2, 1);
  ASSERT_TRUE(r) << app_error_text(r.error());
  EXPECT_EQ(*r, (MenuItem{2, "Cake", "sweets", 1, true, "3"}));
  EXPECT_EQ(stored(2).price, 1);
  EXPECT_EQ(text("SELECT payload FROM outbox"), R"({"base_version":"3","item_id":2,"price":1})");
  EXPECT_EQ(text("SELECT event FROM audit"), "menu.price");
}

TEST_F(MenuChangesTest, RefusalsWriteNothing) {
  struct Case {
    std::int64_t item_id;
    const char* text;
  };
  for (const Case& c : {Case{77, "آیتم منو یافت نشد."}, Case{9, "آیتم منو یافت نشد."},
                        Case{3, "نسخهٔ آیتم منو در دسترس نیست؛ ابتدا سینک کنید."}}) {
    for (auto r : {set_menu_item_active(state(), c.item_id, false),
                   set_menu_item_price(state(), c.item_id, 1)}) {
      ASSERT_FALSE(r) << c.item_id;
      EXPECT_EQ(r.error().kind(), ErrorKind::validation);
      EXPECT_EQ(r.error().payload(), c.text);
    }
  }
  use_permit(universal_permit());
  auto quick_sale = set_menu_item_price(state(), 1, 5);
  ASSERT_FALSE(quick_sale);
  EXPECT_EQ(quick_sale.error().kind(), ErrorKind::not_allowed);
  EXPECT_EQ(written_rows(), 0);
  EXPECT_EQ(stored(1).price, 1000);
}

TEST_F(MenuChangesTest, QueuedChangeMenuRowAndAuditStandOrFallTogether) {
  // When the last of the three writes fails, the first two are rolled back with it.
  exec(
      "CREATE TRIGGER refuse_audit BEFORE INSERT ON audit BEGIN "
      "SELECT RAISE(ABORT, 'audit refused'); END");
  auto r = set_menu_item_price(state(), 1, 1);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().kind(), ErrorKind::storage);
  EXPECT_EQ(count("SELECT COUNT(*) FROM outbox"), 0);
  EXPECT_EQ(stored(1).price, 1000);

  // And when the menu row cannot be written, no change is queued.
  exec("DROP TRIGGER refuse_audit");
  exec(
      "CREATE TRIGGER refuse_menu BEFORE UPDATE ON menu_items BEGIN "
      "SELECT RAISE(ABORT, 'menu refused'); END");
  auto toggled = set_menu_item_active(state(), 1, false);
  ASSERT_FALSE(toggled);
  EXPECT_EQ(count("SELECT COUNT(*) FROM outbox"), 0);
  EXPECT_EQ(count("SELECT COUNT(*) FROM audit"), 0);
}

}  // namespace
}  // namespace zelkor::offline_test
