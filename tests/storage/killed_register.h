// Shared pieces of the store's tests that stop a register the hard way and then look at its
// files: a child process the test kills with SIGKILL (or that the killing file layer kills at a
// chosen file call of the engine), the numbered documents a register records, the bytes of the
// store's files before and after a start, and a start refused as a damaged store.
// Ownership: KilledRegisterTest is a StoreTest, so it owns the TempStore and the store the test
// opened; a Child's end of the pipe belongs to the test until ended_by_signal closes it, and the
// child itself owns what it opened on its copy of the process.
// Thread contract: everything runs on the test's thread; a child never returns into the test (it
// leaves through _exit or is killed).
#pragma once

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "core/app_error.h"
#include "killing_vfs.h"
#include "storage/document_store.h"
#include "storage/log_note.h"
#include "storage/storage_texts.h"
#include "storage/store_check.h"
#include "store_fixture.h"

namespace zelkor::storage_test {

// The bytes of the store's files by name ("main", "wal", ...); absent where there is no file.
using Files = std::map<std::string, std::optional<std::string>>;
using Path = const std::filesystem::path&;

// The bytes of a regular file; absent for a missing file, a folder or a pipe (never waited on).
inline std::optional<std::string> read_bytes(Path p) {
  std::error_code ignored;
  if (!std::filesystem::is_regular_file(p, ignored)) return std::nullopt;
  std::ifstream in(p, std::ios::binary);
  if (!in) return std::nullopt;
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void write_bytes(Path p, const std::string& bytes) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out << bytes;
}

// Document `n` of one register's day, an expense or a sale (an invoice), holding `payload`.
inline LocalDocument numbered_document(DocumentKind kind, int n, const std::string& payload) {
  const bool sale = kind == DocumentKind::invoice;
  LocalDocument d;
  d.client_uuid = (sale ? "sale-" : "expense-") + std::to_string(n);
  d.business_id = 12;
  d.device_id = "3f2a91c0-1111";
  d.user_id = 5;
  d.kind = kind;
  d.local_number = (sale ? "INV-3f2a91c0-" : "EXP-3f2a91c0-") + std::to_string(n);
  d.payload = payload;
  d.total = 1000 + n;
  d.local_date = "2025-03-01";
  d.created_at = "2025-03-01T10:00:00Z";
  return d;
}

// Expense `n`, with a category and its amount.
inline LocalDocument expense(int n) {
  return numbered_document(DocumentKind::expense, n,
                           R"({"category":"نان","amount":)" + std::to_string(1000 + n) + "}");
}

// A child process and the read end of the pipe it writes to; pid -1 when none was started.
struct Child {
  pid_t pid = -1;
  int from_child = -1;
};

// Forks a child that runs `body` with the write end of the pipe to the test. `body` never
// returns: it leaves through _exit or waits to be killed; one that returns ends the child with
// status 0, which ended_by_signal reports.
inline Child start_child(const std::function<void(int to_test)>& body) {
  int fds[2];
  if (pipe(fds) != 0) return {};
  const pid_t pid = fork();
  if (pid < 0) {
    close(fds[0]);
    close(fds[1]);
    return {};
  }
  if (pid == 0) {
    close(fds[0]);
    body(fds[1]);
    _exit(0);
  }
  close(fds[1]);
  return {pid, fds[0]};
}

// In a child: tells the test its work is done, then waits to be killed with its store open.
[[noreturn]] inline void done_and_wait(int to_test) {
  const char done = 1;
  if (write(to_test, &done, 1) != 1) _exit(5);
  for (;;) pause();
}

// Whether the child told that its work is done (false when it died first).
inline bool told_done(const Child& child) {
  char done = 0;
  return read(child.from_child, &done, 1) == 1;
}

// Closes the pipe, waits for the child to end and asserts that a signal ended it.
inline ::testing::AssertionResult ended_by_signal(const Child& child) {
  close(child.from_child);
  int status = 0;
  if (waitpid(child.pid, &status, 0) != child.pid) {
    return ::testing::AssertionFailure() << "the child was not there to wait for";
  }
  if (!WIFSIGNALED(status)) {
    return ::testing::AssertionFailure()
           << "the child ended on its own with " << WEXITSTATUS(status);
  }
  return ::testing::AssertionSuccess();
}

// What a suite's checks take in besides the main file, the log, the note and the key.
struct Covers {
  bool index = true;   // files() holds the shared-memory index as well
  bool outbox = true;  // expenses_after_open() also finds one outbox row per expense
};

class KilledRegisterTest : public StoreTest {
 protected:
  KilledRegisterTest() = default;
  explicit KilledRegisterTest(Covers covers) : covers_(covers) {}

  std::filesystem::path companion(const char* suffix) const {
    std::filesystem::path p = db_path_;
    p += suffix;
    return p;
  }
  std::filesystem::path log() const { return companion("-wal"); }
  std::filesystem::path note() const { return open_note_path(db_path_); }

  Files files() const {
    Files found = {{"main", read_bytes(db_path_)},
                   {"wal", read_bytes(log())},
                   {"note", read_bytes(note())},
                   {"key", read_bytes(key_path_)}};
    if (covers_.index) found["shm"] = read_bytes(companion("-shm"));
    return found;
  }

  // A register in a child process runs `work` on its store, then waits to be killed; with
  // `kill_at` it dies at that file call instead, wherever in `work` it falls.
  void run_register(const std::function<void(Storage&)>& work,
                    const std::optional<KillPoint>& kill_at = std::nullopt) {
    const Child child = start_child([&](int to_test) {
      if (kill_at) install_killing_vfs(*kill_at);
      auto store = temp_->open();
      if (!store) _exit(3);
      work(**store);
      done_and_wait(to_test);
    });
    ASSERT_GE(child.pid, 0);
    const bool worked = told_done(child);
    if (worked) kill(child.pid, SIGKILL);
    ASSERT_TRUE(ended_by_signal(child));
    EXPECT_EQ(worked, !kill_at) << "the kill point was not reached";
  }

  // In the register's child: expenses `from` to `from + count - 1`, each with its outbox row.
  static void record(Storage& store, int from, int count) {
    for (int n = from; n < from + count; ++n) {
      if (!insert_document_with_outbox(store, expense(n))) _exit(4);
    }
  }

  // Opens the store, counts its expenses and closes it again; -1 (a failure) when it does not
  // open.
  std::int64_t expenses_after_open() {
    auto opened = open();
    EXPECT_TRUE(opened) << (opened ? "" : opened.error().payload());
    if (!opened) return -1;
    store_ = std::move(*opened);
    const std::int64_t n = count("SELECT COUNT(*) FROM local_documents WHERE kind = 'expense'");
    if (covers_.outbox) {
      EXPECT_EQ(count("SELECT COUNT(*) FROM outbox"), n);
    }
    store_.reset();
    return n;
  }

  // One start, refused with `status` naming the data folder, every file as in `before`; the
  // refusal, absent (a failure) when the store opened.
  std::optional<AppError> refused_start(std::string_view status, const Files& before) {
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
    return r.error();
  }

  // `starts` starts in a row, each a refused_start against the files before the first, each
  // refusal handed to `each`; false when one of them opened.
  bool refused_starts(std::string_view status, int starts,
                      const std::function<void(const AppError&)>& each) {
    const Files before = files();
    for (int start = 0; start < starts; ++start) {
      const std::optional<AppError> refusal = refused_start(status, before);
      if (!refusal) return false;
      each(*refusal);
    }
    return true;
  }

 private:
  Covers covers_;
};

}  // namespace zelkor::storage_test
