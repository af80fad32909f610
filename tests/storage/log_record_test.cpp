// The main file knows how its store was left: closed cleanly or not, and which use of the
// write-ahead log it went past. A register in a child process records expenses and is killed
// (SIGKILL), by the test or at a chosen file call of the engine; the files are then handled the
// way a restore, a clean-up or a crash would. An older copy of the log put back over a main file
// that went past it, the log and the note both gone, or a cut log beside a damaged note is refused
// with every file as it was, and going on opens what the main file holds. A kill at the clean
// exit's emptying of the log leaves a store that opens with everything.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "killed_register.h"
#include "platform/known_folders.h"
#include "storage/backup.h"

namespace zelkor::storage_test {
namespace {

class LogRecordTest : public KilledRegisterTest {
 protected:
  LogRecordTest() : KilledRegisterTest(Covers{.index = false}) {}

  std::filesystem::path kept_aside() const { return dir_ / "older-wal"; }

  // The note of another register's store while it is open, with the expense it recorded.
  std::string foreign_note() {
    auto other = test_support::TempStore::unopened(
        {.prefix = "store", .tag = "other", .files_folder = "data", .random_seed = 11});
    auto opened = other->open();
    EXPECT_TRUE(opened);
    if (!opened) return {};
    EXPECT_TRUE(insert_document_with_outbox(**opened, expense(1)));
    return read_bytes(open_note_path(other->database_path())).value_or("");
  }

  // Refused with `status` naming the data folder, every file as it was, twice; the verdict.
  std::optional<LogVerdict> expect_refused(std::string_view status) {
    std::optional<LogVerdict> verdict;
    const bool refused = refused_starts(status, 2, [&](const AppError& refusal) {
      verdict = refused_log_verdict(db_path_, refusal);
      EXPECT_TRUE(verdict) << "going on is not offered";
    });
    if (!refused) return std::nullopt;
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
      // A note that vouches for nothing is judged like a removed one.
      {"the note emptied, the log cut to half",
       [this] {
         std::filesystem::resize_file(note(), 0);
         std::filesystem::resize_file(log(), std::filesystem::file_size(log()) / 2);
       },
       kStoreNoteDamagedText, -1},
      {"the note cut, the log cut to half",
       [this] {
         std::filesystem::resize_file(note(), 10);
         std::filesystem::resize_file(log(), std::filesystem::file_size(log()) / 2);
       },
       kStoreNoteDamagedText, -1},
      {"the note emptied, the log removed",
       [this] {
         std::filesystem::resize_file(note(), 0);
         std::filesystem::remove(log());
       },
       kStoreLogLostText, 0},
      // A flipped bit fails the note's check wherever it falls.
      {"a bit of the note's salts flipped, the log cut to half",
       [this] {
         std::string bytes = *read_bytes(note());
         bytes[7] = static_cast<char>(bytes[7] ^ 0x10);
         write_bytes(note(), bytes);
         std::filesystem::resize_file(log(), std::filesystem::file_size(log()) / 2);
       },
       kStoreNoteDamagedText, -1},
      // A count of frames lowered by a flipped bit would let a cut log pass for a whole one.
      {"the top bit of the note's frame count flipped, the log cut to three quarters",
       [this] {
         std::string bytes = *read_bytes(note());
         for (int i = 12; i < 16; ++i) {
           if (bytes[i] == 0) continue;
           auto byte = static_cast<unsigned char>(bytes[i]);
           unsigned char top = 0x80;
           while ((byte & top) == 0) top >>= 1;
           bytes[i] = static_cast<char>(byte ^ top);
           break;
         }
         write_bytes(note(), bytes);
         std::filesystem::resize_file(log(), std::filesystem::file_size(log()) * 3 / 4);
       },
       kStoreNoteDamagedText, -1},
      // The previous build's notes carry no check and still judge the log.
      {"the previous build's note, the log cut to half",
       [this] {
         std::string bytes = read_bytes(note())->substr(0, 20);
         bytes[3] = 'G';
         write_bytes(note(), bytes);
         std::filesystem::resize_file(log(), std::filesystem::file_size(log()) / 2);
       },
       kStoreLogDamagedText, -1},
      // A note of the wrong use of the log names frames the cut log does not hold.
      {"another register's note, the log cut to half",
       [this] {
         write_bytes(note(), foreign_note());
         std::filesystem::resize_file(log(), std::filesystem::file_size(log()) / 2);
       },
       kStoreLogDamagedText, 0},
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
  write_bytes(key_path_, *key);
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
