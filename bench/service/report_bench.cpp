// The offline report (the page asks for it every 15 seconds, and every other command waits
// behind it) on stores holding 1,000, 10,000 and 100,000 documents with their operations and
// audit rows, timed in turn with the same report on a store of 1,000 documents: the ratio shows
// whether the report grows with the history. Each benchmark builds both of its stores.
#include <benchmark/benchmark.h>

#include "bench_register.h"
#include "paired_counters.h"
#include "service/offline_report.h"

namespace zelkor {
namespace {

using bench_support::check;

test_support::HistoryShape history_of(int documents) {
  test_support::HistoryShape shape;
  shape.documents = documents;
  shape.today_documents = 20;
  shape.menu_changes = documents / 2;
  return shape;
}

// Measured: build_offline_report at the size. Baseline: the same on 1,000 documents.
void BM_OfflineReport(benchmark::State& state) {
  bench_support::OfflineRegister reg(history_of(static_cast<int>(state.range(0))), "food_full");
  bench_support::OfflineRegister small(history_of(1'000), "food_full");
  test_support::PairedTiming timing;
  for (auto _ : state) {
    timing.round(
        [&] {
          auto report = build_offline_report(reg.store());
          check(report.has_value(), "report");
          benchmark::DoNotOptimize(report);
        },
        [&] {
          auto report = build_offline_report(small.store());
          check(report.has_value(), "baseline report");
          benchmark::DoNotOptimize(report);
        });
  }
  bench_support::set_paired_counters(state, timing.figures());
}
BENCHMARK(BM_OfflineReport)->Apply(bench_support::over_history_sizes);

}  // namespace
}  // namespace zelkor
