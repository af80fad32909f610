// Shared helpers of the store's tests: a fresh temporary folder per test, a store opened in it
// with an in-memory data protection and a manual clock, and a raw keyed connection for looking
// at (or damaging) the file behind the store's back.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "core/clock.h"
#include "core/random.h"
#include "platform/fake_data_protection.h"
#include "storage/connection.h"
#include "storage/database_key.h"
#include "storage/statement.h"
#include "storage/storage.h"

namespace zelkor::storage_test {

inline std::filesystem::path make_temp_folder(const std::string& tag) {
  static std::atomic<int> counter{0};
  const char* base = std::getenv("ZELKOR_TEST_TMP");
  std::filesystem::path root = base != nullptr ? base : std::filesystem::temp_directory_path();
  const auto dir = root / ("store-" + tag + "-" + std::to_string(::getpid()) + "-" +
                           std::to_string(counter.fetch_add(1)));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir;
}

// 2025-03-01T10:00:00Z
inline WallTime fixed_time() { return from_unix_seconds(1740823200); }

class StoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir_ = make_temp_folder(std::string(info->test_suite_name()) + "-" + info->name());
    db_path_ = dir_ / "data" / "pos.sqlite3";
    key_path_ = dir_ / "data" / "db.key";
  }
  void TearDown() override {
    store_.reset();
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }

  Result<std::shared_ptr<Storage>> open() {
    return open_storage(db_path_, key_path_, StorageSeams{protection_, random_, clock_});
  }
  // Opens the store into store_, failing the test when it does not open.
  Storage& store() {
    if (!store_) {
      auto opened = open();
      if (!opened) {
        ADD_FAILURE() << "open failed: " << opened.error().payload();
        std::abort();
      }
      store_ = std::move(*opened);
    }
    return *store_;
  }

  // Runs one statement on the store's connection under its lock.
  void exec(const std::string& sql) {
    auto r = store().with_connection([&](Connection& c) { return c.exec(sql); });
    ASSERT_TRUE(r) << r.error().message << "\n" << sql;
  }
  std::int64_t count(const std::string& sql) {
    auto r = store().with_connection([&](Connection& c) -> DbResult<std::int64_t> {
      auto stmt = Statement::prepare(c, sql);
      if (!stmt) return fail(stmt.error());
      return query_count(*stmt);
    });
    EXPECT_TRUE(r) << (r ? "" : r.error().message);
    return r ? *r : -1;
  }
  std::string text(const std::string& sql) {
    auto r = store().with_connection([&](Connection& c) -> DbResult<std::string> {
      auto stmt = Statement::prepare(c, sql);
      if (!stmt) return fail(stmt.error());
      auto row = stmt->step();
      if (!row) return fail(row.error());
      if (!*row) return std::string("<no row>");
      auto v = stmt->optional_text(0);
      if (!v) return fail(v.error());
      return v->value_or("<null>");
    });
    EXPECT_TRUE(r) << (r ? "" : r.error().message);
    return r ? *r : std::string();
  }

  std::filesystem::path dir_;
  std::filesystem::path db_path_;
  std::filesystem::path key_path_;
  FakeDataProtection protection_;
  SequenceRandom random_{7};
  ManualClock clock_{fixed_time(), 0};
  std::shared_ptr<Storage> store_;
};

}  // namespace zelkor::storage_test
