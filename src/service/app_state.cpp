/*
 * Implements AppState's guarded accessors and its start-up helpers. The environment reader and
 * new_app_state gather the lease key, the restored trusted clock and the stored minimum version
 * before the constructor runs. Afterwards each getter and setter copies or assigns under mutex_,
 * while api() hands each thread a client of its own from a map guarded by clients_mutex_.
 */
#include "service/app_state.h"

#include <cstdlib>
#include <limits>

#include "core/text.h"
#include "service/clock_anchor.h"
#include "storage/session_store.h"

namespace zelkor {

AppStateOptions app_state_options_from_environment() {
  AppStateOptions options;
  const std::string name(kLeasePublicKeyVariable);
  if (const char* value = std::getenv(name.c_str()); value != nullptr) {
    std::string key = trimmed(value);
    if (!key.empty()) options.configured_lease_public_key = std::move(key);
  }
  return options;
}

// The tick starts at the counter's reading now, so the first take_seconds_since_last_tick counts
// from start-up.
AppState::AppState(ApiClient api, std::shared_ptr<Storage> store, AppStateSeams seams,
                   AppStateOptions options, TrustedClock clock,
                   std::optional<std::string> min_app_version)
    : api_(std::move(api)),
      store_(std::move(store)),
      seams_(seams),
      options_(std::move(options)),
      trusted_clock_(clock),
      last_tick_counted_(seams.clock.counted_seconds()),
      min_app_version_(std::move(min_app_version)) {}

ApiClient& AppState::api() {
  std::lock_guard lock(clients_mutex_);
  // operator[] adds an empty slot on a thread's first call; if making the client fails, the slot
  // stays empty and that thread's next call tries again.
  std::unique_ptr<ApiClient>& client = clients_[std::this_thread::get_id()];
  if (!client) {
    auto made = new_api_client(api_.base(), api_.timeouts());
    // libcurl could not make a handle (memory exhausted): the model serves, as it did when one
    // thread made every server call.
    if (!made) return api_;
    client = std::make_unique<ApiClient>(std::move(*made));
  }
  return *client;
}

SyncHealth AppState::sync_health() const {
  std::lock_guard lock(mutex_);
  return sync_health_;
}

TrustedClock AppState::trusted_clock() const {
  std::lock_guard lock(mutex_);
  return trusted_clock_;
}

TrustedClock AppState::trusted_clock_now() const {
  const std::uint64_t now = seams_.clock.counted_seconds();
  TrustedClock clock;
  std::uint64_t last_tick = 0;
  {
    std::lock_guard lock(mutex_);
    clock = trusted_clock_;
    last_tick = last_tick_counted_;
  }
  // since is 0 when the counter reads at or before the last tick. The sum saturates: elapsed 10
  // plus since 5 gives 15, but an elapsed near the maximum stays at the maximum instead of
  // wrapping.
  const std::uint64_t since = now > last_tick ? now - last_tick : 0;
  constexpr auto kMax = std::numeric_limits<std::uint64_t>::max();
  clock.elapsed = since > kMax - clock.elapsed ? kMax : clock.elapsed + since;
  return clock;
}

std::optional<CurrentUser> AppState::unlocked_user() const {
  std::lock_guard lock(mutex_);
  return unlocked_user_;
}

void AppState::set_unlocked_user(std::optional<CurrentUser> user) {
  std::lock_guard lock(mutex_);
  unlocked_user_ = std::move(user);
}

std::uint64_t AppState::take_seconds_since_last_tick() {
  const std::uint64_t now = seams_.clock.counted_seconds();
  std::lock_guard lock(mutex_);
  // The counter never goes back; should a seam do so anyway, nothing is counted.
  const std::uint64_t seconds = now > last_tick_counted_ ? now - last_tick_counted_ : 0;
  if (now > last_tick_counted_) last_tick_counted_ = now;
  return seconds;
}

std::optional<std::string> AppState::min_app_version() const {
  std::lock_guard lock(mutex_);
  return min_app_version_;
}

void AppState::set_min_app_version(std::optional<std::string> version) {
  std::lock_guard lock(mutex_);
  min_app_version_ = std::move(version);
}

std::unique_ptr<AppState> new_app_state(std::shared_ptr<Storage> store, ApiClient api,
                                        AppStateSeams seams, AppStateOptions options) {
  const TrustedClock clock = restore_trusted_clock(*store, seams.clock.wall_now());

  std::optional<std::string> min_version;
  if (auto stored = get_meta(*store, "min_app_version"); stored && stored->has_value()) {
    // A blank stored value leaves no minimum; a non-blank one is kept untrimmed, as
    // min_app_version reports it. A read failure also leaves none.
    if (!trim_white_space(**stored).empty()) min_version = std::move(**stored);
  }

  return std::make_unique<AppState>(std::move(api), std::move(store), seams, std::move(options),
                                    clock, std::move(min_version));
}

}  // namespace zelkor
