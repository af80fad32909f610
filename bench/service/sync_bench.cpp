// The sync run end to end against the project's test server on loopback, on real encrypted
// stores: one run pushing 50 new operations on a store that already holds 300,000 accepted
// (historical) operations with their documents, and the draining of 10,000 pending operations
// (runs of at most 50 until none is left).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "api/api_client.h"
#include "api/http_library.h"
#include "core/clock.h"
#include "core/random.h"
#include "service/app_state.h"
#include "service/sign_in.h"
#include "service/sync_run.h"
#include "storage/connection.h"
#include "storage/document_store.h"
#include "storage/report_queries.h"
#include "storage/session_store.h"
#include "storage/storage.h"
#include "test_server.h"
#include "testing/fake_data_protection.h"

namespace zelkor {
namespace {

namespace ts = test_support;

constexpr std::int64_t kBusiness = 42;  // the test server's business
constexpr std::int64_t kCashier = 7;

void check(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "sync_bench: %s failed\n", what);
    std::abort();
  }
}

// A signed-in register on a fresh store, talking to its own test server.
struct BenchRegister {
  std::filesystem::path dir;
  ManualClock clock{from_unix_seconds(1'767'225'600), 1'000'000};
  SequenceRandom random{9};
  FakeDataProtection protection;
  std::unique_ptr<ts::TestServer> server;
  std::shared_ptr<Storage> store;
  std::unique_ptr<AppState> state;
  std::string device;
  int next_document = 0;

  explicit BenchRegister(const std::string& tag) {
    check(init_http_library().has_value(), "http library");
    dir = std::filesystem::temp_directory_path() /
          ("zelkor-sync-bench-" + tag + "-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    ts::TestServerOptions options;
    options.clock = &clock;
    options.seed_menu = true;
    auto started = ts::TestServer::start(options);
    check(started.has_value(), "test server");
    server = std::move(*started);
    auto opened =
        open_storage(dir / "pos.sqlite3", dir / "db.key", StorageSeams{protection, random, clock});
    check(opened.has_value(), "store");
    store = std::move(*opened);
    auto client = new_api_client(server->base_url());
    check(client.has_value(), "client");
    state = new_app_state(store, std::move(*client), AppStateSeams{clock, random});
    check(sign_in_online(*state, SignInRequest{"cashier", "secret", "1234", std::nullopt})
              .has_value(),
          "login");
    auto session = load_device_session(*store);
    check(session && session->has_value(), "session");
    device = (*session)->device_uuid;
  }

  ~BenchRegister() {
    state.reset();
    store.reset();
    server.reset();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }

  // `count` accepted invoices with their operations, written in one statement each.
  void add_history(int count) {
    const std::string n = std::to_string(count);
    const std::string sql =
        "BEGIN;"
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
        n +
        ") INSERT INTO local_documents (client_uuid, business_id, device_id, user_id, kind, "
        "local_number, payload, total, server_id, server_version, state, local_date, created_at) "
        "SELECT printf('h%07d-0000-4000-8000-000000000000', i), 42, '" +
        device +
        "', 7, 'invoice', printf('INV-h-%07d', i), '{\"total\":1000}', 1000, i, NULL, "
        "'synced', '2025-06-01', '2025-06-01T08:00:00Z' FROM n;"
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
        n +
        ") INSERT INTO outbox (client_uuid, business_id, device_id, user_id, kind, payload, "
        "base_version, client_created_at, status, attempts, last_error, server_id, "
        "server_version, processed_at) "
        "SELECT printf('h%07d-0000-4000-8000-000000000000', i), 42, '" +
        device +
        "', 7, 'invoice.create', '{\"total\":1000}', NULL, '2025-06-01T08:00:00Z', 'synced', 1, "
        "NULL, i, '1', '' FROM n;"
        "COMMIT;";
    auto done = store->with_connection([&](Connection& c) { return c.exec(sql); });
    check(done.has_value(), "history");
  }

  // `count` new invoices waiting to be pushed, as the invoice operation writes them.
  void add_pending(int count) {
    for (int i = 0; i < count; ++i) {
      char uuid[40];
      std::snprintf(uuid, sizeof uuid, "%08x-0000-4000-8000-%012d", next_document, next_document);
      LocalDocument doc;
      doc.client_uuid = uuid;
      doc.business_id = kBusiness;
      doc.device_id = device;
      doc.user_id = kCashier;
      doc.kind = "invoice";
      doc.local_number = "INV-b-" + std::to_string(next_document);
      doc.payload = R"({"items":[{"name":"tea","qty":1,"unit_price":1000}],"total":1000})";
      doc.total = 1000;
      doc.local_date = "2026-01-01";
      doc.created_at = "2026-01-01T08:00:00Z";
      check(insert_document_with_outbox(*store, doc).has_value(), "pending document");
      ++next_document;
    }
  }

  std::int64_t unsent() {
    auto counts = outbox_backlog_counts(*store, kBusiness);
    check(counts.has_value(), "counts");
    return counts->unsent;
  }
};

// One run pushing 50 operations beside 300,000 accepted ones.
void BM_SyncRunOnLargeHistory(benchmark::State& state) {
  static BenchRegister reg("history");
  static const bool filled = (reg.add_history(300'000), true);
  (void)filled;
  for (auto _ : state) {
    state.PauseTiming();
    reg.add_pending(50);
    state.ResumeTiming();
    check(run_sync(*reg.state).has_value(), "sync run");
  }
  check(reg.unsent() == 0, "all pushed");
  state.SetItemsProcessed(state.iterations() * 50);
}
BENCHMARK(BM_SyncRunOnLargeHistory)->Unit(benchmark::kMillisecond)->Iterations(20);

// 10,000 pending operations drained by consecutive runs.
void BM_DrainTenThousandPending(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    auto reg = std::make_unique<BenchRegister>("drain");
    reg->add_pending(10'000);
    state.ResumeTiming();
    int runs = 0;
    while (reg->unsent() > 0) {
      check(run_sync(*reg->state).has_value(), "sync run");
      ++runs;
    }
    state.counters["runs"] = runs;
    state.PauseTiming();
    reg.reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * 10'000);
}
BENCHMARK(BM_DrainTenThousandPending)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
}  // namespace zelkor
