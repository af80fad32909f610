// Push order of a large backlog: 10,000 pending entries made over a working day, their times in
// the forms the register and older builds write (whole seconds, fractions of 1 to 9 digits,
// "Z" and "+03:30"), listed out of order as a store might hand them over.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "core/outbox.h"
#include "core/random.h"

namespace zelkor {
namespace {

std::string created_at(std::uint64_t seed) {
  const int second_of_day = static_cast<int>(seed % 86'400);
  const int hour = second_of_day / 3600;
  const int minute = second_of_day / 60 % 60;
  const int second = second_of_day % 60;
  const int digits = static_cast<int>(seed / 86'400 % 10);  // 0: no fraction
  std::string fraction;
  if (digits > 0) {
    fraction = "." + std::to_string(seed % 1'000'000'000 + 1'000'000'000).substr(1, digits);
  }
  char text[64];
  if (seed % 7 == 0) {  // written at the local offset
    const int local = (second_of_day + 3 * 3600 + 30 * 60) % 86'400;
    std::snprintf(text, sizeof text, "2024-05-01T%02d:%02d:%02d%s+03:30", local / 3600,
                  local / 60 % 60, local % 60, fraction.c_str());
  } else {
    std::snprintf(text, sizeof text, "2024-05-01T%02d:%02d:%02d%sZ", hour, minute, second,
                  fraction.c_str());
  }
  return text;
}

std::vector<OutboxEntry> backlog(std::size_t count) {
  SequenceRandom random(17);
  std::vector<OutboxEntry> entries(count);
  std::uint64_t seed = 88'172'645'463'325'252ULL;
  for (OutboxEntry& e : entries) {
    seed ^= seed << 13;
    seed ^= seed >> 7;
    seed ^= seed << 17;
    e.client_uuid = new_uuid_v4(random);
    e.business_id = 1;
    e.device_id = "4f1c2a9e-7d3b-4c1a-9e2f-1a2b3c4d5e6f";
    e.kind = "invoice.create";
    e.payload = {{"total", 125'000}};
    e.client_created_at = created_at(seed);
  }
  return entries;
}

void BM_PendingInOrder(benchmark::State& state) {
  const std::vector<OutboxEntry> entries = backlog(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {
    std::vector<std::size_t> order = pending_in_order(entries);
    benchmark::DoNotOptimize(order.data());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_PendingInOrder)->Arg(10'000);

}  // namespace
}  // namespace zelkor
