#include "platform/known_folders.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <optional>
#include <string>

#include "testing/temp_folder.h"

namespace zelkor {
namespace {

using test_support::TempFolder;

// GLib reads the user's folders once per process, so each reading runs in a child process of
// its own with HOME and XDG_CONFIG_HOME pointing into the test's folder. The child reports the
// Documents folder it found (or "<none>") through a file.
std::string documents_seen(const std::filesystem::path& home,
                           const std::optional<std::string>& user_dirs_line) {
  const std::filesystem::path config = home / ".config";
  std::filesystem::create_directories(config);
  std::filesystem::remove(config / "user-dirs.dirs");
  if (user_dirs_line) std::ofstream(config / "user-dirs.dirs") << *user_dirs_line << "\n";
  const std::filesystem::path answer = home / "answer.txt";
  std::filesystem::remove(answer);

  const pid_t pid = ::fork();
  if (pid == 0) {
    ::setenv("HOME", home.c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    const std::optional<std::filesystem::path> documents = SystemKnownFolders().documents();
    const std::filesystem::path config_home = SystemKnownFolders().config_home();
    std::ofstream(answer) << (documents ? documents->string() : "<none>") << "|"
                          << (config_home == config ? "config ok" : config_home.string());
    ::_exit(0);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  std::ifstream in(answer);
  std::string text;
  std::getline(in, text);
  return text;
}

TEST(KnownFoldersTest, DocumentsFolderOnlyWhenTheDesktopNamesOne) {
  TempFolder temp("platform");
  const std::filesystem::path home = temp.path();
  EXPECT_EQ(documents_seen(home, "XDG_DOCUMENTS_DIR=\"$HOME/Papers\""),
            (home / "Papers").string() + "|config ok");
  // xdg-user-dirs switches a folder off by pointing it at the home folder itself.
  EXPECT_EQ(documents_seen(home, "XDG_DOCUMENTS_DIR=\"$HOME/\""), "<none>|config ok");
  EXPECT_EQ(documents_seen(home, std::nullopt), "<none>|config ok");
}

}  // namespace
}  // namespace zelkor
