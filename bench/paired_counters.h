// The counters every paired benchmark prints, in the names scripts/bench.sh reads: the medians of
// the operation and its baseline in milliseconds, their spreads (interquartile range in % of the
// median) and the median of the per-round ratios; and the history sizes they run at.
#pragma once

#include <benchmark/benchmark.h>

#include "testing/paired_timing.h"

namespace zelkor::bench_support {

inline void set_paired_counters(benchmark::State& state, const test_support::PairedFigures& f) {
  state.counters["median_ms"] = f.median_ms;
  state.counters["baseline_ms"] = f.baseline_median_ms;
  state.counters["spread_pct"] = f.spread_pct;
  state.counters["baseline_spread_pct"] = f.baseline_spread_pct;
  state.counters["ratio"] = f.ratio;
}

// The history sizes every store benchmark runs at (its one argument: documents), with the
// rounds of its paired timing.
inline void over_history_sizes(benchmark::internal::Benchmark* b) {
  b->Arg(1'000)->Arg(10'000)->Arg(100'000)->Iterations(200)->Unit(benchmark::kMillisecond);
}

}  // namespace zelkor::bench_support
