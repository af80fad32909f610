// A store whose files were damaged while the register was stopped is never opened and never
// replaced by a new one: the main file emptied, deleted, cut below its header, cut in half or
// overwritten in its middle each give the refusal that names the data folder, and every file
// (main file, write-ahead log, shared-memory index, key) is byte for byte as before the start.
// What was recorded reaches the main file at a checkpoint, so a lost log loses nothing before it;
// a log removed after a stop the register did not finish is refused all the same, until the
// cashier chooses to go on with the main file. A refused store's files are copied as they are.
// A store found damaged while it runs refuses new work instead of writing into it.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "killed_register.h"
#include "storage/store_copy.h"

namespace zelkor::storage_test {
namespace {

// Sale `n`, its payload padded to some 600 bytes.
LocalDocument sale(int n) {
  return numbered_document(
      DocumentKind::invoice, n,
      R"({"n":)" + std::to_string(n) + R"(,"pad":")" + std::string(600, 'x') + "\"}");
}

void cut_to(const std::filesystem::path& file, std::uintmax_t size) {
  std::filesystem::resize_file(file, size);
}

void overwrite_at(const std::filesystem::path& file, std::uintmax_t offset, std::size_t length) {
  std::fstream f(file, std::ios::binary | std::ios::in | std::ios::out);
  f.seekp(static_cast<std::streamoff>(offset));
  f << std::string(length, '\x5a');
}

std::uintmax_t pages_of(const std::filesystem::path& file) {
  return std::filesystem::file_size(file) / 4096;
}

class DamagedStoreTest : public KilledRegisterTest {
 protected:
  void record_sales(int from, int count) {
    for (int n = from; n < from + count; ++n) {
      ASSERT_TRUE(insert_document_with_outbox(store(), sale(n)));
    }
  }

  // The register's process ends without closing its store (it leaves through _exit): nothing is
  // folded into the main file on the way out, and the log and the index stay.
  void stop_like_the_program() {
    store().with_connection([](Connection& c) {
      sqlite3_db_config(c.get(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    });
    store_.reset();
  }

  // Opens the damaged files: refused with the status and the folder's name, every file as it was.
  void expect_refused(std::string_view status) {
    const std::optional<AppError> refusal = refused_start(status, files());
    ASSERT_TRUE(refusal) << "a damaged store opened";
    EXPECT_EQ(refusal->kind(), ErrorKind::storage);
    EXPECT_TRUE(refusal->told_whole()) << refusal->detail();
    const std::string& text = refusal->payload();
    EXPECT_NE(text.find(kStoreDamagedAdvice), std::string::npos) << text;
    // A second start finds the same and refuses the same way.
    auto again = open();
    ASSERT_FALSE(again);
    EXPECT_EQ(again.error().payload(), text);
    refusal_ = again.error();
  }

  std::optional<AppError> refusal_;  // the last refusal expect_refused saw
};

TEST_F(DamagedStoreTest, AMainFileGoneOrCutIsRefusedWithEveryFileAsItWas) {
  struct Case {
    const char* name;
    bool settled;  // the sales were folded into the main file before the stop
    std::function<void(Path main)> damage;
    std::string_view status;
  };
  const std::vector<Case> cases = {
      {"main file emptied, sales in the log", false, [](Path main) { cut_to(main, 0); },
       kStoreMainMissingText},
      {"main file deleted, sales in the log", false,
       [](Path main) { std::filesystem::remove(main); }, kStoreMainMissingText},
      {"main file and log deleted, key left", true,
       [](Path main) {
         std::filesystem::remove(main);
         std::filesystem::remove(main.string() + "-wal");
       },
       kStoreMainMissingText},
      {"main file cut below its header", true, [](Path main) { cut_to(main, 1000); },
       kStoreMainShortText},
      {"main file cut in half", true, [](Path main) { cut_to(main, pages_of(main) / 2 * 4096); },
       kStoreCheckFailedText},
      {"a page in the middle overwritten", true,
       [](Path main) { overwrite_at(main, pages_of(main) / 2 * 4096 + 100, 64); },
       kStoreCheckFailedText},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(dir_ / "data");
    record_sales(0, 60);
    if (c.settled) {
      ASSERT_TRUE(store().checkpoint(true));
    }
    stop_like_the_program();
    c.damage(db_path_);
    expect_refused(c.status);
  }
}

TEST_F(DamagedStoreTest, ALogWithoutItsMainFileIsRefusedEvenWithoutTheKey) {
  record_sales(0, 3);
  stop_like_the_program();
  std::filesystem::remove(db_path_);
  std::filesystem::remove(key_path_);
  expect_refused(kStoreMainMissingText);
}

TEST_F(DamagedStoreTest, AFirstStartStillMakesANewStore) {
  ASSERT_FALSE(std::filesystem::exists(dir_ / "data"));
  EXPECT_EQ(count("SELECT COUNT(*) FROM local_documents"), 0);
  EXPECT_TRUE(std::filesystem::exists(key_path_));
}

TEST_F(DamagedStoreTest, ALogRemovedAfterAnUnfinishedStopIsRefusedUntilTheCashierGoesOn) {
  record_sales(0, 3);
  ASSERT_TRUE(store().checkpoint());
  record_sales(3, 1);  // after the checkpoint: in the log alone
  stop_like_the_program();
  auto early = go_on_without_lost_log(db_path_, std::nullopt);
  ASSERT_FALSE(early) << "the log is there: nothing to go on without";
  EXPECT_EQ(early.error().kind(), ErrorKind::validation);

  std::filesystem::remove(log());
  expect_refused(kStoreLogLostText);

  // Going on changes the note alone, to the mark that the main file is opened as it is; the
  // next start opens what the main file holds.
  const Files before = files();
  ASSERT_TRUE(refusal_);
  ASSERT_TRUE(go_on_without_lost_log(db_path_, refused_log_verdict(db_path_, *refusal_)));
  const Files after = files();
  for (const auto& [name, bytes] : before) {
    SCOPED_TRACE(name);
    if (name == "note") {
      EXPECT_EQ(read_open_note(note()).kind, NoteFound::Kind::go_on);
    } else {
      EXPECT_TRUE(after.at(name) == bytes) << "changed by going on";
    }
  }
  EXPECT_EQ(count("SELECT COUNT(*) FROM local_documents"), 3);
  EXPECT_EQ(count("SELECT COUNT(*) FROM outbox"), 3);
  EXPECT_TRUE(std::filesystem::exists(note()));
}

TEST_F(DamagedStoreTest, StopsThatLoseNothingStillOpen) {
  struct Case {
    const char* name;
    std::function<void()> stop;
    bool remove_log;  // the log removed after the stop
  };
  const std::vector<Case> cases = {
      {"a stop the register did not finish, log kept", [this] { stop_like_the_program(); }, false},
      {"a log emptied by a checkpoint, then a stop the register did not finish",
       [this] {
         ASSERT_TRUE(store().checkpoint(true));
         stop_like_the_program();
       },
       false},
      {"a clean exit",
       [this] {
         ASSERT_TRUE(store().settle_at_exit());
         stop_like_the_program();
       },
       false},
      {"a clean exit, then the log removed",
       [this] {
         ASSERT_TRUE(store().settle_at_exit());
         stop_like_the_program();
       },
       true},
      {"the store closed by the engine, which removes its log", [this] { store_.reset(); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(dir_ / "data");
    record_sales(0, 4);
    c.stop();
    if (c.remove_log) {
      ASSERT_TRUE(std::filesystem::remove(log()));
    }
    auto reopened = open();
    ASSERT_TRUE(reopened) << reopened.error().payload();
    store_ = std::move(*reopened);
    EXPECT_EQ(count("SELECT COUNT(*) FROM local_documents"), 4);
    stop_like_the_program();
  }
}

TEST_F(DamagedStoreTest, ARefusedStoresFilesAreCopiedAsTheyAreAndLeftUnchanged) {
  record_sales(0, 60);
  ASSERT_TRUE(store().checkpoint(true));
  record_sales(60, 5);
  stop_like_the_program();
  for (std::uintmax_t page = 2; page < pages_of(db_path_); page += 2) {
    overwrite_at(db_path_, page * 4096 + 100, 64);
  }
  ASSERT_FALSE(open());

  const Files before = files();
  const std::filesystem::path backups = dir_ / "Documents" / "Zelkor POS Backups";
  auto copy = copy_store_files(db_path_, key_path_, backups, clock_);
  ASSERT_TRUE(copy) << copy.error().payload();
  EXPECT_TRUE(files() == before) << "the originals changed";

  const std::filesystem::path folder(copy->folder);
  EXPECT_EQ(folder.parent_path(), backups);
  EXPECT_EQ(folder.filename().string().rfind("pos-files-", 0), 0u) << folder;
  EXPECT_EQ(copy->files,
            (std::vector<std::string>{"pos.sqlite3", "pos.sqlite3-wal", "pos.sqlite3-shm",
                                      "pos.sqlite3-open", "db.key"}));
  EXPECT_EQ(std::filesystem::status(folder).permissions(), std::filesystem::perms::owner_all);
  const std::map<std::string, std::filesystem::path> originals = {
      {"pos.sqlite3", db_path_},
      {"pos.sqlite3-wal", log()},
      {"pos.sqlite3-shm", companion("-shm")},
      {"pos.sqlite3-open", note()},
      {"db.key", key_path_}};
  for (const auto& [name, original] : originals) {
    SCOPED_TRACE(name);
    EXPECT_TRUE(read_bytes(folder / name) == read_bytes(original));
    EXPECT_EQ(std::filesystem::status(folder / name).permissions(),
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  }

  // A second copy in the same second gets a folder of its own; the first is kept.
  auto second = copy_store_files(db_path_, key_path_, backups, clock_);
  ASSERT_TRUE(second);
  EXPECT_NE(second->folder, copy->folder);
  EXPECT_TRUE(read_bytes(folder / "pos.sqlite3") == read_bytes(db_path_));
  // The folder's name carries whole seconds only.
  EXPECT_EQ(folder.filename().string().find('.'), std::string::npos) << folder;
}

TEST_F(DamagedStoreTest, TheCopyTakesALogSetAsideEarlierAndLeavesOutWhatIsNoFile) {
  record_sales(0, 3);
  stop_like_the_program();
  // A log an earlier going on kept aside, a note that is a folder, a main file that is a pipe
  // (a copy that opened it as a file would wait on it for ever).
  std::filesystem::rename(log(), companion("-wal-damaged-1"));
  std::filesystem::remove(note());
  std::filesystem::create_directory(note());
  const std::optional<std::string> kept = read_bytes(companion("-wal-damaged-1"));
  std::filesystem::remove(db_path_);
  ASSERT_EQ(::mkfifo(db_path_.c_str(), 0600), 0);

  const std::filesystem::path backups = dir_ / "backups";
  auto copy = copy_store_files(db_path_, key_path_, backups, clock_);
  ASSERT_TRUE(copy) << copy.error().payload();
  EXPECT_EQ(copy->files,
            (std::vector<std::string>{"pos.sqlite3-shm", "db.key", "pos.sqlite3-wal-damaged-1"}));
  EXPECT_TRUE(read_bytes(std::filesystem::path(copy->folder) / "pos.sqlite3-wal-damaged-1") ==
              kept);
}

TEST_F(DamagedStoreTest, ALargeDamagedStoreIsRefusedBeforeItsFilesChange) {
  record_sales(0, 3);
  // Months of sales: about 9.5 MiB, its pages in the main file and some in the log.
  exec("CREATE TABLE filler (b BLOB)");
  exec(
      "INSERT INTO filler SELECT randomblob(4000) FROM (WITH RECURSIVE c(x) AS (SELECT 1 UNION "
      "ALL SELECT x + 1 FROM c WHERE x < 2300) SELECT x FROM c)");
  ASSERT_TRUE(store().checkpoint(true));
  record_sales(3, 20);
  stop_like_the_program();
  ASSERT_GT(pages_of(db_path_), 2300u);

  // Sound: it opens and takes a sale.
  EXPECT_TRUE(insert_document_with_outbox(store(), sale(30)));
  stop_like_the_program();

  // A page in its middle spoiled while the register was stopped: refused at the start, its main
  // file, log, index and key as they were.
  overwrite_at(db_path_, pages_of(db_path_) / 2 * 4096 + 100, 64);
  expect_refused(kStoreCheckFailedText);
}

TEST_F(DamagedStoreTest, AStoreFoundDamagedWhileRunningRefusesNewSalesAndWritesNothing) {
  record_sales(0, 60);
  ASSERT_TRUE(store().checkpoint(true));
  EXPECT_TRUE(store().check_writable());
  // The disk spoils the pages under the running store; the engine meets them at its next read.
  for (std::uintmax_t page = 1; page < pages_of(db_path_); ++page) {
    overwrite_at(db_path_, page * 4096 + 100, 64);
  }
  store().with_connection([](Connection& c) { (void)c.exec("PRAGMA shrink_memory"); });
  auto read = store().with_connection([](Connection& c) -> DbResult<std::int64_t> {
    Statement s =
        ZELKOR_TRY(Statement::prepare(c, "SELECT SUM(length(payload)) FROM local_documents"));
    return query_count(s);
  });
  ASSERT_FALSE(read);
  EXPECT_TRUE(store().damaged());

  const Files before = files();
  auto refused = insert_document_with_outbox(store(), sale(100));
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().kind(), ErrorKind::storage);
  EXPECT_EQ(refused.error().payload(), kStoreDamagedWhileRunningText);
  EXPECT_TRUE(files() == before);
}

}  // namespace
}  // namespace zelkor::storage_test
