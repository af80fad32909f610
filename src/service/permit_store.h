// The permit store: acceptance of a signed offline permit that the server sends (at an online
// login, or by a refresh or heartbeat of a running device session), and the reading of the
// permit the device session keeps.
//
// Which key a permit must verify with: the configured signer key (AppStateOptions) when one is
// set, always. Otherwise a permit brought by a password-authenticated login answer may name the
// key itself (the "public_key" it carries), and that key is pinned under the meta key
// "lease_public_key" once the permit is accepted; a permit that arrives by refresh or heartbeat
// must verify with the pinned key, and one carrying any other "public_key" is refused. A key is
// stored only after the permit that brought it was accepted. The business, device and user the
// permit must name are the caller's: those of the login answer at login, those of the device
// session on refresh and heartbeat.
//
// Thread contract: the server threads (login, sync, heartbeat), never under the writer turn: the
// key's write takes the turn itself; the AppState lock is taken for one step at a time.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "core/app_error.h"
#include "core/lease.h"
#include "service/app_state.h"
#include "storage/records.h"

namespace zelkor {

inline constexpr std::string_view kLeasePublicKeyMetaKey = "lease_public_key";

enum class PermitArrival : std::uint8_t {
  online_login,  // inside the answer to a login with the cashier's password
  refresh,       // from the permit refresh or a heartbeat of an existing device session
};

// Who the permit must be for and how it arrived.
struct PermitExpectation {
  std::int64_t business_id = 0;
  std::string device_id;
  std::int64_t user_id = 0;
  PermitArrival arrival = PermitArrival::refresh;
};

// Reads, checks and accepts a permit from the server. The permit is not stored here (the caller
// keeps it in the device session); on acceptance the key it verified with is pinned, the sync
// health takes permit_valid true, and the Lease is returned.
// Failures: protocol kPermitUnreadableText (does not read), protocol kPermitKeyMissingText (no
// key to verify with), validation kPermitCounterBehindText (a counter not above the session's,
// as after the server was restored from a backup), protocol kPermitRejectedText, or at a login
// kPermitRejectedAtLoginText (a carried key other than the pinned one, another business, device
// or user, an unknown profile, a bad signature): the server did answer, so never unauthorized.
Result<Lease> store_and_verify_lease(AppState& state, const nlohmann::json& permit,
                                     const PermitExpectation& expected);

// The device session's stored permit as a Lease; none when it does not read.
std::optional<Lease> read_stored_permit(const DeviceSession& session);
// True when the permit is in force on a copy of the trusted clock.
bool permit_in_force(AppState& state, const Lease& lease);
// The session's stored permit when it reads and is in force; none otherwise.
std::optional<Lease> stored_permit_in_force(AppState& state, const DeviceSession& session);

// The permit counter as the device session keeps it: the member "counter" when it is a JSON
// integer within the signed 64-bit range, else 0.
std::int64_t permit_counter_member(const nlohmann::json& permit);

}  // namespace zelkor
