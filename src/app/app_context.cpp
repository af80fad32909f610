/*
 * Wraps the embedded assets in a context with the default identity and window, and assembles the
 * content security policy text from the configured directives, the bridge origin and the script
 * digests.
 */
#include "app/app_context.h"

#include <utility>

namespace zelkor {

AppContext build_generated_context(AssetTable assets) {
  return AppContext{AppIdentity{}, WindowSpec{}, std::move(assets)};
}

std::string configured_content_security_policy(std::string_view bridge_origin) {
  std::string policy(kConfiguredPolicy);
  policy.push_back(' ');
  // The origin joins connect-src only because that directive ends kConfiguredPolicy, as in
  // "connect-src 'self' ipc: <origin>".
  policy.append(bridge_origin);
  return policy;
}

std::string served_content_security_policy(const AppContext& context,
                                           std::string_view bridge_origin) {
  std::string policy = configured_content_security_policy(bridge_origin);
  // The configured text has no script-src: it is created with 'self' and the digests.
  policy.append("; script-src 'self'");
  for (std::string_view digest : context.assets.script_digests()) {
    policy.push_back(' ');
    policy.append(digest);
  }
  // With no digest entry for the page, nothing more is added after the script digests.
  if (auto page = context.assets.page_digests(AssetTable::kPagePath)) {
    for (std::string_view digest : *page) {
      policy.push_back(' ');
      policy.append(digest);
    }
  }
  return policy;
}

}  // namespace zelkor
