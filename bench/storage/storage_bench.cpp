// The store's write and numbering statements on stores holding 1,000, 10,000 and 100,000
// documents with their operations and audit rows, each timed in turn with its baseline in one
// run: writing one document with its operation (and the triggers that keep the tallies) against
// the bare two-insert transaction on the same connection, and the local number against the
// count over every document of the kind that it replaces. Each size builds its own store.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "paired_counters.h"
#include "storage/document_store.h"
#include "storage/statement.h"
#include "storage/storage.h"
#include "testing/bench_history.h"
#include "testing/paired_timing.h"
#include "testing/temp_store.h"

namespace zelkor {
namespace {

// Prints which step failed to stderr and aborts, so a store that could not be built or a write
// that failed ends the whole run instead of timing the wrong thing.
void check(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "storage_bench: %s failed\n", what);
    std::abort();
  }
}

// Builds a fresh temporary store and writes a history of `documents` documents, twenty of them
// dated today. The caller takes ownership, and the `Storage&` it hands out stays valid only while
// the returned TempStore is held.
std::unique_ptr<test_support::TempStore> store_with_history(int documents) {
  auto made = test_support::TempStore::create({.prefix = "zelkor-storage-bench"});
  check(made.has_value(), "store");
  test_support::HistoryShape shape;
  shape.documents = documents;
  shape.today_documents = 20;
  check(test_support::write_history((*made)->store(), shape).has_value(), "history");
  return std::move(*made);
}

// An invoice whose client_uuid is "bench-" followed by `n`, so distinct `n` give distinct
// documents. Every other field, the local number included, is the same on each call.
LocalDocument new_document(std::int64_t n) {
  LocalDocument d;
  d.client_uuid = "bench-" + std::to_string(n);
  d.business_id = test_support::kSampleBusiness;
  d.device_id = test_support::kSampleDevice;
  d.user_id = test_support::kSampleCashier;
  d.kind = DocumentKind::invoice;
  d.local_number = "INV-d3b07384-x";
  d.payload = R"({"items":[{"name":"tea","qty":1.0,"unit_price":1000}],"total":1000})";
  d.total = 1000;
  d.local_date = "2025-03-01";
  d.created_at = "2025-03-01T10:00:00Z";
  return d;
}

// The same two inserts in a bare transaction, statements prepared once.
class BareDocumentWriter {
 public:
  // Both inserts are prepared once on the raw connection, and only ?1 (client_uuid), ?2 (device)
  // and ?3 (payload) are bound per write. The remaining columns are literals, so the bare rows
  // match the measured ones in shape. A failed prepare aborts through check.
  explicit BareDocumentWriter(sqlite3* db) : db_(db) {
    check(sqlite3_prepare_v2(db,
                             "INSERT INTO local_documents (client_uuid, business_id, device_id, "
                             "user_id, kind, local_number, payload, total, server_id, "
                             "server_version, state, local_date, created_at) VALUES (?1, 42, ?2, "
                             "7, 'invoice', 'INV-d3b07384-x', ?3, 1000, NULL, NULL, 'pending', "
                             "'2025-03-01', '2025-03-01T10:00:00Z')",
                             -1, &doc_, nullptr) == SQLITE_OK,
          "prepare document");
    check(sqlite3_prepare_v2(db,
                             "INSERT INTO outbox (client_uuid, business_id, device_id, user_id, "
                             "kind, payload, base_version, client_created_at, status, attempts, "
                             "last_error, server_id, server_version, processed_at) VALUES (?1, "
                             "42, ?2, 7, 'invoice.create', ?3, NULL, '2025-03-01T10:00:00Z', "
                             "'pending', 0, NULL, NULL, NULL, NULL)",
                             -1, &op_, nullptr) == SQLITE_OK,
          "prepare operation");
  }
  // Finalizes the statements. It has to run while the connection they were prepared on is still
  // open.
  ~BareDocumentWriter() {
    sqlite3_finalize(doc_);
    sqlite3_finalize(op_);
  }
  BareDocumentWriter(const BareDocumentWriter&) = delete;
  BareDocumentWriter& operator=(const BareDocumentWriter&) = delete;

  // Runs BEGIN, both inserts, then COMMIT. It returns true only if all four succeed.
  bool write(const LocalDocument& d) {
    bool ok = sqlite3_exec(db_, "BEGIN DEFERRED", nullptr, nullptr, nullptr) == SQLITE_OK;
    // The step is evaluated before `&& ok`, so a failed first insert still lets the second one
    // run. COMMIT is attempted whatever happened.
    for (sqlite3_stmt* s : {doc_, op_}) {
      sqlite3_bind_text(s, 1, d.client_uuid.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_text(s, 2, d.device_id.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_text(s, 3, d.payload.c_str(), -1, SQLITE_TRANSIENT);
      ok = sqlite3_step(s) == SQLITE_DONE && ok;
      // The reset makes each statement ready to step again on the next write. SQLITE_TRANSIENT
      // copies the bound strings, so `d` may go away afterwards.
      sqlite3_reset(s);
    }
    return sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK && ok;
  }

 private:
  sqlite3* db_;
  sqlite3_stmt* doc_ = nullptr;
  sqlite3_stmt* op_ = nullptr;
};

// Measured: insert_document_with_outbox. Baseline: the bare transaction of the same two rows.
void BM_InsertDocument(benchmark::State& state) {
  auto temp = store_with_history(static_cast<int>(state.range(0)));
  Storage& store = temp->store();
  std::unique_ptr<BareDocumentWriter> writer;
  // The writer is built on the store's own connection, so the baseline is timed on the same
  // connection and encryption as the measured insert.
  store.with_connection(
      [&](Connection& c) { writer = std::make_unique<BareDocumentWriter>(c.get()); });
  std::int64_t next = 0;
  test_support::PairedTiming timing;
  for (auto _ : state) {
    // `next` advances twice per round, so the measured document takes the even number and the bare
    // one the odd number. In the first round these are "bench-0" and "bench-1", so no client_uuid
    // repeats across either writer.
    const LocalDocument mine = new_document(next++);
    const LocalDocument bare = new_document(next++);
    timing.round([&] { check(insert_document_with_outbox(store, mine).has_value(), "insert"); },
                 [&] {
                   check(store.with_connection([&](Connection&) { return writer->write(bare); }),
                         "bare insert");
                 });
  }
  // Finalizes the bare writer's statements before `temp` closes the store.
  writer.reset();
  bench_support::set_paired_counters(state, timing.figures());
}
BENCHMARK(BM_InsertDocument)->Apply(bench_support::over_history_sizes);

// Measured: next_local_number. Baseline: counting every document of the kind, as it once did.
void BM_LocalNumber(benchmark::State& state) {
  auto temp = store_with_history(static_cast<int>(state.range(0)));
  Storage& store = temp->store();
  test_support::PairedTiming timing;
  for (auto _ : state) {
    timing.round(
        [&] {
          auto number = next_local_number(store, test_support::kSampleBusiness,
                                          test_support::kSampleDevice, DocumentKind::invoice);
          check(number.has_value(), "local number");
          benchmark::DoNotOptimize(number);
        },
        [&] {
          // The baseline counts every invoice of the business across all devices, so its cost
          // follows the size of the history. The measured call is also given the device.
          auto counted = store.with_connection([&](Connection& c) -> DbResult<std::int64_t> {
            auto stmt = ZELKOR_TRY(Statement::prepare(
                c, "SELECT COUNT(*) FROM local_documents WHERE business_id = ?1 AND kind = ?2"));
            // The kind is bound as its stored text, "invoice", matching the literal the documents
            // are written with.
            stmt.bind(1, test_support::kSampleBusiness).bind(2, "invoice");
            return query_count(stmt);
          });
          check(counted.has_value(), "count");
          benchmark::DoNotOptimize(counted);
        });
  }
  bench_support::set_paired_counters(state, timing.figures());
}
// Runs once per history size from over_history_sizes, each with its own store.
BENCHMARK(BM_LocalNumber)->Apply(bench_support::over_history_sizes);

}  // namespace
}  // namespace zelkor
