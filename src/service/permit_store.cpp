#include "service/permit_store.h"

#include <string_view>
#include <utility>

#include "core/json_read.h"
#include "core/text.h"
#include "service/clock_tick.h"
#include "service/service_texts.h"
#include "service/sync_health.h"
#include "storage/session_store.h"

namespace zelkor {

namespace {

// A permit that does not verify: the server answered the password, so a login is not told that
// the password was wrong.
AppError permit_rejected(PermitArrival arrival) {
  return AppError::protocol(std::string(
      arrival == PermitArrival::online_login ? kPermitRejectedAtLoginText : kPermitRejectedText));
}

// The key the permit must verify with, or the refusal when there is none or the permit carries
// a key other than the one in force.
Result<std::string> key_in_force(AppState& state, const Lease& lease, PermitArrival arrival) {
  std::optional<std::string> carried;
  if (lease.public_key) carried = trimmed(*lease.public_key);

  std::optional<std::string> pinned;
  if (const auto& configured = state.configured_lease_public_key()) {
    pinned = trimmed(*configured);
  } else if (arrival == PermitArrival::online_login && carried) {
    // A password-authenticated answer may introduce the signer's key.
    return *carried;
  } else if (auto stored = get_meta(state.store(), kLeasePublicKeyMetaKey);
             stored && stored->has_value()) {
    pinned = trimmed(**stored);
  }

  if (!pinned || pinned->empty()) {
    return fail(AppError::protocol(std::string(kPermitKeyMissingText)));
  }
  if (carried && *carried != *pinned) return fail(permit_rejected(arrival));
  return std::move(*pinned);
}

}  // namespace

Result<Lease> store_and_verify_lease(AppState& state, const nlohmann::json& permit,
                                     const PermitExpectation& expected) {
  auto lease = lease_from_value(permit);
  if (!lease) return fail(AppError::protocol(std::string(kPermitUnreadableText)));

  const std::string key = ZELKOR_TRY(key_in_force(state, *lease, expected.arrival));

  std::int64_t previous_counter = 0;
  if (auto session = load_device_session(state.store()); session && session->has_value()) {
    previous_counter = (*session)->last_counter;
  }

  if (auto valid = validate_lease(*lease, key, expected.business_id, expected.device_id,
                                  expected.user_id, previous_counter);
      !valid) {
    // A server put back from a backup numbers its permits from where the backup stood: the
    // password was right, and the cashier must learn what stands in the way and how to go on.
    if (valid.error() == LeaseRejection::counter_not_newer) {
      return fail(AppError::validation(std::string(kPermitCounterBehindText)));
    }
    return fail(permit_rejected(expected.arrival));
  }

  // Only a key that has just verified an accepted permit is pinned; a failed write leaves the
  // earlier key in force and is not the permit's fault.
  {
    const auto turn = state.writer_turn();
    (void)set_meta(state.store(), kLeasePublicKeyMetaKey, key);
  }
  note_permit_accepted(state);
  anchor_on_permit_issue(state, *lease);
  return std::move(*lease);
}

std::optional<Lease> read_stored_permit(const DeviceSession& session) {
  auto lease = lease_from_value(session.lease_json);
  if (!lease) return std::nullopt;
  return std::move(*lease);
}

bool permit_in_force(AppState& state, const Lease& lease) {
  return lease_valid_now(lease, state.trusted_clock());
}

std::optional<Lease> stored_permit_in_force(AppState& state, const DeviceSession& session) {
  auto lease = read_stored_permit(session);
  if (!lease || !permit_in_force(state, *lease)) return std::nullopt;
  return lease;
}

std::int64_t permit_counter_member(const nlohmann::json& permit) {
  if (!permit.is_object()) return 0;
  const auto found = permit.find("counter");
  if (found == permit.end()) return 0;
  auto counter = json_read::integer<std::int64_t>(*found);
  return counter ? *counter : 0;
}

}  // namespace zelkor
