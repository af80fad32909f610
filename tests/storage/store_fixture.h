// Shared helpers of the store's tests (the probes are store_probe.h's): a fresh temporary folder
// per test, a store opened in it with an in-memory data protection and a manual clock, and a raw
// keyed connection for looking at (or damaging) the file behind the store's back.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "core/clock.h"
#include "core/random.h"
#include "storage/connection.h"
#include "storage/database_key.h"
#include "storage/statement.h"
#include "storage/storage.h"
#include "testing/fake_data_protection.h"
#include "testing/store_probe.h"

namespace zelkor::storage_test {

// 2025-03-01T10:00:00Z
inline WallTime fixed_time() { return from_unix_seconds(1740823200); }

class StoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = test_support::make_folder_for_current_test("store");
    db_path_ = dir_ / "data" / "pos.sqlite3";
    key_path_ = dir_ / "data" / "db.key";
  }
  void TearDown() override {
    store_.reset();
    test_support::remove_test_folder(dir_);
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
  void exec(const std::string& sql) { test_support::store_exec(store(), sql); }
  std::int64_t count(const std::string& sql) { return test_support::store_count(store(), sql); }
  std::string text(const std::string& sql) { return test_support::store_text(store(), sql); }

  std::filesystem::path dir_;
  std::filesystem::path db_path_;
  std::filesystem::path key_path_;
  FakeDataProtection protection_;
  SequenceRandom random_{7};
  ManualClock clock_{fixed_time(), 0};
  std::shared_ptr<Storage> store_;
};

}  // namespace zelkor::storage_test
