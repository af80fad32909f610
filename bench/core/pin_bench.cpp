// The cost of one PIN hash and one PIN check (Argon2id, 19456 KiB, two passes).
#include <benchmark/benchmark.h>

#include "core/pin.h"

namespace zelkor {
namespace {

void BM_HashPin(benchmark::State& state) {
  for (auto _ : state) {
    auto hashed = hash_pin("1234", SystemRandom::instance());
    benchmark::DoNotOptimize(hashed);
  }
}
BENCHMARK(BM_HashPin)->Unit(benchmark::kMillisecond);

void BM_VerifyPin(benchmark::State& state) {
  SequenceRandom random(0x41);
  const auto stored = hash_pin("1234", random);
  if (!stored) {
    state.SkipWithError("hashing failed");
    return;
  }
  for (auto _ : state) {
    benchmark::DoNotOptimize(verify_pin("1234", *stored));
  }
}
BENCHMARK(BM_VerifyPin)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace zelkor
