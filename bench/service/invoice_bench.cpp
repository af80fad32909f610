// The sales-invoice operation end to end (permit and cashier checks, line pricing, daily limit,
// local number, the document with its queued operation, the audit row, the sync-health
// recompute and the receipt) on a store holding 100,000 documents, beside the bare SQLCipher
// transaction that writes the same three rows on the same connection. BM_InvoiceAgainstBare
// runs both in turn and reports their ratio as a counter.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "api/api_client.h"
#include "core/clock.h"
#include "core/lease.h"
#include "core/random.h"
#include "service/app_state.h"
#include "service/local_invoices.h"
#include "storage/session_store.h"
#include "storage/statement.h"
#include "storage/storage.h"
#include "testing/fake_data_protection.h"

namespace zelkor {
namespace {

constexpr int kDocuments = 100'000;
constexpr std::int64_t kBusiness = 42;
constexpr std::int64_t kStartUnix = 1740823200;  // 2025-03-01T10:00:00Z
constexpr const char* kDevice = "d3b07384-d9a0-4c9b-8f3e-1a2b3c4d5e6f";

class InvoiceBench {
 public:
  InvoiceBench() {
    dir_ = std::filesystem::temp_directory_path() /
           ("zelkor-invoice-bench-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir_);
    auto opened = open_storage(dir_ / "pos.sqlite3", dir_ / "db.key",
                               StorageSeams{protection_, SystemRandom::instance(), clock_});
    if (!opened) std::abort();
    store_ = std::move(*opened);
    fill();
    auto client = new_api_client("http://127.0.0.1:9");
    if (!client) std::abort();
    state_ =
        new_app_state(store_, std::move(*client), AppStateSeams{clock_, SystemRandom::instance()});
    state_->set_unlocked_user(CurrentUser{7, "Sara"});
  }
  ~InvoiceBench() {
    state_.reset();
    store_.reset();
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }

  AppState& state() { return *state_; }
  Storage& store() { return *store_; }
  std::string next_uuid() { return "bare-" + std::to_string(next_++); }

 private:
  // 100,000 documents over 20 days (today among them), each with its synced operation, then
  // the device session with a permit in force for three days.
  void fill() {
    auto filled = store_->with_connection([&](Connection& c) -> DbResult<void> {
      auto tx = Transaction::begin(c);
      if (!tx) return fail(tx.error());
      auto doc = Statement::prepare(
          c,
          "INSERT INTO local_documents (client_uuid, business_id, device_id, user_id, kind, "
          "local_number, payload, total, server_id, state, local_date, created_at) VALUES (?1, "
          "42, ?2, 7, ?3, ?4, ?5, ?6, ?7, 'synced', ?8, '2025-02-20T10:00:00Z')");
      if (!doc) return fail(doc.error());
      auto op = Statement::prepare(
          c,
          "INSERT INTO outbox (client_uuid, business_id, device_id, user_id, kind, payload, "
          "client_created_at, status, server_id, server_version) VALUES (?1, 42, ?2, 7, ?3, ?4, "
          "'2025-02-20T10:00:00Z', 'synced', ?5, '1')");
      if (!op) return fail(op.error());
      for (int i = 0; i < kDocuments; ++i) {
        const std::string uuid = "doc-" + std::to_string(i);
        const char* kind = i % 3 == 0 ? "order" : i % 3 == 1 ? "invoice" : "expense";
        const std::string payload =
            R"({"items":[{"discount":0,"name":"Tea","qty":1.0,"unit_price":1000}],"total":1000})";
        const std::string day = "2025-02-" + std::to_string(10 + i % 20);
        doc->bind(1, uuid)
            .bind(2, kDevice)
            .bind(3, kind)
            .bind(4, "N-" + std::to_string(i))
            .bind(5, payload)
            .bind(6, std::int64_t{1000})
            .bind(7, static_cast<std::int64_t>(i + 1))
            .bind(8, i % 20 == 0 ? std::string("2025-03-01") : day);
        if (auto r = doc->run(); !r) return r;
        doc->reset();
        op->bind(1, uuid)
            .bind(2, kDevice)
            .bind(3, i % 3 == 0   ? "order.create"
                     : i % 3 == 1 ? "invoice.create"
                                  : "expense.create")
            .bind(4, payload)
            .bind(5, static_cast<std::int64_t>(i + 1));
        if (auto r = op->run(); !r) return r;
        op->reset();
      }
      return tx->commit();
    });
    if (!filled) std::abort();

    Lease lease;
    lease.lease_id = "bench";
    lease.business_id = kBusiness;
    lease.device_id = kDevice;
    lease.user_id = 7;
    lease.role = "cashier";
    lease.offline_profile = "universal_min";
    lease.offline_allowlist = {"invoice.create", "expense.create"};
    lease.limits = LeaseLimits{50, std::numeric_limits<std::int64_t>::max()};
    lease.issued_at = "2025-03-01T10:00:00Z";
    lease.lease_expires_at = "2025-03-04T10:00:00Z";
    lease.absolute_offline_until = "2025-03-08T10:00:00Z";
    lease.counter = 1;
    lease.nonce = "n";
    lease.signature = "not checked once stored";
    DeviceSession session;
    session.business_id = kBusiness;
    session.device_uuid = kDevice;
    session.user_id = 7;
    session.user_name = "Sara";
    session.token = "t";
    session.lease_json = lease_to_value(lease);
    if (!save_device_session(*store_, session)) std::abort();
  }

  std::filesystem::path dir_;
  FakeDataProtection protection_;
  ManualClock clock_{from_unix_seconds(kStartUnix), 1'000'000};
  std::shared_ptr<Storage> store_;
  std::unique_ptr<AppState> state_;
  std::int64_t next_ = 0;
};

InvoiceBench& bench() {
  static InvoiceBench instance;
  return instance;
}

const std::vector<InvoiceLine>& lines() {
  static const std::vector<InvoiceLine> l = {{"Latte", 2.0, 45000, 5000}, {"Water", 1.0, 300, 0}};
  return l;
}

void run_invoice(benchmark::State& state) {
  auto r = create_local_invoice(bench().state(), lines(), "cash");
  if (!r) state.SkipWithError("invoice refused");
  benchmark::DoNotOptimize(r);
}

// The same rows as one invoice (document, queued operation, audit row) in a bare transaction,
// statements prepared once.
class BareInvoiceWriter {
 public:
  explicit BareInvoiceWriter(sqlite3* db) : db_(db) {
    sqlite3_prepare_v2(db,
                       "INSERT INTO local_documents (client_uuid, business_id, device_id, "
                       "user_id, kind, local_number, payload, total, server_id, server_version, "
                       "state, local_date, created_at) VALUES (?1, 42, ?2, 7, 'invoice', "
                       "'INV-d3b07384-x', ?3, 85300, NULL, NULL, 'pending', '2025-03-01', "
                       "'2025-03-01T10:00:00Z')",
                       -1, &doc_, nullptr);
    sqlite3_prepare_v2(db,
                       "INSERT INTO outbox (client_uuid, business_id, device_id, user_id, kind, "
                       "payload, base_version, client_created_at, status, attempts, last_error, "
                       "server_id, server_version, processed_at) VALUES (?1, 42, ?2, 7, "
                       "'invoice.create', ?3, NULL, '2025-03-01T10:00:00Z', 'pending', 0, NULL, "
                       "NULL, NULL, NULL)",
                       -1, &op_, nullptr);
    sqlite3_prepare_v2(db,
                       "INSERT INTO audit (business_id, user_id, event, payload, created_at) "
                       "VALUES (42, 7, 'offline_invoice', ?1, '2025-03-01T10:00:00Z')",
                       -1, &audit_, nullptr);
  }
  ~BareInvoiceWriter() {
    sqlite3_finalize(doc_);
    sqlite3_finalize(op_);
    sqlite3_finalize(audit_);
  }
  bool write(const std::string& uuid) {
    static const std::string payload =
        R"({"items":[{"discount":5000,"name":"Latte","qty":2.0,"unit_price":45000},)"
        R"({"discount":0,"name":"Water","qty":1.0,"unit_price":300}],)"
        R"("local_number":"INV-d3b07384-x","payment_method":"cash","total":85300})";
    const std::string audit = R"({"client_uuid":")" + uuid + R"(","total":85300})";
    bool ok = sqlite3_exec(db_, "BEGIN DEFERRED", nullptr, nullptr, nullptr) == SQLITE_OK;
    for (sqlite3_stmt* s : {doc_, op_}) {
      sqlite3_bind_text(s, 1, uuid.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_text(s, 2, kDevice, -1, SQLITE_STATIC);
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
  sqlite3* db_;
  sqlite3_stmt* doc_ = nullptr;
  sqlite3_stmt* op_ = nullptr;
  sqlite3_stmt* audit_ = nullptr;
};

void BM_CreateLocalInvoice(benchmark::State& state) {
  bench();
  for (auto _ : state) run_invoice(state);
}
BENCHMARK(BM_CreateLocalInvoice);

void BM_BareInvoiceTransaction(benchmark::State& state) {
  InvoiceBench& b = bench();
  b.store().with_connection([&](Connection& c) {
    BareInvoiceWriter writer(c.get());
    for (auto _ : state) {
      if (!writer.write(b.next_uuid())) state.SkipWithError("bare transaction failed");
    }
  });
}
BENCHMARK(BM_BareInvoiceTransaction);

// Both in turn in the same run; the counters give the mean time of each and their ratio.
void BM_InvoiceAgainstBare(benchmark::State& state) {
  using Clock = std::chrono::steady_clock;
  InvoiceBench& b = bench();
  Clock::duration operation{};
  Clock::duration bare{};
  for (auto _ : state) {
    const auto t0 = Clock::now();
    run_invoice(state);
    const auto t1 = Clock::now();
    const bool ok = b.store().with_connection([&](Connection& c) {
      BareInvoiceWriter writer(c.get());
      const auto s0 = Clock::now();
      const bool written = writer.write(b.next_uuid());
      bare += Clock::now() - s0;
      return written;
    });
    operation += t1 - t0;
    if (!ok) state.SkipWithError("bare transaction failed");
  }
  const double n = static_cast<double>(state.iterations());
  const double op_us = std::chrono::duration<double, std::micro>(operation).count() / n;
  const double bare_us = std::chrono::duration<double, std::micro>(bare).count() / n;
  state.counters["invoice_us"] = op_us;
  state.counters["bare_us"] = bare_us;
  state.counters["ratio"] = bare_us > 0 ? op_us / bare_us : 0.0;
}
BENCHMARK(BM_InvoiceAgainstBare);

}  // namespace
}  // namespace zelkor
