// A register stopped at any file call of a start or of its clean exit leaves a store the next
// start opens with every document it acknowledged. Each kind of start is swept on its own: a
// child process runs the start and records two expenses, telling the test of each one
// acknowledged, and the killing file layer stops it right after its first, second, third ... write
// or truncate of any file, until a child gets through whole. After each kill the next start must
// open (a first start that never finished starts fresh), never refused, never with fewer documents.
// The clean exit is swept the same way, and the order of its steps read off the files at each
// kill: the main file is marked closed, then the log emptied, then the note removed.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "killed_register.h"
#include "storage/main_log_record.h"

namespace zelkor::storage_test {
namespace {

// Expenses the store holds before the swept start.
constexpr int kEarlier = 3;
// Expenses the swept start's register records after it opened.
constexpr int kRecorded = 2;

enum class StartKind { first, after_clean_exit, after_going_on, closed_log_removed, older_build };

class StartKillTest : public KilledRegisterTest, public ::testing::WithParamInterface<StartKind> {
 protected:
  StartKillTest() : KilledRegisterTest(Covers{.index = false}) {}

  // A clean exit in this process: the store closed through its own exit.
  void recorded_and_closed(int count) {
    auto opened = open();
    ASSERT_TRUE(opened) << opened.error().payload();
    record(**opened, 0, count);
    ASSERT_TRUE((*opened)->settle_at_exit());
  }

  // The store as the kind of start finds it; the expenses it holds.
  int prepare(StartKind kind) {
    switch (kind) {
      case StartKind::first:
        return 0;
      case StartKind::after_clean_exit:
        recorded_and_closed(kEarlier);
        return kEarlier;
      case StartKind::after_going_on: {
        // The log of a register killed after a checkpoint is lost; the cashier goes on with what
        // the main file holds.
        run_register([](Storage& s) {
          record(s, 0, kEarlier);
          if (!s.checkpoint()) _exit(6);
          record(s, kEarlier, 2);
        });
        std::filesystem::remove(log());
        auto refused = open();
        EXPECT_FALSE(refused);
        if (refused) return -1;
        EXPECT_TRUE(
            go_on_without_lost_log(db_path_, refused_log_verdict(db_path_, refused.error())));
        return kEarlier;
      }
      case StartKind::closed_log_removed:
        // Killed after the exit marked the main file closed and emptied the log, the note left;
        // the log removed since.
        run_register([](Storage& s) {
          record(s, 0, kEarlier);
          if (!s.checkpoint(true)) _exit(6);
        });
        std::filesystem::remove(log());
        return kEarlier;
      case StartKind::older_build:
        // A store of a build whose main file kept no record of its log, closed cleanly the way
        // that build closed it: the log emptied, then the note removed.
        run_register([this](Storage& s) {
          record(s, 0, kEarlier);
          const auto emptied = s.with_connection([](Connection& c) -> DbResult<void> {
            ZELKOR_TRY_VOID(c.exec("DROP TABLE store_log_state"));
            if (sqlite3_wal_checkpoint_v2(c.get(), nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr,
                                          nullptr) != SQLITE_OK) {
              return fail(c.last_error());
            }
            return {};
          });
          if (!emptied) _exit(6);
          note_store_closed(db_path_);
        });
        std::filesystem::remove(log());
        std::filesystem::remove(companion("-shm"));
        return kEarlier;
    }
    return -1;
  }
};

// What one child did before it ended: the expenses it acknowledged, and whether it was killed.
struct Stopped {
  int acknowledged = 0;
  bool killed = false;
};

// Runs `body` in a child that tells the test of each expense acknowledged by one byte, and waits
// for its end.
Stopped run_child(const std::function<void(int to_test)>& body) {
  const Child child = start_child(body);
  Stopped stopped;
  if (child.pid < 0) {
    ADD_FAILURE() << "no child";
    return stopped;
  }
  char byte = 0;
  while (read(child.from_child, &byte, 1) == 1) ++stopped.acknowledged;
  close(child.from_child);
  int status = 0;
  EXPECT_EQ(waitpid(child.pid, &status, 0), child.pid);
  stopped.killed = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
  EXPECT_TRUE(stopped.killed || (WIFEXITED(status) && WEXITSTATUS(status) == 0))
      << "the child failed with " << WEXITSTATUS(status);
  return stopped;
}

// In a child: records expense `n` and tells the test once it is acknowledged.
void record_told(Storage& store, int n, int to_test) {
  if (!insert_document_with_outbox(store, expense(n))) _exit(4);
  const char done = 1;
  if (write(to_test, &done, 1) != 1) _exit(5);
}

// Enough for every call of one start or exit of a small store, many times over.
constexpr int kMostCalls = 2000;

TEST_P(StartKillTest, AStartKilledAtAnyFileCallOpensWithEveryDocumentItAcknowledged) {
  const StartKind kind = GetParam();
  int calls = 0;
  const int earlier = prepare(kind);
  ASSERT_GE(earlier, 0);
  // The store as prepared, put back before each start.
  const std::filesystem::path data = db_path_.parent_path();
  const std::filesystem::path prepared = dir_ / "prepared";
  std::filesystem::create_directories(data);
  std::filesystem::copy(data, prepared, std::filesystem::copy_options::recursive);
  for (int nth = 1; nth <= kMostCalls; ++nth) {
    SCOPED_TRACE("killed at file call " + std::to_string(nth));
    std::filesystem::remove_all(data);
    std::filesystem::copy(prepared, data, std::filesystem::copy_options::recursive);
    const Stopped stopped = run_child([this, nth](int to_test) {
      install_killing_vfs(KillPoint{"", FileCall::any, nth});
      auto store = open();
      if (!store) _exit(3);
      for (int n = kEarlier; n < kEarlier + kRecorded; ++n) record_told(**store, n, to_test);
      _exit(0);
    });
    const std::int64_t opened = expenses_after_open();
    EXPECT_GE(opened, earlier + stopped.acknowledged);
    EXPECT_LE(opened, earlier + kRecorded);
    if (HasFailure()) return;
    if (!stopped.killed) break;
    calls = nth;
  }
  EXPECT_GT(calls, 0) << "no kill fell inside the start";
  EXPECT_LT(calls, kMostCalls) << "the start never got through";
}

INSTANTIATE_TEST_SUITE_P(EveryKind, StartKillTest,
                         ::testing::Values(StartKind::first, StartKind::after_clean_exit,
                                           StartKind::after_going_on, StartKind::closed_log_removed,
                                           StartKind::older_build),
                         [](const ::testing::TestParamInfo<StartKind>& kind) {
                           switch (kind.param) {
                             case StartKind::first:
                               return "First";
                             case StartKind::after_clean_exit:
                               return "AfterACleanExit";
                             case StartKind::after_going_on:
                               return "AfterGoingOn";
                             case StartKind::closed_log_removed:
                               return "ClosedWithItsLogRemoved";
                             case StartKind::older_build:
                               return "OfAnOlderBuild";
                           }
                           return "";
                         });

using UnfinishedStoreTest = KilledRegisterTest;

TEST_F(UnfinishedStoreTest, AFirstStartStoppedBeforeItsTablesReachedTheMainFileIsMadeAgain) {
  // Killed at the tenth write of its very first start: the main file holds no table yet.
  run_register([](Storage&) {}, KillPoint{"", FileCall::any, 10});
  ASSERT_FALSE(std::filesystem::exists(key_path_));
  std::vector<std::string> lines;
  auto opened = open_storage(db_path_, key_path_,
                             StorageSeams{protection_, random_, clock_, [&](std::string_view line) {
                                            lines.emplace_back(line);
                                          }});
  ASSERT_TRUE(opened) << opened.error().payload();
  EXPECT_EQ(lines.size(), 1u);
  EXPECT_TRUE(std::filesystem::exists(key_path_));
  EXPECT_FALSE(std::filesystem::exists(pending_key_path(key_path_)));
  store_ = std::move(*opened);
  EXPECT_EQ(count("SELECT COUNT(*) FROM meta WHERE key = 'schema_version'"), 1);
}

class ExitKillTest : public KilledRegisterTest {
 protected:
  ExitKillTest() : KilledRegisterTest(Covers{.index = false}) {}

  DatabaseKey key() {
    const std::optional<std::string> sealed = read_bytes(key_path_);
    if (!sealed) return {};
    auto plain = protection_.unprotect(std::span<const std::uint8_t>(
        reinterpret_cast<const std::uint8_t*>(sealed->data()), sealed->size()));
    DatabaseKey key{};
    if (plain && plain->size() == key.size()) std::copy(plain->begin(), plain->end(), key.begin());
    return key;
  }
};

TEST_F(ExitKillTest, AKillAtAnyFileCallOfTheCleanExitFindsItsStepsInOrderAndLosesNothing) {
  // Three expenses in the main file, closed cleanly, put back before each run.
  {
    auto opened = open();
    ASSERT_TRUE(opened) << opened.error().payload();
    record(**opened, 0, 3);
  }
  const std::filesystem::path data = db_path_.parent_path();
  const std::filesystem::path prepared = dir_ / "prepared";
  std::filesystem::copy(data, prepared, std::filesystem::copy_options::recursive);
  int calls = 0;
  for (int nth = 1; nth <= kMostCalls; ++nth) {
    SCOPED_TRACE("killed at file call " + std::to_string(nth) + " of the exit");
    std::filesystem::remove_all(data);
    std::filesystem::copy(prepared, data, std::filesystem::copy_options::recursive);
    const Stopped stopped = run_child([this, nth](int to_test) {
      install_killing_vfs(KillPoint{"", FileCall::any, nth, false, false});
      auto store = open();
      if (!store) _exit(3);
      for (int n = 3; n < 5; ++n) record_told(**store, n, to_test);
      arm_killing_vfs();
      if (!(*store)->settle_at_exit()) _exit(6);
      store->reset();
      _exit(0);
    });
    ASSERT_EQ(stopped.acknowledged, 2);
    // The steps in their order: the main file marked closed, the log emptied, the note gone.
    const std::optional<MainLogRecord> main = read_main_log_record(db_path_, key());
    ASSERT_TRUE(main);
    const std::optional<std::string> log_bytes = read_bytes(log());
    const bool emptied = !log_bytes || log_bytes->empty();
    const bool note_gone = !std::filesystem::exists(note());
    EXPECT_TRUE(!emptied || main->closed) << "the log emptied before the main file was closed";
    EXPECT_TRUE(!note_gone || emptied) << "the note removed before the log was emptied";
    EXPECT_EQ(expenses_after_open(), 5);
    if (HasFailure()) return;
    if (!stopped.killed) {
      EXPECT_TRUE(main->closed && emptied && note_gone) << "the exit did not finish";
      break;
    }
    calls = nth;
  }
  EXPECT_GT(calls, 0) << "no kill fell inside the exit";
}

}  // namespace
}  // namespace zelkor::storage_test
