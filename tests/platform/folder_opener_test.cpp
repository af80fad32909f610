#include "platform/folder_opener.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

#include "testing/temp_folder.h"

namespace zelkor {
namespace {

using test_support::TempFolder;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

class RecordingLauncher final : public ProcessLauncher {
 public:
  Expected<void, std::string> launch(const std::vector<std::string>& argv) override {
    calls.push_back(argv);
    return {};
  }
  std::vector<std::vector<std::string>> calls;
};

const std::vector<std::string> kAwkwardFolders = {
    "/home/cashier/Documents/Zelkor POS Backups", "/tmp/it's \"quoted\"", "/tmp/a; rm -rf ~",
    "/tmp/$(touch pwned) `id` & | > <",           "/tmp/new\nline\t*?",   "-not-an-option",
};

TEST(FolderOpenerTest, TheFolderIsOneArgumentWhateverItHolds) {
  RecordingLauncher launcher;
  XdgFolderOpener opener(launcher);
  for (const std::string& folder : kAwkwardFolders) {
    ASSERT_TRUE(opener.open_folder(folder));
    EXPECT_THAT(launcher.calls.back(),
                ElementsAre("xdg-open", std::filesystem::absolute(folder).string()));
  }
  // A relative folder goes out absolute, so a leading "-" can never read as an option.
  EXPECT_EQ(launcher.calls.back()[1],
            (std::filesystem::current_path() / "-not-an-option").string());
}

// The real launcher hands the folder over unchanged: a stand-in for xdg-open writes out the
// arguments it received, with no shell in between to split or expand them.
TEST(FolderOpenerTest, SpawnPassesTheArgumentVectorUnchanged) {
  TempFolder temp("platform");
  const std::filesystem::path script = temp.path() / "fake-xdg-open";
  const std::filesystem::path out = temp.path() / "args.txt";
  {
    std::ofstream s(script);
    s << "#!/bin/sh\nprintf '%s|%s' \"$#\" \"$1\" > '" << out.string() << "'\n";
  }
  ASSERT_EQ(::chmod(script.c_str(), 0700), 0);
  SpawnLauncher launcher(SpawnLauncher::Mode::wait);
  XdgFolderOpener opener(launcher, script.string());
  for (const std::string& folder : kAwkwardFolders) {
    auto opened = opener.open_folder(folder);
    ASSERT_TRUE(opened) << opened.error();
    std::ifstream in(out);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(), "1|" + std::filesystem::absolute(folder).string());
  }
  EXPECT_FALSE(std::filesystem::exists(temp.path() / "pwned"));
  EXPECT_FALSE(std::filesystem::exists("pwned"));
}

TEST(FolderOpenerTest, AProgramThatCannotStartIsAnError) {
  SpawnLauncher detached;
  auto launched = detached.launch({"zelkor-no-such-program-here", "/tmp"});
  ASSERT_FALSE(launched);
  EXPECT_EQ(launched.error(), std::strerror(ENOENT));
  EXPECT_FALSE(detached.launch({}));

  SpawnLauncher waiting(SpawnLauncher::Mode::wait);
  auto failed = waiting.launch({"false"});
  ASSERT_FALSE(failed);
  EXPECT_THAT(failed.error(), HasSubstr("exited with status 1"));
  EXPECT_TRUE(detached.launch({"true"}));
}

}  // namespace
}  // namespace zelkor
