// A store that does not open, or does not take a write, says why in Persian, with the system's
// or the engine's English words kept for the detail line alone: a full disk asks for room, a
// read-only disk, a main file that is a folder. A main file or log of another register, or a
// main file whose first page was damaged, is refused as a damaged store, naming the data folder,
// with every file as it was. The full and read-only disks are real: a small tmpfs and a read-only
// bind mount, each in a mount namespace of a child process of its own.
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "killed_register.h"

namespace zelkor::storage_test {
namespace {

// Expense `n`, its payload padded to some 2000 bytes.
LocalDocument padded_expense(int n) {
  return numbered_document(DocumentKind::expense, n,
                           R"({"pad":")" + std::string(2000, 'x') + "\"}");
}

// What the cashier reads and the detail line, as one failure.
struct Told {
  std::string text;
  std::string detail;
};

Told told(const AppError& e) { return {app_error_text(e), e.detail()}; }

// Runs `fn` in a child process (with a mount namespace of its own when `own_mounts`) and gives
// back what it told; absent when the system lets no namespace be made (the case is skipped).
std::optional<Told> in_child(const std::function<Told()>& fn, bool own_mounts) {
  int fds[2];
  if (pipe(fds) != 0) return std::nullopt;
  const pid_t child = fork();
  if (child == 0) {
    close(fds[0]);
    std::string out = "\x01";
    if (!own_mounts || (unshare(CLONE_NEWNS) == 0 &&
                        mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0)) {
      const Told t = fn();
      out = t.text + '\0' + t.detail;
    }
    const ssize_t ignored = write(fds[1], out.data(), out.size());
    (void)ignored;
    _exit(0);
  }
  close(fds[1]);
  std::string got;
  char buffer[4096];
  for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) > 0;) got.append(buffer, n);
  close(fds[0]);
  int status = 0;
  waitpid(child, &status, 0);
  if (got.empty() || got == "\x01") return std::nullopt;
  const std::size_t cut = got.find('\0');
  if (cut == std::string::npos) return Told{got, ""};
  return Told{got.substr(0, cut), got.substr(cut + 1)};
}

std::optional<Told> in_own_mounts(const std::function<Told()>& fn) { return in_child(fn, true); }

class RefusalCausesTest : public StoreTest {
 protected:
  // A store made, a sale recorded, closed cleanly.
  void make_store() {
    ASSERT_TRUE(insert_document_with_outbox(store(), padded_expense(0)));
    store_.reset();
  }

  Told refusal() {
    auto r = open();
    if (r) return {"opened", ""};
    return told(r.error());
  }

  // Every file of the data folder with its bytes (a folder's as absent).
  Files files() const {
    Files found;
    for (const auto& entry : std::filesystem::directory_iterator(db_path_.parent_path())) {
      found[entry.path().filename().string()] = read_bytes(entry.path());
    }
    return found;
  }
};

void expect_cause(const Told& t, std::string_view cause) {
  EXPECT_NE(t.text.find(cause), std::string::npos) << t.text;
  EXPECT_FALSE(t.detail.empty()) << "the system's words are kept for the detail line";
  EXPECT_EQ(t.text.find(t.detail), std::string::npos) << "English words in the Persian text";
  for (const char* english : {"directory", "Read-only", "disk", "database", "full", "file"}) {
    EXPECT_EQ(t.text.find(english), std::string::npos) << english << " in " << t.text;
  }
}

TEST_F(RefusalCausesTest, AMainFileThatIsAFolderIsToldInPersian) {
  make_store();
  std::filesystem::remove(db_path_);
  std::filesystem::create_directory(db_path_);
  const Told t = refusal();
  expect_cause(t, std::string(kDatabaseFileFailedText) + std::string(kFileIsFolderText));
}

TEST_F(RefusalCausesTest, AKeyFileThatIsAFolderIsNamedAsTheCause) {
  make_store();
  std::filesystem::remove(key_path_);
  std::filesystem::create_directory(key_path_);
  const auto before = files();
  const Told t = refusal();
  expect_cause(t, std::string(kKeyFileUnreadableText) + std::string(kFileIsFolderText));
  EXPECT_EQ(files(), before);
}

TEST_F(RefusalCausesTest, FilesOfAnotherRegisterOrADamagedFirstPageGetTheDamagedStoreCard) {
  struct Case {
    const char* name;
    std::function<void(Path db, Path other_db)> damage;
  };
  const std::vector<Case> cases = {
      {"the main file of another register",
       [](Path db, Path other) {
         std::filesystem::copy_file(other, db, std::filesystem::copy_options::overwrite_existing);
       }},
      {"the log of another register",
       [](Path db, Path other) {
         std::filesystem::copy_file(other.string() + "-wal", db.string() + "-wal",
                                    std::filesystem::copy_options::overwrite_existing);
       }},
      {"a byte of the first page flipped",
       [](Path db, Path) {
         std::fstream f(db, std::ios::binary | std::ios::in | std::ios::out);
         f.seekg(100);
         char byte = 0;
         f.get(byte);
         f.seekp(100);
         f.put(static_cast<char>(byte ^ 0x01));
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(dir_ / "data");
    make_store();
    // Another register's store, left with its log as a stop that was not clean leaves it.
    auto other = test_support::TempStore::create({.prefix = "other", .random_seed = 9});
    ASSERT_TRUE(other);
    ASSERT_TRUE(insert_document_with_outbox((*other)->store(), padded_expense(1)));
    (*other)->store().with_connection([](Connection& conn) {
      sqlite3_db_config(conn.get(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    });
    const std::filesystem::path other_db = (*other)->database_path();
    ASSERT_TRUE((*other)->reopen());  // closes the first handle, keeping the log
    c.damage(db_path_, other_db);
    const auto before = files();
    auto r = open();
    ASSERT_FALSE(r) << "opened";
    EXPECT_TRUE(r.error().told_whole());
    const std::string& text = r.error().payload();
    const std::string lead = std::string(kStoreDamagedLead) + "\u2066" +
                             db_path_.parent_path().string() + "\u2069" +
                             std::string(kStoreDamagedMiddle);
    EXPECT_EQ(text.rfind(lead, 0), 0u) << text;
    EXPECT_NE(text.find(kStoreDamagedAdvice), std::string::npos) << text;
    EXPECT_TRUE(files() == before) << "changed by the start";
  }
}

TEST_F(RefusalCausesTest, AReadOnlyDiskIsToldInPersian) {
  make_store();
  const std::filesystem::path folder = db_path_.parent_path();
  auto t = in_own_mounts([&] {
    if (mount(folder.c_str(), folder.c_str(), nullptr, MS_BIND, nullptr) != 0 ||
        mount(nullptr, folder.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0) {
      return Told{"no read-only mount", "-"};
    }
    return refusal();
  });
  if (!t) GTEST_SKIP() << "no mount namespace for this account";
  expect_cause(*t, std::string(kDatabaseFileFailedText) + std::string(kFileReadOnlyText));
}

TEST_F(RefusalCausesTest, FilesThisAccountMayOnlyReadAreToldInPersian) {
  make_store();
  if (::geteuid() != 0) GTEST_SKIP() << "handing the files to another account needs root";
  // The files left 0400 and another account's: the register runs as that account.
  constexpr uid_t kOther = 65534;
  auto t = in_child(
      [&] {
        std::filesystem::permissions(dir_, std::filesystem::perms::owner_all |
                                               std::filesystem::perms::group_exec |
                                               std::filesystem::perms::others_exec);
        for (Path p : {db_path_.parent_path(), db_path_, key_path_}) {
          if (::chown(p.c_str(), kOther, kOther) != 0) return Told{"no chown", "-"};
        }
        ::chmod(db_path_.c_str(), 0400);
        ::chmod(key_path_.c_str(), 0400);
        if (::setgid(kOther) != 0 || ::setuid(kOther) != 0) return Told{"no setuid", "-"};
        return refusal();
      },
      false);
  ASSERT_TRUE(t);
  expect_cause(*t, std::string(kDatabaseFileFailedText) + std::string(kFileNotPermittedText));
}

TEST_F(RefusalCausesTest, AFullDiskAsksForRoomAtTheStartAndAtASale) {
  make_store();
  const std::filesystem::path small = dir_ / "small";
  std::filesystem::create_directory(small);
  // A disk filled to the last byte, then the store opened on it.
  auto at_start = in_own_mounts([&] {
    if (mount("tmpfs", small.c_str(), "tmpfs", 0, "size=1m") != 0) return Told{"no tmpfs", "-"};
    std::filesystem::copy_file(db_path_, small / "pos.sqlite3");
    std::filesystem::copy_file(key_path_, small / "db.key");
    {
      std::ofstream filler(small / "filler", std::ios::binary);
      filler << std::string(1 << 20, 'x');
    }
    auto r = open_storage(small / "pos.sqlite3", small / "db.key", {protection_, random_, clock_});
    return r ? Told{"opened", ""} : told(r.error());
  });
  if (!at_start) GTEST_SKIP() << "no mount namespace for this account";
  expect_cause(*at_start, kDatabaseDiskFullText);

  // The disk fills while the register runs: the sale that does not fit says so.
  auto at_sale = in_own_mounts([&] {
    if (mount("tmpfs", small.c_str(), "tmpfs", 0, "size=1m") != 0) return Told{"no tmpfs", "-"};
    std::filesystem::copy_file(db_path_, small / "pos.sqlite3");
    std::filesystem::copy_file(key_path_, small / "db.key");
    auto r = open_storage(small / "pos.sqlite3", small / "db.key", {protection_, random_, clock_});
    if (!r) return told(r.error());
    for (int n = 1; n < 10000; ++n) {
      auto written = insert_document_with_outbox(**r, padded_expense(n));
      if (!written) return told(written.error());
    }
    return Told{"never full", ""};
  });
  ASSERT_TRUE(at_sale);
  expect_cause(*at_sale, kDatabaseDiskFullText);
}

}  // namespace
}  // namespace zelkor::storage_test
