// The server's signer and the client's permit check are written independently; a permit from
// the one must pass the other, escapes and Persian text included.
#include <gtest/gtest.h>

#include "core/lease.h"
#include "permit_signer.h"

namespace zelkor::test_support {
namespace {

TEST(PermitInterop, ClientAcceptsServerPermitsAndRefusesTamperedOnes) {
  PermitSettings settings;
  settings.role = "\xd8\xb5\xd9\x86\xd8\xaf\xd9\x88\xd9\x82\t\"a/b\"\\\x1b";
  settings.offline_allowlist = {"order.create", "invoice.create"};
  settings.extra_members = {{"server_note", "not part of the record"}};
  PermitIssue issue;
  issue.business_id = 42;
  issue.device_id = "0b7e3f7a-4a1c-4d2e-9f00-1234567890ab";
  issue.user_id = -7;
  issue.counter = 9;
  issue.now_unix = 1'767'225'600;
  issue.lease_id = "lease-\xc3\xa9";
  issue.nonce = "n";
  const PermitSigner signer;
  const nlohmann::json permit = signer.issue(settings, issue);

  auto lease = lease_from_value(permit);
  ASSERT_TRUE(lease) << lease.error();
  EXPECT_TRUE(validate_lease(*lease, signer.public_key_base64(), 42, issue.device_id, -7, 8));

  lease->offline_allowlist = {"invoice.create", "order.create"};
  const auto refused =
      validate_lease(*lease, signer.public_key_base64(), 42, issue.device_id, -7, 8);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), LeaseRejection::bad_signature);
}

}  // namespace
}  // namespace zelkor::test_support
