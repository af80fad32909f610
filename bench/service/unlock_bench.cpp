// PIN unlock end to end on a real encrypted store: the session and PIN rows read, one Argon2id
// verification, the failure count reset, the audit row, the sync-health recompute and the
// status view; beside it the bare Argon2id verification of the same hash, so the share of the
// hash in an unlock can be read off.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

#include "api/api_client.h"
#include "api/http_library.h"
#include "core/pin.h"
#include "platform/fake_data_protection.h"
#include "service/app_state.h"
#include "service/register_lock.h"
#include "storage/session_store.h"
#include "storage/statement.h"
#include "storage/storage.h"

namespace zelkor {
namespace {

class UnlockFixture {
 public:
  UnlockFixture() {
    const char* base = std::getenv("ZELKOR_TEST_TMP");
    dir_ = std::filesystem::path(base != nullptr ? base : std::filesystem::temp_directory_path()) /
           ("unlock-bench-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    auto store = open_storage(dir_ / "pos.sqlite3", dir_ / "db.key",
                              StorageSeams{protection_, random_, clock_});
    if (!store || !init_http_library()) std::abort();
    store_ = std::move(*store);

    DeviceSession session;
    session.business_id = 42;
    session.device_uuid = "0f1e2d3c-4b5a-4978-8695-a4b3c2d1e0f9";
    session.user_id = 7;
    session.user_name = "Cashier";
    session.token = "token";
    session.last_server_time = "2025-03-01T10:00:00Z";
    auto hash = hash_pin("1234", random_);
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
    state_ = new_app_state(store_, std::move(*client), AppStateSeams{clock_, random_});
  }
  ~UnlockFixture() {
    state_.reset();
    store_.reset();
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }

  AppState& state() { return *state_; }
  const std::string& pin_hash() const { return pin_hash_; }

 private:
  ManualClock clock_{from_unix_seconds(1740823200), 1000};
  SequenceRandom random_{3};
  FakeDataProtection protection_;
  std::filesystem::path dir_;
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
