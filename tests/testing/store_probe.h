// Test helpers over a real store, shared by the fixtures of the store's tests and of the cashier
// operations' tests: the running test's name as the tag of its store's folder, and three
// one-statement probes run on the store's connection under its lock (a count, a text, a raw
// statement). Header only, for GoogleTest binaries.
// Thread contract: called from the test's thread; each probe holds the store's lock for its
// one statement.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "storage/connection.h"
#include "storage/statement.h"
#include "storage/storage.h"

namespace zelkor::test_support {

// The running test's name as a folder tag ("<suite>-<test>"), for the store's folder of a test.
inline std::string current_test_tag() {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  return std::string(info->test_suite_name()) + "-" + info->name();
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
