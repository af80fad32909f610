// A write-ahead log damaged while the register was stopped is refused like a lost one. The
// register is killed (a child process, SIGKILL) after a checkpoint and twenty expenses that live
// in the log alone; the log is then cut, emptied, zero-filled or has a byte of its first frame
// flipped. The engine would replay fewer of the expenses or none and start without a word; the
// note beside the store says how far the log reached, so the start is refused with every file as
// it was, and a second start the same. Going on sets the damaged log aside and opens what the
// main file holds. A log that lost nothing (kept whole, emptied after a checkpoint copied it all)
// still opens, and a main file without tables beside its key (the log that held them gone with
// its note) is refused too.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "killed_register.h"
#include "storage/database_key.h"

namespace zelkor::storage_test {
namespace {

class DamagedLogTest : public KilledRegisterTest {
 protected:
  DamagedLogTest() : KilledRegisterTest(Covers{.outbox = false}) {}

  // A register in a child process: opens the store, has it checkpointed (a heartbeat's), records
  // `count` expenses after it, then runs `after` and is killed while its store is open.
  void run_register_and_kill(int count, const std::function<void(Storage&)>& after = {}) {
    run_register([&](Storage& s) {
      if (!s.checkpoint()) _exit(3);
      record(s, 0, count);
      if (after) after(s);
    });
    if (HasFatalFailure()) return;
    ASSERT_TRUE(std::filesystem::exists(note()));
  }

  // Refused with `status` naming the data folder, every file as it was, twice; going on with the
  // main file is offered when the log alone is the cause.
  void expect_refused(std::string_view status, bool for_the_log = true) {
    refused_starts(status, 2, [&](const AppError& refusal) {
      EXPECT_EQ(refusal.kind(), ErrorKind::storage);
      EXPECT_EQ(refused_log_verdict(db_path_, refusal).has_value(), for_the_log);
    });
  }
};

void cut_to_half(Path log) {
  std::filesystem::resize_file(log, std::filesystem::file_size(log) / 2);
}

void zero_fill(Path log) { write_bytes(log, std::string(std::filesystem::file_size(log), '\0')); }

// One byte of the first frame's page, past the log's header (32 bytes) and the frame's (24).
void flip_in_first_frame(Path log) {
  std::fstream f(log, std::ios::binary | std::ios::in | std::ios::out);
  f.seekg(32 + 24 + 100);
  char byte = 0;
  f.get(byte);
  f.seekp(32 + 24 + 100);
  f.put(static_cast<char>(byte ^ 0x01));
}

TEST_F(DamagedLogTest, ALogDamagedAfterAStopThatWasNotCleanIsRefusedAndCanBeSetAside) {
  struct Case {
    const char* name;
    std::function<void(Path log)> damage;
  };
  const std::vector<Case> cases = {
      {"cut to 0 bytes", [](Path log) { std::filesystem::resize_file(log, 0); }},
      {"cut to its header", [](Path log) { std::filesystem::resize_file(log, 32); }},
      {"cut to half", cut_to_half},
      {"zero-filled", zero_fill},
      {"a byte of its first frame flipped", flip_in_first_frame},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(dir_ / "data");
    run_register_and_kill(20);
    c.damage(log());
    expect_refused(kStoreLogDamagedText);

    // Going on keeps the damaged log under a name of its own and opens the main file: the
    // expenses after the checkpoint are the ones the cashier agreed to lose.
    const std::optional<std::string> damaged_log = read_bytes(log());
    ASSERT_TRUE(go_on_without_lost_log(db_path_, LogVerdict::damaged));
    EXPECT_EQ(read_open_note(note()).kind, NoteFound::Kind::go_on);
    EXPECT_FALSE(std::filesystem::exists(log()));
    EXPECT_TRUE(read_bytes(companion("-wal-damaged-1")) == damaged_log);
    EXPECT_EQ(expenses_after_open(), 0);
    EXPECT_TRUE(read_bytes(companion("-wal-damaged-1")) == damaged_log);
  }
}

TEST_F(DamagedLogTest, ALogThatLostNothingStillOpens) {
  struct Case {
    const char* name;
    int expenses;
    std::function<void(Storage&)> before_kill;
    std::function<void(Path log)> after_kill;
    std::int64_t expected;
  };
  const std::vector<Case> cases = {
      {"kept as it was", 20, {}, {}, 20},
      {"kept as it was, long enough for the engine's own checkpoints", 400, {}, {}, 400},
      {"emptied after a checkpoint copied it all", 20,
       [](Storage& s) { ASSERT_TRUE(s.checkpoint()); },
       [](Path log) { std::filesystem::resize_file(log, 0); }, 20},
      {"emptied by the checkpoint of a clean exit, the process killed before it closed",
       20,
       [](Storage& s) { ASSERT_TRUE(s.checkpoint(true)); },
       {},
       20},
      {"begun again after a checkpoint",
       20,
       [](Storage& s) {
         ASSERT_TRUE(s.checkpoint());
         ASSERT_TRUE(insert_document_with_outbox(s, expense(100)));
       },
       {},
       21},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(dir_ / "data");
    run_register_and_kill(c.expenses, c.before_kill);
    if (c.after_kill) c.after_kill(log());
    EXPECT_EQ(expenses_after_open(), c.expected);
  }
}

TEST_F(DamagedLogTest, AMainFileWithoutTablesBesideItsKeyIsRefused) {
  // A store whose tables never left its log: its main file is the engine's first page alone.
  const DatabaseKey key = store().key();
  store_.reset();
  const std::filesystem::path bare = dir_ / "bare.sqlite3";
  {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(bare.c_str(), &db), SQLITE_OK);
    const std::string keyed =
        key_pragma(key) + "PRAGMA journal_mode = WAL; PRAGMA user_version = 1;";
    EXPECT_EQ(sqlite3_exec(db, keyed.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
  }
  ASSERT_GE(std::filesystem::file_size(bare), 4096u);
  std::filesystem::copy_file(bare, db_path_, std::filesystem::copy_options::overwrite_existing);
  std::filesystem::remove(log());
  std::filesystem::remove(note());
  expect_refused(kStoreTablesMissingText, false);
}

}  // namespace
}  // namespace zelkor::storage_test
