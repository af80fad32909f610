/*
 * Returns the stored device identifier when it is a valid lower-case UUID after trimming and
 * lower-casing; otherwise it makes, stores and returns a fresh one.
 */
#include "service/device_identity.h"

#include "core/outbox.h"
#include "core/text.h"
#include "storage/session_store.h"

namespace zelkor {

Result<std::string> ensure_device_uuid(AppState& state) {
  auto stored = ZELKOR_TRY(get_meta(state.store(), kDeviceUuidMetaKey));
  if (stored.has_value()) {
    std::string candidate = trimmed(*stored);
    for (char& c : candidate) {
      // Only ASCII capitals change. The corrected copy is returned but not written back.
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    // Anything else, including an empty stored text, falls through to a new identifier.
    if (is_lowercase_uuid(candidate)) return candidate;
  }
  std::string fresh = new_uuid_v4(state.random());
  ZELKOR_TRY_VOID(set_meta(state.store(), kDeviceUuidMetaKey, fresh));
  return fresh;
}

}  // namespace zelkor
