// The view's answers to the page's permission requests: only the position, asked by the
// application's own page, goes to the user; everything else is refused without a question.
#include "platform/shell/permission_policy.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zelkor {
namespace {

constexpr std::string_view kOrigin = "zelkor://app";

TEST(PermissionPolicy, OnlyThePositionAskedByTheApplicationsPageGoesToTheUser) {
  struct Case {
    PermissionKind kind;
    std::string page_uri;
    PermissionAnswer expected;
  };
  const std::vector<Case> cases = {
      {PermissionKind::geolocation, "zelkor://app/index.html", PermissionAnswer::ask},
      {PermissionKind::geolocation, "zelkor://app", PermissionAnswer::ask},
      {PermissionKind::geolocation, "zelkor://app/?tab=orders", PermissionAnswer::ask},
      {PermissionKind::geolocation, "zelkor://app#panel", PermissionAnswer::ask},
      {PermissionKind::other, "zelkor://app/index.html", PermissionAnswer::refuse},
      {PermissionKind::geolocation, "zelkor://application/index.html", PermissionAnswer::refuse},
      {PermissionKind::geolocation, "zelkor://app.evil/index.html", PermissionAnswer::refuse},
      {PermissionKind::geolocation, "zelkor://ap", PermissionAnswer::refuse},
      {PermissionKind::geolocation, "https://example.com/", PermissionAnswer::refuse},
      {PermissionKind::geolocation, "about:blank", PermissionAnswer::refuse},
      {PermissionKind::geolocation, "", PermissionAnswer::refuse},
      {PermissionKind::other, "https://example.com/", PermissionAnswer::refuse},
  };
  for (const Case& c : cases) {
    // Several rows share a kind, so the page URI is what tells a failing row apart in the output.
    SCOPED_TRACE(c.page_uri);
    EXPECT_EQ(permission_answer(c.kind, c.page_uri, kOrigin), c.expected);
  }
}

// With an empty origin, even an empty page URI is not inside it, so two empty strings never count
// as a match.
TEST(PermissionPolicy, AnEmptyOriginHoldsNoPage) {
  EXPECT_FALSE(uri_in_origin_text("", "zelkor://app/index.html"));
  EXPECT_FALSE(uri_in_origin_text("", ""));
}

}  // namespace
}  // namespace zelkor
