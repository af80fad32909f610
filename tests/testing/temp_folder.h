// Fresh temporary folders for tests and benchmarks: under $ZELKOR_TEST_TMP when set (ctest sets
// it to the build tree's test-tmp), otherwise the system's temporary folder. The caller owns a
// folder it made and removes it when done, or lets a TempFolder remove it. Safe from any thread
// (the counter is atomic); a TempFolder belongs to the one test that made it.
#pragma once

#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace zelkor::test_support {

// The folder every test folder goes in: $ZELKOR_TEST_TMP, or the system's temporary folder.
inline std::filesystem::path test_folder_root() {
  const char* base = std::getenv("ZELKOR_TEST_TMP");
  return base != nullptr ? std::filesystem::path(base) : std::filesystem::temp_directory_path();
}

// <root>/<prefix>-<tag>-<pid>-<n>, emptied and created.
inline std::filesystem::path make_test_folder(const std::string& prefix, const std::string& tag) {
  static std::atomic<int> counter{0};
  const auto dir = test_folder_root() / (prefix + "-" + tag + "-" + std::to_string(::getpid()) +
                                         "-" + std::to_string(counter.fetch_add(1)));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir;
}

// The folder and everything in it, ignoring failures (the test is over).
inline void remove_test_folder(const std::filesystem::path& dir) {
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
}

// A fresh test folder that lives as long as this object: made by the constructor, removed with
// everything in it by the destructor.
class TempFolder {
 public:
  explicit TempFolder(const std::string& prefix, const std::string& tag = "folder")
      : path_(make_test_folder(prefix, tag)) {}
  ~TempFolder() { remove_test_folder(path_); }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

}  // namespace zelkor::test_support
