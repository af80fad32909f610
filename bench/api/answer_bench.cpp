// How long the server link takes over large answers (reading a pull answer of many orders
// through the strict envelope reader and the record reader), and the command surface writing a
// day's report.
#include <benchmark/benchmark.h>

#include <string>

#include "api/answer_decoding.h"
#include "surface/view_json.h"

namespace {

using nlohmann::json;

// Builds a success envelope whose data holds a cursor, an empty menu and the given number of
// orders, serialized once with dump; ids, client uuids and totals each step by one per order, so
// no two orders are alike, and each order carries one line.
std::string pull_body(int orders) {
  json data = {{"cursor", "1234"}, {"orders", json::array()}, {"menu", json::array()}};
  for (int i = 0; i < orders; ++i) {
    data["orders"].push_back({{"id", i},
                              {"client_uuid", "c0ffee00-0000-4000-8000-" + std::to_string(i)},
                              {"status", "pending"},
                              {"total", 125000 + i},
                              {"lines", {{{"name", "چای"}, {"qty", 2}, {"unit_price", 15000}}}}});
  }
  return json{{"success", true}, {"data", data}}.dump();
}

void BM_DecodePullAnswer(benchmark::State& state) {
  // The body is built before the loop, so only decode_pull_response is timed; the answer is given
  // status 200.
  const zelkor::HttpAnswer answer{200, pull_body(static_cast<int>(state.range(0)))};
  for (auto _ : state) {
    auto pulled = zelkor::decode_pull_response(answer);
    benchmark::DoNotOptimize(pulled);
  }
  // Throughput counts the whole body once per iteration, so 5000 orders report proportionally more
  // bytes than 100.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(answer.body.size()));
}
BENCHMARK(BM_DecodePullAnswer)->Arg(100)->Arg(5000);

void BM_WriteDailyReport(benchmark::State& state) {
  zelkor::DailyReport report;
  // The report holds state.range(0) documents, each with three identical lines, filled before
  // timing starts.
  for (int i = 0; i < state.range(0); ++i) {
    zelkor::DocumentSummary summary;
    summary.client_uuid = "c0ffee00-" + std::to_string(i);
    summary.local_number = "INV-dev-" + std::to_string(i);
    summary.kind = "invoice";
    summary.total_label = "۱۲۵,۰۰۰ تومان";
    summary.lines.assign(3, zelkor::DocumentLineView{7, "چای", 2.0, "۲", 15000, "۱۵,۰۰۰", 0});
    report.documents.push_back(summary);
  }
  for (auto _ : state) {
    // Only writing the report to text is timed; DoNotOptimize keeps the result from being
    // discarded.
    auto text = zelkor::view_json(report);
    benchmark::DoNotOptimize(text);
  }
}
BENCHMARK(BM_WriteDailyReport)->Arg(500);

}  // namespace
