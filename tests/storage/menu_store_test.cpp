// The catalogue: merging the server's items, local changes and their queue, the item versions
// taken from accepted changes (never going back), and the item list.
#include "storage/menu_store.h"

#include <gtest/gtest.h>

#include <random>

#include "storage/version_order.h"
#include "store_fixture.h"

namespace zelkor::storage_test {
namespace {

class MenuStoreTest : public StoreTest {
 protected:
  void add_change(const std::string& uuid, std::int64_t business, const std::string& kind,
                  const std::string& payload, const std::string& status,
                  const std::string& version = "NULL") {
    exec(
        "INSERT INTO outbox (client_uuid, business_id, device_id, user_id, kind, payload, "
        "client_created_at, status, server_version) VALUES ('" +
        uuid + "', " + std::to_string(business) + ", 'dev', 5, '" + kind + "', '" + payload +
        "', 'x', '" + status + "', " + version + ")");
  }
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
      nlohmann::json::parse(R"({"id": 2, "price": 12.5, "is_active": "yes", "name": 7})"),
      nlohmann::json::parse(R"({"id": 3, "price": -40})"),
      nlohmann::json::parse(R"({"id": 3.0, "name": "real id"})"),
      nlohmann::json::parse(R"({"id": "4", "name": "text id"})"),
      nlohmann::json::parse(R"({"id": 9223372036854775808, "name": "too big"})"),
      nlohmann::json::parse(R"({"name": "no id"})"),
      nlohmann::json::parse(R"([5, "array"])"),
      nlohmann::json::parse(R"({"id": 9223372036854775807, "price": 9223372036854775807})"),
  };
  ASSERT_TRUE(upsert_menu_items(store(), 12, items));
  EXPECT_EQ(count("SELECT COUNT(*) FROM menu_items"), 4);
  EXPECT_EQ(item(12, 1), "tea|hot|12000|0|4");
  EXPECT_EQ(item(12, 2), "||0|1|");
  EXPECT_EQ(item(12, 3), "||-40|1|");
  EXPECT_EQ(item(12, INT64_MAX), "||9223372036854775807|1|");
  EXPECT_EQ(text("SELECT updated_at FROM menu_items WHERE id = 1"), "2025-03-01T10:00:00Z");

  // A later pull updates in place and leaves missing items alone.
  ASSERT_TRUE(upsert_menu_items(
      store(), 12, {nlohmann::json::parse(R"({"id": 1, "name": "chai", "price": 13000})")}));
  EXPECT_EQ(item(12, 1), "chai||13000|1|");
  EXPECT_EQ(item(12, 3), "||-40|1|");
}

TEST_F(MenuStoreTest, UnsentLocalChangeKeepsTheItem) {
  struct Case {
    const char* status;
    std::int64_t change_business;
    const char* kind;
    bool kept;
  };
  const Case cases[] = {
      {"pending", 12, "menu.price", true},  {"sending", 12, "menu.toggle", true},
      {"failed", 12, "menu.price", true},   {"conflict", 12, "menu.price", false},
      {"synced", 12, "menu.price", false},  {"duplicate", 12, "menu.toggle", false},
      {"pending", 13, "menu.price", false}, {"pending", 12, "order.update", false},
  };
  std::int64_t id = 100;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.status) + " " + c.kind + " " + std::to_string(c.change_business));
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
  ASSERT_TRUE(upsert_menu_items(store(), 12, {nlohmann::json{{"id", 1}, {"price", 100}}}));
  clock_.advance(std::chrono::seconds(5));
  ASSERT_TRUE(update_menu_item(store(), 12, 1, 150, false));
  EXPECT_EQ(item(12, 1), "||150|0|");
  EXPECT_EQ(text("SELECT updated_at FROM menu_items WHERE id = 1"), "2025-03-01T10:00:05Z");
  EXPECT_TRUE(update_menu_item(store(), 12, 999, 1, true));  // unknown item: no change
  EXPECT_EQ(count("SELECT COUNT(*) FROM menu_items"), 1);

  OutboxRecord op;
  op.client_uuid = "m1";
  op.business_id = 12;
  op.device_id = "dev";
  op.user_id = 5;
  op.kind = "menu.price";
  op.payload = R"({"item_id":1,"price":150})";
  op.client_created_at = "2025-03-01T10:00:05Z";
  op.status = "synced";  // ignored
  ASSERT_TRUE(queue_menu_change(store(), op));
  EXPECT_EQ(text("SELECT status FROM outbox WHERE client_uuid = 'm1'"), "pending");
  EXPECT_FALSE(queue_menu_change(store(), op));  // same uuid again
}

TEST_F(MenuStoreTest, AppliedChangeQueuesWritesAndAuditsInOneTransaction) {
  ASSERT_TRUE(upsert_menu_items(store(), 12, {nlohmann::json{{"id", 1}, {"price", 100}}}));
  clock_.advance(std::chrono::seconds(5));
  LocalMenuChange change;
  change.operation.client_uuid = "m1";
  change.operation.business_id = 12;
  change.operation.device_id = "dev";
  change.operation.user_id = 5;
  change.operation.kind = "menu.toggle";
  change.operation.payload = R"({"is_active":false,"item_id":1})";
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
  EXPECT_EQ(item(12, 1), "||100|1|");

  exec("DROP TRIGGER refuse_audit");
  ASSERT_TRUE(queue_and_apply_menu_change(store(), change));
  EXPECT_EQ(text("SELECT status FROM outbox WHERE client_uuid = 'm1'"), "pending");
  EXPECT_EQ(item(12, 1), "||100|0|");
  EXPECT_EQ(text("SELECT business_id || ' ' || user_id || ' ' || event || ' ' || payload || ' ' "
                 "|| created_at FROM audit"),
            R"(12 5 menu.toggle {"item_id":1} 2025-03-01T10:00:05Z)");
  EXPECT_EQ(text("SELECT updated_at FROM menu_items WHERE id = 1"), "2025-03-01T10:00:05Z");
}

TEST_F(MenuStoreTest, ListOrderAndActiveFlag) {
  ASSERT_TRUE(upsert_menu_items(store(), 12,
                                {nlohmann::json{{"id", 1}, {"name", "b"}, {"category", "a"}},
                                 nlohmann::json{{"id", 2}, {"name", "z"}, {"category", "A"}},
                                 nlohmann::json{{"id", 3}, {"name", "y"}, {"category", ""}},
                                 nlohmann::json{{"id", 4}, {"name", "a"}, {"category", "a"}}}));
  ASSERT_TRUE(upsert_menu_items(store(), 13, {nlohmann::json{{"id", 5}, {"name", "other"}}}));
  exec("UPDATE menu_items SET is_active = 2 WHERE id = 4");
  auto items = list_menu_items(store(), 12);
  ASSERT_TRUE(items);
  std::vector<std::int64_t> ids;
  for (const MenuItem& i : *items) ids.push_back(i.id);
  EXPECT_EQ(ids, (std::vector<std::int64_t>{3, 2, 4, 1}));
  EXPECT_FALSE((*items)[2].is_active);
  EXPECT_TRUE((*items)[3].is_active);
}

TEST(VersionOrder, NewerVersions) {
  struct Case {
    const char* candidate;
    const char* current;
    bool newer;
  };
  const Case cases[] = {
      {"7", "5", true},
      {"5", "7", false},
      {"10", "9", true},
      {"9", "10", false},
      {"007", "7", false},
      {"7", "007", false},
      {"8", "007", true},
      {"5", "5", false},
      {"", "5", false},
      {"1", "", true},
      {"b", "a", true},
      {"a", "b", false},
      {"2025-03-02T00:00:00Z", "2025-03-01T23:59:59Z", true},
      {"v10", "v9", false},  // not whole numbers: byte order
  };
  for (const Case& c : cases) {
    EXPECT_EQ(version_is_newer(c.candidate, c.current), c.newer)
        << c.candidate << " vs " << c.current;
  }
}

TEST_F(MenuStoreTest, AcceptedChangesSetVersionsButNeverMoveThemBack) {
  ASSERT_TRUE(upsert_menu_items(
      store(), 12,
      {nlohmann::json{{"id", 1}, {"version", "3"}}, nlohmann::json{{"id", 2}, {"version", "3"}},
       nlohmann::json{{"id", 3}, {"version", "3"}}, nlohmann::json{{"id", 4}, {"version", ""}}}));
  // Item 1: an accepted change at 5, then a pull brings 7: 7 stays.
  add_change("a", 12, "menu.price", R"({"item_id":1})", "synced", "'5'");
  ASSERT_TRUE(refresh_menu_versions(store(), 12));
  EXPECT_EQ(text("SELECT version FROM menu_items WHERE id = 1"), "5");
  ASSERT_TRUE(upsert_menu_items(store(), 12, {nlohmann::json{{"id", 1}, {"version", "7"}}}));
  ASSERT_TRUE(refresh_menu_versions(store(), 12));
  EXPECT_EQ(text("SELECT version FROM menu_items WHERE id = 1"), "7");

  // Item 2: two accepted changes; the one queued later wins even with the smaller id.
  add_change("z-first", 12, "menu.price", R"({"item_id":2})", "synced", "'8'");
  add_change("a-later", 12, "menu.toggle", R"({"item_id":2})", "duplicate", "'9'");
  // Item 3: only unusable rows.
  add_change("c1", 12, "menu.price", R"({"item_id":3})", "synced", "''");
  add_change("c2", 12, "menu.price", R"({"item_id":3})", "synced", "NULL");
  add_change("c3", 12, "menu.price", R"({"item_id":3})", "failed", "'99'");
  add_change("c4", 13, "menu.price", R"({"item_id":3})", "synced", "'99'");
  add_change("c5", 12, "order.update", R"({"item_id":3})", "synced", "'99'");
  // Item 4: empty version takes any accepted one; numeric order, not text order.
  add_change("d1", 12, "menu.price", R"({"item_id":4})", "synced", "'10'");
  ASSERT_TRUE(refresh_menu_versions(store(), 12));
  EXPECT_EQ(text("SELECT version FROM menu_items WHERE id = 2"), "9");
  EXPECT_EQ(text("SELECT version FROM menu_items WHERE id = 3"), "3");
  EXPECT_EQ(text("SELECT version FROM menu_items WHERE id = 4"), "10");
  ASSERT_TRUE(upsert_menu_items(store(), 12, {nlohmann::json{{"id", 4}, {"version", "9"}}}));
  ASSERT_TRUE(refresh_menu_versions(store(), 12));
  EXPECT_EQ(text("SELECT version FROM menu_items WHERE id = 4"), "10");
}

// The per-item statement (with the never-back rule) the set-based refresh must agree with.
constexpr const char* kReferenceMenuRefresh = R"sql(
UPDATE reference_items SET version = COALESCE((
  SELECT CASE WHEN version_is_newer(o.server_version, reference_items.version)
              THEN o.server_version ELSE reference_items.version END
    FROM outbox o
   WHERE o.business_id = reference_items.business_id
     AND o.kind IN ('menu.price','menu.toggle')
     AND o.status IN ('synced','duplicate')
     AND o.server_version IS NOT NULL AND o.server_version != ''
     AND json_extract(o.payload, '$.item_id') = reference_items.id
   ORDER BY o.rowid DESC LIMIT 1), version)
WHERE business_id = 12
)sql";

TEST_F(MenuStoreTest, RandomHistoriesAgreeWithThePerItemStatement) {
  std::mt19937 rng(1403);
  std::vector<nlohmann::json> items;
  for (int id = 1; id <= 60; ++id) {
    items.push_back(nlohmann::json{{"id", id}, {"version", std::to_string(rng() % 12)}});
  }
  ASSERT_TRUE(upsert_menu_items(store(), 12, items));
  ASSERT_TRUE(upsert_menu_items(store(), 13, items));
  const char* statuses[] = {"synced", "duplicate", "failed", "conflict", "pending"};
  const char* kinds[] = {"menu.price", "menu.toggle", "order.update"};
  exec("BEGIN");  // one commit for the whole history
  for (int n = 0; n < 400; ++n) {
    const int id = static_cast<int>(rng() % 70);
    std::string payload;
    switch (rng() % 4) {
      case 0:
        payload = R"({"item_id":")" + std::to_string(id) + "\"}";
        break;  // text id
      case 1:
        payload = R"({"item_id":)" + std::to_string(id) + ".0}";
        break;  // real id
      default:
        payload = R"({"item_id":)" + std::to_string(id) + "}";
        break;
    }
    const std::string version =
        rng() % 6 == 0 ? (rng() % 2 ? "NULL" : "''") : "'" + std::to_string(rng() % 15) + "'";
    add_change("o" + std::to_string(n), rng() % 5 == 0 ? 13 : 12, kinds[rng() % 3], payload,
               statuses[rng() % 5], version);
  }
  exec("COMMIT");
  exec("CREATE TABLE reference_items AS SELECT business_id, id, version FROM menu_items");
  exec(kReferenceMenuRefresh);
  ASSERT_TRUE(refresh_menu_versions(store(), 12));
  EXPECT_EQ(count("SELECT COUNT(*) FROM menu_items m JOIN reference_items r USING (business_id, "
                  "id) WHERE m.version IS NOT r.version"),
            0);
  EXPECT_GT(count("SELECT COUNT(*) FROM menu_items m JOIN reference_items r USING (business_id, "
                  "id) WHERE r.business_id = 12 AND m.version != '' AND m.version IS NOT NULL"),
            0);
}

}  // namespace
}  // namespace zelkor::storage_test
