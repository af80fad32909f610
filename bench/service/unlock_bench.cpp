// PIN unlock end to end on a real encrypted store: the session and PIN rows read, one Argon2id
// verification, the failure count reset, the audit row, the sync-health recompute and the
// status view; beside it the bare Argon2id verification of the same hash, so the share of the
// hash in an unlock can be read off.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

#include "api/api_client.h"
#include "api/http_library.h"
#include "core/pin.h"
#include "service/app_state.h"
#include "service/register_lock.h"
#include "storage/session_store.h"
#include "storage/statement.h"
#include "storage/storage.h"
#include "testing/temp_store.h"

namespace zelkor {
namespace {

class UnlockFixture {
 public:
  UnlockFixture() {
    auto temp =
        test_support::TempStore::create({.prefix = "unlock-bench", .counted_seconds = 1000});
    if (!temp || !init_http_library()) std::abort();
    temp_ = std::move(*temp);
    store_ = temp_->shared_store();

    DeviceSession session;
    session.business_id = 42;
    session.device_uuid = "0f1e2d3c-4b5a-4978-8695-a4b3c2d1e0f9";
    session.user_id = 7;
    session.user_name = "Cashier";
    session.token = "token";
    session.last_server_time = "2025-03-01T10:00:00Z";
    auto hash = hash_pin("1234", temp_->random());
    if (!hash || !save_device_session(*store_, session)) std::abort();
    pin_hash_ = *hash;
    auto inserted = store_->with_connection([&](Connection& c) -> DbResult<void> {
      auto stmt = Statement::prepare(
          c,
          "INSERT INTO pins (business_id, user_id, user_name, pin_hash, failures, "
          "locked_until, updated_at) VALUES (42, 7, 'Cashier', ?1, 0, NULL, 'now')");
      if (!stmt) return fail(stmt.error());
      stmt->bind(1, pin_hash_);
      return stmt->run();
    });
    if (!inserted) std::abort();

    auto client = new_api_client("http://127.0.0.1:9");
    if (!client) std::abort();
    state_ =
        new_app_state(store_, std::move(*client), AppStateSeams{temp_->clock(), temp_->random()});
  }
  ~UnlockFixture() {
    state_.reset();
    store_.reset();
    temp_.reset();
  }

  AppState& state() { return *state_; }
  const std::string& pin_hash() const { return pin_hash_; }

 private:
  std::unique_ptr<test_support::TempStore> temp_;
  std::shared_ptr<Storage> store_;
  std::unique_ptr<AppState> state_;
  std::string pin_hash_;
};

void BM_UnlockWithPin(benchmark::State& bench) {
  UnlockFixture fixture;
  for (auto _ : bench) {
    auto view = unlock_session_user(fixture.state(), "1234");
    if (!view) {
      bench.SkipWithError("unlock failed");
      break;
    }
    benchmark::DoNotOptimize(view);
    lock_register(fixture.state());
  }
}
BENCHMARK(BM_UnlockWithPin)->Unit(benchmark::kMillisecond);

void BM_VerifyPinHashAlone(benchmark::State& bench) {
  UnlockFixture fixture;
  for (auto _ : bench) {
    benchmark::DoNotOptimize(verify_pin("1234", fixture.pin_hash()));
  }
}
BENCHMARK(BM_VerifyPinHashAlone)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace zelkor
