// Test helpers over a real store, shared by the fixtures of the store's tests and of the cashier
// operations' tests: a fresh temporary folder per test, and three one-statement probes run on
// the store's connection under its lock (a count, a text, a raw statement). Header only: it
// needs the storage layer, which the test server itself does not link.
// Thread contract: called from the test's thread; each probe holds the store's lock for its
// one statement.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "storage/connection.h"
#include "storage/statement.h"
#include "storage/storage.h"

namespace zelkor::test_support {

// <root>/<prefix>-<tag>-<pid>-<n>, emptied and created; the root is $ZELKOR_TEST_TMP when set,
// otherwise the system's temporary folder.
inline std::filesystem::path make_test_folder(const std::string& prefix, const std::string& tag) {
  static std::atomic<int> counter{0};
  const char* base = std::getenv("ZELKOR_TEST_TMP");
  std::filesystem::path root = base != nullptr ? base : std::filesystem::temp_directory_path();
  const auto dir = root / (prefix + "-" + tag + "-" + std::to_string(::getpid()) + "-" +
                           std::to_string(counter.fetch_add(1)));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir;
}

// A fresh folder named after the running test ("<prefix>-<suite>-<test>-...").
inline std::filesystem::path make_folder_for_current_test(const std::string& prefix) {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  return make_test_folder(prefix, std::string(info->test_suite_name()) + "-" + info->name());
}

// The folder and everything in it, ignoring failures (the test is over).
inline void remove_test_folder(const std::filesystem::path& dir) {
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
}

// The first column of the first row as an integer; fails the test and answers -1 when the
// query does not run.
inline std::int64_t store_count(Storage& store, const std::string& sql) {
  auto r = store.with_connection([&](Connection& c) -> DbResult<std::int64_t> {
    auto stmt = Statement::prepare(c, sql);
    if (!stmt) return fail(stmt.error());
    return query_count(*stmt);
  });
  EXPECT_TRUE(r) << (r ? "" : r.error().message) << "\n" << sql;
  return r ? *r : -1;
}

// The first column of the first row as text ("<null>" for NULL, "<no row>" without a row);
// fails the test and answers "" when the query does not run.
inline std::string store_text(Storage& store, const std::string& sql) {
  auto r = store.with_connection([&](Connection& c) -> DbResult<std::string> {
    auto stmt = Statement::prepare(c, sql);
    if (!stmt) return fail(stmt.error());
    auto row = stmt->step();
    if (!row) return fail(row.error());
    if (!*row) return std::string("<no row>");
    auto value = stmt->optional_text(0);
    if (!value) return fail(value.error());
    return value->value_or("<null>");
  });
  EXPECT_TRUE(r) << (r ? "" : r.error().message) << "\n" << sql;
  return r ? *r : std::string();
}

// Runs statements that answer no rows; a failure fails the test.
inline void store_exec(Storage& store, const std::string& sql) {
  auto r = store.with_connection([&](Connection& c) { return c.exec(sql); });
  ASSERT_TRUE(r) << r.error().message << "\n" << sql;
}

}  // namespace zelkor::test_support
