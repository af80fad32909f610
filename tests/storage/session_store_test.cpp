// Meta settings, the device session, PIN rows and the audit trail.
#include "storage/session_store.h"

#include <gtest/gtest.h>

#include "store_fixture.h"

namespace zelkor::storage_test {
namespace {

using SessionStoreTest = StoreTest;

// Every field is set, the optional sync time and cursor included, so a round trip compares them
// all.
DeviceSession sample_session() {
  DeviceSession s;
  s.business_id = 12;
  s.device_uuid = "3f2a91c0-1111-4222-8333-444455556666";
  s.user_id = 5;
  s.user_name = "cashier";
  s.token = "tok";
  s.lease_json = nlohmann::json{{"business_id", 12}, {"counter", 3}};
  s.last_counter = 3;
  s.last_server_time = "2025-03-01T09:00:00Z";
  s.last_sync_at = "2025-03-01T09:30:00Z";
  s.cursor = "c-1";
  return s;
}

TEST_F(SessionStoreTest, MetaKeysAreExactAndUpserted) {
  // With no row, the call succeeds and holds an empty value; it is not an error.
  auto absent = get_meta(store(), "device_uuid");
  ASSERT_TRUE(absent);
  EXPECT_FALSE(absent->has_value());
  ASSERT_TRUE(set_meta(store(), "device_uuid", "first"));
  // The second set overwrites the first; the row count below shows there is still one row.
  ASSERT_TRUE(set_meta(store(), "device_uuid", "second"));
  EXPECT_EQ(get_meta(store(), "device_uuid")->value_or(""), "second");
  // Keys are matched exactly, case included.
  EXPECT_FALSE(get_meta(store(), "DEVICE_UUID")->has_value());
  EXPECT_EQ(count("SELECT COUNT(*) FROM meta WHERE key = 'device_uuid'"), 1);
  // Values travel as bound text, quotes and all.
  ASSERT_TRUE(set_meta(store(), "it's", "a 'quoted'; DROP TABLE meta; --"));
  // Quotes, a semicolon and a comment marker come back unchanged, and the table survives.
  EXPECT_EQ(get_meta(store(), "it's")->value_or(""), "a 'quoted'; DROP TABLE meta; --");
}

TEST_F(SessionStoreTest, SessionRoundTripAndKeptSyncMarkers) {
  EXPECT_FALSE(load_device_session(store())->has_value());
  const DeviceSession first = sample_session();
  ASSERT_TRUE(save_device_session(store(), first));
  auto loaded = load_device_session(store());
  ASSERT_TRUE(loaded && loaded->has_value());
  EXPECT_EQ(**loaded, first);
  // updated_at comes from the fixture clock, not from any field of the session; the lease is
  // stored as compact JSON.
  EXPECT_EQ(text("SELECT updated_at FROM device_session"), "2025-03-01T10:00:00Z");
  EXPECT_EQ(text("SELECT lease_json FROM device_session"), R"({"business_id":12,"counter":3})");

  // A later save without sync time or cursor keeps the stored ones; everything else changes.
  DeviceSession second = first;
  second.token = "tok-2";
  second.last_counter = 4;
  second.last_sync_at.reset();
  second.cursor.reset();
  // 90 seconds on from 10:00:00 gives the 10:01:30 checked below.
  clock_.advance(std::chrono::seconds(90));
  ASSERT_TRUE(save_device_session(store(), second));
  auto again = load_device_session(store());
  ASSERT_TRUE(again && again->has_value());
  EXPECT_EQ((*again)->token, "tok-2");
  EXPECT_EQ((*again)->last_counter, 4);
  EXPECT_EQ((*again)->last_sync_at, first.last_sync_at);
  EXPECT_EQ((*again)->cursor, first.cursor);
  EXPECT_EQ(text("SELECT updated_at FROM device_session"), "2025-03-01T10:01:30Z");
  // Still one row: the save replaces the session rather than adding one.
  EXPECT_EQ(count("SELECT COUNT(*) FROM device_session"), 1);
}

// A lease that is not valid JSON loads as an empty object rather than failing the load.
TEST_F(SessionStoreTest, SessionLeaseThatIsNotJsonLoadsAsEmptyObject) {
  ASSERT_TRUE(save_device_session(store(), sample_session()));
  exec("UPDATE device_session SET lease_json = '{\"unclosed\": 1'");
  auto loaded = load_device_session(store());
  ASSERT_TRUE(loaded && loaded->has_value());
  EXPECT_EQ((*loaded)->lease_json, nlohmann::json::object());
}

TEST_F(SessionStoreTest, SessionColumnOfTheWrongTypeFailsTheLoad) {
  ASSERT_TRUE(save_device_session(store(), sample_session()));
  // The engine's loose column types let the text be stored; the load's read of that column then
  // fails and names it in the detail.
  exec("UPDATE device_session SET last_counter = 'many'");
  auto loaded = load_device_session(store());
  ASSERT_FALSE(loaded);
  EXPECT_EQ(loaded.error().kind(), ErrorKind::storage);
  EXPECT_NE(loaded.error().detail().find("last_counter"), std::string::npos);
}

TEST_F(SessionStoreTest, SessionWithUnwritableLeaseWritesNothing) {
  DeviceSession s = sample_session();
  s.lease_json = nlohmann::json{{"name", std::string("\xff\xfe")}};  // not UTF-8
  // The lease cannot be turned into JSON text, so the save fails as internal, and no row is
  // written.
  auto r = save_device_session(store(), s);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().kind(), ErrorKind::internal);
  EXPECT_EQ(count("SELECT COUNT(*) FROM device_session"), 0);
}

TEST_F(SessionStoreTest, PinRowsAndFailures) {
  exec(
      "INSERT INTO pins (business_id, user_id, user_name, pin_hash, failures, locked_until, "
      "updated_at) VALUES (12, 5, 'cashier', '$argon2id$x', 0, NULL, 'x')");
  auto pin = load_pin(store(), 12, 5);
  ASSERT_TRUE(pin && pin->has_value());
  // A NULL locked_until reads back as no value.
  EXPECT_EQ(**pin, (PinRecord{12, 5, "cashier", "$argon2id$x", 0, std::nullopt}));
  EXPECT_FALSE(load_pin(store(), 12, 6)->has_value());

  // 4294967295 is the largest unsigned 32-bit value. It and the lock time are stored and read back
  // exactly, and updated_at is set from the fixture clock.
  ASSERT_TRUE(update_pin_failures(store(), 12, 5, 4294967295u, 1740823500));
  pin = load_pin(store(), 12, 5);
  ASSERT_TRUE(pin && pin->has_value());
  EXPECT_EQ((*pin)->failures, 4294967295u);
  EXPECT_EQ((*pin)->locked_until, 1740823500);
  EXPECT_EQ(text("SELECT updated_at FROM pins"), "2025-03-01T10:00:00Z");

  // Passing no lock time clears the stored one.
  ASSERT_TRUE(update_pin_failures(store(), 12, 5, 0, std::nullopt));
  EXPECT_FALSE((*load_pin(store(), 12, 5))->locked_until.has_value());

  // No row: nothing changes, no failure.
  EXPECT_TRUE(update_pin_failures(store(), 99, 1, 3, std::nullopt));
  // No row was added for business 99.
  EXPECT_EQ(count("SELECT COUNT(*) FROM pins"), 1);

  // Failures outside the unsigned 32-bit range are a read failure.
  for (const char* bad : {"-1", "4294967296", "'x'", "2.5"}) {
    SCOPED_TRACE(bad);
    // Each value is written straight over the one row; text and real values fail as well as
    // out-of-range integers.
    exec(std::string("UPDATE pins SET failures = ") + bad);
    auto r = load_pin(store(), 12, 5);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().kind(), ErrorKind::storage);
  }
}

// Rows take ids 1 and 2 in insertion order. The payload's keys come back sorted, as the JSON
// library orders object keys, with no spaces.
TEST_F(SessionStoreTest, AuditRowsAreCompactJsonWithTheirTime) {
  ASSERT_TRUE(insert_audit(store(), 12, 5, "offline_unlock", nlohmann::json::object()));
  ASSERT_TRUE(insert_audit(store(), 12, 5, "sync",
                           nlohmann::json{{"synced", 2}, {"conflicts", 0}, {"failed", 1}}));
  EXPECT_EQ(text("SELECT payload FROM audit WHERE id = 1"), "{}");
  EXPECT_EQ(text("SELECT payload FROM audit WHERE id = 2"),
            R"({"conflicts":0,"failed":1,"synced":2})");
  EXPECT_EQ(text("SELECT created_at FROM audit WHERE id = 2"), "2025-03-01T10:00:00Z");
  EXPECT_EQ(count("SELECT business_id FROM audit WHERE id = 2"), 12);
}

}  // namespace
}  // namespace zelkor::storage_test
