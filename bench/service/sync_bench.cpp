// The sync run end to end against the project's test server on loopback, on real encrypted
// stores: one run pushing 50 new operations on a store that already holds 5,000 or 50,000
// accepted menu changes (or 100,000 accepted documents), timed in turn with the same run on a
// store without that history; and the draining of 10,000 pending operations (runs of at most 50
// until none is left). Every register has its own store and its own server.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "api/api_client.h"
#include "api/http_library.h"
#include "core/clock.h"
#include "core/random.h"
#include "paired_counters.h"
#include "service/app_state.h"
#include "service/sign_in.h"
#include "service/sync_run.h"
#include "storage/connection.h"
#include "storage/document_store.h"
#include "storage/report_queries.h"
#include "storage/session_store.h"
#include "storage/storage.h"
#include "test_server.h"
#include "testing/bench_history.h"
#include "testing/paired_timing.h"
#include "testing/temp_store.h"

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

// A signed-in register on a fresh store (TempStore), talking to its own test server.
struct BenchRegister {
  std::unique_ptr<test_support::TempStore> temp;
  std::unique_ptr<ts::TestServer> server;
  std::shared_ptr<Storage> store;
  std::unique_ptr<AppState> state;
  std::string device;
  int next_document = 0;

  explicit BenchRegister(const std::string& tag) {
    check(init_http_library().has_value(), "http library");
    auto made = test_support::TempStore::create({.prefix = "zelkor-sync-bench-" + tag,
                                                 .random_seed = 9,
                                                 .wall = from_unix_seconds(1'767'225'600),
                                                 .counted_seconds = 1'000'000});
    check(made.has_value(), "store");
    temp = std::move(*made);
    store = temp->shared_store();
    ts::TestServerOptions options;
    options.clock = &temp->clock();
    options.seed_menu = true;
    auto started = ts::TestServer::start(options);
    check(started.has_value(), "test server");
    server = std::move(*started);
    auto client = new_api_client(server->base_url());
    check(client.has_value(), "client");
    state = new_app_state(store, std::move(*client), AppStateSeams{temp->clock(), temp->random()});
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
    temp.reset();
  }

  // The history written as an old register holds it: accepted documents and menu changes.
  void add_history(int documents, int menu_changes) {
    test_support::HistoryShape shape;
    shape.device_id = device;
    shape.documents = documents;
    shape.menu_changes = menu_changes;
    shape.today = "2026-01-01";
    check(test_support::write_history(*store, shape).has_value(), "history");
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
      doc.kind = DocumentKind::invoice;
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

// Measured: a run pushing 50 operations on a register with the history. Baseline: the same run
// on a register without it.
void BM_SyncRunOverHistory(benchmark::State& state) {
  BenchRegister reg("history");
  BenchRegister fresh("fresh");
  reg.add_history(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  test_support::PairedTiming timing;
  for (auto _ : state) {
    reg.add_pending(50);
    fresh.add_pending(50);
    timing.round([&] { check(run_sync(*reg.state).has_value(), "sync run"); },
                 [&] { check(run_sync(*fresh.state).has_value(), "baseline sync run"); });
  }
  check(reg.unsent() == 0 && fresh.unsent() == 0, "all pushed");
  bench_support::set_paired_counters(state, timing.figures());
}
BENCHMARK(BM_SyncRunOverHistory)
    ->ArgNames({"documents", "menu_changes"})
    ->Args({0, 5'000})
    ->Args({0, 50'000})
    ->Args({100'000, 0})
    ->Iterations(30)
    ->Unit(benchmark::kMillisecond);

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
