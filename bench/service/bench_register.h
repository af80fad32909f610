// The register the service benchmarks drive: a real encrypted store (TempStore) holding a history
// of the given shape and the sample device session, and an AppState over it with the cashier
// unlocked and a server address nobody answers (the offline operations never call it).
// Ownership: owns the store, its folder and the state; the folder goes with it.
// Thread contract: the benchmark's thread.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string_view>
#include <utility>

#include "api/api_client.h"
#include "service/app_state.h"
#include "testing/bench_history.h"
#include "testing/temp_store.h"

namespace zelkor::bench_support {

// Stops the benchmark binary when its set-up fails: a figure over a broken fixture means nothing.
inline void check(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "benchmark set-up failed: %s\n", what);
    std::abort();
  }
}

class OfflineRegister {
 public:
  OfflineRegister(const test_support::HistoryShape& shape, std::string_view offline_profile) {
    auto made = test_support::TempStore::create({.prefix = "zelkor-bench"});
    check(made.has_value(), "store");
    temp_ = std::move(*made);
    check(test_support::write_history(temp_->store(), shape).has_value(), "history");
    check(test_support::save_sample_session(temp_->store(), offline_profile).has_value(),
          "session");
    auto client = new_api_client("http://127.0.0.1:9");
    check(client.has_value(), "client");
    state_ = new_app_state(temp_->shared_store(), std::move(*client),
                           AppStateSeams{temp_->clock(), SystemRandom::instance()});
    state_->set_unlocked_user(
        CurrentUser{test_support::kSampleCashier, test_support::kSampleCashierName});
  }
  ~OfflineRegister() { state_.reset(); }

  AppState& state() { return *state_; }
  Storage& store() { return temp_->store(); }

 private:
  std::unique_ptr<test_support::TempStore> temp_;
  std::unique_ptr<AppState> state_;
};

}  // namespace zelkor::bench_support
