// What the register records reaches the store's main file without waiting for the engine's own
// threshold (a thousand pages, far more than a day of sales): after each sync (the page's
// heartbeat and the cashier's sync), and when the register is locked, the main file alone,
// read without its write-ahead log, holds every order recorded before. A log lost with the
// machine then loses nothing before the last of these.
#include <gtest/gtest.h>

#include "app_fixture.h"
#include "storage/connection.h"
#include "storage/database_key.h"
#include "storage/statement.h"

namespace zelkor::app_test {
namespace {

using SettlingTest = AppTest;

// The orders in the main file alone: opened read-only as an unchanging file, so the engine looks
// at no write-ahead log.
std::int64_t orders_in_main_file(const std::filesystem::path& db, const DatabaseKey& key) {
  auto conn = Connection::open("file:" + db.string() + "?immutable=1",
                               SQLITE_OPEN_READONLY | SQLITE_OPEN_URI);
  if (!conn || !conn->exec(key_pragma(key))) return -1;
  auto stmt =
      Statement::prepare(*conn, "SELECT COUNT(*) FROM local_documents WHERE kind = 'order'");
  if (!stmt) return -1;  // before any copy the main file holds no tables at all
  auto n = query_count(*stmt);
  return n ? *n : -1;
}

TEST_F(SettlingTest, EachSyncAndTheLockLeaveTheOrdersInTheMainFile) {
  login();
  const json menu = ok("menu");
  ASSERT_FALSE(menu.empty());
  const json line = {{"name", menu[0]["name"]}, {"qty", 1}, {"unit_price", 0}, {"discount", 0}};
  const std::filesystem::path db = dir_ / "data" / "pos.sqlite3";
  const DatabaseKey key = state().store().key();

  int recorded = 0;
  for (const char* settling : {"heartbeat", "sync_now", "lock"}) {
    SCOPED_TRACE(settling);
    ok("create_order", {{"table", "5"}, {"items", {line}}, {"note", ""}});
    ++recorded;
    EXPECT_LT(orders_in_main_file(db, key), recorded);  // in the log alone until then
    call(settling);
    EXPECT_EQ(orders_in_main_file(db, key), recorded);
  }
}

}  // namespace
}  // namespace zelkor::app_test
