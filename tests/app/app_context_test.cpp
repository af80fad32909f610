// The configuration: the served policy keeps the configured directives, lists the bridge in
// connect-src and adds script-src with 'self' and the two script digests, bundle first.
#include "app/app_context.h"

#include <gtest/gtest.h>

#include <string>

namespace zelkor::app_test {
namespace {

TEST(AppContext, ThePageIsServedWithTheConfiguredPolicyAndTheTwoScriptDigests) {
  const AppContext context = build_generated_context(AssetTable::embedded());
  const auto digests = context.assets.script_digests();
  ASSERT_EQ(digests.size(), 2u);
  for (std::string_view digest : digests) {
    EXPECT_EQ(digest.size(), 53u);
    EXPECT_EQ(digest.substr(0, 8), "'sha256-");
    EXPECT_EQ(digest.back(), '\'');
  }
  EXPECT_EQ(served_content_security_policy(context, "zelkor://app"),
            "default-src 'self'; img-src 'self' data:; style-src 'self' 'unsafe-inline'; "
            "font-src 'self'; connect-src 'self' ipc: zelkor://app; script-src 'self' " +
                std::string(digests[0]) + " " + std::string(digests[1]));
  EXPECT_EQ(configured_content_security_policy("http://127.0.0.1:5"),
            std::string(kConfiguredPolicy) + " http://127.0.0.1:5");
}

}  // namespace
}  // namespace zelkor::app_test
