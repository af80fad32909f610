// The page's reports of the keys and mouse buttons it has taken and the context menus it was given,
// as the window reads them: only a report in the run's own form with its message key counts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/shell/bridge_script.h"

namespace zelkor {
namespace {

TEST(InputReport, OnlyAReportWithTheRunsKeyInItsOwnFormIsRead) {
  const std::string key = "0123456789abcdef0123456789abcdef";
  struct Case {
    std::string text;
    bool read;
    std::string document;
    std::uint64_t keys;
    std::uint64_t buttons;
    std::uint64_t menus;
  };
  const std::vector<Case> cases = {
      {key + " 4711 0 0 0", true, "4711", 0, 0, 0},
      {key + " 4711 12 3 2", true, "4711", 12, 3, 2},
      {key + " 4711 18446744073709551615 1 0", true, "4711", 18446744073709551615u, 1, 0},
      // another key, or none
      {"0123456789abcdef0123456789abcdee 4711 1 1 0", false, "", 0, 0, 0},
      {"4711 1 1 0", false, "", 0, 0, 0},
      {" 4711 1 1 0", false, "", 0, 0, 0},
      // not the form
      {key + " 4711 1 1", false, "", 0, 0, 0},
      {key + " 4711 1 1 1 1", false, "", 0, 0, 0},
      {key + " 4711 1 1 0 ", false, "", 0, 0, 0},
      {key + "  1 1 0", false, "", 0, 0, 0},
      {key + " 4711 -1 1 0", false, "", 0, 0, 0},
      {key + " 4711 1 x 0", false, "", 0, 0, 0},
      {key + " 4711 1 1 x", false, "", 0, 0, 0},
      {key + " 4711 1 18446744073709551616 0", false, "", 0, 0, 0},
      {"", false, "", 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const auto report = read_input_report(c.text, key);
    ASSERT_EQ(report.has_value(), c.read);
    if (!report) continue;
    EXPECT_EQ(report->document, c.document);
    EXPECT_EQ(report->keys, c.keys);
    EXPECT_EQ(report->buttons, c.buttons);
    EXPECT_EQ(report->menus, c.menus);
  }
  EXPECT_FALSE(read_input_report(key + " 4711 1 1 0", ""));
}

TEST(InputReport, ThePageScriptCarriesTheKeyOnlyInsideItsMessages) {
  const std::string key = "fedcba9876543210fedcba9876543210";
  const std::string source = bridge_script_source(key);
  EXPECT_EQ(source.find("@KEY@"), std::string::npos);
  std::size_t uses = 0;
  for (auto at = source.find(key); at != std::string::npos; at = source.find(key, at + 1)) ++uses;
  EXPECT_EQ(uses, 2u);  // the command messages' head and the input reports
  EXPECT_NE(source.find("messageHandlers." + std::string(kInputHandlerName)), std::string::npos);
}

}  // namespace
}  // namespace zelkor
