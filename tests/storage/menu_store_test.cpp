// The catalogue: merging the server's items, local changes and their queue, the item versions
// the server gave accepted changes (written in order, never compared), and the item list.
#include "storage/menu_store.h"

#include <gtest/gtest.h>

#include "store_fixture.h"

namespace zelkor::storage_test {
namespace {

// Adds helpers that write outbox rows and read a menu item back as one string, so the tests can
// set up and check rows directly in SQL.
class MenuStoreTest : public StoreTest {
 protected:
  // Builds the SQL by plain concatenation. The version is spliced in unquoted, so the default
  // "NULL" becomes SQL NULL and a text version must carry its own quotes. The uuid, kind, payload
  // and status go inside single quotes unescaped, so none of them may contain a quote. Device
  // "dev" and user 5 are fixed.
  void add_change(const std::string& uuid, std::int64_t business, const std::string& kind,
                  const std::string& payload, const std::string& status,
                  const std::string& version = "NULL") {
    exec(
        "INSERT INTO outbox (client_uuid, business_id, device_id, user_id, kind, payload, "
        "client_created_at, status, server_version) VALUES ('" +
        uuid + "', " + std::to_string(business) + ", 'dev', 5, '" + kind + "', '" + payload +
        "', 'x', '" + status + "', " + version + ")");
  }
  // Joins five columns with '|'. The expected results show a missing category or version as
  // nothing between two bars, e.g. "chai||13000|1|".
  std::string item(std::int64_t business, std::int64_t id) {
    return text(
        "SELECT name || '|' || category || '|' || price || '|' || is_active || '|' || "
        "version FROM menu_items WHERE business_id = " +
        std::to_string(business) + " AND id = " + std::to_string(id));
  }
};

TEST_F(MenuStoreTest, ServerItemsAreReadByTheirMembers) {
  const std::vector<nlohmann::json> items = {
      nlohmann::json::parse(R"({"id": 1, "name": "tea", "category": "hot", "price": 12000,
                               "is_active": false, "version": "4"})"),
      // Refused members: an item the register never held is not taken.
      nlohmann::json::parse(R"({"id": 2, "price": 12.5, "is_active": "yes", "name": 7})"),
      nlohmann::json::parse(R"({"id": 3, "name": "cake", "price": -40})"),
      nlohmann::json::parse(R"([5, "array"])"),
      nlohmann::json::parse(R"({"id": 9007199254740992, "name": " max ",
                               "price": 9007199254740991})"),
      // A whole price written as a real is that price.
      nlohmann::json::parse(R"({"id": 6, "name": "water", "price": 45000.0, "category": null})"),
  };
  // Six entries are sent and three are stored (ids 1, 2^53 and 6). Items 2 and 3 are noted as
  // refused. The array is neither stored nor noted.
  ASSERT_TRUE(upsert_menu_items(store(), 12, items));
  EXPECT_EQ(count("SELECT COUNT(*) FROM menu_items"), 3);
  EXPECT_EQ(item(12, 1), "tea|hot|12000|0|4");
  // 1 << 53 is 9007199254740992, the id as sent. The name comes back trimmed to "max", the item is
  // active by default, and it has no category or version.
  EXPECT_EQ(item(12, std::int64_t{1} << 53), "max||9007199254740991|1|");
  // The price 45000.0 is stored as the whole number 45000, and a null category reads as none.
  EXPECT_EQ(item(12, 6), "water||45000|1|");
  EXPECT_EQ(text("SELECT updated_at FROM menu_items WHERE id = 1"), "2025-03-01T10:00:00Z");
  // Notes come back ordered by item id. Item 2 lists each member that failed to read, and held is
  // false because no item 2 was ever stored.
  auto refused = refused_menu_items(store(), 12);
  ASSERT_TRUE(refused);
  ASSERT_EQ(refused->size(), 2u);
  EXPECT_EQ((*refused)[0].item_id, 2);
  EXPECT_EQ((*refused)[0].sent, R"(price: 12.5, name: 7, is_active: "yes")");
  EXPECT_FALSE((*refused)[0].held);
  EXPECT_EQ((*refused)[1].item_id, 3);
  EXPECT_EQ((*refused)[1].name, "cake");

  // A later pull updates in place and leaves missing items alone; a refused price keeps the one
  // held while the members that read are taken.
  ASSERT_TRUE(upsert_menu_items(
      store(), 12,
      {nlohmann::json::parse(R"({"id": 1, "name": "chai", "price": 13000})"),
       nlohmann::json::parse(R"({"id": 6, "name": "still water", "price": "1"})")}));
  // Members missing from a later pull do not survive: the category and version empty out and the
  // item turns active again.
  EXPECT_EQ(item(12, 1), "chai||13000|1|");
  // The text price "1" is refused, so the held 45000 stays while the new name is taken.
  EXPECT_EQ(item(12, 6), "still water||45000|1|");
  refused = refused_menu_items(store(), 12);
  ASSERT_TRUE(refused);
  // Three notes now, for items 2, 3 and 6. Item 6 is marked held because the register already
  // keeps it.
  ASSERT_EQ(refused->size(), 3u);
  EXPECT_EQ((*refused)[2].item_id, 6);
  EXPECT_TRUE((*refused)[2].held);
  EXPECT_EQ((*refused)[2].sent, R"(price: "1")");

  // Items that come readable drop their notes.
  ASSERT_TRUE(
      upsert_menu_items(store(), 12,
                        {nlohmann::json::parse(R"({"id": 2, "name": "pie", "price": 0})"),
                         nlohmann::json::parse(R"({"id": 6, "name": "water", "price": 46000})")}));
  // A price of 0 is accepted, and the notes for items 2 and 6 are removed, leaving only item 3's.
  EXPECT_EQ(item(12, 2), "pie||0|1|");
  refused = refused_menu_items(store(), 12);
  ASSERT_TRUE(refused);
  ASSERT_EQ(refused->size(), 1u);
  EXPECT_EQ((*refused)[0].item_id, 3);
}

TEST_F(MenuStoreTest, AnItemWithoutAnIdTheRegisterCanKeepIsNeverStoredAndIsNoted) {
  const std::string long_name(100'000, 'x');
  // None of the first seven entries has a usable id: negative, zero, a real, a text, past 2^53,
  // past the signed 64-bit range, or missing. The eighth has a good id and a 100000-character
  // name.
  const std::vector<nlohmann::json> items = {
      nlohmann::json::parse(R"({"id": -5, "name": "minus", "price": 100})"),
      nlohmann::json::parse(R"({"id": 0, "name": "zero", "price": 100})"),
      nlohmann::json::parse(R"({"id": 3.0, "name": "real id", "price": 100})"),
      nlohmann::json::parse(R"({"id": "4", "name": "text id", "price": 100})"),
      nlohmann::json::parse(R"({"id": 9007199254740993, "name": "past 2^53", "price": 100})"),
      nlohmann::json::parse(R"({"id": 9223372036854775808, "name": "too big", "price": 100})"),
      nlohmann::json::parse(R"({"name": "no id", "price": 100})"),
      nlohmann::json{{"id", 7}, {"name", long_name}, {"price", 100}},
  };
  ASSERT_TRUE(upsert_menu_items(store(), 12, items));
  EXPECT_EQ(count("SELECT COUNT(*) FROM menu_items"), 0);
  auto refused = refused_menu_items(store(), 12);
  ASSERT_TRUE(refused);
  ASSERT_EQ(refused->size(), 2u);
  // One note stands for the items without a usable id: the last one sent.
  EXPECT_EQ((*refused)[0].item_id, 0);
  EXPECT_EQ((*refused)[0].field, PulledItemField::id);
  EXPECT_EQ((*refused)[0].name, "no id");
  EXPECT_EQ((*refused)[0].sent, "id: (missing)");
  EXPECT_EQ((*refused)[1].item_id, 7);
  EXPECT_EQ((*refused)[1].field, PulledItemField::name);
  // The note for the over-long name keeps only a short excerpt of what was sent.
  EXPECT_LT((*refused)[1].sent.size(), 200u);
  // Each alone is noted too.
  ASSERT_TRUE(upsert_menu_items(store(), 12, {items[0]}));
  refused = refused_menu_items(store(), 12);
  ASSERT_TRUE(refused);
  EXPECT_EQ((*refused)[0].sent, "id: -5");
}

TEST_F(MenuStoreTest, UnsentLocalChangeKeepsTheItem) {
  struct Case {
    const char* status;
    std::int64_t change_business;
    const char* kind;
    bool kept;
  };
  // An item is kept only when a pending, sending or failed change of the same business and of a
  // menu kind names it. Conflict, synced, duplicate, another business or an order kind let the
  // server's values through.
  const Case cases[] = {
      {"pending", 12, "menu.price", true},  {"sending", 12, "menu.toggle", true},
      {"failed", 12, "menu.price", true},   {"conflict", 12, "menu.price", false},
      {"synced", 12, "menu.price", false},  {"duplicate", 12, "menu.toggle", false},
      {"pending", 13, "menu.price", false}, {"pending", 12, "order.update", false},
  };
  std::int64_t id = 100;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.status) + " " + c.kind + " " + std::to_string(c.change_business));
    // A fresh item id per case, so earlier cases' queued changes cannot name this item.
    ++id;
    ASSERT_TRUE(upsert_menu_items(store(), 12,
                                  {nlohmann::json{{"id", id}, {"name", "local"}, {"price", 1}}}));
    add_change("chg-" + std::to_string(id), c.change_business, c.kind,
               R"({"item_id":)" + std::to_string(id) + "}", c.status);
    ASSERT_TRUE(upsert_menu_items(store(), 12,
                                  {nlohmann::json{{"id", id}, {"name", "server"}, {"price", 2}}}));
    EXPECT_EQ(text("SELECT name FROM menu_items WHERE id = " + std::to_string(id)),
              c.kept ? "local" : "server");
  }
}

TEST_F(MenuStoreTest, LocalChangeAndItsQueuedOperation) {
  ASSERT_TRUE(
      upsert_menu_items(store(), 12, {nlohmann::json{{"id", 1}, {"name", "tea"}, {"price", 100}}}));
  // Moves the fixture's clock 5 seconds ahead, so the local change's updated_at differs from the
  // pull's.
  clock_.advance(std::chrono::seconds(5));
  ASSERT_TRUE(update_menu_item(store(), 12, 1, 150, false));
  EXPECT_EQ(item(12, 1), "tea||150|0|");
  EXPECT_EQ(text("SELECT updated_at FROM menu_items WHERE id = 1"), "2025-03-01T10:00:05Z");
  // An unknown item id still reports success and changes no row.
  EXPECT_TRUE(update_menu_item(store(), 12, 999, 1, true));  // unknown item: no change
  EXPECT_EQ(count("SELECT COUNT(*) FROM menu_items"), 1);

  OutboxEntry op;
  op.client_uuid = "m1";
  op.business_id = 12;
  op.device_id = "dev";
  op.user_id = 5;
  op.kind = "menu.price";
  op.payload = nlohmann::json::parse(R"({"item_id":1,"price":150})");
  op.client_created_at = "2025-03-01T10:00:05Z";
  op.status = OutboxStatus::synced;  // ignored
  // The status given is replaced by pending, and a second queueing with the same client_uuid
  // fails.
  ASSERT_TRUE(queue_menu_change(store(), op));
  EXPECT_EQ(text("SELECT status FROM outbox WHERE client_uuid = 'm1'"), "pending");
  EXPECT_FALSE(queue_menu_change(store(), op));  // same uuid again
}

TEST_F(MenuStoreTest, AppliedChangeQueuesWritesAndAuditsInOneTransaction) {
  ASSERT_TRUE(
      upsert_menu_items(store(), 12, {nlohmann::json{{"id", 1}, {"name", "tea"}, {"price", 100}}}));
  clock_.advance(std::chrono::seconds(5));
  LocalMenuChange change;
  change.operation.client_uuid = "m1";
  change.operation.business_id = 12;
  change.operation.device_id = "dev";
  change.operation.user_id = 5;
  change.operation.kind = "menu.toggle";
  change.operation.payload = nlohmann::json::parse(R"({"is_active":false,"item_id":1})");
  change.operation.client_created_at = "2025-03-01T10:00:05Z";
  change.item_id = 1;
  change.price = 100;
  change.is_active = false;
  change.audit_payload = {{"item_id", 1}};

  // A failing last write takes the first two with it.
  exec(
      "CREATE TRIGGER refuse_audit BEFORE INSERT ON audit BEGIN "
      "SELECT RAISE(ABORT, 'audit refused'); END");
  auto refused = queue_and_apply_menu_change(store(), change);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().kind(), ErrorKind::storage);
  EXPECT_EQ(count("SELECT COUNT(*) FROM outbox"), 0);
  EXPECT_EQ(item(12, 1), "tea||100|1|");

  exec("DROP TRIGGER refuse_audit");
  // Once the trigger is gone, all three writes land together. The outbox row is pending and the
  // item is inactive. The audit row takes its business, user, event and time from the operation
  // and its payload from audit_payload.
  ASSERT_TRUE(queue_and_apply_menu_change(store(), change));
  EXPECT_EQ(text("SELECT status FROM outbox WHERE client_uuid = 'm1'"), "pending");
  EXPECT_EQ(item(12, 1), "tea||100|0|");
  EXPECT_EQ(text("SELECT business_id || ' ' || user_id || ' ' || event || ' ' || payload || ' ' "
                 "|| created_at FROM audit"),
            R"(12 5 menu.toggle {"item_id":1} 2025-03-01T10:00:05Z)");
  EXPECT_EQ(text("SELECT updated_at FROM menu_items WHERE id = 1"), "2025-03-01T10:00:05Z");
}

TEST_F(MenuStoreTest, ListOrderAndActiveFlag) {
  ASSERT_TRUE(upsert_menu_items(
      store(), 12,
      {nlohmann::json{{"id", 1}, {"name", "b"}, {"category", "a"}, {"price", 1}},
       nlohmann::json{{"id", 2}, {"name", "z"}, {"category", "A"}, {"price", 1}},
       nlohmann::json{{"id", 3}, {"name", "y"}, {"category", ""}, {"price", 1}},
       nlohmann::json{{"id", 4}, {"name", "a"}, {"category", "a"}, {"price", 1}}}));
  ASSERT_TRUE(
      upsert_menu_items(store(), 13, {nlohmann::json{{"id", 5}, {"name", "other"}, {"price", 1}}}));
  // A stored 2 is used to check that only the value 1 reads as active.
  exec("UPDATE menu_items SET is_active = 2 WHERE id = 4");
  auto items = list_menu_items(store(), 12);
  ASSERT_TRUE(items);
  std::vector<std::int64_t> ids;
  for (const MenuItem& i : *items) ids.push_back(i.id);
  // Ordered by category and then by name, comparing bytes: "" before "A" before "a". Item 4 ("a")
  // comes before item 1 ("b"), and business 13's item is left out.
  EXPECT_EQ(ids, (std::vector<std::int64_t>{3, 2, 4, 1}));
  EXPECT_FALSE((*items)[2].is_active);
  EXPECT_TRUE((*items)[3].is_active);
}

TEST_F(MenuStoreTest, AcceptedVersionsAreWrittenInOrderWithoutComparingThem) {
  ASSERT_TRUE(upsert_menu_items(
      store(), 12,
      {nlohmann::json{{"id", 1}, {"name", "i"}, {"price", 1}, {"version", "v9"}},
       nlohmann::json{{"id", 2}, {"name", "i"}, {"price", 1}, {"version", "z"}},
       nlohmann::json{{"id", 3}, {"name", "i"}, {"price", 1}, {"version", "7"}}}));
  ASSERT_TRUE(upsert_menu_items(
      store(), 13, {nlohmann::json{{"id", 1}, {"name", "i"}, {"price", 1}, {"version", "v9"}}}));
  // Applied in the order given, so the last version for an item wins, and an item the store does
  // not hold is skipped rather than created.
  const AcceptedMenuVersion versions[] = {
      {12, 1, "v10"},                // sorts below "v9" as bytes
      {12, 2, "b"},   {12, 2, "a"},  // the last given for an item stands, though it sorts lower
      {12, 3, "10"},  {12, 3, "9"},  // numbers are texts too
      {12, 99, "5"},                 // no such item: nothing is added
  };
  ASSERT_TRUE(set_menu_versions(store(), versions));
  EXPECT_EQ(text("SELECT version FROM menu_items WHERE business_id = 12 AND id = 1"), "v10");
  EXPECT_EQ(text("SELECT version FROM menu_items WHERE business_id = 12 AND id = 2"), "a");
  EXPECT_EQ(text("SELECT version FROM menu_items WHERE business_id = 12 AND id = 3"), "9");
  EXPECT_EQ(count("SELECT COUNT(*) FROM menu_items WHERE id = 99"), 0);
  // Another business's item of the same id is its own.
  EXPECT_EQ(text("SELECT version FROM menu_items WHERE business_id = 13 AND id = 1"), "v9");

  // A later pull of the catalogue writes the server's version as it comes, whatever its order.
  ASSERT_TRUE(upsert_menu_items(
      store(), 12, {nlohmann::json{{"id", 1}, {"name", "i"}, {"price", 1}, {"version", "v2"}}}));
  // A pull overwrites the version with the server's value as sent, with no comparison.
  EXPECT_EQ(text("SELECT version FROM menu_items WHERE business_id = 12 AND id = 1"), "v2");
}

}  // namespace
}  // namespace zelkor::storage_test
