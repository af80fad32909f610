// Fresh temporary folders for tests and benchmarks: under $ZELKOR_TEST_TMP when set (ctest sets
// it to the build tree's test-tmp), otherwise the system's temporary folder. The caller owns a
// folder it made and removes it when done. Safe from any thread (the counter is atomic).
#pragma once

#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace zelkor::test_support {

// <root>/<prefix>-<tag>-<pid>-<n>, emptied and created.
inline std::filesystem::path make_test_folder(const std::string& prefix, const std::string& tag) {
  static std::atomic<int> counter{0};
  const char* base = std::getenv("ZELKOR_TEST_TMP");
  std::filesystem::path root = base != nullptr ? base : std::filesystem::temp_directory_path();
  const auto dir = root / (prefix + "-" + tag + "-" + std::to_string(::getpid()) + "-" +
                           std::to_string(counter.fetch_add(1)));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir;
}

// The folder and everything in it, ignoring failures (the test is over).
inline void remove_test_folder(const std::filesystem::path& dir) {
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
}

}  // namespace zelkor::test_support
