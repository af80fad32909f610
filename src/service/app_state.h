// AppState: the one application state of the native side, built once at start-up and handed to
// every command. It owns the server client, holds the shared Storage by reference count (the
// print threads hold the same store), and keeps five small mutable parts, each behind a mutex
// of its own: the cached sync health, the trusted clock, the unlocked cashier, the counter
// reading of the last clock tick and the minimum application version the server demands. It also
// carries the seams through which time and randomness reach the cashier operations.
//
// Thread contract: commands run on the main thread one at a time, but every part is still
// guarded. Each lock is taken for one read or one update and released at once; no two AppState
// locks are ever held together, and none is held across a server call. The one nesting allowed
// is the writing of the clock's anchor (by the tick and by the re-anchoring on a server time),
// which writes its meta keys under the clock lock (the store's lock inside the clock lock, never
// the reverse): with_trusted_clock exists for that.
// The functions passed to update_sync_health and with_trusted_clock run under the part's lock;
// they must not take another AppState lock.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "api/api_client.h"
#include "api/view_records.h"
#include "core/clock.h"
#include "core/random.h"
#include "core/trusted_clock.h"
#include "storage/storage.h"

namespace zelkor {

// SyncState and CurrentUser are the view records' own types (api/view_records.h).

// The cached sync health that the status shows.
struct SyncHealth {
  std::uint64_t pending_operations = 0;  // the business's unsent queued operations
  std::uint64_t conflicts = 0;           // the business's queued operations in conflict
  std::uint32_t failed_contacts = 0;     // consecutive failed server contacts (saturating)
  SyncState state = SyncState::online_synced;
  bool permit_valid = true;  // whether the offline permit is taken to be in force
  bool operator==(const SyncHealth&) const = default;
};

// Time and randomness as the cashier operations see them; both must outlive the state.
struct AppStateSeams {
  const Clock& clock = SystemClock::instance();
  RandomSource& random = SystemRandom::instance();
};

// Settings read once when the state is made.
struct AppStateOptions {
  // The permit signer's public key (padded Base64 of 32 bytes) configured for this installation.
  // When present it is the only key any permit is verified with.
  std::optional<std::string> configured_lease_public_key;
};

// The environment variable that configures the permit signer's key.
inline constexpr std::string_view kLeasePublicKeyVariable = "ZELKOR_POS_LEASE_PUBLIC_KEY";

// Reads the options from the process environment (a blank variable counts as unset).
AppStateOptions app_state_options_from_environment();

class AppState {
 public:
  AppState(ApiClient api, std::shared_ptr<Storage> store, AppStateSeams seams,
           AppStateOptions options, TrustedClock clock, std::optional<std::string> min_app_version);
  AppState(const AppState&) = delete;
  AppState& operator=(const AppState&) = delete;

  // The server client (used by one thread at a time: the main thread's commands).
  ApiClient& api() { return api_; }
  Storage& store() { return *store_; }
  const std::shared_ptr<Storage>& shared_store() const { return store_; }
  // The wall clock and the counted-seconds counter.
  const Clock& clock() const { return seams_.clock; }
  RandomSource& random() const { return seams_.random; }
  const std::optional<std::string>& configured_lease_public_key() const {
    return options_.configured_lease_public_key;
  }

  // Cached sync health: a copy, or one update made in one step under its lock.
  SyncHealth sync_health() const;
  template <class F>
  void update_sync_health(F&& change) {
    std::lock_guard lock(sync_mutex_);
    std::forward<F>(change)(sync_health_);
  }

  // Trusted clock: a copy, or fn(TrustedClock&) run under its lock.
  TrustedClock trusted_clock() const;
  template <class F>
  decltype(auto) with_trusted_clock(F&& fn) {
    std::lock_guard lock(clock_mutex_);
    return std::forward<F>(fn)(trusted_clock_);
  }

  // The unlocked cashier; none while the register is locked.
  std::optional<CurrentUser> unlocked_user() const;
  void set_unlocked_user(std::optional<CurrentUser> user);

  // Whole seconds counted since the previous tick (or start-up); the tick moves to now.
  std::uint64_t take_seconds_since_last_tick();

  // The minimum application version the server demands, as held (untrimmed); none before any.
  std::optional<std::string> min_app_version() const;
  void set_min_app_version(std::optional<std::string> version);

 private:
  ApiClient api_;
  const std::shared_ptr<Storage> store_;
  const AppStateSeams seams_;
  const AppStateOptions options_;

  mutable std::mutex sync_mutex_;
  SyncHealth sync_health_;  // guarded by sync_mutex_

  mutable std::mutex clock_mutex_;
  TrustedClock trusted_clock_;  // guarded by clock_mutex_

  mutable std::mutex user_mutex_;
  std::optional<CurrentUser> unlocked_user_;  // guarded by user_mutex_

  mutable std::mutex tick_mutex_;
  std::uint64_t last_tick_counted_;  // counter reading of the last tick; guarded by tick_mutex_

  mutable std::mutex version_mutex_;
  std::optional<std::string> min_app_version_;  // guarded by version_mutex_
};

// Builds the state at start-up; never fails. The trusted clock is restored from the store's
// meta keys (see clock_anchor.h), the minimum version from "min_app_version" when it is not
// blank; the register starts locked with the permit taken as valid and zero counts. A meta key
// that cannot be read leaves its default.
std::unique_ptr<AppState> new_app_state(std::shared_ptr<Storage> store, ApiClient api,
                                        AppStateSeams seams = {}, AppStateOptions options = {});

}  // namespace zelkor
