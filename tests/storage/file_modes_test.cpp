// The owner-only modes of everything the store writes: the data folder 0700; the database, its
// write-ahead log and shared-memory index and the key file 0600; backup folders made by the
// store 0700 and every copy 0600, one set aside after a failed check included; and what an
// older start left wider is narrowed at the next open. The process umask is opened wide for
// these tests, so only modes set on purpose pass.
#include "testing/file_modes.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <string>
#include <vector>

#include "storage/backup.h"
#include "storage/private_files.h"
#include "storage/session_store.h"
#include "store_fixture.h"

namespace zelkor {
namespace {

using storage_test::StoreTest;
using test_support::expect_private_tree;
using test_support::mode_of;

class FileModesTest : public StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    saved_umask_ = ::umask(0);
  }
  void TearDown() override {
    ::umask(saved_umask_);
    StoreTest::TearDown();
  }

  std::filesystem::path data() const { return dir_ / "data"; }

  mode_t saved_umask_ = 0;
};

TEST_F(FileModesTest, TheDataFolderAndEveryFileOfTheStoreAreOwnerOnly) {
  ASSERT_TRUE(set_meta(store(), "probe", "1"));  // a write: the log and its index exist
  ASSERT_TRUE(std::filesystem::exists(data() / "pos.sqlite3-wal"));
  ASSERT_TRUE(std::filesystem::exists(data() / "pos.sqlite3-shm"));
  expect_private_tree(data());
  EXPECT_EQ(mode_of(data() / "db.key"), 0600u);
}

TEST_F(FileModesTest, WhatAnOlderStartLeftWiderIsNarrowedAtOpen) {
  // The first handle stays open, so the log and its index are still there at the next open.
  ASSERT_TRUE(set_meta(store(), "probe", "1"));
  ASSERT_EQ(::chmod(data().c_str(), 0755), 0);
  for (const char* name : {"pos.sqlite3", "pos.sqlite3-wal", "pos.sqlite3-shm", "db.key"}) {
    ASSERT_EQ(::chmod((data() / name).c_str(), 0644), 0) << name;
  }
  auto again = open();
  ASSERT_TRUE(again) << again.error().payload();
  expect_private_tree(data());
  ASSERT_TRUE(set_meta(**again, "probe", "2"));  // the narrowed files still serve
  EXPECT_EQ(get_meta(store(), "probe").value(), "2");
}

TEST_F(FileModesTest, BackupFoldersMadeHereAndEveryCopyAreOwnerOnly) {
  const std::filesystem::path documents = dir_ / "home" / "Documents";
  const FixedKnownFolders folders(documents, data(), dir_ / "home" / "config");
  auto made = backup_database(store(), folders);
  ASSERT_TRUE(made) << made.error().payload();
  // The missing Documents folder was made too, on the way.
  expect_private_tree(documents);

  // A default folder left wider is the store's own and is narrowed.
  ASSERT_EQ(::chmod((documents / "Zelkor POS Backups").c_str(), 0755), 0);
  clock_.advance(std::chrono::seconds(1));
  ASSERT_TRUE(backup_database(store(), folders));
  expect_private_tree(documents / "Zelkor POS Backups");

  // A copy that fails its check is set aside with its mode.
  clock_.advance(std::chrono::seconds(1));
  const BackupChecker failing = [](const std::filesystem::path&, const DatabaseKey&) {
    return Result<BackupCheck>(BackupCheck{"*** damaged", 0, 0});
  };
  ASSERT_FALSE(backup_database(store(), folders, failing));
  std::vector<std::string> set_aside;
  for (const auto& entry : std::filesystem::directory_iterator(documents / "Zelkor POS Backups")) {
    if (entry.path().extension() == ".failed") set_aside.push_back(entry.path().filename());
  }
  EXPECT_EQ(set_aside.size(), 1u);
  expect_private_tree(documents / "Zelkor POS Backups");
}

TEST_F(FileModesTest, AChosenFolderKeepsItsModeButItsCopiesAreOwnerOnly) {
  const std::filesystem::path shared = dir_ / "shared";
  ASSERT_TRUE(std::filesystem::create_directories(shared));
  ASSERT_EQ(::chmod(shared.c_str(), 0755), 0);
  ASSERT_TRUE(change_backup_directory(store(), shared.string()));
  const FixedKnownFolders folders(std::nullopt, data(), dir_ / "home" / "config");
  auto made = backup_database(store(), folders);
  ASSERT_TRUE(made) << made.error().payload();
  EXPECT_EQ(mode_of(shared), 0755u);
  EXPECT_EQ(mode_of(shared / made->file_name), 0600u);

  // A chosen folder that does not exist yet is made owner-only, with its missing parents.
  const std::filesystem::path fresh = dir_ / "usb" / "backups";
  ASSERT_TRUE(change_backup_directory(store(), fresh.string()));
  expect_private_tree(dir_ / "usb");
}

}  // namespace
}  // namespace zelkor
