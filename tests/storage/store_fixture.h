// Shared helpers of the store's tests (the probes are store_probe.h's): an unopened TempStore per
// test, its files in "data" below its folder, opened on first use with the TempStore's in-memory
// data protection, random source and manual clock, and the paths of those files for looking at
// (or damaging) them behind the store's back.
// Ownership: the fixture owns the TempStore; store_ is the store the test opened, closed before
// the folder goes.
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
#include "testing/temp_store.h"

namespace zelkor::storage_test {

class StoreTest : public ::testing::Test {
 protected:
  StoreTest()
      : temp_(test_support::TempStore::unopened({.prefix = "store",
                                                 .tag = test_support::current_test_tag(),
                                                 .files_folder = "data",
                                                 .random_seed = 7})),
        dir_(temp_->dir()),
        db_path_(temp_->database_path()),
        key_path_(temp_->key_path()),
        protection_(temp_->protection()),
        random_(temp_->random()),
        clock_(temp_->clock()) {}

  Result<std::shared_ptr<Storage>> open() { return temp_->open(); }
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

  std::unique_ptr<test_support::TempStore> temp_;
  std::filesystem::path dir_;
  std::filesystem::path db_path_;
  std::filesystem::path key_path_;
  FakeDataProtection& protection_;
  SequenceRandom& random_;
  ManualClock& clock_;
  std::shared_ptr<Storage> store_;  // after temp_, so it is closed first
};

}  // namespace zelkor::storage_test
