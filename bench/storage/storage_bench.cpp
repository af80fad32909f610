// The store's hot statements on a store holding 100,000 documents and 300,000 outbox rows:
// writing one document with its operation (beside the bare two-insert transaction on the same
// connection, for the ratio), the document state refresh (full, scoped to a sync run's 50 rows,
// and over the documents of problem operations), the local number, the daily offline amount and
// the per-document lookups.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "storage/document_states.h"
#include "storage/document_store.h"
#include "storage/menu_store.h"
#include "storage/statement.h"
#include "storage/storage.h"
#include "testing/temp_store.h"

namespace zelkor {
namespace {

constexpr int kDocuments = 100'000;
constexpr int kOrderEdits = 150'000;
constexpr int kMenuChanges = 50'000;
constexpr int kMenuItems = 500;
constexpr std::int64_t kBusiness = 12;

struct BenchStore {
  std::unique_ptr<test_support::TempStore> temp;
  std::shared_ptr<Storage> store;
  std::int64_t next_uuid = 0;

  BenchStore() {
    auto opened = test_support::TempStore::create({.prefix = "zelkor-storage-bench"});
    if (!opened) std::abort();
    temp = std::move(*opened);
    store = temp->shared_store();
    fill();
  }
  ~BenchStore() {
    store.reset();
    temp.reset();
  }

  // The whole history in one transaction.
  void fill() {
    auto filled = store->with_connection([&](Connection& c) -> DbResult<void> {
      auto tx = Transaction::begin(c);
      if (!tx) return fail(tx.error());
      auto doc = Statement::prepare(
          c,
          "INSERT INTO local_documents (client_uuid, business_id, device_id, user_id, kind, "
          "local_number, payload, total, server_id, state, local_date, created_at) "
          "VALUES (?1, ?2, 'dev', 5, ?3, ?4, ?5, ?6, ?7, 'synced', ?8, '2025-01-01T10:00:00Z')");
      if (!doc) return fail(doc.error());
      auto op = Statement::prepare(
          c,
          "INSERT INTO outbox (client_uuid, business_id, device_id, user_id, kind, payload, "
          "client_created_at, status, server_id, server_version) "
          "VALUES (?1, ?2, 'dev', 5, ?3, ?4, '2025-01-01T10:00:00Z', ?5, ?6, ?7)");
      if (!op) return fail(op.error());
      for (int i = 0; i < kDocuments; ++i) {
        const std::string uuid = "doc-" + std::to_string(i);
        const char* kind = i % 3 == 0 ? "order" : i % 3 == 1 ? "invoice" : "expense";
        const std::string payload =
            R"({"lines":[{"name":"tea","qty":1}],"total":)" + std::to_string(1000 + i % 500) + "}";
        const std::string date = "2025-01-" + std::to_string(10 + i % 20);
        doc->bind(1, uuid)
            .bind(2, kBusiness)
            .bind(3, kind)
            .bind(4, "N-" + std::to_string(i))
            .bind(5, payload)
            .bind(6, static_cast<std::int64_t>(1000 + i % 500))
            .bind(7, static_cast<std::int64_t>(i + 1))
            .bind(8, date);
        if (auto r = doc->run(); !r) return r;
        doc->reset();
        op->bind(1, uuid)
            .bind(2, kBusiness)
            .bind(3, i % 3 == 0 ? "order.create" : "invoice.create")
            .bind(4, payload)
            .bind(5, i % 1000 == 0 ? "pending" : "synced")
            .bind(6, static_cast<std::int64_t>(i + 1))
            .bind(7, std::string("1"));
        if (auto r = op->run(); !r) return r;
        op->reset();
      }
      for (int i = 0; i < kOrderEdits; ++i) {
        const int order = (i * 3) % kDocuments;  // orders are the documents 0, 3, 6, ...
        const std::string payload =
            R"({"local_uuid":"doc-)" + std::to_string(order - order % 3) + R"(","total":1)" + "}";
        op->bind(1, "edit-" + std::to_string(i))
            .bind(2, kBusiness)
            .bind(3, "order.update")
            .bind(4, payload)
            .bind(5, i % 997 == 0 ? "failed" : "synced")
            .bind_null(6)
            .bind(7, std::to_string(2 + i / kDocuments));
        if (auto r = op->run(); !r) return r;
        op->reset();
      }
      for (int i = 0; i < kMenuChanges; ++i) {
        const std::string payload =
            R"({"item_id":)" + std::to_string(1 + i % kMenuItems) + R"(,"price":100})";
        op->bind(1, "menu-" + std::to_string(i))
            .bind(2, kBusiness)
            .bind(3, i % 2 ? "menu.price" : "menu.toggle")
            .bind(4, payload)
            .bind(5, "synced")
            .bind_null(6)
            .bind(7, std::to_string(1 + i / kMenuItems));
        if (auto r = op->run(); !r) return r;
        op->reset();
      }
      return tx->commit();
    });
    if (!filled) std::abort();
    std::vector<nlohmann::json> items;
    for (int id = 1; id <= kMenuItems; ++id) {
      items.push_back(nlohmann::json{{"id", id}, {"name", "item"}, {"price", 100}});
    }
    if (!upsert_menu_items(*store, kBusiness, items)) std::abort();
  }

  LocalDocument new_document() {
    LocalDocument d;
    d.client_uuid = "bench-" + std::to_string(next_uuid++);
    d.business_id = kBusiness;
    d.device_id = "dev";
    d.user_id = 5;
    d.kind = "invoice";
    d.local_number = "INV-dev-x";
    d.payload = R"({"lines":[{"name":"tea","qty":1}],"total":1000})";
    d.total = 1000;
    d.local_date = "2025-03-01";
    d.created_at = "2025-03-01T10:00:00Z";
    return d;
  }
};

BenchStore& bench_store() {
  static BenchStore instance;
  return instance;
}

void BM_InsertDocumentWithOutbox(benchmark::State& state) {
  BenchStore& b = bench_store();
  for (auto _ : state) {
    const LocalDocument d = b.new_document();
    if (!insert_document_with_outbox(*b.store, d)) state.SkipWithError("insert failed");
  }
}
BENCHMARK(BM_InsertDocumentWithOutbox);

// The same two inserts in a bare transaction on the same connection, statements kept prepared.
void BM_BareTwoInsertTransaction(benchmark::State& state) {
  BenchStore& b = bench_store();
  b.store->with_connection([&](Connection& c) {
    sqlite3* db = c.get();
    sqlite3_stmt* doc = nullptr;
    sqlite3_stmt* op = nullptr;
    sqlite3_prepare_v2(db,
                       "INSERT INTO local_documents (client_uuid, business_id, device_id, "
                       "user_id, kind, local_number, payload, total, server_id, server_version, "
                       "state, local_date, created_at) VALUES (?1, 12, 'dev', 5, 'invoice', "
                       "'INV-dev-x', ?2, 1000, NULL, NULL, 'pending', '2025-03-01', "
                       "'2025-03-01T10:00:00Z')",
                       -1, &doc, nullptr);
    sqlite3_prepare_v2(db,
                       "INSERT INTO outbox (client_uuid, business_id, device_id, user_id, kind, "
                       "payload, base_version, client_created_at, status, attempts, last_error, "
                       "server_id, server_version, processed_at) VALUES (?1, 12, 'dev', 5, "
                       "'invoice.create', ?2, NULL, '2025-03-01T10:00:00Z', 'pending', 0, NULL, "
                       "NULL, NULL, NULL)",
                       -1, &op, nullptr);
    const std::string payload = R"({"lines":[{"name":"tea","qty":1}],"total":1000})";
    for (auto _ : state) {
      const std::string uuid = "bare-" + std::to_string(b.next_uuid++);
      sqlite3_exec(db, "BEGIN DEFERRED", nullptr, nullptr, nullptr);
      for (sqlite3_stmt* s : {doc, op}) {
        sqlite3_bind_text(s, 1, uuid.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(s, 2, payload.c_str(), -1, SQLITE_TRANSIENT);
        if (sqlite3_step(s) != SQLITE_DONE) state.SkipWithError("bare insert failed");
        sqlite3_reset(s);
      }
      sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    }
    sqlite3_finalize(doc);
    sqlite3_finalize(op);
  });
}
BENCHMARK(BM_BareTwoInsertTransaction);

void BM_RefreshDocumentStates(benchmark::State& state) {
  BenchStore& b = bench_store();
  for (auto _ : state) {
    if (!refresh_document_states(*b.store)) state.SkipWithError("refresh failed");
  }
}
BENCHMARK(BM_RefreshDocumentStates)->Unit(benchmark::kMillisecond);

// What a sync run writes back at most: 50 operations, half creating rows, half order edits.
void BM_RefreshDocumentStatesForFiftyRows(benchmark::State& state) {
  BenchStore& b = bench_store();
  std::vector<std::string> uuids;
  for (int i = 0; i < 25; ++i) {
    uuids.push_back("doc-" + std::to_string(i * 3001));
    uuids.push_back("edit-" + std::to_string(i * 5003));
  }
  for (auto _ : state) {
    if (!refresh_document_states_for(*b.store, uuids)) state.SkipWithError("refresh failed");
  }
}
BENCHMARK(BM_RefreshDocumentStatesForFiftyRows)->Unit(benchmark::kMicrosecond);

// The documents of the history's failed operations (one order edit in 997).
void BM_RefreshProblemDocumentStates(benchmark::State& state) {
  BenchStore& b = bench_store();
  for (auto _ : state) {
    if (!refresh_problem_document_states(*b.store)) state.SkipWithError("refresh failed");
  }
}
BENCHMARK(BM_RefreshProblemDocumentStates)->Unit(benchmark::kMicrosecond);

void BM_NextLocalNumber(benchmark::State& state) {
  BenchStore& b = bench_store();
  for (auto _ : state) {
    auto n = next_local_number(*b.store, kBusiness, "3f2a91c0-1111", "invoice");
    benchmark::DoNotOptimize(n);
  }
}
BENCHMARK(BM_NextLocalNumber)->Unit(benchmark::kMicrosecond);

void BM_DailyOfflineAmount(benchmark::State& state) {
  BenchStore& b = bench_store();
  for (auto _ : state) {
    auto n = daily_offline_amount(*b.store, kBusiness, "2025-01-15");
    benchmark::DoNotOptimize(n);
  }
}
BENCHMARK(BM_DailyOfflineAmount)->Unit(benchmark::kMicrosecond);

void BM_CountUnsentForDocument(benchmark::State& state) {
  BenchStore& b = bench_store();
  for (auto _ : state) {
    auto n = count_unsent_for_document(*b.store, kBusiness, "doc-300");
    benchmark::DoNotOptimize(n);
  }
}
BENCHMARK(BM_CountUnsentForDocument)->Unit(benchmark::kMicrosecond);

void BM_LatestServerVersion(benchmark::State& state) {
  BenchStore& b = bench_store();
  for (auto _ : state) {
    auto v = latest_server_version(*b.store, kBusiness, "doc-300");
    benchmark::DoNotOptimize(v);
  }
}
BENCHMARK(BM_LatestServerVersion)->Unit(benchmark::kMicrosecond);

void BM_MenuUpsertOneItem(benchmark::State& state) {
  BenchStore& b = bench_store();
  const std::vector<nlohmann::json> items = {
      nlohmann::json{{"id", 7}, {"name", "item"}, {"price", 120}, {"version", "1000"}}};
  for (auto _ : state) {
    if (!upsert_menu_items(*b.store, kBusiness, items)) state.SkipWithError("upsert failed");
  }
}
BENCHMARK(BM_MenuUpsertOneItem)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace zelkor
