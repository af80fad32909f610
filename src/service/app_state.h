// AppState: the one application state of the native side, built once at start-up and handed to
// every command. It owns the server clients (one per thread, see api()), holds the shared Storage
// by reference count (the print threads hold the same store), and keeps five small mutable values
// behind one mutex: the cached sync health, the trusted clock, the unlocked cashier, the counter
// reading of the last clock tick and the minimum application version the server demands. It also
// carries the seams through which time and randomness reach the cashier operations.
//
// Thread contract: local commands run on the command thread and the server's calls on the server
// lane's threads (see writer_turn for how their store work is ordered, sync_turn for the sync
// runs); every value is guarded. The mutex is held only to copy a value out or to assign one; never
// across I/O, a store call, a server call or a caller's function. update_sync_health and
// with_trusted_clock run the caller's function on a copy outside the lock and put the result back
// only when no other update came in between, running the function again on the newer value
// otherwise; the function must therefore only change the copy it is handed.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <type_traits>
#include <unordered_map>
#include <utility>

#include "api/api_client.h"
#include "core/clock.h"
#include "core/random.h"
#include "core/trusted_clock.h"
#include "service/current_user.h"
#include "service/sync_state.h"
#include "storage/storage.h"

namespace zelkor {

// The cached sync health that the status shows.
struct SyncHealth {
  std::uint64_t pending_operations = 0;  // the business's unsent queued operations
  std::uint64_t conflicts = 0;           // the business's queued operations in conflict
  std::uint32_t failed_contacts = 0;     // consecutive failed server contacts (saturating)
  SyncState state = SyncState::online_synced;
  bool permit_valid = true;  // whether the offline permit is taken to be in force
  // whether the server refused the device session's token at the last contact
  bool session_refused = false;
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

  // The calling thread's server client. A client serves one thread at a time, and the server's
  // calls run on several threads (the heartbeat's, the sync's, the relay's), so each thread gets a
  // client of its own on its first call, with the base address and time-outs of the one the state
  // was built with; it lives as long as the state.
  ApiClient& api();
  Storage& store() { return *store_; }
  const std::shared_ptr<Storage>& shared_store() const { return store_; }
  // The wall clock and the counted-seconds counter.
  const Clock& clock() const { return seams_.clock; }
  RandomSource& random() const { return seams_.random; }
  const std::optional<std::string>& configured_lease_public_key() const {
    return options_.configured_lease_public_key;
  }

  // Cached sync health: a copy, or one update that takes effect as a whole (see above).
  SyncHealth sync_health() const;
  template <class F>
  void update_sync_health(F&& change) {
    for (;;) {
      auto [health, seen] = copy_of(sync_health_, sync_health_version_);
      change(health);
      if (put_back(sync_health_, sync_health_version_, std::move(health), seen)) return;
    }
  }

  // Trusted clock: a copy, or fn(TrustedClock&) applied as one update (see above); gives what
  // fn gives.
  TrustedClock trusted_clock() const;
  // A copy of the trusted clock that also counts the seconds since the last tick, read at once
  // (the tick itself still counts them): the reading of this moment rather than of the last tick.
  TrustedClock trusted_clock_now() const;
  template <class F>
  decltype(auto) with_trusted_clock(F&& fn) {
    for (;;) {
      auto [clock, seen] = copy_of(trusted_clock_, trusted_clock_version_);
      if constexpr (std::is_void_v<std::invoke_result_t<F&, TrustedClock&>>) {
        fn(clock);
        if (put_back(trusted_clock_, trusted_clock_version_, clock, seen)) return;
      } else {
        auto result = fn(clock);
        if (put_back(trusted_clock_, trusted_clock_version_, clock, seen)) return result;
      }
    }
  }

  // The unlocked cashier; none while the register is locked.
  std::optional<CurrentUser> unlocked_user() const;
  void set_unlocked_user(std::optional<CurrentUser> user);

  // Whole seconds counted since the previous tick (or start-up); the tick moves to now.
  std::uint64_t take_seconds_since_last_tick();

  // The store's writer turn. The store runs one statement or transaction at a time, but an
  // operation reads, checks and then writes: the turn makes the whole operation one unit against
  // the other threads'. A local command holds it for its whole call; the server threads'
  // operations take it around their store writes only, never while they wait for the server, so
  // a hung server never holds up the cashier. Never taken twice by one thread.
  [[nodiscard]] std::unique_lock<std::mutex> writer_turn() {
    return std::unique_lock<std::mutex>(writer_);
  }

  // The sync turn: one sync run at a time, whichever server thread starts it. sync_turn() waits
  // for it; try_sync_turn() gives a lock that owns nothing while a run holds it. Never taken
  // under the writer turn: a run takes the writer turn inside it.
  [[nodiscard]] std::unique_lock<std::mutex> sync_turn() {
    return std::unique_lock<std::mutex>(sync_);
  }
  [[nodiscard]] std::unique_lock<std::mutex> try_sync_turn() {
    return std::unique_lock<std::mutex>(sync_, std::try_to_lock);
  }

  // The minimum application version the server demands, as held (untrimmed); none before any.
  std::optional<std::string> min_app_version() const;
  void set_min_app_version(std::optional<std::string> version);

 private:
  ApiClient api_;  // the model of every thread's client (see api())
  const std::shared_ptr<Storage> store_;
  const AppStateSeams seams_;
  const AppStateOptions options_;

  // The writer turn (see writer_turn); guards no member: it orders whole store operations.
  std::mutex writer_;
  // The sync turn (see sync_turn); guards no member: it orders whole sync runs.
  std::mutex sync_;

  // clients_mutex_ guards clients_ only; held to find or add a thread's client, never across a
  // request.
  std::mutex clients_mutex_;
  std::unordered_map<std::thread::id, std::unique_ptr<ApiClient>> clients_;

  // A copy of a guarded value with the count of updates it has seen.
  template <class T>
  std::pair<T, std::uint64_t> copy_of(const T& value, const std::uint64_t& version) const {
    std::lock_guard lock(mutex_);
    return {value, version};
  }
  // Assigns the updated copy when no update came in since it was taken; false otherwise.
  template <class T>
  bool put_back(T& value, std::uint64_t& version, T updated, std::uint64_t seen) {
    std::lock_guard lock(mutex_);
    if (version != seen) return false;
    value = std::move(updated);
    ++version;
    return true;
  }

  // mutex_ guards the seven members below it, and only them: the five small values and the
  // update counts of the two that are changed by a caller's function. It is held to copy or
  // assign them, never across I/O or a caller's function.
  mutable std::mutex mutex_;
  SyncHealth sync_health_;
  std::uint64_t sync_health_version_ = 0;  // updates of sync_health_ so far
  TrustedClock trusted_clock_;
  std::uint64_t trusted_clock_version_ = 0;  // updates of trusted_clock_ so far
  std::optional<CurrentUser> unlocked_user_;
  std::uint64_t last_tick_counted_;  // counter reading of the last tick
  std::optional<std::string> min_app_version_;
};

// Builds the state at start-up; never fails. The trusted clock is restored from the store's
// meta keys (see clock_anchor.h), the minimum version from "min_app_version" when it is not
// blank; the register starts locked with the permit taken as valid and zero counts. A meta key
// that cannot be read leaves its default.
std::unique_ptr<AppState> new_app_state(std::shared_ptr<Storage> store, ApiClient api,
                                        AppStateSeams seams = {}, AppStateOptions options = {});

}  // namespace zelkor
