// The schema step: a new file, the version values, and the migration of a version-1 menu table.
#include "storage/schema.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "store_fixture.h"

namespace zelkor::storage_test {
namespace {

class SchemaTest : public StoreTest {
 protected:
  // Makes the key file, then replaces the database by one built by hand with `sql`.
  DatabaseKey key_from_file() {
    // Reads the sealed key file whole and unprotects it with the fixture's protection; a failed
    // unprotect fails the test and gives back a zeroed key.
    std::ifstream in(key_path_, std::ios::binary);
    std::vector<std::uint8_t> blob((std::istreambuf_iterator<char>(in)),
                                   std::istreambuf_iterator<char>());
    auto plain = protection_.unprotect(blob);
    DatabaseKey key{};
    EXPECT_TRUE(plain && plain->size() == key.size());
    if (plain) std::copy(plain->begin(), plain->end(), key.begin());
    return key;
  }

  void build_database(const std::string& sql) {
    // Opening the store once makes the key file when there is none yet; resetting then closes the
    // store so its files can be replaced.
    if (!std::filesystem::exists(key_path_)) (void)store();
    store_.reset();
    const DatabaseKey key = key_from_file();
    // The main file goes together with its log, shared-memory and -open companions, so nothing of
    // the store's own file is left to be opened alongside the hand-built one.
    for (const char* suffix : {"", "-wal", "-shm", "-open"}) {
      std::filesystem::remove(db_path_.string() + suffix);
    }
    auto conn = Connection::open(db_path_.string(), SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    ASSERT_TRUE(conn);
    ASSERT_TRUE(conn->exec(key_pragma(key)));
    auto r = conn->exec(sql);
    ASSERT_TRUE(r) << r.error().message;
  }
};

// The version-1 menu table: no composite key.
constexpr const char* kVersionOneMenu =
    "CREATE TABLE meta (key TEXT PRIMARY KEY, value TEXT NOT NULL);"
    "CREATE TABLE menu_items (business_id INTEGER NOT NULL, id INTEGER NOT NULL, "
    "name TEXT NOT NULL, category TEXT NOT NULL DEFAULT '', price INTEGER NOT NULL, "
    "is_active INTEGER NOT NULL DEFAULT 1, version TEXT NOT NULL DEFAULT '', "
    "updated_at TEXT NOT NULL);";

// A fresh store gets all eight listed tables and both indexes, with the version written as 2.
TEST_F(SchemaTest, NewFileGetsEveryTableAndIndex) {
  for (const char* table : {"meta", "pins", "device_session", "outbox", "local_documents",
                            "menu_items", "server_orders", "audit"}) {
    EXPECT_EQ(count(std::string("SELECT COUNT(*) FROM sqlite_schema WHERE type = 'table' AND "
                                "name = '") +
                    table + "'"),
              1)
        << table;
  }
  for (const char* index : {"outbox_status", "local_documents_day"}) {
    EXPECT_EQ(count(std::string("SELECT COUNT(*) FROM sqlite_schema WHERE type = 'index' AND "
                                "name = '") +
                    index + "'"),
              1)
        << index;
  }
  // This is also checked after the migrations below; the name must be absent from a new file too.
  EXPECT_EQ(count("SELECT COUNT(*) FROM sqlite_schema WHERE name = 'menu_items_scoped'"), 0);
  EXPECT_EQ(text("SELECT value FROM meta WHERE key = 'schema_version'"), "2");
}

// A CHECK constraint keeps the table to the single row with id 1, so the engine refuses an id of
// 2.
TEST_F(SchemaTest, DeviceSessionHoldsOnlyRowOne) {
  exec(
      "INSERT INTO device_session (id, business_id, device_uuid, user_id, user_name, token, "
      "lease_json, last_counter, last_server_time, updated_at) "
      "VALUES (1, 1, 'd', 1, 'u', 't', '{}', 0, 'x', 'x')");
  auto r = store().with_connection([](Connection& c) {
    return c.exec(
        "INSERT INTO device_session (id, business_id, device_uuid, user_id, "
        "user_name, token, lease_json, last_counter, last_server_time, updated_at) "
        "VALUES (2, 1, 'd', 1, 'u', 't', '{}', 0, 'x', 'x')");
  });
  ASSERT_FALSE(r);
  EXPECT_NE(r.error().message.find("CHECK constraint failed"), std::string::npos);
}

TEST_F(SchemaTest, VersionOneMenuIsRebuiltWithTheCompositeKey) {
  // The version-1 table has no key, so business 9 can hold id 4 twice, and businesses 7 and 8 can
  // share id 3.
  build_database(std::string(kVersionOneMenu) +
                 "INSERT INTO meta VALUES ('schema_version', '1');"
                 "INSERT INTO menu_items VALUES (7, 3, 'tea', 'hot', 100, 1, 'v1', 't');"
                 "INSERT INTO menu_items VALUES (8, 3, 'tea', 'hot', 200, 1, 'v1', 't');"
                 "INSERT INTO menu_items VALUES (9, 4, 'old', '', 1, 1, '', 't');"
                 "INSERT INTO menu_items VALUES (9, 4, 'new', '', 2, 0, '', 't');");
  EXPECT_EQ(text("SELECT value FROM meta WHERE key = 'schema_version'"), "2");
  EXPECT_EQ(count("SELECT price FROM menu_items WHERE business_id = 7 AND id = 3"), 100);
  EXPECT_EQ(count("SELECT price FROM menu_items WHERE business_id = 8 AND id = 3"), 200);
  // Of the two rows for business 9 and id 4, one is left: the one inserted last ('new', price 2,
  // inactive).
  EXPECT_EQ(count("SELECT COUNT(*) FROM menu_items WHERE business_id = 9"), 1);
  EXPECT_EQ(text("SELECT name FROM menu_items WHERE business_id = 9 AND id = 4"), "new");
  EXPECT_EQ(count("SELECT COUNT(*) FROM sqlite_schema WHERE name = 'menu_items_scoped'"), 0);
  // The composite key is in force now.
  auto dup = store().with_connection([](Connection& c) {
    return c.exec(
        "INSERT INTO menu_items (business_id, id, name, price, updated_at) "
        "VALUES (7, 3, 'x', 1, 't')");
  });
  EXPECT_FALSE(dup);
}

TEST_F(SchemaTest, StoredVersionDecidesMigration) {
  struct Case {
    const char* stored;
    bool migrated;      // the old table (without key) is rebuilt
    const char* after;  // the version text afterwards
  };
  // The stored text is read as a whole number. 1, 0 and -5 are below 2, so they migrate and their
  // text is replaced by 2. +2 reads as 2 and 17 is above it, so neither migrates and the text
  // stays as written.
  const Case cases[] = {
      {"1", true, "2"},    {"0", true, "2"},  {"-5", true, "2"},
      {"+2", false, "+2"}, {"2", false, "2"}, {"17", false, "17"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    build_database(std::string(kVersionOneMenu) + "INSERT INTO meta VALUES ('schema_version', '" +
                   c.stored + "');");
    EXPECT_EQ(text("SELECT value FROM meta WHERE key = 'schema_version'"), c.after);
    // A rebuilt table has the composite primary key.
    EXPECT_EQ(count("SELECT COUNT(*) FROM pragma_table_info('menu_items') WHERE pk > 0"),
              c.migrated ? 2 : 0);
    // Closes the store before the next case rebuilds the file.
    store_.reset();
  }
}

// With no version row, the row is added as 2, yet the keyless table stays as it was: a missing row
// is not read as version 1.
TEST_F(SchemaTest, MissingVersionRowIsAddedWithoutMigration) {
  build_database(kVersionOneMenu);
  EXPECT_EQ(text("SELECT value FROM meta WHERE key = 'schema_version'"), "2");
  EXPECT_EQ(count("SELECT COUNT(*) FROM pragma_table_info('menu_items') WHERE pk > 0"), 0);
}

TEST_F(SchemaTest, VersionThatIsNotAWholeNumberFailsEveryOpen) {
  // Empty, sign-only, space-led and too-large texts do not parse; the last is past the 64-bit
  // range. Each open then fails with the engine's unique-key message on meta.key.
  for (const char* stored : {"", "two", "+", " 2", "99999999999999999999"}) {
    SCOPED_TRACE(stored);
    build_database(std::string(kVersionOneMenu) + "INSERT INTO meta VALUES ('schema_version', '" +
                   stored + "');");
    auto r = open();
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().detail(), "UNIQUE constraint failed: meta.key");
  }
}

// The copy into the rebuilt table names columns this hand-made table lacks, so the open fails with
// the engine's no-such-column detail.
TEST_F(SchemaTest, FailedMigrationLeavesTheOldTable) {
  // A version-1 menu table missing a column the copy needs.
  build_database(
      "CREATE TABLE meta (key TEXT PRIMARY KEY, value TEXT NOT NULL);"
      "INSERT INTO meta VALUES ('schema_version', '1');"
      "CREATE TABLE menu_items (business_id INTEGER, id INTEGER, name TEXT);"
      "INSERT INTO menu_items VALUES (1, 2, 'kept');");
  auto r = open();
  ASSERT_FALSE(r);
  EXPECT_NE(r.error().detail().find("no such column"), std::string::npos) << r.error().payload();

  // Look at the file directly: the old table and its row are intact, no half-made table.
  auto conn = Connection::open(db_path_.string(), SQLITE_OPEN_READWRITE);
  ASSERT_TRUE(conn);
  const DatabaseKey key = key_from_file();
  ASSERT_TRUE(conn->exec(key_pragma(key)));
  auto stmt = Statement::prepare(*conn, "SELECT name FROM menu_items");
  ASSERT_TRUE(stmt);
  ASSERT_TRUE(*stmt->step());
  EXPECT_EQ(*stmt->text(0), "kept");
  auto scoped = Statement::prepare(
      *conn, "SELECT COUNT(*) FROM sqlite_schema WHERE name = 'menu_items_scoped'");
  ASSERT_TRUE(scoped);
  // Nothing of the rebuild is left over: the failed migration left the file as it was.
  EXPECT_EQ(*query_count(*scoped), 0);
}

// The rule is an optional sign, then digits only, within the signed 64-bit range. -2^63 is taken,
// while 2^63 is one past the top. Spaces, a decimal point or a 0x prefix are refused.
TEST(SchemaVersionText, WholeNumbers) {
  EXPECT_EQ(parse_schema_version("2"), 2);
  EXPECT_EQ(parse_schema_version("+2"), 2);
  EXPECT_EQ(parse_schema_version("-5"), -5);
  EXPECT_EQ(parse_schema_version("-9223372036854775808"), INT64_MIN);
  EXPECT_EQ(parse_schema_version("9223372036854775808"), std::nullopt);
  for (const char* bad : {"", "+", "-", " 1", "1 ", "1.0", "two", "0x2"}) {
    EXPECT_EQ(parse_schema_version(bad), std::nullopt) << bad;
  }
}

}  // namespace
}  // namespace zelkor::storage_test
