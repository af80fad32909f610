// The sales-invoice operation end to end (permit and cashier checks, line pricing, daily limit,
// local number, the document with its queued operation and audit row, the sync-health recompute
// and the receipt) on stores holding 1,000, 10,000 and 100,000 documents, timed in turn with the
// bare SQLCipher transaction that writes the same three rows on the same connection. Each size
// builds its own store; only twenty of the history's documents are dated today. A second row adds
// the checkpoint after every invoice.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "bench_register.h"
#include "paired_counters.h"
#include "service/local_invoices.h"
#include "storage/statement.h"
#include "testing/paired_timing.h"

namespace zelkor {
namespace {

using bench_support::check;

// The same rows as one invoice (document, queued operation, audit row) in one bare transaction,
// statements prepared once.
class BareInvoiceWriter {
 public:
  explicit BareInvoiceWriter(sqlite3* db) : db_(db) {
    prepare(
        "INSERT INTO local_documents (client_uuid, business_id, device_id, user_id, kind, "
        "local_number, payload, total, server_id, server_version, state, local_date, created_at) "
        "VALUES (?1, 42, ?2, 7, 'invoice', 'INV-d3b07384-x', ?3, 85300, NULL, NULL, 'pending', "
        "'2025-03-01', '2025-03-01T10:00:00Z')",
        &doc_);
    prepare(
        "INSERT INTO outbox (client_uuid, business_id, device_id, user_id, kind, payload, "
        "base_version, client_created_at, status, attempts, last_error, server_id, "
        "server_version, processed_at) VALUES (?1, 42, ?2, 7, 'invoice.create', ?3, NULL, "
        "'2025-03-01T10:00:00Z', 'pending', 0, NULL, NULL, NULL, NULL)",
        &op_);
    prepare(
        "INSERT INTO audit (business_id, user_id, event, payload, created_at) "
        "VALUES (42, 7, 'offline_invoice', ?1, '2025-03-01T10:00:00Z')",
        &audit_);
  }
  ~BareInvoiceWriter() {
    sqlite3_finalize(doc_);
    sqlite3_finalize(op_);
    sqlite3_finalize(audit_);
  }
  BareInvoiceWriter(const BareInvoiceWriter&) = delete;
  BareInvoiceWriter& operator=(const BareInvoiceWriter&) = delete;

  bool write(const std::string& uuid) {
    static const std::string payload =
        R"({"items":[{"discount":5000,"name":"Latte","qty":2.0,"unit_price":45000},)"
        R"({"discount":0,"name":"Water","qty":1.0,"unit_price":300}],)"
        R"("local_number":"INV-d3b07384-x","payment_method":"cash","total":85300})";
    const std::string audit = R"({"client_uuid":")" + uuid + R"(","total":85300})";
    bool ok = sqlite3_exec(db_, "BEGIN DEFERRED", nullptr, nullptr, nullptr) == SQLITE_OK;
    for (sqlite3_stmt* s : {doc_, op_}) {
      sqlite3_bind_text(s, 1, uuid.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_text(s, 2, test_support::kSampleDevice, -1, SQLITE_STATIC);
      sqlite3_bind_text(s, 3, payload.c_str(), -1, SQLITE_STATIC);
      ok = sqlite3_step(s) == SQLITE_DONE && ok;
      sqlite3_reset(s);
    }
    sqlite3_bind_text(audit_, 1, audit.c_str(), -1, SQLITE_TRANSIENT);
    ok = sqlite3_step(audit_) == SQLITE_DONE && ok;
    sqlite3_reset(audit_);
    return sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK && ok;
  }

 private:
  void prepare(const char* sql, sqlite3_stmt** stmt) {
    check(sqlite3_prepare_v2(db_, sql, -1, stmt, nullptr) == SQLITE_OK, sql);
  }

  sqlite3* db_;
  sqlite3_stmt* doc_ = nullptr;
  sqlite3_stmt* op_ = nullptr;
  sqlite3_stmt* audit_ = nullptr;
};

// Measured: create_local_invoice, and with `settle` the checkpoint after it that folds it into
// the main file. Baseline: the bare transaction of the same rows, without a checkpoint.
void time_invoices(benchmark::State& state, bool settle) {
  test_support::HistoryShape shape;
  shape.documents = static_cast<int>(state.range(0));
  shape.today_documents = 20;
  bench_support::OfflineRegister reg(shape, "universal_min");
  const std::vector<InvoiceLine> lines = {{"Latte", 2.0, 45000, 5000}, {"Water", 1.0, 300, 0}};
  std::int64_t bare = 0;
  std::unique_ptr<BareInvoiceWriter> writer;
  reg.store().with_connection(
      [&](Connection& c) { writer = std::make_unique<BareInvoiceWriter>(c.get()); });
  if (settle) check(reg.store().checkpoint().has_value(), "first checkpoint");
  test_support::PairedTiming timing;
  for (auto _ : state) {
    timing.round(
        [&] {
          auto made = create_local_invoice(reg.state(), lines, "cash");
          check(made.has_value(), "invoice");
          if (settle) check(reg.store().checkpoint().has_value(), "checkpoint");
          benchmark::DoNotOptimize(made);
        },
        [&] {
          const bool ok = reg.store().with_connection(
              [&](Connection&) { return writer->write("bare-" + std::to_string(bare++)); });
          check(ok, "bare transaction");
        });
  }
  bench_support::set_paired_counters(state, timing.figures());
}

void BM_CreateInvoice(benchmark::State& state) { time_invoices(state, false); }
BENCHMARK(BM_CreateInvoice)->Apply(bench_support::over_history_sizes);

// The most the register could pay for its checkpoints: one after every sale (it makes one after
// a sync, at lock, at sign-out and at exit).
void BM_CreateInvoiceSettled(benchmark::State& state) { time_invoices(state, true); }
BENCHMARK(BM_CreateInvoiceSettled)->Apply(bench_support::over_history_sizes);

}  // namespace
}  // namespace zelkor
