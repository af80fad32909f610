// The main file knows how its store was left: closed cleanly or not, and which use of the
// write-ahead log it went past. A register in a child process records expenses and is killed
// (SIGKILL), by the test or at a chosen file call of the engine; the files are then handled the
// way a restore, a clean-up or a crash would. An older copy of the log put back over a main file
// that went past it, the log and the note both gone, or a cut log beside a damaged note is refused
// with every file as it was, and going on opens what the main file holds. A kill at the clean
// exit's emptying of the log leaves a store that opens with everything.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <map>

#include "killing_vfs.h"
#include "platform/known_folders.h"
#include "storage/backup.h"
#include "storage/document_store.h"
#include "storage/log_note.h"
#include "storage/storage_texts.h"
#include "storage/store_check.h"
#include "store_fixture.h"

namespace zelkor::storage_test {
namespace {

using Files = std::map<std::string, std::optional<std::string>>;
using Path = const std::filesystem::path&;

std::optional<std::string> read_bytes(Path p) {
  std::error_code ignored;
  if (!std::filesystem::is_regular_file(p, ignored)) return std::nullopt;
  std::ifstream in(p, std::ios::binary);
  if (!in) return std::nullopt;
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

LocalDocument expense(int n) {
  LocalDocument d;
  d.client_uuid = "expense-" + std::to_string(n);
  d.business_id = 12;
  d.device_id = "3f2a91c0-1111";
  d.user_id = 5;
  d.kind = DocumentKind::expense;
  d.local_number = "EXP-3f2a91c0-" + std::to_string(n);
  d.payload = R"({"category":"نان","amount":)" + std::to_string(1000 + n) + "}";
  d.total = 1000 + n;
  d.local_date = "2025-03-01";
  d.created_at = "2025-03-01T10:00:00Z";
  return d;
}

class LogRecordTest : public StoreTest {
 protected:
  std::filesystem::path companion(const char* suffix) const {
    std::filesystem::path p = db_path_;
    p += suffix;
    return p;
  }
  std::filesystem::path log() const { return companion("-wal"); }
  std::filesystem::path note() const { return open_note_path(db_path_); }
  std::filesystem::path kept_aside() const { return dir_ / "older-wal"; }

  Files files() const {
    return {{"main", read_bytes(db_path_)},
            {"wal", read_bytes(log())},
            {"note", read_bytes(note())},
            {"key", read_bytes(key_path_)}};
  }

  // A register in a child process runs `work` on its store, then waits to be killed; with
  // `kill_at` it dies at that file call instead, wherever in `work` it falls.
  void run_register(const std::function<void(Storage&)>& work,
                    const std::optional<KillPoint>& kill_at = std::nullopt) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      close(fds[0]);
      if (kill_at) install_killing_vfs(*kill_at);
      auto store = temp_->open();
      if (!store) _exit(3);
      work(**store);
      const char done = 1;
      if (write(fds[1], &done, 1) != 1) _exit(5);
      for (;;) pause();
    }
    close(fds[1]);
    char done = 0;
    const bool worked = read(fds[0], &done, 1) == 1;
    close(fds[0]);
    if (worked) kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the register ended with " << WEXITSTATUS(status);
    EXPECT_EQ(worked, !kill_at) << "the kill point was not reached";
  }

  static void record(Storage& store, int from, int count) {
    for (int n = from; n < from + count; ++n) {
      if (!insert_document_with_outbox(store, expense(n))) _exit(4);
    }
  }

  std::int64_t expenses_after_open() {
    auto opened = open();
    EXPECT_TRUE(opened) << (opened ? "" : opened.error().payload());
    if (!opened) return -1;
    store_ = std::move(*opened);
    const std::int64_t n = count("SELECT COUNT(*) FROM local_documents WHERE kind = 'expense'");
    EXPECT_EQ(count("SELECT COUNT(*) FROM outbox"), n);
    store_.reset();
    return n;
  }

  // Refused with `status` naming the data folder, every file as it was, twice; the verdict.
  std::optional<LogVerdict> expect_refused(std::string_view status) {
    const Files before = files();
    std::optional<LogVerdict> verdict;
    for (int start = 0; start < 2; ++start) {
      auto r = open();
      EXPECT_FALSE(r) << "opened";
      if (r) return std::nullopt;
      const std::string& text = r.error().payload();
      EXPECT_NE(
          text.find(std::string(kStoreDamagedLead) + "\u2066" + db_path_.parent_path().string() +
                    "\u2069" + std::string(kStoreDamagedMiddle) + std::string(status)),
          std::string::npos)
          << text;
      const Files after = files();
      for (const auto& [name, bytes] : before) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(after.at(name) == bytes) << "changed by the start";
      }
      verdict = refused_log_verdict(db_path_, r.error());
      EXPECT_TRUE(verdict) << "going on is not offered";
    }
    return verdict;
  }
};

TEST_F(LogRecordTest, AnOlderLogPutBackOverAMainFileThatWentPastItIsRefused) {
  for (const int later : {1, 3}) {
    SCOPED_TRACE(std::to_string(later) + " later expenses");
    std::filesystem::remove_all(dir_ / "data");
    std::filesystem::remove(kept_aside());
    // Five expenses in the log, a copy of the log kept aside, a checkpoint, later expenses, and a
    // stop right after the checkpoint that followed them.
    run_register([this, later](Storage& s) {
      if (!s.checkpoint()) _exit(6);
      record(s, 0, 5);
      std::filesystem::copy_file(log(), kept_aside());
      if (!s.checkpoint()) _exit(6);
      record(s, 5, later);
      if (!s.checkpoint()) _exit(6);
    });
    std::filesystem::copy_file(kept_aside(), log(),
                               std::filesystem::copy_options::overwrite_existing);
    const std::optional<LogVerdict> verdict = expect_refused(kStoreLogOlderText);
    ASSERT_EQ(verdict, LogVerdict::older);
    ASSERT_TRUE(go_on_without_lost_log(db_path_, verdict));
    EXPECT_TRUE(read_bytes(companion("-wal-damaged-1")) == read_bytes(kept_aside()));
    EXPECT_EQ(expenses_after_open(), 5 + later);
  }
}

TEST_F(LogRecordTest, TheLogAndTheNoteGoneOrDamagedTogetherAreRefused) {
  struct Case {
    const char* name;
    std::function<void()> damage;
    std::string_view status;
    std::int64_t after_going_on;
  };
  const std::vector<Case> cases = {
      {"both removed",
       [this] {
         std::filesystem::remove(log());
         std::filesystem::remove(note());
       },
       kStoreLogLostText, 0},
      {"the note's mark overwritten, the log cut to half",
       [this] {
         std::fstream f(note(), std::ios::binary | std::ios::in | std::ios::out);
         f << "XXXX";
         f.close();
         std::filesystem::resize_file(log(), std::filesystem::file_size(log()) / 2);
       },
       kStoreNoteDamagedText, -1},
      {"the note removed, the log cut to half",
       [this] {
         std::filesystem::remove(note());
         std::filesystem::resize_file(log(), std::filesystem::file_size(log()) / 2);
       },
       kStoreNoteDamagedText, -1},
      {"the note a folder, the log cut to half",
       [this] {
         std::filesystem::remove(note());
         std::filesystem::create_directory(note());
         std::filesystem::resize_file(log(), std::filesystem::file_size(log()) / 2);
       },
       kStoreNoteDamagedText, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(dir_ / "data");
    run_register([](Storage& s) {
      if (!s.checkpoint()) _exit(6);
      record(s, 0, 20);
    });
    c.damage();
    const std::optional<LogVerdict> verdict = expect_refused(c.status);
    // Going on keeps a log that follows the main file: the engine replays what is left of it.
    ASSERT_TRUE(go_on_without_lost_log(db_path_, verdict));
    const std::int64_t opened = expenses_after_open();
    if (c.after_going_on >= 0) {
      EXPECT_EQ(opened, c.after_going_on);
    } else {
      EXPECT_GE(opened, 0);
      EXPECT_LT(opened, 20);
    }
  }
}

TEST_F(LogRecordTest, TheStartAfterACleanExitMarksTheMainFileOpenBeforeItsWork) {
  // A clean exit leaves the main file saying it was closed; the next start writes nothing of its
  // own at open, yet its work must not look like that of a closed store when the log and the note
  // are lost after it was killed.
  run_register([](Storage& s) {
    record(s, 0, 5);
    if (!s.settle_at_exit()) _exit(6);
  });
  run_register([](Storage& s) { record(s, 5, 20); });
  std::filesystem::remove(log());
  std::filesystem::remove(note());
  EXPECT_EQ(expect_refused(kStoreLogLostText), LogVerdict::lost);
  ASSERT_TRUE(go_on_without_lost_log(db_path_, LogVerdict::lost));
  EXPECT_EQ(expenses_after_open(), 5);
}

TEST_F(LogRecordTest, AStopAtAnyStepOfTheCleanExitLeavesAStoreThatOpens) {
  struct Case {
    const char* name;
    std::optional<KillPoint> kill_at;
    std::function<void(Storage&)> exit;
  };
  const std::vector<Case> cases = {
      {"killed right after the log was emptied", KillPoint{"-wal", FileCall::truncate, 1},
       [](Storage& s) { (void)s.settle_at_exit(); }},
      {"killed after the whole exit, before the process ended", std::nullopt,
       [](Storage& s) {
         if (!s.settle_at_exit()) _exit(6);
       }},
      {"killed after the exit's checkpoint, the note left", std::nullopt,
       [](Storage& s) {
         if (!s.checkpoint(true)) _exit(6);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(dir_ / "data");
    run_register(
        [&c](Storage& s) {
          if (!s.checkpoint()) _exit(6);
          record(s, 0, 20);
          c.exit(s);
        },
        c.kill_at);
    EXPECT_EQ(expenses_after_open(), 20);
  }
}

TEST_F(LogRecordTest, AStartKilledWhileItsFirstCheckpointCopiesANewLogStillOpens) {
  // A clean exit, then a start whose first writes begin a new log (its salts random) and which
  // dies while the checkpoint copies them: the main file still says it was closed, and only the
  // note names that new log.
  run_register([](Storage& s) {
    record(s, 0, 20);
    if (!s.settle_at_exit()) _exit(6);
  });
  ASSERT_FALSE(std::filesystem::exists(note()));
  run_register([](Storage&) {}, KillPoint{"/pos.sqlite3", FileCall::write, 1, true});
  ASSERT_TRUE(std::filesystem::exists(note()));
  EXPECT_EQ(expenses_after_open(), 20);
}

TEST_F(LogRecordTest, AStopDuringABackupLeavesNoFileUnderABackupsName) {
  const FixedKnownFolders folders(dir_ / "Documents", dir_ / "home", dir_ / "config");
  const std::filesystem::path backups = dir_ / "Documents" / kDefaultBackupFolderName;
  // Killed after the third page written into the copy.
  run_register(
      [&folders](Storage& s) {
        record(s, 0, 40);
        (void)backup_database(s, folders);
      },
      KillPoint{std::string(kDefaultBackupFolderName), FileCall::write, 3});
  std::vector<std::string> left;
  for (const auto& entry : std::filesystem::directory_iterator(backups)) {
    left.push_back(entry.path().filename().string());
  }
  ASSERT_FALSE(left.empty()) << "the copy was not begun";
  for (const std::string& name : left) {
    EXPECT_FALSE(name.ends_with(".sqlite3")) << name << " has a backup's name";
  }

  // The next start removes what was left; a backup then goes as ever.
  store_ = *open();
  remove_partial_backups(*store_, folders);
  EXPECT_TRUE(std::filesystem::is_empty(backups));
  auto info = backup_database(*store_, folders);
  ASSERT_TRUE(info) << info.error().payload();
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(backups)) {
    names.push_back(entry.path().filename().string());
  }
  EXPECT_EQ(names, std::vector<std::string>{info->file_name});
  EXPECT_EQ(info->documents, 40);
  // The copy, put in the data folder in place of the lost store, opens: it holds no log.
  store_.reset();
  const std::optional<std::string> key = read_bytes(key_path_);
  std::filesystem::remove_all(dir_ / "data");
  std::filesystem::create_directories(key_path_.parent_path());
  std::filesystem::create_directories(db_path_.parent_path());
  std::ofstream(key_path_, std::ios::binary) << *key;
  std::filesystem::copy_file(backups / info->file_name, db_path_);
  EXPECT_EQ(expenses_after_open(), 40);
}

TEST_F(LogRecordTest, AStoreOfAnOlderBuildWithoutTheRecordStillOpens) {
  // The main file of an older build has no record of its log: its note alone judges the log.
  run_register([](Storage& s) {
    if (!s.checkpoint()) _exit(6);
    record(s, 0, 7);
    if (!s.with_connection([](Connection& c) { return c.exec("DROP TABLE store_log_state"); })) {
      _exit(6);
    }
    if (!s.checkpoint()) _exit(6);
    record(s, 7, 3);
  });
  EXPECT_EQ(expenses_after_open(), 10);
}

}  // namespace
}  // namespace zelkor::storage_test
