// A real encrypted store in a fresh temporary folder for the printing tests, opened with the
// in-memory data protection and a manual clock, removed again at the end of the test.
// Ownership: the fixture owns the folder and the shared Storage.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "core/clock.h"
#include "core/random.h"
#include "platform/fake_data_protection.h"
#include "storage/session_store.h"
#include "storage/statement.h"
#include "storage/storage.h"

namespace zelkor::test_support {

class TempStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    static std::atomic<int> counter{0};
    const char* base = std::getenv("ZELKOR_TEST_TMP");
    const std::filesystem::path root =
        base != nullptr ? base : std::filesystem::temp_directory_path();
    dir_ = root / ("printing-store-" + std::to_string(::getpid()) + "-" +
                   std::to_string(counter.fetch_add(1)));
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    auto opened = open_storage(dir_ / "pos.sqlite3", dir_ / "db.key",
                               StorageSeams{protection_, random_, clock_});
    ASSERT_TRUE(opened) << app_error_text(opened.error());
    store_ = std::move(*opened);
  }

  void TearDown() override {
    store_.reset();
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }

  Storage& store() { return *store_; }

  std::optional<std::string> meta(std::string_view key) {
    auto value = get_meta(*store_, key);
    EXPECT_TRUE(value);
    return value ? *value : std::nullopt;
  }

  void exec(const std::string& sql) {
    auto r = store_->with_connection([&](Connection& c) { return c.exec(sql); });
    ASSERT_TRUE(r) << r.error().message;
  }

  std::int64_t count(const std::string& sql) {
    auto r = store_->with_connection([&](Connection& c) -> DbResult<std::int64_t> {
      auto stmt = Statement::prepare(c, sql);
      if (!stmt) return fail(stmt.error());
      return query_count(*stmt);
    });
    return r ? *r : -1;
  }

  std::filesystem::path dir_;
  FakeDataProtection protection_;
  SequenceRandom random_{3};
  ManualClock clock_{from_unix_seconds(1740823200), 0};
  std::shared_ptr<Storage> store_;
};

}  // namespace zelkor::test_support
