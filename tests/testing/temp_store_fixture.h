// TempStoreTest: a GoogleTest fixture holding a TempStore for each test, with probes of its meta
// and its tables (store_probe.h's), for the tests of the layers above the store (printing, the
// print server, the cloud print worker). The store is opened before each test and removed after it.
// Ownership: the fixture owns the TempStore; store_ shares its Storage for the test's duration.
// Thread contract: the test's thread.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "storage/session_store.h"
#include "storage/storage.h"
#include "testing/store_probe.h"
#include "testing/temp_store.h"

namespace zelkor::test_support {

class TempStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto made = TempStore::create();
    ASSERT_TRUE(made) << app_error_text(made.error());
    temp_ = std::move(*made);
    dir_ = temp_->dir();
    store_ = temp_->shared_store();
  }

  void TearDown() override {
    store_.reset();
    temp_.reset();
  }

  Storage& store() { return *store_; }

  std::optional<std::string> meta(std::string_view key) {
    auto value = get_meta(*store_, key);
    EXPECT_TRUE(value);
    return value ? *value : std::nullopt;
  }

  void exec(const std::string& sql) { store_exec(*store_, sql); }
  std::int64_t count(const std::string& sql) { return store_count(*store_, sql); }

  std::unique_ptr<TempStore> temp_;
  std::filesystem::path dir_;
  std::shared_ptr<Storage> store_;
};

}  // namespace zelkor::test_support
