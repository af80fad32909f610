// PairedTiming: times an operation and its baseline alternately in one run (the order of the two
// swaps every round, so neither always runs on a warmer cache) and sums the samples up as the
// median of each, their spread and the median of the per-round ratios. The benchmarks print
// these figures; nothing is asserted. Header only.
// Thread contract: one thread; the functions timed run on it.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <vector>

namespace zelkor::test_support {

struct PairedFigures {
  double median_ms = 0;           // the operation
  double baseline_median_ms = 0;  // the baseline
  double spread_pct = 0;          // the operation's interquartile range, in % of its median
  double baseline_spread_pct = 0;
  double ratio = 0;  // median of operation / baseline over the rounds
};

class PairedTiming {
 public:
  // One round: both run once, in an order that alternates from round to round.
  template <class Operation, class Baseline>
  void round(Operation&& operation, Baseline&& baseline) {
    double op_ms = 0;
    double base_ms = 0;
    if (operations_.size() % 2 == 0) {
      op_ms = timed(operation);
      base_ms = timed(baseline);
    } else {
      base_ms = timed(baseline);
      op_ms = timed(operation);
    }
    operations_.push_back(op_ms);
    baselines_.push_back(base_ms);
    ratios_.push_back(base_ms > 0 ? op_ms / base_ms : 0);
  }

  PairedFigures figures() const {
    PairedFigures f;
    f.median_ms = quantile(operations_, 0.5);
    f.baseline_median_ms = quantile(baselines_, 0.5);
    f.spread_pct = spread(operations_);
    f.baseline_spread_pct = spread(baselines_);
    f.ratio = quantile(ratios_, 0.5);
    return f;
  }

 private:
  template <class F>
  static double timed(F& f) {
    const auto start = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
        .count();
  }
  static double quantile(std::vector<double> values, double q) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    return values[static_cast<std::size_t>(q * static_cast<double>(values.size() - 1) + 0.5)];
  }
  static double spread(const std::vector<double>& values) {
    const double median = quantile(values, 0.5);
    return median > 0 ? 100.0 * (quantile(values, 0.75) - quantile(values, 0.25)) / median : 0;
  }

  std::vector<double> operations_;
  std::vector<double> baselines_;
  std::vector<double> ratios_;
};

}  // namespace zelkor::test_support
