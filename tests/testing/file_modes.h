// Probes of file modes for the tests of what must stay private to its owner: the permission bits
// of one path (not following a link), and a check that a whole folder is owner-only. Header only,
// for GoogleTest binaries.
// Thread contract: the test's thread.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstddef>
#include <filesystem>

namespace zelkor::test_support {

// The permission bits of `path` itself (a link is not followed); a missing path fails the test
// and answers 0.
inline mode_t mode_of(const std::filesystem::path& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) {
    ADD_FAILURE() << "no " << path;
    return 0;
  }
  return st.st_mode & 07777;
}

// Expects `root` and every folder under it 0700 and every file 0600. Gives how many files it saw.
inline std::size_t expect_private_tree(const std::filesystem::path& root) {
  EXPECT_EQ(mode_of(root), 0700u) << root;
  std::size_t files = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
    files += entry.is_directory() ? 0 : 1;
    EXPECT_EQ(mode_of(entry.path()), entry.is_directory() ? 0700u : 0600u) << entry.path();
  }
  return files;
}

}  // namespace zelkor::test_support
