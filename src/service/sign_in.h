// Online login: the cashier's user name, password and PIN go to the server once per device; the
// answer's permit is verified and accepted (its key pinned, see permit_store.h), the trusted
// clock re-anchored on the permit's issue time, the PIN hash registered on the device, the device
// session and business stored, the login audited, the catalog fetched and the register unlocked
// for that cashier.
// Thread contract: a relay thread of the server lane (the login), and refresh_catalog on any
// server thread (the sync's and the heartbeat's too). The server calls block for at most the
// client's time-outs; no AppState lock is held across them, nor the writer turn.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "core/app_error.h"
#include "service/app_state.h"
#include "service/view_records.h"
#include "storage/records.h"

namespace zelkor {

// What the login command reads from its arguments.
struct SignInRequest {
  std::string_view username;
  std::string_view password;
  std::string_view pin;
  std::optional<std::int64_t> business_id;
};

// The PIN is checked (and hashed) before any server call: validation with the PIN rule's text.
// Then the login call's errors, the permit's (protocol or unauthorized), and storage errors;
// a failing catalog fetch does not fail the login. Answers the status view.
Result<StatusView> sign_in_online(AppState& state, const SignInRequest& request);

// The catalog snapshot merged into the local menu of the session's business (items with unsent
// local changes left alone), the items marked for a new fetch before the request unmarked
// (menu_refetch.h), then the session's last_sync_at set to now and saved; nothing is written
// when the session is no longer the sign-in it was read from. The first failing step's error.
Result<void> refresh_catalog(AppState& state, DeviceSession session);

}  // namespace zelkor
