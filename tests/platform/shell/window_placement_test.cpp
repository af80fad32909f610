// Where the window opens: fitted to the screen's work area with its frame, and its maximised
// state kept in a file across runs.
#include "platform/shell/window_placement.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace zelkor {
namespace {

TEST(WindowPlacement, TheWindowWithItsFrameFitsTheScreenItOpensOn) {
  struct Case {
    ScreenArea area;
    WindowSize expected;
  };
  const std::vector<Case> cases = {
      // a screen with room: the declared sizes
      {{1920, 1050}, {1280, 800, 1024, 700}},
      {{1600, 1000}, {1280, 800, 1024, 700}},
      // 1366x768 less a 32-pixel panel: the height comes down, the window stays on the screen
      {{1366, 736}, {1280, 688, 1024, 688}},
      {{1366, 768}, {1280, 720, 1024, 700}},
      {{1024, 700}, {1016, 652, 1016, 652}},
      // a screen that is not known: the declared sizes
      {{0, 0}, {1280, 800, 1024, 700}},
  };
  const ShellWindow declared;
  for (const Case& c : cases) {
    const WindowSize got = fitted_window_size(declared, c.area);
    SCOPED_TRACE(std::to_string(c.area.width) + "x" + std::to_string(c.area.height));
    EXPECT_EQ(got.width, c.expected.width);
    EXPECT_EQ(got.height, c.expected.height);
    EXPECT_EQ(got.min_width, c.expected.min_width);
    EXPECT_EQ(got.min_height, c.expected.min_height);
    if (c.area.height > 0) {
      EXPECT_LE(got.height + kFrameHeight, c.area.height);
    }
  }
}

TEST(WindowPlacement, TheMaximisedStateIsKeptAcrossRuns) {
  char pattern[] = "/tmp/zelkor-window-XXXXXX";
  ASSERT_NE(::mkdtemp(pattern), nullptr);
  const std::filesystem::path root(pattern);
  const auto file = root / "config" / "app" / "window-state";

  EXPECT_FALSE(read_maximized(file));  // nothing kept yet
  ASSERT_TRUE(write_maximized(file, true));
  EXPECT_TRUE(read_maximized(file));
  EXPECT_EQ(std::filesystem::status(file.parent_path()).permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_all);
  ASSERT_TRUE(write_maximized(file, false));
  EXPECT_FALSE(read_maximized(file));
  EXPECT_FALSE(std::filesystem::exists(file.string() + ".part"));

  for (const char* text : {"", "Maximized\n", "maximizedly", "\n\n"}) {
    std::ofstream(file, std::ios::trunc) << text;
    EXPECT_FALSE(read_maximized(file)) << text;
  }
  std::filesystem::remove_all(root);
}

}  // namespace
}  // namespace zelkor
