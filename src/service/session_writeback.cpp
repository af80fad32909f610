#include "service/session_writeback.h"

#include "storage/session_store.h"

namespace zelkor {

bool same_sign_in(const DeviceSession& a, const DeviceSession& b) {
  return a.business_id == b.business_id && a.device_uuid == b.device_uuid &&
         a.user_id == b.user_id && a.token == b.token;
}

Result<bool> session_still_current(AppState& state, const DeviceSession& session) {
  auto stored = ZELKOR_TRY(load_device_session(state.store()));
  return stored.has_value() && same_sign_in(*stored, session);
}

Result<bool> save_session_if_current(AppState& state, const DeviceSession& session) {
  if (!ZELKOR_TRY(session_still_current(state, session))) return false;
  ZELKOR_TRY_VOID(save_device_session(state.store(), session));
  return true;
}

}  // namespace zelkor
