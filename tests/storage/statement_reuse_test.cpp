// Statements kept for reuse on the store's connection: a text is compiled once and its
// statement serves every later prepare of that text with fresh bindings; a statement put back
// holds no read snapshot; two users of one text at once each get their own; a statement whose
// run failed serves again; the cache stays within its bound; and closing the store closes the
// database file although statements were kept.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "storage/session_store.h"
#include "store_fixture.h"

namespace zelkor::storage_test {
namespace {

using StatementReuseTest = StoreTest;

constexpr const char* kMetaRead = "SELECT value FROM meta WHERE key = ?1";

std::size_t idle_statements(Storage& store) {
  return store.with_connection([](Connection& c) { return c.statements()->idle_count(); });
}

// The value under `key` read through one prepare of kMetaRead, or "<no row>".
std::string read_meta(Connection& c, const std::string& key) {
  auto stmt = Statement::prepare(c, kMetaRead);
  EXPECT_TRUE(stmt);
  if (!stmt) return "";
  stmt->bind(1, key);
  auto row = stmt->step();
  EXPECT_TRUE(row);
  if (!row || !*row) return "<no row>";
  return stmt->text(0).value_or("");
}

TEST_F(StatementReuseTest, OneTextIsCompiledOnceAndTakesNewBindingsEachTime) {
  for (int i = 0; i < 5; ++i) {
    ASSERT_TRUE(set_meta(store(), "reuse_" + std::to_string(i), "value " + std::to_string(i)));
  }
  const std::size_t before = idle_statements(store());
  store().with_connection([&](Connection& c) {
    EXPECT_EQ(read_meta(c, "reuse_missing"), "<no row>");
    for (int i = 0; i < 5; ++i) {
      EXPECT_EQ(read_meta(c, "reuse_" + std::to_string(i)), "value " + std::to_string(i));
    }
    // A bound value does not stay behind for the next user of the text.
    auto stmt = Statement::prepare(c, kMetaRead);
    ASSERT_TRUE(stmt);
    auto row = stmt->step();
    ASSERT_TRUE(row);
    EXPECT_FALSE(*row);
  });
  EXPECT_EQ(idle_statements(store()), before + 1);
}

TEST_F(StatementReuseTest, AStatementLeftMidwayHoldsNoReadSnapshot) {
  ASSERT_TRUE(set_meta(store(), "snapshot_a", "1"));
  ASSERT_TRUE(set_meta(store(), "snapshot_b", "2"));
  const std::string walk = "SELECT key FROM meta WHERE key LIKE 'snapshot_%' ORDER BY key";
  store().with_connection([&](Connection& c) {
    auto stmt = Statement::prepare(c, walk);
    ASSERT_TRUE(stmt);
    auto row = stmt->step();  // one of two rows: the read is still open here
    ASSERT_TRUE(row && *row);
  });
  // Another connection writes; a snapshot kept open by the idle statement would hide its row.
  auto other = Connection::open(db_path_.string(), SQLITE_OPEN_READWRITE);
  ASSERT_TRUE(other);
  ASSERT_TRUE(other->exec(key_pragma(store().key())));
  ASSERT_TRUE(other->exec("INSERT INTO meta (key, value) VALUES ('snapshot_c', '3')"));
  EXPECT_EQ(count("SELECT COUNT(*) FROM meta WHERE key LIKE 'snapshot_%'"), 3);
  // And a full checkpoint, which waits for no reader, truncates the log.
  int log_frames = -1;
  int done_frames = -1;
  EXPECT_EQ(sqlite3_wal_checkpoint_v2(other->get(), nullptr, SQLITE_CHECKPOINT_TRUNCATE,
                                      &log_frames, &done_frames),
            SQLITE_OK);
}

TEST_F(StatementReuseTest, TwoUsersOfOneTextAtOnceEachHaveTheirOwn) {
  ASSERT_TRUE(set_meta(store(), "nested_outer", "outer"));
  ASSERT_TRUE(set_meta(store(), "nested_inner", "inner"));
  store().with_connection([&](Connection& c) {
    auto outer = Statement::prepare(c, kMetaRead);
    ASSERT_TRUE(outer);
    outer->bind(1, "nested_outer");
    auto row = outer->step();
    ASSERT_TRUE(row && *row);
    // The same text while the first is in the middle of its row.
    EXPECT_EQ(read_meta(c, "nested_inner"), "inner");
    EXPECT_EQ(outer->text(0).value_or(""), "outer");
  });
}

TEST_F(StatementReuseTest, AStatementWhoseRunFailedServesAgain) {
  const std::string insert = "INSERT INTO meta (key, value) VALUES (?1, ?2)";
  store().with_connection([&](Connection& c) {
    const struct {
      const char* key;
      bool written;
    } cases[] = {{"twice", true}, {"twice", false}, {"after_failure", true}};
    for (const auto& one : cases) {
      auto stmt = Statement::prepare(c, insert);
      ASSERT_TRUE(stmt);
      stmt->bind(1, one.key).bind(2, "v");
      EXPECT_EQ(stmt->run().has_value(), one.written) << one.key;
    }
  });
  EXPECT_EQ(count("SELECT COUNT(*) FROM meta WHERE key IN ('twice', 'after_failure')"), 2);
}

TEST_F(StatementReuseTest, TheCacheStaysWithinItsBound) {
  store().with_connection([&](Connection& c) {
    for (std::size_t i = 0; i < StatementCache::kCapacity + 20; ++i) {
      auto stmt = Statement::prepare(c, "SELECT " + std::to_string(i));
      ASSERT_TRUE(stmt);
      auto row = stmt->step();
      ASSERT_TRUE(row && *row);
      EXPECT_EQ(stmt->integer(0).value_or(-1), static_cast<std::int64_t>(i));
    }
    EXPECT_EQ(c.statements()->idle_count(), StatementCache::kCapacity);
  });
}

TEST_F(StatementReuseTest, ClosingTheStoreClosesTheFileThoughStatementsWereKept) {
  ASSERT_TRUE(set_meta(store(), "closing", "1"));
  ASSERT_TRUE(get_meta(store(), "closing"));
  ASSERT_GT(idle_statements(store()), 0u);
  std::filesystem::path log = db_path_;
  log += "-wal";
  ASSERT_TRUE(std::filesystem::exists(log));
  store_.reset();
  // The last connection of a database in write-ahead mode removes the log when it really closes.
  EXPECT_FALSE(std::filesystem::exists(log));
}

}  // namespace
}  // namespace zelkor::storage_test
