// The relay's own checks before anything is sent: panel paths, the business service segment,
// the picture's media type and its Base64 text.
#include "api/panel_path.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "api/api_texts.h"

namespace zelkor {
namespace {

// Expected outcome of one path: sent as the given text, or refused with one of the two validation
// texts.
enum class Verdict { sent, not_relative, invalid };

struct PathCase {
  std::string given;
  Verdict verdict;
  // Read only for Verdict::sent; refused cases leave it empty.
  std::string sent = "";
};

// Surrounding whitespace, including tabs and ideographic spaces, is trimmed, and one leading slash
// is added when missing. An empty or all-blank path becomes "/". Queries, fragments, escapes,
// dotted names and Persian letters pass unchanged. A scheme anywhere, even in the query, and a
// leading double slash are refused as not relative; "//a\\b" shows this check wins over the
// backslash one. The remaining refusals are invalid.
TEST(PanelPath, PassesUnchangedWithOneLeadingSlashOrIsRefused) {
  const std::vector<PathCase> cases = {
      {"orders", Verdict::sent, "/orders"},
      {"/orders", Verdict::sent, "/orders"},
      {"", Verdict::sent, "/"},
      {" \t\u3000", Verdict::sent, "/"},
      {"  /orders/5  ", Verdict::sent, "/orders/5"},
      {"/orders?status=open&x=%20#top", Verdict::sent, "/orders?status=open&x=%20#top"},
      {"./a/.../..b/b../.", Verdict::sent, "/./a/.../..b/b../."},
      {"/menu/%41%2D", Verdict::sent, "/menu/%41%2D"},
      {"/سفارش", Verdict::sent, "/سفارش"},
      {"https://evil.example/x", Verdict::not_relative},
      {"/a?next=http://x", Verdict::not_relative},
      {"//evil.example/x", Verdict::not_relative},
      {"//a\\b", Verdict::not_relative},
      {"..", Verdict::invalid},
      {"/a/../b", Verdict::invalid},
      {"/a/..", Verdict::invalid},
      {"a\\b", Verdict::invalid},
      {"/a b", Verdict::invalid},
      {"/a\tb", Verdict::invalid},
      {"/a\u00a0b", Verdict::invalid},
      {"/a\u2003b", Verdict::invalid},
      {"/a\u0085b", Verdict::invalid},
      {"/a\x01", Verdict::invalid},
      {"/a\x7f", Verdict::invalid},
      {std::string("/a\0b", 4), Verdict::invalid},
      {"/a\xff", Verdict::invalid},
      // Percent-encoded dots, slashes and backslashes, any letter case.
      {"/%2e%2e/admin", Verdict::invalid},
      {"/%2E%2E/admin", Verdict::invalid},
      {"/.%2e/admin", Verdict::invalid},
      {"/a%2fb", Verdict::invalid},
      {"/a%2Fb", Verdict::invalid},
      {"/a%5cb", Verdict::invalid},
      {"/a%5Cb", Verdict::invalid},
  };
  // An ASSERT stops the whole test at the first wrong case; SCOPED_TRACE names the path that
  // caused it.
  for (const PathCase& c : cases) {
    SCOPED_TRACE(c.given);
    auto got = sanitize_panel_path(c.given);
    switch (c.verdict) {
      case Verdict::sent:
        ASSERT_TRUE(got) << got.error().payload();
        EXPECT_EQ(*got, c.sent);
        break;
      case Verdict::not_relative:
        ASSERT_FALSE(got);
        // Both refusals are of validation kind and differ only in their text.
        EXPECT_EQ(got.error(), AppError::validation(std::string(kPanelPathNotRelativeText)));
        break;
      case Verdict::invalid:
        ASSERT_FALSE(got);
        EXPECT_EQ(got.error(), AppError::validation(std::string(kPanelPathInvalidText)));
        break;
    }
  }
}

TEST(PanelPath, BusinessServiceMustBeOneSafeSegment) {
  // Dots are refused only as the whole segment; ".." inside a longer name passes.
  for (const char* good : {"cafe", "Cafe-2", "my_shop.v2", "..a", "a.."}) {
    EXPECT_TRUE(is_safe_path_segment(good)) << good;
  }
  for (const char* bad :
       {"", ".", "..", "a/b", "a\\b", "a b", "a?b", "a#b", "a%2e", "کافه", "a\r\nb"}) {
    EXPECT_FALSE(is_safe_path_segment(bad)) << bad;
  }
}

TEST(PanelPath, MediaTypes) {
  // A parameter value in quotes may hold spaces and escaped quotes, and spaces may surround the
  // semicolons. A trailing semicolon, a parameter without '=', an unclosed quote, a line break or
  // non-ASCII text is a fault.
  for (const char* good : {"image/png", "image/svg+xml", "text/plain; charset=utf-8",
                           "a/b;x=\"q \\\" t\"", "application/octet-stream ; a=1;b=2"}) {
    EXPECT_EQ(media_type_fault(good), std::nullopt) << good;
  }
  for (const char* bad : {"image", "image/", "/png", "image/png;", "image/png; x", "im age/png",
                          "image/png\r\nX-Injected: 1", "image/png; x=\"open", "ایمیج/png"}) {
    EXPECT_NE(media_type_fault(bad), std::nullopt) << bad;
  }
}

TEST(PanelPath, PictureBase64IsStrictAndSaysWhy) {
  // Padding is required, so the four bytes take two '=' signs to fill the last group.
  auto bytes = decode_picture_base64("AAEC/w==");
  ASSERT_TRUE(bytes);
  EXPECT_EQ(*bytes, (Bytes{0, 1, 2, 0xFF}));
  // Messages are compared exactly. In "Invalid symbol", the number is the byte's decimal value (32
  // is a space, 45 a hyphen) and the offset counts from zero. Unpadded text is refused by its
  // length rather than read as complete.
  const std::vector<std::pair<std::string, std::string>> refused = {
      {"AAEC/w", "Invalid input length"},        {"AAE=Cw==", "Invalid padding"},
      {"AA===", "Invalid input length"},         {"A===", "Invalid padding"},
      {"AA EC", "Invalid symbol 32, offset 2."}, {"AAE-", "Invalid symbol 45, offset 3."},
      {"AAF=", "Invalid last symbol"},
  };
  for (const auto& [text, message] : refused) {
    auto got = decode_picture_base64(text);
    ASSERT_FALSE(got) << text;
    EXPECT_EQ(got.error(), message) << text;
  }
}

}  // namespace
}  // namespace zelkor
